// view/ViewHighlights.cpp - the list of highlighted words of a view: adding, toggling, resetting
// and counting its entries.
#include "view/View.h"

#include <cstdio>
#include <cstring>

#include "base/CaseMap.h"
#include "base/StringTable.h"
#include "view/ViewList.h"

namespace {

constexpr int kKindChars = 20;
constexpr int kWordChars = 200;
constexpr int kEntrySize = kKindChars + 1 + kWordChars + 1;
constexpr const char* kAnyKind = "any";

// The word of an entry: behind its first run of non-blanks and the blanks that follow.
const char* wordOfEntry(const char* entry) {
  while (*entry && *entry != ' ') ++entry;
  while (*entry == ' ') ++entry;
  return entry;
}

}  // namespace

void View::addHighlight(const char* word, const char* kind, bool toggle, bool report) {
  StringTable* list = highlightList();
  if (!list) return;
  char entry[kEntrySize];
  std::snprintf(entry, sizeof entry, "%.20s %.200s", kind ? kind : "", word ? word : "");
  // Entries hold the word as cut to 200 characters; the same cut word is looked for, so a long
  // word can be removed again.
  const char* wanted = wordOfEntry(entry);
  int found = -1;
  for (int i = 0; i < list->numberOfEntries() && found < 0; ++i) {
    const char* existing = list->getEntry(i, 2106101);
    if (!existing) continue;
    const char* other = wordOfEntry(existing);
    bool same = markCase ? std::strcmp(other, wanted) == 0 : compareNocase(other, wanted) == 0;
    if (same) found = i;
  }
  const char* message;
  if (found < 0) {
    appendHighlight(entry, false);
    message = "#word added to highlights.";
  } else if (toggle) {
    (void)list->removeEntry(found);
    message = "#word removed from highlights.";
  } else {
    message = "#word already highlighted.";
  }
  if (report) msg(message, true, false);
}

void View::appendHighlight(const char* entry, bool redraw) {
  StringTable* list = highlightList();
  if (!list || list->addEntry(entry) != 0) return;
  if (!redraw) return;
  if (usesLocalHighlights()) {
    refresh(0);
  } else {
    refreshAllViews(false);
  }
}

void View::toggleWordHighlight(int row, int column, bool allViews) {
  bool picked = pickWordAt(row, column, 0) == 0;
  bool local = usesLocalHighlights();
  bool first = true;
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    if (view != this && !(local && allViews)) continue;
    if (!picked) {
      if (StringTable* list = view->highlightList()) list->resetEntries();
      if (first) msg("#highlights reset.", true, false);
    } else {
      view->addHighlight(mouseText, kAnyKind, true, true);
      if (first) resetSelection(0);
    }
    first = false;
    if (!local) {
      refreshAllViews(false);
      break;
    }
    view->refresh(0);
  }
}

int View::countAnyHighlights() {
  StringTable* list = highlightList();
  if (!list) return 0;
  int count = 0;
  for (int i = 0; i < list->numberOfEntries(); ++i) {
    const char* entry = list->getEntry(i, 2106102);
    if (entry && std::strncmp(entry, "any ", 4) == 0) ++count;
  }
  return count;
}
