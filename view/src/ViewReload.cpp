// view/ViewReload.cpp - reloading changed texts, the wrap command, the top lines kept across a
// reload and the file monitor poll of a view. The scan and the reading
// are the engine's (textstore/Reload.h); these members set the view around them.
#include "view/View.h"

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/BusyState.h"
#include "textstore/Reload.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/HandlerNesting.h"
#include "scripts/BusyGuard.h"
#include "textstore/LoadHooks.h"
#include "textstore/NetTextReceiver.h"
#include "view/TextJumps.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"

namespace {

constexpr UINT_PTR kFileMonitorTimer = 16;
constexpr int64_t kRepaintEveryMs = 500;  // a scan of all texts repaints at most this often
constexpr int kPumpEvery = 16;            // candidates between two message dispatches

// The view around one scan: what the engine's sink calls.
struct ScanContext {
  View* view;
  // Set once the views have been prepared for changes; reloadTexts reads it afterwards to know
  // whether bookmarks must be reattached and filters marked dirty.
  bool changesBegun = false;
  int64_t lastRepaint = 0;
};

// Prepares the views for texts changing under them. A scan that never gets here leaves
// changesBegun false, so reloadTexts does not reattach bookmarks that were never detached.
void scanBeforeFirstChange(void* context) {
  ScanContext* scan = static_cast<ScanContext*>(context);
  scan->changesBegun = true;
  closeAllFilters(true);
  scan->view->killViewTimers();
  scan->view->detachBookmarks();
}

void scanMessage(void* context, const char* text, int expireMs) {
  View* view = static_cast<ScanContext*>(context)->view;
  view->msg(text, false, false);
  if (expireMs > 0) view->setMessageExpiry(expireMs);
}

void scanBetween(void* context, int candidate) {
  ScanContext* scan = static_cast<ScanContext*>(context);
  int64_t now = getTickMs();
  // The repaint is limited by time and the message dispatch by count, so many quick candidates do
  // not each cost a repaint.
  if (now - scan->lastRepaint >= kRepaintEveryMs) {
    scan->lastRepaint = now;
    scan->view->repaint(0);
  }
  // Candidates count from 0, so the dispatch comes after 15, 31, 47 and so on.
  if ((candidate + 1) % kPumpEvery == 0) pumpMessages();
}

void scanDropEditors(void* context, TextBlock* block) {
  (void)static_cast<ScanContext*>(context)->view->dropTextEditors(block);
}

}  // namespace

void View::rememberTopLine() {
  // Cleared before the lookup, so each early return leaves 0/0, which restoreTopLine takes as
  // nothing to restore.
  topLineBlock = topLineOffset = 0;
  TextStore* s = store ? store : &textStore;
  bool failed = false;
  int index = s->blockIndexForLine(state.topline, &failed);
  if (failed) return;
  int32_t offset = state.topline - s->blockAt(index)->firstLine;
  if (offset < 0) return;
  topLineBlock = index;
  topLineOffset = offset;
}

void View::rememberAllTopLines() {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->rememberTopLine();
}

void View::restoreTopLine(bool recomposeNow) {
  if (topLineBlock == 0 && topLineOffset == 0) return;
  TextStore* s = store ? store : &textStore;
  // When the remembered index no longer exists, topline stays as it is.
  if (topLineBlock < s->blockCount())
    state.topline = static_cast<int32_t>(clampLine(s->blockAt(topLineBlock)->firstLine + topLineOffset));
  // The pair is used once; a second restore without a new rememberTopLine does nothing.
  topLineBlock = topLineOffset = 0;
  if (recomposeNow) recompose(0);
}

void View::restoreAllTopLines(bool recomposeNow) {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->restoreTopLine(recomposeNow);
}

