// controls/SmallDialogs.h - the remark, word highlight and script rename dialogs and the About
// box: their procedures and the state they share.
#pragma once

#include <cstdint>

#include <windows.h>

class View;

// State of the small dialogs for the run of the program.
struct SmallDialogState {
  int32_t left = 0;              // screen position where the last of 900, 920, 925 was closed;
  int32_t top = 0;               // 0 or less: not set, the next one opens centred
  View* dialogView = nullptr;    // the view dialog 900 or 920 runs for; only while open
  bool remarkEditMode = false;   // dialog 900 changes an existing remark
  char renameResult[200] = {};   // the new script ID typed into dialog 925
  bool initialising[4] = {};     // 900, 920, 925, 2501 handle their initialisation
};

extern SmallDialogState smallDialogs;

// The dialog procedures; each ignores commands while it initialises.
INT_PTR CALLBACK remarkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK highlightDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK renameScriptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
