// bookmarks/BookmarkTable.cpp - the bookmark table.
#include "bookmarks/BookmarkTable.h"

#include <cstdio>
#include <cstring>

#include "bookmarks/ErrorDetails.h"
#include "config/Config.h"
#include "view/View.h"
#include "view/ViewList.h"

// Holds the global table and the rules for reading it. The list is the unbroken run of valid
// entries from index 0, so an entry behind a gap is not listed. Control entries are remarks known
// by their pathMask text.
BookmarkTable bookmarkTable;

int listedBookmarkCount() {
  int n = 0;
  while (n < BookmarkTable::kListed && bookmarkTable.entries[n].valid) ++n;
  return n;
}

// Agrees with listedBookmarkCount: if entry 3 is not valid, entry 5 is not listed even when it is
// valid itself.
bool isListedBookmark(int index) {
  if (index < 0 || index >= BookmarkTable::kListed) return false;
  for (int i = 0; i <= index; ++i) {
    if (!bookmarkTable.entries[i].valid) return false;
  }
  return true;
}

bool isControlEntry(const ViewState& entry, int* slot) {
  if (!entry.valid || !entry.rem) return false;
  unsigned number = 0;
  char tail = 0;
  // The %c catches trailing text: "// control 7" gives 1 and passes, "// control 7x" gives 2 and
  // fails.
  if (std::sscanf(entry.pathMask, "// control %u%c", &number, &tail) != 1) return false;
  if (number >= 50) return false;
  if (slot) *slot = static_cast<int>(number);
  return true;
}

bool bookmarksPresent(View* view, bool requireChanged) {
  (void)view;
  const BookmarkTable& t = bookmarkTable;
  if (t.openSet < 1 || t.openSet > 9) return false;
  if (!t.entries[0].valid) return false;
  return !requireChanged || t.changed;
}

void clearBookmarkEntries() {
  for (ViewState& entry : bookmarkTable.entries) std::memset(static_cast<void*>(&entry), 0, sizeof entry);
}

void clearBookmarks() {
  clearBookmarkEntries();
  // The word pick of the mouse starts empty too.
  for (int i = 0; i < viewCount; ++i) {
    if (!viewList[i]) continue;
    viewList[i]->selectedWord[0] = 0;
    viewList[i]->mouseText[0] = 0;
  }
  (void)addErrorDetail("%s", "");
  // An interval of 0 leaves findMaskAutoReset as it is.
  findMaskReset.findMaskResetInterval = static_cast<int32_t>(config.autoResetFindMs);
  if (findMaskReset.findMaskResetInterval != 0) findMaskReset.findMaskAutoReset = true;
}

// On null, headerLine is left untouched, so callers set it beforehand, as writeBookmark does with
// 0.
const char* getbmsub(View* view, ViewState* state, int32_t* headerLine) {
  if (!state->valid || !view->multiText) return nullptr;
  TextStore* s = view->store ? view->store : &textStore;
  bool failed = false;
  int index = s->blockIndexForLine(state->spotline, &failed);
  if (failed || index <= 0) return nullptr;
  TextBlock* block = s->blockAt(index);
  if (!block->name) return nullptr;
  if (headerLine) *headerLine = block->headerLine();
  return block->name;
}
