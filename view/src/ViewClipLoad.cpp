// view/ViewClipLoad.cpp - the clipboard text loaded as the text "// clip".
#include "view/View.h"

// Least form until the clipboard loader exists: nothing is loaded.
int View::loadClipboard(int mode, int flag) {
  (void)mode;
  (void)flag;
  return 1;
}
