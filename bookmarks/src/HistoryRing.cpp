// bookmarks/HistoryRing.cpp - the history steps of a view.
#include "bookmarks/HistoryRing.h"

#include <cstring>
#include <new>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Keeps the places a view has left in a ring of ViewState slots and steps back and forward through
// them. undoSet writes the current slot, moves on and invalidates the slot it arrives at, which
// marks the open end. undoUse and stepForward move ring->current first and then call
// applyState(-1), which reads the slot found there. A place is kept as a text index and a line
// within that text, so rememberSpot and restoreSpot translate from and to absolute lines.
int ringSize() { return KNConfig::historyMaxSteps(); }

}  // namespace

// The ring is created on first use and belongs to the session until freeHistory. It is null when
// memory runs out, so callers have to test the result.
HistoryRing* BookmarkSession::historyRing() {
  if (!history_) {
    history_ = new (std::nothrow) HistoryRing();
    if (!history_) logError(0, "no memory for the view history");
  }
  return history_;
}

void BookmarkSession::freeHistory() {
  delete history_;
  history_ = nullptr;
}

HistoryRing* historyRingOf(View* view) { return view->bookmarkSession.historyRing(); }

void freeHistoryRing(View* view) { view->bookmarkSession.freeHistory(); }

int View::historySlot(int i) const {
  int n = ringSize();
  if (n < 2) return 0;
  // The second modulo brings negative indexes into range: with n = 5, -1 gives 4 and 7 gives 2.
  // Rings of fewer than two slots use slot 0 for everything.
  return ((i % n) + n) % n;
}

int View::historyPrev(int i) const {
  int n = ringSize();
  if (n < 2) return 0;
  return i > 0 ? (i - 1) % n : n - 1;
}

int View::historyNext(int i) const {
  int n = ringSize();
  if (n < 2) return 0;
  return (i + 1) % n;
}

void View::rememberSpot(ViewState* target) {
  state.spotline = static_cast<int32_t>(clampLine(static_cast<int64_t>(state.topline) + focusOffset()));
  target->spotTextIndex = 0;
  target->spotLineInText = 0;
  TextStore* s = store ? store : &textStore;
  bool failed = false;
  int index = s->blockIndexForLine(state.spotline, &failed);
  // The stream header in front of the first record is a text too: its lines keep their place.
  if (failed) return;
  TextBlock* block = s->blockAt(index);
  int32_t inText = state.spotline - block->firstLine;
  int32_t count = static_cast<int32_t>(block->lineCount);
  // A line past the end of its text falls back to the third last: of 10 lines, offset 12 becomes
  // 7; of 2 lines, -1 is raised to 0.
  if (inText >= count) inText = count - 3;
  if (inText < 0) inText = 0;
  target->spotTextIndex = index;
  target->spotLineInText = inText;
}

void View::restoreSpot(ViewState* target) {
  target->spottext = nullptr;
  TextStore* s = store ? store : &textStore;
  if (target->spotTextIndex < s->blockCount()) {
    TextBlock* block = s->blockAt(target->spotTextIndex);
    int64_t spot = block ? clampLine(static_cast<int64_t>(block->firstLine) + target->spotLineInText) : 0;
    target->topline = static_cast<int32_t>(clampLine(spot - focusOffset()));
    target->spotline = 0;
  } else {
    target->spotTextIndex = 0;
    target->spotline = 0;
    target->topline = 0;
    target->valid = 0;
  }
}

void undoSet(View* view, const char* reason) {
  if (!KNConfig::historyEnabled() || view->filterMode(false) != 0) return;
  HistoryRing* ring = historyRingOf(view);
  if (!ring) return;
  int i = view->historySlot(ring->current);
  ring->current = i;
  const ViewState& before = ring->slots[view->historyPrev(i)];
  // A step with the same top line as the one before it would be no visible move, so none is added.
  if (before.valid && before.topline == view->state.topline) return;
  ViewState& slot = ring->slots[i];
  slot = view->state;
  slot.spottext = nullptr;
  slot.valid = 1;
  // Cleared after the copy, so the slot still holds the old value.
  view->state.contextOff = 0;
  // The view's spot line follows its top line; the slot keeps the spot's text and offset.
  view->rememberSpot(&slot);
  if (engine.traceMode) logMessage("undo.set %d %s", i, reason);
  ring->current = view->historyNext(i);
  // The slot after the new step becomes the open end; undoUse recognises it by valid being 0.
  ring->slots[ring->current].valid = 0;
}

int undoUse(View* view, bool probe) {
  if (!KNConfig::historyEnabled()) return 0;
  HistoryRing* ring = historyRingOf(view);
  if (!ring) return 0;
  int i = view->historySlot(ring->current);
  int b = view->historyPrev(i);
  if (!ring->slots[b].valid) {
    if (!probe) view->msg("no further history steps.", true, false);
    return 0;
  }
  if (probe) return 1;
  if (!ring->slots[i].valid) {
    // Stepping forward then returns to the place left now.
    undoSet(view, "before step back");
  }
  // undoSet may have invalidated the target itself: in a ring of two with i = 0 and b = 1, it
  // fills slot 0 and clears slot 1.
  if (!ring->slots[b].valid) {
    logError(0, "int. #21112101");
    return 0;
  }
  // Must come before applyState, which takes its slot from ring->current.
  ring->current = b;
  if (engine.traceMode) logMessage("undo.use %d", b);
  return view->applyState(-1, false, false) == 0 ? 1 : 0;
}

int View::stepForward(bool probe) {
  if (!KNConfig::historyEnabled()) return 0;
  HistoryRing* ring = historyRingOf(this);
  if (!ring) return 0;
  int a = historyNext(ring->current);
  if (!ring->slots[a].valid) {
    if (!probe) msg("no further history steps.", true, false);
    return 0;
  }
  if (probe) return 1;
  ring->current = a;
  return applyState(-1, false, false) == 0 ? 1 : 0;
}

bool View::canStepBack() { return undoUse(this, true) != 0; }
bool View::canStepForward() { return stepForward(true) != 0; }

void clearHistory(View* view) {
  HistoryRing* ring = view->bookmarkSession.history();
  if (!ring) return;
  for (ViewState& slot : ring->slots) slot.valid = 0;
  ring->current = 0;
}

// Expects the new size to be in the configuration already. The slot order depends on the size
// through the modulo, so steps from the old size are dropped.
void clearHistoryOnResize(int oldSize) {
  if (ringSize() == oldSize) return;
  for (int i = 0; i < viewCount; ++i) {
    if (!viewList[i]) continue;
    clearHistory(viewList[i]);
    viewList[i]->repaint(2110);
  }
}
