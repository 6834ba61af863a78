// view/LoadCommands.cpp - the common load routine, the drop command, the text-change helpers
// and the services loading needs of the libraries above.
#include "view/LoadCommands.h"

#include <windows.h>

#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/HandlerNesting.h"
#include "view/LoadHooks.h"
#include "view/LoadThreads.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"
#include "vfs/FileCache.h"

namespace {

constexpr int kItemLoadRelNames = 277;

const LoadSeams kDefaultLoadSeams = {
    [](View*) { return 0; },
    [](View*) { return 0; },
    [](View*) { return 5; },
    [] { return -1; },
    [](View*, bool) { return false; },
    [](View*) { return 0; },
    [](View*, int) { return 0; },
    [] {},
    [] {},
    [](View*) {},
    [](View*) {},
    [](View*) {},
    [](View*) {},
};

// Every view takes the guessed tab size unless one is fixed.
void applyTabGuess() {
  if (fixedTabSize() != 0) return;
  for (int i = 0; i < viewCount; ++i) {
    if (viewList[i]) viewList[i]->state.tabSize = tabGuess.result();
  }
}

int totalHandlers() {
  int total = 0;
  for (int i = 0; i < viewCount; ++i) {
    if (viewList[i]) total += handlerNestingDepth(viewList[i]);
  }
  return total;
}

}  // namespace

LoadSeams loadSeams = kDefaultLoadSeams;

void resetLoadSeams() { loadSeams = kDefaultLoadSeams; }

void makePathRelative(char* path) {
  if (!path || !path[0] || !KNConfig::getBool(kItemLoadRelNames)) return;
  char folder[MAX_PATH + 2];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return;
  if (folder[n - 1] == '\\') folder[--n] = 0;
  size_t length = std::strlen(path);
  bool same = _strnicmp(path, folder, n) == 0;
  if (!same) return;
  if (length == n || (length == n + 1 && path[n] == '\\')) {
    copyString(path, ".", length + 1);
  } else if (path[n] == '\\') {
    std::memmove(path, path + n + 1, length - n);
  }
}

void urlDialogPath(const char* typed, char* out, int size) {
  const char* p = typed;
  while (*p == ' ') ++p;
  const char* scheme = p;
  while ((*scheme >= 'a' && *scheme <= 'z') || (*scheme >= 'A' && *scheme <= 'Z')) ++scheme;
  bool hasScheme = scheme > p + 1 && std::strncmp(scheme, "://", 3) == 0;
  bool drive = ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) && p[1] == ':';
  bool local = drive || p[0] == '\\' || p[0] == '.' || GetFileAttributesA(p) != INVALID_FILE_ATTRIBUTES;
  if (hasScheme || local || !p[0]) {
    copyString(out, p, size);
  } else {
    copyString(out, "", size);
    appendFormat(out, size, "http://%s", p);
  }
}

bool View::introOnly(TextBlock** text) {
  if (busyKind != 0 || !store) return false;
  if (store->blockCount() != 2) return false;
  TextBlock* first = store->blockAt(1);
  if (first->name && std::strcmp(first->name, "// intro") == 0) return true;
  if (text) *text = first;
  return false;
}

int View::waitNotBusy(const char* operation) {
  for (int step = 0; step < 30 && totalHandlers() > 1; ++step) Sleep(100);
  int handlers = totalHandlers();
  if (handlers <= 1) return 0;
  msg("#busy timeout error", true, false);
  logError(0, "busy timeout reached (%lu)", static_cast<unsigned long>(handlers));
  logError(0, "... %s cancelled.", operation);
  return 1;
}

void View::killViewTimers() {
  for (int i = 0; i < viewCount; ++i) {
    View* view = viewList[i];
    if (!view) continue;
    for (UINT_PTR id = 1; id <= 22; ++id) {
      if (id == 20 || (id == 16 && busyKind != 0)) continue;
      view->stopTimer(id);
    }
  }
}

void View::clearAllTexts() {
  TextStore* s = store ? store : &textStore;
  s->clear();
  loadSeams.clearBookmarks();
  state.topline = 0;
  state.horizontalOffset = 0;
}

void View::detachBookmarks() {
  TextStore* s = store ? store : &textStore;
  s->freeSortedIndex();
  loadSeams.keepBookmarkSpots(this);
}

void View::reattachBookmarks(bool restore) {
  TextStore* s = store ? store : &textStore;
  s->freeSortedIndex();
  s->rebuildIndex();
  markAllFiltersDirty();
  if (restore) loadSeams.restoreBookmarkSpots(this);
}

