// bookmarks/BookmarkBar.cpp - the bookmark bar of a view: its rows and set tabs as drawn, hit
// tests, clicks, the search-context mark, dragging within the list and onto another view.
#include "bookmarks/BookmarkBar.h"

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/BusyState.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/InputState.h"
#include "view/StartupSteps.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"

namespace {

constexpr int kTabHeight = 12;

void setCursorTo(HCURSOR cursor) {
  if (cursor) SetCursor(cursor);
}

}  // namespace

uint32_t shownSetsMask() {
  if (config.showSetsWithoutFile) return 0x1FF;
  int files = 0;
  for (int k = 1; k <= 8; ++k) files += (bookmarkTable.setsFound >> (k - 1)) & 1;
  uint32_t mask = bookmarkTable.setsFound & 0x1FF;
  if (bookmarkTable.openSet >= 1 && bookmarkTable.openSet <= 9) mask |= 1u << (bookmarkTable.openSet - 1);
  if (files < 4) mask |= 0x7;
  return mask;
}

bool View::bookmarkBarHit(int32_t x, int32_t y, bool deleteClick, int dragMode, int* rowOut) {
  BookmarkSession::BookmarkBar& bar = bookmarkSession.bookmarkBar;
  if (bar.left == 0 || x < bar.left || x > bar.right + 50 || y < bar.top || bar.rowHeight <= 0) return false;
  bool wide = isTwoThirdsWide();
  bool deleteZone = wide && x > bar.right + 22;
  bool markZone = wide && !deleteZone && x > bar.right + 4;
  int index = -1;
  for (int k = bar.firstShown; isListedBookmark(k); ++k) {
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
    deleteBookmark(index, false);
    press.leftUpTime = -1;
    return true;
  }
  if (markZone) {
    ViewState& e = bookmarkTable.entries[index];
    int slot = -1;
    if (isControlEntry(e, &slot)) {
      bookmarkTable.lastClicked = index;
      (void)bookmarkControl(index, &slot);
      if (slot >= 0) (void)openScriptDialog(slot, true, false, false);
    } else if (e.hasActiveSearch()) {
      e.contextOff = 1;
      logMessage("[note] ignoring search context.");
    } else if (!e.hasMasks()) {
      logMessage("[note] this bookmark has no search context.");
    } else {
      e.contextOff = 0;
      logMessage("[note] using search context.");
    }
    bookmarkTable.changed = 1;
    repaint(2160);
    return true;
  }
  bool dragStarted = false;
  if (dragMode != 0 && showsBookmarkList()) {
    View* target = nullptr;
    if (dragMode == 2) target = lviewOrLast();
    else if (solo) target = rviewOrFirst();
    if (target) {
      target->resetViewLayout(true);
      target->activateOnly();
      (void)target->applyState(index, shiftHeld, true);
      return true;
    }
    bar.dragToView = 1;
    bar.draggedEntry = index;
    bar.dragStartX = x;
    (void)dragTargetView(x, x);
    resetViewLayout(true);
    dragStarted = true;
  }
  bool applied = false;
  if (ctrlHeld && !(isControlEntry(bookmarkTable.entries[index]) && bookmarkTable.selected == index)) {
    (void)selectBookmark(index);
    applied = true;
  } else if (!dragStarted) {
    applied = applyState(index, shiftHeld, true) == 0;
  }
  if (applied) {
    bar.pressedEntry = index;
    armTimer(6, 100);
  }
  return true;
}

bool View::clickSetTab(int32_t x, int32_t y, int* setOut) {
  BookmarkSession::BookmarkBar& bar = bookmarkSession.bookmarkBar;
  if (bar.tabsLeft == 0 || x < bar.tabsLeft || y < bar.tabsTop || y > bar.tabsTop + kTabHeight) return false;
  int slot = (x - bar.tabsLeft) * 10 / 213;
  if (slot > 8) return false;
  int k = 0;
  for (; k <= 8; ++k) {
    if (!((bar.shownSets >> k) & 1)) {
      ++slot;
      continue;
    }
    if (k == slot) break;
  }
  if (slot > 8 || k > 8) {
    if (traceMode) logMessage("beyond rightmost, %ld", static_cast<long>(slot));
    return false;
  }
  if (setOut) {
    *setOut = slot + 1;
    return true;
  }
  // A set switch has no timing of its own to reset: neither the tab click nor Ctrl+digit keeps
  // a tick of the last switch (the double-click ticks belong to the bookmark rows and buttons).
  (void)openBookmarkSet(slot + 1);
  return true;
}

void onBookmarkPressTimer(View* view) {
  int pressed = view->bookmarkSession.bookmarkBar.pressedEntry;
  view->bookmarkSession.bookmarkBar.pressedEntry = -1;
  if (!leftButtonHeld || pressed < 0 || !view->hwnd) return;
  POINT p;
  if (!GetCursorPos(&p) || !ScreenToClient(view->hwnd, &p)) return;
  if (p.x < 0 || p.y < 0 || p.x >= view->clientWidth || p.y >= view->clientHeight) return;
  int row = -1;
  if (view->bookmarkBarHit(p.x, p.y, false, 0, &row) && row == pressed)
    view->startBarDrag(p.x, p.y);
}

void View::startBarDrag(int32_t x, int32_t y) {
  bookmarkSession.bookmarkBar.dragging = 1;
  setCursorTo(programCursors.hand);
  bookmarkSession.bookmarkBar.dragX = x;
  bookmarkSession.bookmarkBar.dragY = y;
  bookmarkSession.bookmarkBar.dragSteps = 0;
}

void View::dragOverBar(int32_t x, int32_t y) {
  int row = -1;
  if (!bookmarkBarHit(x, y, false, 0, &row)) {
    setCursorTo(programCursors.arrow);
    return;
  }
  setCursorTo(programCursors.hand);
  int32_t previousX = bookmarkSession.bookmarkBar.dragX;
  bookmarkSession.bookmarkBar.dragX = x;
  bookmarkSession.bookmarkBar.dragY = y;
  int sel = bookmarkTable.selected;
  if (row != sel) {
    bookmarkSession.bookmarkBar.dragSteps = 0;
    moveBookmark(row < sel ? 'u' : 'd', false);
    return;
  }
  if (x > previousX) ++bookmarkSession.bookmarkBar.dragSteps;
  else if (x < previousX) --bookmarkSession.bookmarkBar.dragSteps;
  if (bookmarkSession.bookmarkBar.dragSteps > 5) {
    moveBookmark('r', false);
    bookmarkSession.bookmarkBar.dragSteps = 0;
  } else if (bookmarkSession.bookmarkBar.dragSteps < -5) {
    moveBookmark('l', false);
    bookmarkSession.bookmarkBar.dragSteps = 0;
  }
}

void View::cancelBarDrag() {
  bookmarkSession.bookmarkBar.dragging = 0;
  setBarCursor(2161);
  bookmarkSession.bookmarkBar.dragX = bookmarkSession.bookmarkBar.dragY = 0;
  bookmarkSession.bookmarkBar.dragSteps = 0;
}

bool View::dragTargetView(int32_t startX, int32_t x) {
  int32_t previous = bookmarkDragViewIndex;
  bookmarkDragViewIndex = -1;
  if (viewCount <= 0) return previous != -1;
  int target = -1;
  if (viewCount < 3 || (startX - 10 <= x && x < startX + 10)) {
    View* right = rviewOrFirst();
    target = right ? right->index : -1;
  } else {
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
