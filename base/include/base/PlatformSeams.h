// base/PlatformSeams.h - the platform services a test must be able to replace: the clock, the
// input and key state, the console key, shell folders and process start. One table for the
// whole program; every entry has a working default.
#pragma once

#include <cstdint>

// Each pointer starts at its default (the real platform call) and is never null; tests replace
// single entries and call resetPlatformSeams afterwards. Nothing else is kept here: services of
// the program's own subsystems are called directly.
struct PlatformSeams {
  // The millisecond clock of search timing, typing delays and view stamps. Default: getTickMs.
  int64_t (*now)();
  // Keyboard or mouse input waits in the thread's queue. Default: the queue status.
  bool (*inputPending)();
  // The virtual key is held. Default: the thread's key state.
  bool (*keyDown)(int virtualKey);
  // One console key event: kind 1 presses only, 2 releases only, 0 either; its character, or
  // -1 when none waits. Default: pollConsoleKey.
  int (*consoleKey)(int kind);
  // The path of a special folder (a CSIDL) into the buffer, with the codes of specialFolder.
  // Default: shellSpecialFolder.
  int (*specialFolder)(int folderId, char* path, int size);
  // Starts a program without inherited handles: the application path (none: the first word of
  // the command line, found through the PATH), the command line, started minimised or not.
  // True when it started; the process and thread handles go to process and thread when given
  // (the caller closes them), else they are closed. Default: CreateProcessA.
  bool (*startProcess)(const char* application, const char* commandLine, bool minimized,
                       void** process, void** thread);
};

extern PlatformSeams platformSeams;

// Puts every entry back to its default.
void resetPlatformSeams();
