// bookmarks/BookmarkTable.h - the process-wide table of bookmarks: view states in a list, the
// selected entry and the open set.
#pragma once

#include <cstdint>

#include "search/ViewState.h"

class View;

struct BookmarkTable {
  static constexpr int kEntries = 102;   // entries 100 and 101 are never listed
  static constexpr int kListed = 100;    // the list ends at the first entry not in use
  static constexpr int kAppendable = 95; // new bookmarks are appended only into these

  ViewState entries[kEntries];
  int32_t selected = -1;       // 0..99, or -1 for none
  int32_t openSet = -1;        // 1..9, or -1 for none
  uint8_t changed = 0;         // set by every change, cleared when the set is written
  uint8_t pathConfirmed = 0;   // the user agreed to the path of the set file
  int32_t lastClicked = -1;    // control or remark entry clicked last
  int64_t lastClickTick = 0;   // tick of that click
};

extern BookmarkTable bookmarkTable;

// A set is open and its first entry is in use (and, when asked, the set changed).
bool bookmarksPresent(View* view, bool requireChanged);
// Empties the whole table. Least form until the table is filled from set files: nothing is
// ever stored, so nothing is emptied.
void clearBookmarks();
