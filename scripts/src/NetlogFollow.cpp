// scripts/NetlogFollow.cpp - following network text: the switches, the view's poll and the jump
// to the newest network text lines.
#include "scripts/NetlogFollow.h"

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/View.h"
#include "view/ViewFilter.h"

NetlogFollow& netlogFollow = netTextReceiver.followState;

namespace {

constexpr int kFollowTimer = 20;
constexpr int kFollowPeriodMs = 500;
constexpr int kFilteredPollEvery = 5;
}  // namespace

int netTextFollowing() {
  if (!netlogFollow.following) return 0;
  return netlogFollow.paused ? 2 : 1;
}

TextBlock* View::netTextBlock() {
  if (!store) return nullptr;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* block = store->blockAt(i);
    if (block && block->isRing) return block;
  }
  return nullptr;
}

bool View::isNetlogVisibleFiltered(TextBlock* ring) {
  if (!ring) ring = netTextBlock();
  if (!ring || filterMode(false) == 0) return false;
  bool missing = false;
  int index = textIndexOfLine(static_cast<int64_t>(ring->firstLine) + 3, &missing);
  return !missing && index >= 0 && fsmSelected(index);
}

bool View::isNetlogVisible(TextBlock* ring) {
  if (!ring) ring = netTextBlock();
  if (!ring) return false;
  if (filterMode(false) != 0) return isNetlogVisibleFiltered(ring);
  int64_t first = ring->firstLine;
  int64_t top = state.topline;
  if (first + static_cast<int64_t>(ring->lineCount) < top) return false;
  return top + rows - 2 >= first;
}

int View::jumpToNetlog(TextBlock* ring, bool force) {
  if (!ring) ring = netTextBlock();
  if (!ring) return 5;
  if (force && filterMode(false) != 0) closeFilter(false);
  bool following = netlogFollow.following != 0;
  if (filterMode(false) != 0) {
    if (!following && !strBegins(state.pathMask, "// netlog")) return 6;
    if (!isNetlogVisibleFiltered(ring)) return 7;
    (void)fvupdate(this, true, false, 0);
    if (following) scrollToEnd(false);
    refresh(0);
    return 0;
  }
  if (force || following) {
    int64_t first = ring->firstLine;
    int64_t fill = static_cast<int64_t>(ring->lineCount);
    // The newest line is what must come into sight. A ring's line count is fixed (its slots
    // and the three frame lines) whether or not they are filled, so counting with it would
    // show empty slots below the newest line: a ring counts with its fill instead.
    if (ring->isRing) {
      RingReadScope ringRead(ring);  // the fill count moves with every received line
      fill = ring->ringFill;
    }
    int64_t top = fill < rows - 8 ? first - 2 : fill + first - rows + 6;
    state.topline = static_cast<int32_t>(clampLine(top));
    refresh(0);
  } else if (isNetlogVisible(ring)) {
    refresh(0);
  }
  return 0;
}

bool View::pollNetlogFollow() {
  // Network text switched off ("netTextReceive", also by "-nonet") is not polled.
  if (!netTextReceiver.enabled()) return false;
  if (filterMode(false) != 0 && scriptSession.skipsFilteredPoll(kFilteredPollEvery)) return false;
  bool done = false;
  if (netTextReceiver.hasNewData(nullptr) && !isEditing()) {
    TextBlock* ring = netTextBlock();
    if (!ring && netTextReceiver.block() && toggleNetTextFollow(0) == 0) ring = netTextBlock();
    if (ring) {
      (void)jumpToNetlog(ring, false);
      done = true;
    }
  }
  if (!done && netTextReceiver.hadRecentInput()) repaint(0);
  return done;
}

void View::armNetlogTimer() {
  stopTimer(kFollowTimer);
  armTimer(kFollowTimer, kFollowPeriodMs);
}

int View::stopNetTextFollow(const char* reason) {
  if (index != 0 || !netlogFollow.following) return 0;
  netlogFollow.following = 0;
  if (engine.traceMode) logMessage("netlog follow stopped by %s", reason ? reason : "");
  repaint(0);
  return 0;
}
