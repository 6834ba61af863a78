// editor/FindDialog.h - the modeless Find dialog of a view and what it holds.
#pragma once

#include <windows.h>

class View;

// What the Find dialog holds for its view, compared with the view's masks.
struct FindDialogCopies {
  HWND dialog = nullptr;          // the dialog window
  const char* findText = "";      // its copy of the find text
  const char* pathText = "";      // its copy of the path text
  bool filtered = false;          // its check box 805 "Filtered View"
};

// The Find dialog when it exists and belongs to the view: true and its copies; false when none
// is open or it serves another view.
bool findDialogCopies(const View* view, FindDialogCopies* copies);
// The open Find dialog, or none.
HWND findDialogHandle();
// The open Find dialog serves the view with the index from now on: the index it served before,
// or -1 when no Find dialog is open (then nothing changes).
int findDialogFollowView(int index);
