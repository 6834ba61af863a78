// bookmarks/BookmarkSetFile.h - the bytes of one bookmark section in a set file, and writing a
// set file so that a failed write keeps the old one.
#pragma once

#include <cstdint>
#include <string>

#include "bookmarks/BookmarkRecords.h"
#include "search/ViewState.h"

constexpr const char* kBookmarkMagic = "KNBKM101";

// The records of one bookmark section without its "bme0", as View::writeBookmark gives them:
// the entry's fields, the text name (none: no "sfn*") and the line in text (or global line)
// of "rsl1".
void encodeBookmarkSection(const ViewState& entry, const char* textName, int32_t lineInText,
                           std::string& out);

// What a section says about where its bookmark stands.
struct BookmarkPlace {
  char textName[4097] = {};  // "sfn*"; empty when absent
  int32_t lineInText = 0;    // "rsl1"
  bool absolute = false;     // "tpl1" was present: topline and spotline are taken as they are
  bool termsRefused = false; // "nmp1" beyond the term slots: the terms were dropped
  bool cellsRefused = false; // "hss1" beyond the hit bar cells: the bar was dropped
};

// Fills the entry from a section read up to its "bme0" (View::readBookmark relocates it): the
// entry is cleared first, tab size 3, result focus and focus rows from the defaults. 0; 9
// without "val1".
int decodeBookmarkSection(const TaggedSection& section, const ViewState& defaults,
                          ViewState* entry, BookmarkPlace* place);

// Writes the bytes to a new file beside the target and puts them in the target's place only when
// every byte was written and the file closed: 0; 9 (the target stays as it was).
int writeFileReplacing(const char* target, const std::string& bytes);
