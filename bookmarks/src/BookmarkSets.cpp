// bookmarks/BookmarkSets.cpp - bookmark sets and their file names.
#include "bookmarks/BookmarkSets.h"

#include <cstring>

#include "base/Strings.h"

uint32_t bookmarkSetsFound = 0;

void stripBookmarkExtension(char* path) {
  if (!endsWith(path, ".knbm")) return;
  size_t length = std::strlen(path) - 5;
  path[length] = 0;
  if (length >= 2 && path[length - 2] == '.' && path[length - 1] >= '0' && path[length - 1] <= '9')
    path[length - 2] = 0;
}

int scanBookmarkSets(View* view) {
  (void)view;
  bookmarkSetsFound = 0;
  return 0;
}
