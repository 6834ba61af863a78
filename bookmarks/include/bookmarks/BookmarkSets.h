// bookmarks/BookmarkSets.h - the nine bookmark sets and their files.
#pragma once

#include <cstdint>
#include <string>

#include "config/StartMode.h"  // stripBookmarkExtension

class View;

// Bit k - 1 set when the file of set k exists.
extern uint32_t bookmarkSetsFound;

// "%s.%ld.knbm" of the base path and the set number, as a string of its own; empty without a
// base path.
std::string bookmarkSetFileName(const char* base, int32_t setNumber);
// Finds which set files 1..9 exist ("found %ld bookmark sets") and returns their number.
int scanBookmarkSets(View* view);