// Returns the number of texts reloaded, or 1 for a net text restart. It returns 0 as well when the
// view is busy, pending edits could not be committed or the block has no name, so callers cannot
// tell a refusal from no change.
int View::reloadTexts(int flags, const char* name, TextBlock* block, int wrapColumn, bool stream) {
  if (busyKind != 0) return 0;
  if (commitAllEdits(2107) != 0) return 0;
  if (block && !block->name) return 0;
  if (!store) store = &textStore;
  int done = 0;
  {
    // The inner braces destroy the busy scope before top lines are restored and filters reopened.
    BusyScope busy(2, this, 0);
    if (waitNotBusy("reload") != 0) return 0;
    // Has to come before any change, while topline and the first lines of the blocks still belong
    // together.
    rememberAllTopLines();
    startLoadClock(0);
    ScanContext scan{this};
    if (flags & reloadflag::kNetTextRestart) {
      // The receiver starts again in place of a scan: its thread ends and its ring is rebuilt,
      // so the lines it held are gone.
      logMessage("[blue] reinit'ing net text");
      // No scan runs in this branch to call the hook, so it is called directly; it also sets
      // changesBegun, which brings the bookmarks back below.
      scanBeforeFirstChange(&scan);
      NetTextViewSink shown;
      shown.context = this;
      shown.showMessage = [](void* context, const char* text, int expiryMs) {
        View* view = static_cast<View*>(context);
        view->blueMsg(text, true, true);
        if (expiryMs > 0) view->setMessageExpiry(expiryMs);
      };
      shown.repaint = [](void* context) { static_cast<View*>(context)->repaint(0); };
      (void)netTextReceiver.start(&shown);
      // Counted as done whatever start returned, so the bookmarks are reattached as after a
      // successful reload.
      done = 1;
    } else {
      ReloadSink sink;
      sink.context = &scan;
      sink.beforeFirstChange = scanBeforeFirstChange;
      sink.message = scanMessage;
      // A reload by name gets no callback between candidates, so it neither repaints nor
      // dispatches messages from there.
      sink.between = name ? nullptr : scanBetween;
      sink.dropEditors = scanDropEditors;
      sink.tabSize = state.tabSize;
      ReloadRequest request;
      request.flags = flags;
      request.name = name;
      request.block = block;
      request.wrapColumn = wrapColumn;
      request.stream = stream;
      ReloadOutcome outcome;
      done = reloadScan(store, request, &sink, &outcome);
      skippedReloads = outcome.sizeSkipped;
      skippedReloadMb = outcome.sizeSkippedMb;
      // Only a completed scan of all texts that the user asked for reports no change; named,
      // single-block, stopped and automatic reloads stay silent, as do reloads inside a running
      // user command.
      if (done == 0 && !name && !block && !outcome.stopped && !(flags & reloadflag::kAutomatic) &&
          userCommandRuns.running == 0 && KNConfig::f5ReloadsCurrent())
        msg("no change. shift+f5 to reload all.", false, false);
    }
    if (scan.changesBegun) {
      reattachBookmarks(done > 0);
      markAllFiltersDirty();
    }
  }
  // Passing false skips the recompose per view, since refreshAllViews follows once the filters are
  // open again.
  restoreAllTopLines(false);
  reopenFilters(0);
  refreshAllViews(false);
  return done;
}

// Reloads one file text without scanning for changes and returns 1 on success, 0 on refusal or
// failure. As the reload is certain, the steps of scanBeforeFirstChange are done here
// unconditionally.
int View::reloadText(TextBlock* block) {
  if (busyKind != 0) return 0;
  if (commitAllEdits(2108) != 0) return 0;
  if (!block || !block->isFileText()) return 0;
  if (block->editState() == 2) {
    blueMsg("file in edit, no reload.", true, false);
    return 0;
  }
  int rc;
  {
    BusyScope busy(2, this, 0);
    if (waitNotBusy("reload") != 0) return 0;
    rememberAllTopLines();
    closeAllFilters(true);
    killViewTimers();
    detachBookmarks();
    logMessage("[info] :reloading:");
    rc = reloadThroughCoi(block);
    if (rc == 0) msgfQuiet("reloaded: %s", block->name);
    reattachBookmarks(rc == 0);
    markAllFiltersDirty();
  }
  restoreAllTopLines(false);
  reopenFilters(0);
  refreshAllViews(false);
  // Turns the engine's code, where 0 is success, into the count that reloadTexts would give.
  return rc == 0 ? 1 : 0;
}

// Returns 0 on success and 9 for a missing block or name. Editors on the block are dropped before
// its text is replaced.
int View::reloadThroughCoi(TextBlock* block) {
  if (!block || !block->name) return 9;
  (void)dropTextEditors(block);
  return reloadTextBlock(block, state.tabSize);
}

