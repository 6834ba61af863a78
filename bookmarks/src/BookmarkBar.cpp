// bookmarks/BookmarkBar.cpp - the bookmark bar of a view: hit tests of its rows and set tabs as
// drawn, clicks, the search-context mark, the row under the pointer, dragging within the list
// and onto another view.
#include "bookmarks/BookmarkBar.h"

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "view/InputState.h"
#include "view/MouseSurf.h"
#include "view/SearchTrigger.h"
#include "view/StartupSteps.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Same height as the set boxes paintSetSelector draws; change both together.
constexpr int kTabHeight = 12;

// SetCursor with a null handle would take the pointer off the screen, so a missing cursor leaves
// the current one.
void setCursorTo(HCURSOR cursor) {
  if (cursor) SetCursor(cursor);
}

}  // namespace

uint32_t shownSetsMask() {
  if (config.showSetsWithoutFile) return 0x1FF;
  int files = 0;
  // Set 9 does not count here. With files for sets 5 and 9 and set 7 open, files is 1 and the mask
  // 0x110 grows to 0x150, then to 0x157 with sets 1 to 3.
  for (int k = 1; k <= 8; ++k) files += (bookmarkTable.setsFound >> (k - 1)) & 1;
  uint32_t mask = bookmarkTable.setsFound & 0x1FF;
  if (bookmarkTable.openSet >= 1 && bookmarkTable.openSet <= 9) mask |= 1u << (bookmarkTable.openSet - 1);
  if (files < 4) mask |= 0x7;
  return mask;
}

bool View::bookmarkBarHit(int32_t x, int32_t y, bool deleteClick, int dragMode, int* rowOut) {
  return bookmarkSession.hitBar(*this, x, y, deleteClick, dragMode, rowOut);
}

// Works on the geometry of the last paint. With rowOut it is a pure query that changes nothing,
// which hover, drags and the press timer rely on; without rowOut the click is carried out.
bool BookmarkSession::hitBar(View& view, int32_t x, int32_t y, bool deleteClick, int dragMode,
                             int* rowOut) {
  const BarGeometry& bar = bar_;
  // A left of 0 means no list was placed since clearBarGeometry. The 50 pixels right of the text
  // take in the context mark and the handle of a wide view.
  if (bar.left == 0 || x < bar.left || x > bar.right + 50 || y < bar.top || bar.rowHeight <= 0) return false;
  bool wide = view.isTwoThirdsWide();
  // In a wide view bar.right + 5 to + 22 is the mark zone and + 23 to + 50 the delete zone,
  // following the sprites drawBookmarkRow places at + 4 or + 6 and at + 22.
  bool deleteZone = wide && x > bar.right + 22;
  bool markZone = wide && !deleteZone && x > bar.right + 4;
  int index = -1;
  for (int k = bar.firstShown; isListedBookmark(k); ++k) {
    // With top 48, rows 14 high and firstShown 0, y = 80 falls to entry 2, which covers 76 to 89.
    int32_t rowTop = bar.top + (k - bar.firstShown) * bar.rowHeight;
    if (bar.lowerLimit && rowTop >= bar.lowerLimit) break;
    if (y >= rowTop && y < rowTop + bar.rowHeight) {
      index = k;
      break;
    }
  }
  if (index < 0) return false;
  if (rowOut) {
    if (deleteZone || markZone) return false;
    *rowOut = index;
    return true;
  }
  if (deleteZone || deleteClick) {
    view.deleteBookmark(index, false);
    view.press.leftUpTime = -1;
    return true;
  }
  if (markZone) {
    ViewState& e = bookmarkTable.entries[index];
    int slot = -1;
    if (isControlEntry(e, &slot)) {
      bookmarkTable.lastClicked = index;
      (void)view.bookmarkControl(index, &slot);
      if (slot >= 0) (void)view.openScriptDialog(slot, true, false, false);
    } else if (e.hasActiveSearch()) {
      // The mark works as a toggle: an active search is switched off, and stored masks without one
      // are switched on again.
      e.contextOff = 1;
      logMessage("[note] ignoring search context.");
    } else if (!e.hasMasks()) {
      logMessage("[note] this bookmark has no search context.");
    } else {
      e.contextOff = 0;
      logMessage("[note] using search context.");
    }
    bookmarkTable.changed = 1;
    view.repaint(2160);
    return true;
  }
  bool dragStarted = false;
  // Mode 2, or another nonzero mode in a solo view, applies the entry to a neighbour view at once.
  // Otherwise a drag to a view begins, and the bookmark is applied by dropOnView on release.
  if (dragMode != 0 && view.showsBookmarkList()) {
    View* target = nullptr;
    if (dragMode == 2) target = view.lviewOrLast();
    else if (view.solo) target = view.rviewOrFirst();
    if (target) {
      target->resetViewLayout(true);
      target->activateOnly();
      (void)target->applyState(index, inputState.shiftHeld, true);
      return true;
    }
    drag_.toView = 1;
    drag_.draggedEntry = index;
    drag_.startX = x;
    (void)pickDragTarget(view, x, x);
    view.resetViewLayout(true);
    dragStarted = true;
  }
  bool applied = false;
  // Ctrl selects the entry without applying it, except on a control entry that is already
  // selected, which is applied like a plain click.
  if (inputState.ctrlHeld && !(isControlEntry(bookmarkTable.entries[index]) && bookmarkTable.selected == index)) {
    (void)view.selectBookmark(index);
    applied = true;
  } else if (!dragStarted) {
    applied = view.applyState(index, inputState.shiftHeld, true) == 0;
  }
  if (applied) {
    // Arms the row drag: onPressTimer starts it if the button still holds this row after 100 ms.
    drag_.pressedEntry = index;
    view.armTimer(6, 100);
  }
  return true;
}

