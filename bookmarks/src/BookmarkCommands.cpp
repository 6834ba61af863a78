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

#include "base/Strings.h"

// Least form until bookmark lists can be read: nothing is imported.
int View::importBookmarks(const char* text, char* reason, int reasonSize) {
  (void)text;
  if (reason && reasonSize > 0) copyString(reason, "internal error", reasonSize);
  return 9;
}
