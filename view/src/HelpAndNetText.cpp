// view/HelpAndNetText.cpp - the loader's services for the built-in help text and the network
// text ring of a view.
#include "view/View.h"

#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"

// Least form until the help text is built: nothing is shown.
void View::showHelp(const char* chapter) { (void)chapter; }

int View::openNetText(TextBlock** block) {
  if (block) *block = nullptr;
  if (!netTextReceiver.enabled()) return 5;
  if (busyKind != 0) return 1;
  // Stops the file monitors, commits the edits, marks the change, waits for other handlers,
  // closes the filtered views, stops the view timers and detaches the bookmarks.
  int rc = beginTextChange();
  if (rc == 2) return 2;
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
