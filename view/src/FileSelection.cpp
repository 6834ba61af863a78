// view/FileSelection.cpp - stepping through the selected texts.
#include "view/FileSelection.h"

#include <cstdio>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "search/FilterView.h"
#include "textstore/TextStore.h"
#include "view/View.h"

namespace {

void trace(const char* what) {
  if (traceMode) logMessage("[blue] %s", what);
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
  if (filter->selectionMapTexts != store->blockCount()) {
    logError(0, "%s: fnum difference %ld %ld", caller, static_cast<long>(filter->selectionMapTexts),
             static_cast<long>(store->blockCount()));
    return kFileMapStale;
  }
  if (textIndex >= filter->selectionMapTexts) {
    std::snprintf(name, sizeof name, "%s-6", prefix);
    trace(name);
    return kTextBeyondMap;
  }
  *map = filter;
  return 0;
}

}  // namespace

int fsmnext(View* view, int textIndex) {
  const FilterView* map = nullptr;
  int rc = checkMap(view, textIndex, "fsn", "fsmnext", &map);
  if (rc != 0) return rc;
  for (int i = textIndex < 0 ? 0 : textIndex + 1; i < map->selectionMapTexts; ++i) {
    if (map->selectionMap[i]) return i;
  }
  return kNoMoreTexts;
}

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
  (void)block;
  return false;
}
