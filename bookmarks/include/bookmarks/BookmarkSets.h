// bookmarks/BookmarkSets.h - the nine bookmark sets and their files.
#pragma once

#include <cstdint>

class View;

// Bit k - 1 set when the file of set k exists.
extern uint32_t bookmarkSetsFound;

// Turns a chosen file name into a base name: a name ending in ".knbm" loses it, and then a
// trailing point and one digit.
void stripBookmarkExtension(char* path);
// Finds which set files 1..9 exist ("found %ld bookmark sets") and returns their number.
// Least form until the configuration holds the bookmark base path: none are found.
int scanBookmarkSets(View* view);
