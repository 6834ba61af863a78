// view/src/ChromeCallees.cpp - least forms of the text selection actions, the editor start and
// the clipboard loads that the view chrome calls, until those are built.
#include "view/View.h"

int View::applySelection(bool search, bool bookmark, char letter, int flags) {
  (void)search, (void)bookmark, (void)letter, (void)flags;
  return 1;
}

View* View::sendToView(const char* phrase, char target, int flags) {
  (void)phrase, (void)target, (void)flags;
  return nullptr;
}

int View::toggleEdit(int flags, const char* text, int caller) {
  (void)flags, (void)text, (void)caller;
  return 1;
}

int View::loadClipboard(int mode, int flag) {
  (void)mode, (void)flag;
  return 1;
}

int View::loadClipboardFileList(bool append) {
  (void)append;
  return 1;
}
