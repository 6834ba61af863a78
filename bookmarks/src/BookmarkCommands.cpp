// bookmarks/BookmarkCommands.cpp - the bookmark commands of the menu: adding a bookmark of the
// current state and exporting the list.
#include "view/View.h"

// Least form until the table takes entries: nothing is added (5).
int View::addBookmark(int64_t spotLine, int mode) {
  (void)spotLine;
  (void)mode;
  return 5;
}

// Least form until the list can be written as text: nothing is exported.
void View::exportBookmarks() {}
