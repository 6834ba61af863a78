// view/LoadCommands.cpp - the common load routine, the drop command and the text-change
// helpers.
#include "view/LoadCommands.h"

#include <windows.h>

#include <cstring>

#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadRawSnapfile.h"
#include "textstore/LoadThreads.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/HandlerNesting.h"
#include "view/LoadProgress.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"
#include "vfs/FileCache.h"

namespace {

// Every view takes the guessed tab size unless one is fixed.
void applyTabGuess() {
  if (fixedTabSize() != 0) return;
  for (int i = 0; i < viewCount; ++i) {
    if (viewList[i]) viewList[i]->state.tabSize = tabSizeAfterLoad(viewList[i]->state.tabSize);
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

void makePathRelative(char* path) {
  if (!path || !path[0] || !KNConfig::getBool(ConfId::kLoadRelNames)) return;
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
  // A path from the root ("/home/me/x", as a shell gives it) is never a host name.
  bool local = drive || p[0] == '\\' || p[0] == '/' || p[0] == '.' ||
               GetFileAttributesA(p) != INVALID_FILE_ATTRIBUTES;
  if (hasScheme || local || !p[0]) {
    copyString(out, p, size);
  } else {
    copyString(out, "", size);
    appendFormat(out, size, "http://%s", p);
  }
}

void reportNoTextLoaded(View* view, const char* path) {
  if (view)
    view->msg(kNoTextLoaded, false, false);
  else
    logMessage("%s", kNoTextLoaded);
  logNoTextLoaded(path);
}

void reportStoreFull(View* view, const TextStore& store) {
  int kept = store.textsKeptInFullStore();
  if (kept < 0 || !view) return;
  // Logged by the store already; shown where the user looks after a load, and long enough to
  // be read.
  view->msgfNoLog("the text store is full: %d texts kept, loading stopped.", kept);
  view->setMessageExpiry(10000);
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
  // No editor may stay on a text that is freed: what was left in an editor after the question
  // before the load (an untitled text the user chose to discard) goes with its text.
  for (int i = 0; i < s->blockCount(); ++i)
    if (TextBlock* b = s->blockAt(i); b && b->editBuffer) dropTextEditors(b);
  s->clear();
  clearBookmarkEntries();
  state.topline = 0;
  state.horizontalOffset = 0;
}

void View::detachBookmarks() {
  TextStore* s = store ? store : &textStore;
  s->freeSortedIndex();
  // Remarks and control entries carry no place: only the place bookmarks are kept.
  for (int i = 0; i < BookmarkTable::kAppendable && bookmarkTable.entries[i].valid; ++i) {
    if (!bookmarkTable.entries[i].rem) keepBookmarkSpot(&bookmarkTable.entries[i], i);
  }
  rememberSpot(&state);
  // The view's cache may name a text of an earlier store: only a text found now counts.
  state.spottext = nullptr;
  keepBookmarkSpot(&state, -1);
}

void View::reattachBookmarks(bool restore) {
  TextStore* s = store ? store : &textStore;
  s->freeSortedIndex();
  s->rebuildIndex();
  markAllFiltersDirty();
  // Every place bookmark goes back onto the line it had in its text, whose first line may have
  // moved (a write-back of an edit in an earlier text renumbers all later ones); its top line
  // keeps its distance. With restore it is then looked for by its line text as well.
  for (int i = 0; i < BookmarkTable::kAppendable && bookmarkTable.entries[i].valid; ++i) {
    ViewState& entry = bookmarkTable.entries[i];
    if (entry.rem) continue;
    if (entry.spottext) {
      int32_t before = entry.spotline;
      restoreBookmarkSpot(&entry, i, 0);
      int64_t top = static_cast<int64_t>(entry.topline) + entry.spotline - before;
      entry.topline = static_cast<int32_t>(top < 0 ? 0 : top);
    }
    if (restore) restoreBookmarkSpot(&entry, i, 1);
  }
  if (!restore) return;
  TextBlock* kept = state.spottext;
  bool textThere = state.spotTextIndex < s->blockCount();
  restoreSpot(&state);
  if (!kept || !textThere) return;
  // The focus line then follows its text within its own text, as a bookmark does, and the top
  // line keeps the focus offset. Only the line text is searched: the view's clip text is the
  // remark being edited, not a title, and the view's own place is never lost nor worth the
  // question about a search across all texts. A blank focus line has nothing to follow.
  state.spottext = kept;
  restoreBookmarkSpot(&state, -1, 0);
  bool blank = state.lineText[std::strspn(state.lineText, " \t")] == 0;
  if (!blank && readjustBookmark("reload", &state, true, true, false) == 0)
    state.topline = static_cast<int32_t>(clampLine(static_cast<int64_t>(state.spotline) - focusOffset()));
  state.spottext = nullptr;
}

int View::beginTextChange(const char* operation) {
  stopAllFileMonitors();
  if (commitAllEdits(2106) != 0) return kEditsNotCommitted;
  // The busy mark lasts until endTextChange, so that other views refuse text commands meanwhile.
  if (busyKind == 0) {
    busyKind = 2;
    viewBusy.busyView = this;
    viewBusy.busyFlag = 0;
    textChangeBusy = 1;
  }
  if (waitNotBusy(operation) != 0) {
    if (textChangeBusy) {
      busyKind = 0;
      viewBusy.busyView = nullptr;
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
    viewBusy.busyView = nullptr;
    viewBusy.busyFlag = 0;
    textChangeBusy = 0;
  }
  reopenFilters(0);
  refreshAllViews(false);
}

void View::loadPathHook(const char* path, bool flag) {
  (void)flag;
  (store ? store : &textStore)->loadPathHook(path);
}

int View::prepareFreshLoad() {
  if (confirmUnsavedEdits() != 0) return 1;
  // The load empties the bookmark table: the open set is written first. The user may
  // decline the path (the changes then go), but a write that fails stops the load.
  if (KNConfig::hasBookmarkDir() && bookmarkTable.openSet >= 1 && bookmarksPresent(this, false) &&
      saveBookmarkSet(bookmarkTable.openSet, 2105, 0) > status::kNothing) {
    logError(0, "cannot write bookmark file");
    return 1;
  }
  return 0;
}

int View::loadPath(const char* path, int flags, StringTable* list) {
  bool noLoad = (flags & loadflag::kNoLoad) != 0;
  bool append = (flags & loadflag::kAppend) != 0;
  bool fresh = !append && !noLoad;
  bool prepareOnly = (flags & loadflag::kPrepareOnly) != 0;
  bool prepared = (flags & loadflag::kPrepared) != 0;
  if (fresh ? !prepared && prepareFreshLoad() != 0 : commitAllEdits(2105) != 0) return 1;
  if (!store) store = &textStore;
  TextStore* s = store;
  int rc = 0;
  int blocksBefore = 0;
  StoreLoad load;
  {
    BusyScope busy(1, this, 0);
    if (waitNotBusy("loading") != 0) return 1;
    // A fresh load empties the store: first make sure that what it loads is there, so that a
    // load that cannot start keeps the texts shown.
    if (fresh && !prepareOnly) {
      char missing[LoaderWorker::kPathSize];
      if (checkLoadSources(viewLoadSink(this), path, list, missing, sizeof missing) != 0) {
        msgfNoLog("cannot load: %.500s", missing[0] ? missing : path);
        return 9;
      }
    }
    closeAllFilters(false);
    killViewTimers();
    markAllFiltersDirty();
    if (!noLoad) {
      recompose(2105);
      repaint(2105);
    }

    beginStoreLoad(&load, s, fresh, append);
    if (fresh) clearAllTexts();
    blocksBefore = s->blockCount();
    int openSet = bookmarkTable.openSet;
    load.view = viewLoadSink(this);
    installLoadHooks(&load, s, append);
    if (fresh) bookmarkTable.openSet = -1;  // the texts of the open set are gone

    if (noLoad) {
      loadPathHook(path, (flags & loadflag::kHookFlag) != 0);
      for (int i = 0; i < viewCount; ++i) {
        if (viewList[i]) clearHistory(viewList[i]);
      }
      bookmarkTable.selected = -1;
    } else if (!prepareOnly) {
      rc = runFileLoaderThreaded(load, path, list, append);
    }

    rc = endStoreLoad(&load, s, rc, !noLoad);
    bool prefixOn = false, namesOnPrefix = false;
    s->linePrefix(&prefixOn, &namesOnPrefix);
    setStoreInfo(s->blockCount() > 2, namesOnPrefix);
    applyTabGuess();

    if (fresh && !noLoad) {
      state.topline = 0;
      state.horizontalOffset = 0;
      state.resultLine = 0;
    }
    if (noLoad) {
      if (openSet >= 1) (void)openBookmarkSet(openSet);
    } else if (fresh && !prepareOnly) {
      (void)openBookmarkSet(1);
      if (config.checkBookFiles) (void)scanBookmarkSets(this);
    }
    masterFrame.updateMenuState();
  }

  if (!noLoad && !prepareOnly) {
    if (loadBroughtNoText(*s, blocksBefore, fresh)) {
      reportNoTextLoaded(this, path);
    } else if (append) {
      state.topline = static_cast<int32_t>(clampLine(appendTopLine(s, blocksBefore)));
    }
    reportStoreFull(this, *s);
  }
  if ((flags & loadflag::kNoRefresh) == 0) refreshAllViews(false);
  if (rc == 0 || rc == status::kNothing) return rc;
  return 9;
}

int View::fastLoadRawSnapfile(const char* path, int flag) {
  (void)flag;
  return ::fastLoadRawSnapfile(store ? store : &textStore, path, viewLoadSink(this));
}

void View::dropFiles(const char* path, bool flag) {
  if (anyViewEditing()) {
    msg("#editor(s) are open, cannot drop file(s).", true, false);
    return;
  }
  for (int i = 0; i < viewCount; ++i) {
    if (!viewList[i]) continue;
    int rc = viewList[i]->dropPausedEditor();
    if (rc == kPausedEditorModified || rc == kPausedBufferMissing || rc == kPausedTextMissing) {
      msg("#editor(s) have unsaved changes, cannot drop file(s).", true, false);
      return;
    }
  }
  (void)loadPath(path, loadflag::kNoLoad | loadflag::kNoRefresh | (flag ? loadflag::kHookFlag : 0), nullptr);
  clampAllViewsToEnd();
  refreshAllViews(false);
}
