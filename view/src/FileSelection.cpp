// view/FileSelection.cpp - the file selection map of a view and stepping through the texts
// it selects.
#include "view/FileSelection.h"

#include <cstdio>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "search/FilterView.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/View.h"

namespace {

// Builds a view's map of selected texts, one entry per text of the store, and steps forwards or
// backwards through the selected ones. fsmBuild fills the map held by the view's filter record;
// fsmSelected, fsmnext and fsmprev read it. The map belongs to one path mask and one text count,
// so fsmBuild must run again when either changes.
void trace(const char* what) {
  if (engine.traceMode) logMessage("[blue] %s", what);
}

// The view's map when it can be stepped at index, else the negative answer. prefix names the
// traces ("fsn" or "fsp"), caller the error line.
int checkMap(View* view, int textIndex, const char* prefix, const char* caller,
             const FilterView** map) {
  const FilterView* filter = view ? view->filter : nullptr;
  TextStore* store = view && view->store ? view->store : &textStore;
  char name[8];
  if (!filter || !filter->selectionMap) {
    std::snprintf(name, sizeof name, "%s-5", prefix);
    trace(name);
    return kNoFileMap;
  }
  if (!filter->selectionMapValid) {
    std::snprintf(name, sizeof name, "%s-3", prefix);
    trace(name);
    return kFileMapInvalid;
  }
  // The map is indexed by text number, so a differing count means its entries may no longer belong
  // to the same texts.
  if (filter->selectionMapTexts != store->blockCount()) {
    logError(0, "%s: fnum difference %ld %ld", caller, static_cast<long>(filter->selectionMapTexts),
             static_cast<long>(store->blockCount()));
    return kFileMapStale;
  }
  // Only the upper bound is refused; a negative index passes and is left to the steppers.
  if (textIndex >= filter->selectionMapTexts) {
    std::snprintf(name, sizeof name, "%s-6", prefix);
    trace(name);
    return kTextBeyondMap;
  }
  *map = filter;
  return 0;
}

bool selectsName(void* context, const char* name) {
  return static_cast<View*>(context)->pathSelects(name);
}

}  // namespace

// File selection map.

int View::fsmBuild(bool reparse, int unused) {
  (void)unused;
  // The map can be reused only if both the mask and the text count still match.
  FilterView* record = filterRecord();
  if (!record) return 9;
  TextStore& texts = store ? *store : textStore;
  if (record->selectionMapMatches(state.pathMask)) {
    if (record->selectionMapTexts == texts.blockCount()) return 0;
    if (engine.traceMode) logMessage("[blue] fnum diff");
  }
  // While this is 0, fsmSelected answers true for every text and the steppers refuse the map.
  record->selectionMapValid = 0;
  if (reparse) prepareQueries(false);
  FileSelectionStats stats;
  if (record->buildSelectionMap(texts, state.pathMask, selectsName, this, &stats) != 0) return 9;
  // 255 stands for "not counted"; a store holds at most 251 texts.
  state.matchedFileCount = static_cast<uint8_t>(stats.count < 255 ? stats.count : 254);
  state.firstMatchedLine = stats.firstLine;
  state.matchedLineTotal = stats.lineTotal;
  if (engine.traceMode)
    logMessage("[blue] %ld file matches, fline %ld", static_cast<long>(stats.count),
               static_cast<long>(stats.firstLine));
  return 0;
}

// Without a usable map, or for an index outside it, a text counts as selected; the steppers return
// a negative code instead.
bool View::fsmSelected(int textIndex) {
  if (!filter || !filter->selectionMap || !filter->selectionMapValid) {
    if (engine.traceMode) logMessage("[blue] fsi-1");
    return true;
  }
  if (textIndex < 0 || textIndex >= filter->selectionMapTexts) {
    if (engine.traceMode) logMessage("[blue] fsi-2");
    return true;
  }
  return filter->selectionMap[textIndex] != 0;
}

// With map entries 0,1,0,1 a start at -1 gives 1, a start at 1 gives 3, and a start at 3 gives
// kNoMoreTexts.
int fsmnext(View* view, int textIndex) {
  const FilterView* map = nullptr;
  int rc = checkMap(view, textIndex, "fsn", "fsmnext", &map);
  if (rc != 0) return rc;
  for (int i = textIndex < 0 ? 0 : textIndex + 1; i < map->selectionMapTexts; ++i) {
    if (map->selectionMap[i]) return i;
  }
  return kNoMoreTexts;
}

// The search starts below textIndex, so 0 or a negative index gives kNoMoreTexts. An index equal
// to the text count is already refused by checkMap.
int fsmprev(View* view, int textIndex) {
  const FilterView* map = nullptr;
  int rc = checkMap(view, textIndex, "fsp", "fsmprev", &map);
  if (rc != 0) return rc;
  for (int i = textIndex - 1; i >= 0; --i) {
    if (map->selectionMap[i]) return i;
  }
  return kNoMoreTexts;
}

bool textCanWrap(TextBlock* block) {
  return block && block->data && !block->isOpen() && !block->interleavedColour && !block->isHelp;
}