bool View::clickSetTab(int32_t x, int32_t y, int* setOut) {
  return bookmarkSession.hitSetTab(*this, x, y, setOut);
}

bool BookmarkSession::hitSetTab(View& view, int32_t x, int32_t y, int* setOut) const {
  const BarGeometry& bar = bar_;
  if (bar.tabsLeft == 0 || x < bar.tabsLeft || y < bar.tabsTop || y > bar.tabsTop + kTabHeight) return false;
  // Gives the position among the drawn boxes, about 21.3 pixels each: 50 pixels from the left is
  // position 2.
  int slot = (x - bar.tabsLeft) * 10 / 213;
  if (slot > 8) return false;
  int k = 0;
  for (; k <= 8; ++k) {
    if (!((bar.shownSets >> k) & 1)) {
      // Each hidden set passed moves the slot one further, turning a box position into a set
      // index. With sets 1, 3 and 5 shown, position 1 becomes 2 at hidden set 2 and stops there,
      // which is set 3.
      ++slot;
      continue;
    }
    if (k == slot) break;
  }
  if (slot > 8 || k > 8) {
    if (engine.traceMode) logMessage("beyond rightmost, %ld", static_cast<long>(slot));
    return false;
  }
  // With setOut the set number is only reported; without it the set is opened.
  if (setOut) {
    *setOut = slot + 1;
    return true;
  }
  // A set switch has no timing of its own to reset: neither the tab click nor Ctrl+digit keeps
  // a tick of the last switch (the double-click ticks belong to the bookmark rows and buttons).
  (void)view.openBookmarkSet(slot + 1);
  return true;
}

void onBookmarkPressTimer(View* view) { view->bookmarkSession.onPressTimer(*view); }

void BookmarkSession::onPressTimer(View& view) {
  int pressed = drag_.pressedEntry;
  // Cleared before the checks, so one press can start at most one drag.
  drag_.pressedEntry = -1;
  if (!inputState.leftButtonHeld || pressed < 0 || !view.hwnd) return;
  POINT p;
  if (!GetCursorPos(&p) || !ScreenToClient(view.hwnd, &p)) return;
  if (p.x < 0 || p.y < 0 || p.x >= view.clientWidth || p.y >= view.clientHeight) return;
  int row = -1;
  // The pointer must still be on the text of the pressed row; a quick click or a slide to another
  // row starts no drag.
  if (hitBar(view, p.x, p.y, false, 0, &row) && row == pressed) startDrag(p.x, p.y);
}

void View::startBarDrag(int32_t x, int32_t y) { bookmarkSession.startDrag(x, y); }

void BookmarkSession::startDrag(int32_t x, int32_t y) {
  drag_.dragging = 1;
  setCursorTo(programCursors.hand);
  drag_.x = x;
  drag_.y = y;
  drag_.steps = 0;
}

void View::dragOverBar(int32_t x, int32_t y) { bookmarkSession.dragOver(*this, x, y); }

void BookmarkSession::dragOver(View& view, int32_t x, int32_t y) {
  int row = -1;
  if (!hitBar(view, x, y, false, 0, &row)) {
    // Leaving the rows does not end the drag, and drag_.x keeps the last position inside them for
    // the next comparison.
    setCursorTo(programCursors.arrow);
    return;
  }
  setCursorTo(programCursors.hand);
  int32_t previousX = drag_.x;
  drag_.x = x;
  drag_.y = y;
  int sel = bookmarkTable.selected;
  if (row != sel) {
    drag_.steps = 0;
    // One move per call, however many rows the pointer has jumped; later mouse moves bring the
    // entry closer.
    view.moveBookmark(row < sel ? 'u' : 'd', false);
    return;
  }
  // Counts mouse moves, not pixels, and a reversal counts back. Six net moves to the right within
  // the row trigger one 'r', then counting restarts.
  if (x > previousX) ++drag_.steps;
  else if (x < previousX) --drag_.steps;
  if (drag_.steps > 5) {
    view.moveBookmark('r', false);
    drag_.steps = 0;
  } else if (drag_.steps < -5) {
    view.moveBookmark('l', false);
    drag_.steps = 0;
  }
}

