// bookmarks/BookmarkSets.h - the nine bookmark sets and their files.
#pragma once

#include <cstdint>

#include "config/StartMode.h"  // stripBookmarkExtension

class View;

// Bit k - 1 set when the file of set k exists.
extern uint32_t bookmarkSetsFound;

// Finds which set files 1..9 exist ("found %ld bookmark sets") and returns their number.
// Least form until the configuration holds the bookmark base path: none are found.
int scanBookmarkSets(View* view);
