// bookmarks/BookmarkTable.cpp - the bookmark table.
#include "bookmarks/BookmarkTable.h"

BookmarkTable bookmarkTable;

bool bookmarksPresent(View* view, bool requireChanged) {
  (void)view;
  const BookmarkTable& t = bookmarkTable;
  if (t.openSet < 1 || t.openSet > 9) return false;
  if (!t.entries[0].valid) return false;
  return !requireChanged || t.changed;
}

void clearBookmarks() {}
