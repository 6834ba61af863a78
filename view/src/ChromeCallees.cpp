// view/src/ChromeCallees.cpp - least form of the clipboard's list of names that the view chrome
// loads, until clipboard loading is built.
#include "view/View.h"

int View::loadClipboardFileList(bool append) {
  (void)append;
  return 1;
}
