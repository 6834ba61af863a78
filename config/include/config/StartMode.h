// config/StartMode.h - the start switches that the command line and the executable's name set,
// and the small start-environment helpers: own path, DLL versions, keypad key filter, bookmark
// base name.
#pragma once

#include <cstdint>

#include <windows.h>

// Process-wide start switches; the trace switch is the base library's engine.traceMode.
struct StartSwitches {
  static constexpr int kExePathSize = 262;
  static constexpr int kWindowIdSize = 101;
  static constexpr int kBrowseFolderSize = 562;
  static constexpr int kBackgroundTextSize = 210;

  uint8_t verbose = 0;                        // "-verbose": start-up lists the file set
  uint8_t portableMode = 0;                   // executable "KavrinPortable.exe"
  uint8_t instantEdit = 0;                    // executable "e.exe"/"ed.exe", "-edit", "-e "
  uint8_t syntaxHighlighting = 1;             // "-noshl" clears it
  int32_t fixedTabSize = 0;                   // "-tab ", "tabsize"; 0 none
  char windowId[kWindowIdSize] = {};          // "-id ": suffix of the view window class
  char browseFolder[kBrowseFolderSize] = {};  // "-browse ": start folder of the open dialog
  char backgroundText[kBackgroundTextSize] = {}; // "-back"
  uint32_t comctl32Version = 0;               // major * 65536 + minor
  uint32_t shell32Version = 0;
  int32_t utf8CodePage = 0;                   // "-code ": code page of the UTF-8 decoder; 0 none
  // The frame's start switches ("framemode", "startlean" and the start options), read by the
  // frame.
  bool masterFrameMode = true;                // start in master frame mode
  bool isolatedWindows = true;                // outside it: isolated windows, else overscan popups
  bool startLean = false;                     // a single view starts centred
  char exePathOverride[kExePathSize] = {};  // setOwnExePath: the path ownExePath gives; empty none
};

extern StartSwitches startSwitches;

// Puts every start switch, the frame's included, back to its value at program start.
void resetStartSwitches();

// The full path of the running executable (at most 261 characters), or none after the error
// "cannot find own executable path (%ld)".
const char* ownExePath();
// Replaces the path ownExePath gives (tests and the probe's "--exe"); none goes back to the
// system's answer.
void setOwnExePath(const char* path);

// Chooses portable mode, linux mode or instant edit from the executable's name.
void detectStartMode();
// The same for the given executable path.
void detectStartModeFor(const char* exePath);

// Major * 65536 + minor of the DLL's DllGetVersion; 0 when the DLL, the function or the call
// fails.
uint32_t dllVersion(const char* dllName);
// Stores dllVersion of "comctl32.dll" and "shell32.dll" in the start switches.
void recordShellDllVersions();


// Removes every trailing occurrence of c.
void trimTrailingChar(char* text, char c);
// The text when it begins with the option, else none.
const char* startsWithOption(const char* text, const char* option);

// Chooses the bookmark base name for the first loaded path or URL and sets it as the bookmark
// path: 0; 9 for a URL without a central bookmark folder (the path is then emptied).
int setBookmarkBaseFor(const char* path);
// Turns a chosen file name into a base name: a name ending in ".knbm" loses it, and then a
// trailing point and one digit.
void stripBookmarkExtension(char* path);
