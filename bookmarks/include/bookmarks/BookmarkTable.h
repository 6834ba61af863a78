// bookmarks/BookmarkTable.h - the process-wide table of bookmarks: view states in a list, the
// selected entry and the open set.
#pragma once

#include <cstdint>

#include "config/ServiceSettings.h"  // serviceSettings.openBookmarkSet
#include "search/ViewState.h"

class View;

struct BookmarkTable {
  static constexpr int kEntries = 102;   // entries 100 and 101 are never listed
  static constexpr int kListed = 100;    // the list ends at the first entry not in use
  static constexpr int kAppendable = 95; // new bookmarks are appended only into these

  ViewState entries[kEntries];
  int32_t selected = -1;       // 0..99, or -1 for none
  // 1..9, or -1 (or 0 before the first set opens) for none: the configuration's record of
  // the open set, so that saving the configuration writes it.
  int32_t& openSet = serviceSettings.openBookmarkSet;
  uint8_t changed = 0;         // set by every change, cleared when the set is written
  uint8_t pathConfirmed = 0;   // the user agreed to the path of the set file
  int32_t lastClicked = -1;    // control or remark entry clicked last
  int64_t lastClickTick = 0;   // tick of that click
  int32_t loading = 0;         // a set is being read (nesting count)
  uint8_t hintPending = 1;     // the first applied place shows the hide-list hint
  uint32_t setsFound = 0;      // bit k - 1 set when the file of set k exists
  char title[4096] = {};       // the entry title View::bookmarkTitle composed last
};

extern BookmarkTable bookmarkTable;

// The number of listed entries: 0 up to the first entry not in use, at most 100.
int listedBookmarkCount();
// Entry index is listed (within 0..99 and before the first entry not in use).
bool isListedBookmark(int index);
// The entry is a control entry: a remark whose path mask is "// control %u".
bool isControlEntry(const ViewState& entry, int* slot = nullptr);
// A set is open and its first entry is in use (and, when asked, the set changed).
bool bookmarksPresent(View* view, bool requireChanged);
// Start-up: empties all 102 entries, puts an empty first message into the error details and
// takes the find-mask auto reset interval from the configuration.
void clearBookmarks();
// Empties all 102 entries (the texts they point into are gone).
void clearBookmarkEntries();
// For a valid state in a store of several named texts: the name of the text holding its spot
// line (the text's own, not a copy) and that text's header line; else none.
const char* getbmsub(View* view, ViewState* state, int32_t* headerLine);
