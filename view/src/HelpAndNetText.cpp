// view/HelpAndNetText.cpp - the loader's services for the built-in help text and the network
// text ring of a view.
#include "view/View.h"

#include "base/MessageLog.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "textstore/HelpText.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/Pictures.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"

namespace {

// Adds a text made by make() while the store is quiet: every filtered view closed, the view
// timers stopped and the bookmarks detached; afterwards the filters come back and every view is
// refreshed. False, with failure logged, when another handler keeps the store busy.
template <typename Make>
bool addQuietText(View* view, const char* operation, const char* failure, Make make) {
  {
    BusyScope busy(2, view, 0);
    if (view->waitNotBusy(operation) != 0) {
      logError(0, failure);
      return false;
    }
    closeAllFilters(true);
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->killViewTimers();
    view->detachBookmarks();
    make();
    view->reattachBookmarks(true);
    markAllFiltersDirty();
  }
  reopenFilters(0);
  refreshAllViews(false);
  return true;
}

}  // namespace

void View::showHelp(const char* chapter) {
  if (viewBusy.busyDepth > 0 || !store) return;
  if (filterMode(false) != 0) closeFilter(true);
  undoSet(this, "help jump");
  TextBlock* help = findHelpBlock(store);
  if (!help) {
    // The help shows pictures beside its lines.
    preparePictures();
    HelpBuildOptions options;
    options.linuxMode = config.linuxMode != 0;
    options.portableMode = startSwitches.portableMode != 0;
    if (!addQuietText(this, "help creation", "failed to open help",
                      [&] { help = buildHelpBlock(store, options); }))
      return;
    if (!help) return;
  }
  int64_t first = help->firstLine;
  int32_t line = chapter ? findHelpAnchor(chapter) : -1;
  if (line >= 0) {
    if (static_cast<uint32_t>(line) >= help->lineCount) line = 0;
    int64_t top = first + line;
    state.topline = static_cast<int32_t>(top >= 5 ? top - 4 : top);
  } else {
    state.topline = static_cast<int32_t>(first >= 2 ? first - 1 : first);
  }
  refresh(0);
}

void View::loadFixedText(const char* name, const char* text, bool jump) {
  if (viewBusy.busyDepth > 0 || !store) return;
  if (filterMode(false) != 0) closeFilter(true);
  TextBlock* block = nullptr;
  if (!addQuietText(this, "fixed text load", "failed to load fixed text",
                    [&] { block = addFixedTextBlock(store, name, text); }))
    return;
  if (!block) return;
  if (jump && block->firstLine > 1) state.topline = block->firstLine - 1;
  refresh(0);
}

int View::openNetText(TextBlock** block) {
  if (block) *block = nullptr;
  if (!netTextReceiver.enabled()) return 5;
  if (busyKind != 0) return 1;
  // Stops the file monitors, commits the edits, marks the change, waits for other handlers,
  // closes the filtered views, stops the view timers and detaches the bookmarks.
  int rc = beginTextChange("loadnetlog");
  if (rc == kEditsNotCommitted) return kEditsNotCommitted;
  if (rc != 0) {
    logError(0, "failed to open clip");
    return 9;
  }
  TextBlock* ring = netTextReceiver.block();
  if (!ring) {
    logError(0, "netlog not init'ed");
    endTextChange();
    return 9;
  }
  TextStore* target = store ? store : &textStore;
  TextBlock* added = target->addBlock(ring);
  endTextChange();
  if (!added) return 9;
  if (block) *block = added;
  return 0;
}

int View::toggleNetTextFollow(int flag) {
  (void)flag;
  if (!netTextReceiver.enabled()) {
    msg("Network text is disabled. Use Setup / General to enable.", true, false);
    return 5;
  }
  if (!netTextReceiver.isReady()) {
    msg(netTextReceiver.getErrorText(), true, false);
    return 9;
  }
  NetlogFollow& follow = netTextReceiver.followState;
  TextBlock* ring = netTextBlock();
  if (!ring) {
    TextBlock* opened = nullptr;
    int rc = openNetText(&opened);
    if (rc != 0) return rc;
    if (opened) {
      if (filterMode(false) != 0) closeFilter(true);
      state.topline = static_cast<int32_t>(clampLine(static_cast<int64_t>(opened->firstLine) - 5));
      refresh(0);
    }
  } else if (follow.paused) {
    follow.paused = 0;
    if (jumpToNetlog(ring, false) != 0) repaint(0);
  } else if (isNetlogVisible(ring)) {
    follow.paused = 1;
    repaint(0);
  } else {
    (void)jumpToNetlog(ring, true);
  }
  return 0;
}
