// controls/MessageBox.h - the program's modal message box.
#pragma once

#include <windows.h>

// The last box asked for, and an answer that replaces showing it (tests set one, so that no
// modal box ever waits for a user).
struct MessageBoxSettings {
  int answer = 0;              // 0: show the box; else the button reported without a box
  int boxesAsked = 0;          // boxes asked for since start
  char lastText[1024] = {};    // text of the last box, cut to fit
  char lastCaption[200] = {};  // its caption
  unsigned lastType = 0;       // its type
};

extern MessageBoxSettings messageBoxSettings;

// Shows a box with the system's signature and returns the pressed button: 1 OK, 2 CANCEL,
// 6 YES, 7 NO; 2 when no box can be shown. Least form until the own dialog exists: the system
// box is used on every monitor.
int messageBox(HWND owner, const char* text, const char* caption, unsigned type);
