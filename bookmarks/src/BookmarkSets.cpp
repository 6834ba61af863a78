// bookmarks/BookmarkSets.cpp - the bookmark sets found.
#include "bookmarks/BookmarkSets.h"

uint32_t bookmarkSetsFound = 0;

int scanBookmarkSets(View* view) {
  (void)view;
  bookmarkSetsFound = 0;
  return 0;
}
