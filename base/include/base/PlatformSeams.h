// base/PlatformSeams.h - the platform services a test must be able to replace: the clock, the
// input and key state, the console key, shell folders, the shell's "open", the clipboard and
// process start. One table for the whole program; every
// entry has a working default.
#pragma once

#include <cstddef>
#include <cstdint>

// Each pointer starts at its default (the real platform call) and is never null; tests replace
// single entries and call resetPlatformSeams afterwards. Nothing else is kept here: services of
// the program's own subsystems are called directly. The defaults are the only engine code that
// calls the window system, the shell or the clipboard (tools/check-layers.py holds it to that).
struct PlatformSeams {
  // The millisecond clock of every stamp; getTickMs reads it. Default: systemTickMs.
  int64_t (*now)();
  // Keyboard or mouse input waits in the thread's queue. Default: the queue status.
  bool (*inputPending)();
  // The virtual key is held. Default: the thread's key state.
  bool (*keyDown)(int virtualKey);
  // One console key event: kind 1 presses only, 2 releases only, 0 either; its character, or
  // -1 when none waits. Default: pollConsoleKey.
  int (*consoleKey)(int kind);
  // The path of a special folder (a CSIDL) into the buffer, with the codes of specialFolder.
  // Default: the shell's folder location and its path.
  int (*specialFolder)(int folderId, char* path, int size);
  // Opens a file, folder or address with the shell's "open" action, shown normally: true when
  // the shell took it (the thread's last error tells why not). Default: ShellExecuteA.
  bool (*shellOpen)(const char* target);
  // Replaces the clipboard's content by bytes of one clipboard format (CF_TEXT, ...; text
  // includes its terminator): 0, or the step that failed: 1 opening the clipboard, 2 emptying
  // it, 3 the memory block, 4 handing it over. Default: the Windows clipboard.
  int (*putClipboard)(unsigned format, const void* data, size_t bytes);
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