// Returns 0 once the reload was attempted, even if no text was reloaded, and 1 when it was refused
// beforehand.
int View::reloadCurrentFile(bool stream) {
  if (!currentFileName[0] || busyKind != 0) return 1;
  if (commitAllEdits(2109) != 0) return 1;
  (void)reloadTexts(reloadflag::kNoTimeLimit, currentFileName, nullptr, textColumns(), stream);
  return 0;
}

void View::fileMonitorTick() {
  if (!fileMonitor.name[0]) {
    logMessage("stopping file monitor.");
    return;
  }
  if (commitAllEdits(2110) != 0) return;
  TextStore* s = store ? store : &textStore;
  TextBlock* block = findTextForJump(s, this, fileMonitor.name, 0, -1);
  if (!block) {
    msgf("filemon: no matching file: \"%s\"", fileMonitor.name);
    fileMonitor.name[0] = 0;
    repaint(0);
    return;
  }
  // With "bottom" the end of the text stands about five rows above the view's lower edge: endLine
  // 200 and 40 rows give 165. A short text starting at 180 would put that above its start, so the
  // top is held at 178. Otherwise the view begins five lines before the text.
  auto position = [&]() {
    bool bottom = std::strstr(config.fileMonitorOptions, "bottom") != nullptr;
    int64_t top;
    if (bottom) {
      top = block->endLine - rows + 5;
      if (top < block->firstLine - 2) top = block->firstLine - 2;
    } else {
      top = block->firstLine - 5;
    }
    state.topline = static_cast<int32_t>(clampLine(top));
  };
  // A filtered view shows the monitored text unfiltered, standing on it.
  if (filterMode(false) != 0) {
    closeFilter(true);
    position();
  }
  // Tries again after the same interval; startTick is untouched, so the wait still counts towards
  // the maximum.
  if (busyKind != 0) {
    logMessage("repeating filemon during reload.");
    armTimer(kFileMonitorTimer, fileMonitor.interval);
    return;
  }
  int reason = 0;
  bool changed = block->fileChanged(&reason) != 0;
  // A differing size also counts as a change when fileChanged sees none; a negative size counts as
  // unchanged.
  if (!changed) {
    int64_t size = fileSizeOf(block->name);
    changed = size >= 0 && size != block->size;
  }
  int done = 0;
  int64_t now = getTickMs();
  if (changed) {
    int64_t start = getTickMs();
    done = reloadTexts(reloadflag::kNoTimeLimit | reloadflag::kUnchangedToo, fileMonitor.name, block, 0, false);
    int64_t took = getTickMs() - start;
    // Keeps reloading to at most about half of the time: with an interval of 1000 ms, a reload of
    // 800 ms raises it to 1600. It is not lowered again here.
    if (2 * took > fileMonitor.interval) {
      fileMonitor.interval = static_cast<int32_t>(2 * took);
      logMessage("filemon: %ld reloaded in %ld, forcing %ld delay", static_cast<long>(done),
                 static_cast<long>(took), static_cast<long>(fileMonitor.interval));
    } else if (engine.traceMode) {
      logMessage("file monitor: %ld reloaded in %ld msec", static_cast<long>(done), static_cast<long>(took));
    }
  }
  if (done > 0) {
    position();
    // Each successful reload restarts the period without changes, measured from before the reload
    // began.
    fileMonitor.startTick = now;
    armTimer(kFileMonitorTimer, fileMonitor.interval);
    logMessage("filemon: running");
    refresh(0);
    return;
  }
  // After fileMonitorMaxWait without a reload the text is read a last time, then the empty name
  // marks the monitor as off.
  if (now - fileMonitor.startTick >= static_cast<int64_t>(config.fileMonitorMaxWait)) {
    logMessage("[note] file monitor stops, no changes for %ld msec.", static_cast<long>(config.fileMonitorMaxWait));
    (void)reloadTexts(reloadflag::kNoTimeLimit | reloadflag::kUnchangedToo, fileMonitor.name, block, 0, false);
    position();
    fileMonitor.name[0] = 0;
    refresh(0);
    return;
  }
  armTimer(kFileMonitorTimer, fileMonitor.interval);
}
