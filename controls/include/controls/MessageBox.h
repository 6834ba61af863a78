// controls/MessageBox.h - the program's modal message box: the system box, or the program's
// own dialog centred over the frame when the frame lies on another monitor than the first.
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
// 6 YES, 7 NO; 2 when no box can be shown. A box without an owner belongs to the program's
// window (programWindow).
int messageBox(HWND owner, const char* text, const char* caption, unsigned type);

// The program's shown window: the frame in master frame mode, else the window of the view
// activated last; none before the first window is shown.
HWND programWindow();

// The owner for a box or file dialog asked for by a window: the window itself, or, while a
// modal dialog of it holds its top-level window disabled (the setup dialog of a view), that
// dialog. A box owned by the window would enable the top-level window again when it closes,
// with the dialog still open.
HWND modalOwner(HWND window);

// The own dialog is used for the frame's monitor index and the box type: on a monitor other
// than the first, for MB_OK, exactly MB_TOPMOST, and the Yes/No and OK/Cancel kinds.
bool usesOwnMessageDialog(int monitorIndex, unsigned type);

// How the own dialog lays itself out for a text and a type.
struct MessageDialogLayout {
  int lines = 0;            // line feeds in the text
  int longestLine = 0;      // characters of the longest line
  int extraWidth = 0;       // pixels the dialog grows to the right, 0 when none
  int extraHeight = 0;      // pixels it grows downwards
  bool showOk = false;      // the buttons shown
  bool showYesNo = false;
  bool showCancel = false;
  int yesNoShift = 0;       // pixels Yes and No move to the right
};
MessageDialogLayout messageDialogLayout(const char* text, unsigned type);

// Hides a control of a dialog when it exists.
void hideDlgItem(HWND dialog, int controlId);
// Moves a control by dx, dy within the dialog's client area and shows it; a width or height
// of 0 keeps that dimension.
void moveDlgItem(HWND dialog, int controlId, int dx, int dy, int width, int height);