int View::beginTextChange() {
  stopAllFileMonitors();
  if (loadSeams.commitAllEdits(this) != 0) return 2;
  // The busy mark lasts until endTextChange, so that other views refuse text commands meanwhile.
  if (busyKind == 0) {
    busyKind = 2;
    busyView = this;
    busyFlag = 0;
    textChangeBusy = 1;
  }
  if (waitNotBusy("loadclip") != 0) {
    if (textChangeBusy) {
      busyKind = 0;
      busyView = nullptr;
      textChangeBusy = 0;
    }
    return 9;
  }
  closeAllFilters(true);
  killViewTimers();
  detachBookmarks();
  return 0;
}

void View::endTextChange() {
  reattachBookmarks(true);
  markAllFiltersDirty();
  if (textChangeBusy) {
    busyKind = 0;
    busyView = nullptr;
    busyFlag = 0;
    textChangeBusy = 0;
  }
  reopenFilters(0);
  refreshAllViews(false);
}

void View::loadPathHook(const char* path, bool flag) {
  (void)flag;
  (store ? store : &textStore)->loadPathHook(path);
}

int View::loadPath(const char* path, int flags, StringTable* list) {
  bool noLoad = (flags & loadflag::kNoLoad) != 0;
  bool append = (flags & loadflag::kAppend) != 0;
  bool fresh = !append && !noLoad;
  bool prepareOnly = (flags & loadflag::kPrepareOnly) != 0;
  if (fresh ? loadSeams.confirmUnsavedEdits(this) != 0 : loadSeams.commitAllEdits(this) != 0) return 1;
  if (!store) store = &textStore;
  TextStore* s = store;
  int rc = 0;
  int blocksBefore = 0;
  {
    BusyScope busy(1, this, 0);
    if (waitNotBusy("loading") != 0) return 1;
    closeAllFilters(false);
    killViewTimers();
    markAllFiltersDirty();
    if (!noLoad) {
      recompose(2105);
      repaint(2105);
    }

    s->loadBegin();
    if (fresh) {
      clearAllTexts();
      snapHeaderState = 1;
    } else {
      if (append) logMessage("load: append text");
      s->freeSortedIndex();
      snapHeaderState = 2;
    }
    blocksBefore = s->blockCount();
    int openSet = loadSeams.openSetNumber();
    installLoadHooks(s, append);
    if (fresh) loadSeams.closeBookmarkSet();

    if (noLoad) {
      loadPathHook(path, (flags & loadflag::kHookFlag) != 0);
      for (int i = 0; i < viewCount; ++i) {
        if (viewList[i]) loadSeams.clearHistory(viewList[i]);
      }
    } else if (!prepareOnly) {
      rc = runFileLoaderThreaded(this, path, list, append);
    }

    removeLoadHooks();
    int finished = s->finishLoad();
    if (rc == 0 && finished != 0) rc = 9;
    bool prefixOn = false, namesOnPrefix = false;
    s->linePrefix(&prefixOn, &namesOnPrefix);
    setStoreInfo(s->blockCount() > 2, namesOnPrefix);
    applyTabGuess();
    if (!noLoad) logLoadSummary();
    clearCache(0, "lr");
    // The worker writes no configuration; the workspace follows the load here.
    applyWorkspaceRoot();

    if (fresh && !noLoad) {
      state.topline = 0;
      state.horizontalOffset = 0;
      state.resultLine = 0;
    }
    if (noLoad) {
      if (openSet >= 1) loadSeams.openBookmarkSet(this, openSet);
    } else if (fresh && !prepareOnly) {
      loadSeams.openBookmarkSet(this, 1);
      if (config.checkBookFiles) loadSeams.scanBookmarkSets(this);
    }
    masterFrame.updateMenuState();
  }

  if (!noLoad && !prepareOnly) {
    if (s->blockCount() == blocksBefore) {
      msg("[blue] no text files found to load.", false, false);
      logMessage("[note] directory empty, or contains binary files:");
      logMessage("[blue] %s", path ? path : "");
    } else if (append) {
      int64_t first = s->blockAt(blocksBefore)->firstLine;
      state.topline = static_cast<int32_t>(clampLine(first - 3));
    }
  }
  if ((flags & loadflag::kNoRefresh) == 0) refreshAllViews(false);
  if (rc == 0 || rc == 1) return rc;
  return 9;
}

void View::dropFiles(const char* path, bool flag) {
  if (anyViewEditing()) {
    msg("#editor(s) are open, cannot drop file(s).", true, false);
    return;
  }
  for (int i = 0; i < viewCount; ++i) {
    if (!viewList[i]) continue;
    int rc = loadSeams.dropPausedEditor(viewList[i]);
    if (rc == 9 || rc == 11 || rc == 12) {
      msg("#editor(s) have unsaved changes, cannot drop file(s).", true, false);
      return;
    }
  }
  (void)loadPath(path, loadflag::kNoLoad | loadflag::kNoRefresh | (flag ? loadflag::kHookFlag : 0), nullptr);
  clampAllViewsToEnd();
  refreshAllViews(false);
}
