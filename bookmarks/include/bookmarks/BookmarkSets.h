// bookmarks/BookmarkSets.h - the nine bookmark sets and their files.
#pragma once

#include <cstdint>
#include <string>

#include "config/StartMode.h"  // stripBookmarkExtension

class View;
struct ViewState;

// The sets the selector shows (from bookmarkTable.setsFound), bit s for set s + 1: all nine, or while sets without a file are
// hidden those with a file, the open set and, while fewer than 4 of the sets 1 to 8 have a
// file, sets 1 to 3.
uint32_t shownSetsMask();

// "%s.%ld.knbm" of the base path and the set number, as a string of its own; empty without a
// base path.
std::string bookmarkSetFileName(const char* base, int32_t setNumber);
// Finds which set files 1..9 exist ("found %ld bookmark sets") and returns their number.
int scanBookmarkSets(View* view);
// Replaces the view's table with the bookmarks of a file's bytes (loadBookmarkSet without the
// file).
int loadBookmarkBytes(View* view, const uint8_t* data, size_t size, const ViewState* defaults,
                      int* lostCount, const char* prefixText);
// The file bytes of the listed bookmarks, as saveBookmarkSet writes them.
void encodeBookmarkSet(View* view, std::string& out);
