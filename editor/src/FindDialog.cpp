// editor/FindDialog.cpp - the modeless Find dialog of a view.
// Least forms until the dialog exists: it never opens, so none is open to close or to read.
#include "editor/FindDialog.h"

#include "view/View.h"

bool findDialogCopies(const View* view, FindDialogCopies* copies) {
  (void)view;
  (void)copies;
  return false;
}

void View::openFindDialog(int flags) { (void)flags; }

bool View::closeFindDialog() { return false; }