void View::cancelBarDrag() { bookmarkSession.cancelDrag(*this); }

// Ends the drag state only; moves dragOver has already made are not taken back here.
void BookmarkSession::cancelDrag(View& view) {
  drag_.dragging = 0;
  view.setBarCursor(2161);
  drag_.x = drag_.y = 0;
  drag_.steps = 0;
}

bool View::dragTargetView(int32_t startX, int32_t x) {
  return BookmarkSession::pickDragTarget(*this, startX, x);
}

// The choice is kept in bookmarkDragViewIndex, shared by all views, with -1 for no target.
bool BookmarkSession::pickDragTarget(View& view, int32_t startX, int32_t x) {
  const int index = view.index;
  int32_t previous = bookmarkDragViewIndex;
  bookmarkDragViewIndex = -1;
  if (viewCount <= 0) return previous != -1;
  int target = -1;
  // Near the start, or with fewer than three views, the right neighbour is the target, so a
  // release without moving still has one.
  if (viewCount < 3 || (startX - 10 <= x && x < startX + 10)) {
    View* right = view.rviewOrFirst();
    target = right ? right->index : -1;
  } else {
    // Every 25 pixels is one view, wrapping at the ends and skipping this view. With 4 views,
    // index 1 and 60 pixels to the right, n is 2 and the target is index 3.
    int n = (x - startX) / 25;
    // Less than a step from the start: the first view (the next one when that is this view).
    int at = index;
    if (n == 0) at = index == 0 ? 1 % viewCount : 0;
    int steps = n >= 0 ? n : -n;
    for (int s = 0; s < steps; ++s) {
      at = n > 0 ? (at + 1) % viewCount : (at + viewCount - 1) % viewCount;
      if (at == index) at = n > 0 ? (at + 1) % viewCount : (at + viewCount - 1) % viewCount;
    }
    target = at == index ? -1 : at;
  }
  bookmarkDragViewIndex = target;
  return previous != target;
}

bool BookmarkSession::followDragToView(View& view, int32_t x) {
  if (!drag_.toView) return false;
  // Repaints all views only when the target changed, not on every mouse move.
  if (pickDragTarget(view, drag_.startX, x)) refreshAllViews(false);
  return true;
}

void BookmarkSession::dropOnView(View& view, int32_t x) {
  (void)pickDragTarget(view, drag_.startX, x);
  // viewByNumber is given a number one above the index. An entry cleared by forgetPointer leaves
  // nothing to apply, but the drag state is still reset below.
  View* target = viewByNumber(bookmarkDragViewIndex + 1);
  if (bookmarkDragViewIndex >= 0 && target && drag_.draggedEntry >= 0) {
    target->activate(false);
    (void)target->applyState(drag_.draggedEntry, inputState.shiftHeld, true);
  }
  drag_.toView = 0;
  drag_.draggedEntry = -1;
  bookmarkDragViewIndex = -1;
  refreshAllViews(false);
}

int BookmarkSession::hover(View& view, int32_t x, int32_t y) {
  int level = redraw::kRepaint;
  int hovered = -1;
  if (view.showsBookmarkList()) {
    int entry = -1;
    if (hitBar(view, x, y, false, 0, &entry)) hovered = entry;
  } else {
    bookmarkDragViewIndex = -1;
  }
  // True only when the pointer enters or leaves the rows; going from one row to another needs just
  // a repaint.
  if ((hovered >= 0) != (hoveredItem_ >= 0)) {
    // On leaving with a search pending, a negative delay drops that search, a positive one starts
    // it anew, and 0 leaves the timer as it is.
    if (hovered < 0 && view.searchTimerArmed) {
      int delay = mouseBookDelay();
      if (delay < 0) {
        view.stopTimer(kSearchTimer);
        view.searchTimerArmed = 0;
        searchTiming.searchDelayOverride = 0;
        view.msg("bookmarks left, no search.", true, false);
      } else if (delay > 0) {
        view.startSearch(1);
      }
    }
    level = redraw::kRecompose;
  }
  hoveredItem_ = hovered;
  if (KNConfig::getBool(ConfId::kTextOverBook)) {
    if (hovered >= 0) {
      if (textMode_ != 1) level = redraw::kRecompose;
      textMode_ = 1;
    } else if (textMode_ == 1) {
      // Leaving sideways keeps the list shown (2); leaving above or below the rows but within
      // their columns lets the text cover it again (0).
      if (x < listRect_.left || x > listRect_.right) {
        textMode_ = 2;
      } else {
        textMode_ = 0;
        level = redraw::kRecompose;
      }
    }
  }
  return level;
}
