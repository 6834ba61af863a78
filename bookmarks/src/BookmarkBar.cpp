// bookmarks/BookmarkBar.cpp - the bookmark bar of a view: its rows and set tabs as drawn, hit
// tests, clicks, the search-context mark, dragging within the list and onto another view.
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

constexpr int kTabWidth = 21;
constexpr int kTabHeight = 12;
constexpr int kScrollNoBook = 285;  // "scrollnobook": hide the list while scrolling
constexpr COLORREF kLostText = RGB(0xFF, 0x50, 0x50);
constexpr COLORREF kSelectedBack = RGB(0xE0, 0xF0, 0xFF);
constexpr COLORREF kSelectedText = RGB(0x60, 0x60, 0x90);
constexpr COLORREF kFindText = RGB(0x00, 0x00, 0xFF);
constexpr COLORREF kFindBack = RGB(0xEE, 0xEE, 0xEE);
constexpr COLORREF kPathText = RGB(0xDD, 0x00, 0xDD);
constexpr COLORREF kPathBack = RGB(0xF5, 0xF5, 0xF5);
constexpr COLORREF kRowBack = RGB(0xFF, 0xFF, 0xFF);
constexpr int64_t kFlashMs = 800;

void setCursorTo(HCURSOR cursor) {
  if (cursor) SetCursor(cursor);
}

bool allBlank(const char* text) {
  for (; *text; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

}  // namespace

uint32_t shownSetsMask() {
  if (config.showSetsWithoutFile) return 0x1FF;
  int files = 0;
  for (int k = 1; k <= 8; ++k) files += (bookmarkSetsFound >> (k - 1)) & 1;
  uint32_t mask = bookmarkSetsFound & 0x1FF;
  if (bookmarkTable.openSet >= 1 && bookmarkTable.openSet <= 9) mask |= 1u << (bookmarkTable.openSet - 1);
  if (files < 4) mask |= 0x7;
  return mask;
}

void View::paintBookmarkBar(HDC dc, int32_t w, int32_t h) {
  if (!KNConfig::hasBookmarkDir()) return;
  bool wide = isTwoThirdsWide();
  bool assist = KNConfig::getBool(ConfId::kAssist);
  int32_t bx = wide ? w - 78 : w - 18;
  int32_t panelWidth = wide ? 180 : 120;
  int32_t textX = bx - panelWidth;
  int32_t top = assist ? 40 : 34;
  bool listShown = showsBookmarkList();
  bool toggleDrawn = false;
  bookmarkBar.tabsLeft = bookmarkBar.tabsTop = 0;
  if (wide && bookmarkScroll == 0 && (listShown || bookmarkTable.loading)) {
    if (!masterFrame.stacked || index == 0) {
      drawSprite(dc, KNConfig::getBool(kScrollNoBook) ? 711 : 684, 264, 20, 17, bx + 24, top - 2);
      bookmarkScrollButton.set(bx + 24, top - 2, 20, 17);
      toggleDrawn = true;
    }
    drawSprite(dc, 281, 478, 18, 12, bx + 4, top);
    emptySetsButton.set(bx + 4, top, 18, 12);
    uint32_t shown = shownSetsMask();
    int32_t x = bx - kTabWidth;
    int boxes = 0;
    for (int s = 8; s >= 0; --s) {
      if (!((shown >> s) & 1)) continue;
      bool open = s + 1 == bookmarkTable.openSet;
      skinBitmap.blendTo(dc, x, top, kTabWidth, kTabHeight, 318 + s * 182 / 9, open ? 490 : 478, kTabWidth,
                         kTabHeight, 0);
      x -= kTabWidth;
      ++boxes;
    }
    int32_t left = x + kTabWidth;
    setSelectorButton.set(left, top, kTabWidth * boxes, kTabHeight);
    bookmarkBar.tabsLeft = left;
    bookmarkBar.tabsTop = top;
    bookmarkBar.shownSets = shown;
    top += 14;
  } else if (assist && !(masterFrame.stacked && listShown)) {
    top += 14;
  }
  if (!listShown) return;
  int32_t rowHeight = bookFontMetrics[0].height > 0 ? bookFontMetrics[0].height : 14;
  HFONT font = activeBookFont();
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, OPAQUE);
  if (!toggleDrawn) top += 8;
  bookmarkBar.left = textX;
  bookmarkBar.right = bx;
  bookmarkBar.top = top;
  bookmarkBar.rowHeight = rowHeight;
  bookmarkBar.firstShown = bookmarkScroll;
  int32_t limit = h - 3 * lineHeight - 28 - rowHeight;
  int32_t bottom = top;
  int skip = bookmarkNameSkip();
  int64_t now = getTickMs();
  if (bookmarkTable.lastClicked >= 0 && now - bookmarkTable.lastClickTick >= kFlashMs) bookmarkTable.lastClicked = -1;
  bool findActive = std::strlen(state.findQuery.maskText) > 2;
  int drawn = 0;
  int i = bookmarkScroll;
  for (; isListedBookmark(i); ++i) {
    int32_t rowTop = top + (i - bookmarkScroll) * rowHeight;
    if (rowTop > limit) break;
    const ViewState& e = bookmarkTable.entries[i];
    const char* title = bookmarkTitle(&e, skip);
    bool findMatch = false;
    if (findActive) {
      int length = 0;
      const char* line = rawLineText(e.spotline, &length, true);
      findMatch = matchLine(title, 0, &state.findQuery, &foldTables[0], nullptr, nullptr, 0) ||
                  (!e.rem && matchLine(line, 0, &state.findQuery, &foldTables[0], nullptr, nullptr, 0));
    }
    bool pathMatch = false;
    if (!e.rem && busyKind == 0 && state.pathMask[0]) {
      int32_t header = 0;
      const char* name = getbmsub(this, const_cast<ViewState*>(&e), &header);
      pathMatch = name && matchLine(name, 0, &pathQuery, &foldTables[1], nullptr, nullptr, 0);
    }
    COLORREF text = RGB(0, 0, 0), back = kRowBack;
    if (e.lost) {
      text = kLostText;
    } else if (i == bookmarkTable.selected || i == bookmarkTable.lastClicked) {
      back = kSelectedBack;
      text = findMatch ? kFindText : kSelectedText;
    } else if (findMatch) {
      text = kFindText;
      back = kFindBack;
    } else if (pathMatch) {
      text = kPathText;
      back = kPathBack;
    }
    if (!(e.rem && allBlank(e.clipText))) {
      char row[64];
      std::snprintf(row, sizeof row, "%-50.50s", title);
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      RECT r = {textX, rowTop, bx, rowTop + 2 * rowHeight};
      DrawTextA(dc, row, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (wide) {
      if (isControlEntry(e)) drawSprite(dc, 695, 296, 10, 8, bx + 6, rowTop + 3);
      else drawSprite(dc, e.hasActiveSearch() ? 299 : 328, 456, 14, 8, bx + 4, rowTop + 3);
      drawSprite(dc, 397, 456, 21, 8, bx + 22, rowTop + 3);
    }
    bottom = rowTop + rowHeight;
    ++drawn;
  }
  if (drawn > 0) {
    int32_t lastTop = top + (drawn - 1) * rowHeight;
    bookmarkContextButton.set(bx, top, 18, lastTop + 11 - top);
    scriptCallButton.set(textX, top, bx - textX, lastTop + 11 - top);
  }
  bool reachedEnd = drawn > 0 && !isListedBookmark(i);
  if (reachedEnd || (listedBookmarkCount() < 4 && index == 0)) {
    int32_t y = (drawn > 0 ? bottom : top) + 3;
    int32_t x = wide ? bx - 4 : bx - 23 - (hasScrollbar() ? 17 : 0);
    drawSprite(dc, 103, 430, 27, 19, x, y);
    addScriptCallButton.set(x, y, 27, 19);
    drawSprite(dc, 102, 484, 27, 19, x - 19 - 27, y);
    addRemarkButton.set(x - 19 - 27, y, 27, 19);
    bottom = y + 19;
  }
  bookmarkBar.lowerLimit = limit + rowHeight;
  bookmarkListRect = RECT{textX, top, bx, bottom};
  if (oldFont) SelectObject(dc, oldFont);
}

bool View::bookmarkBarHit(int32_t x, int32_t y, bool deleteClick, int dragMode, int* rowOut) {
  BookmarkBar& bar = bookmarkBar;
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
    leftReleaseTime = 0;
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
  BookmarkBar& bar = bookmarkBar;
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
  (void)openBookmarkSet(slot + 1);
  return true;
}

void View::onBookmarkPressTimer() {
  int pressed = bookmarkBar.pressedEntry;
  bookmarkBar.pressedEntry = -1;
  if (!leftButtonHeld || pressed < 0 || !hwnd) return;
  POINT p;
  if (!GetCursorPos(&p) || !ScreenToClient(hwnd, &p)) return;
  if (p.x < 0 || p.y < 0 || p.x >= clientWidth || p.y >= clientHeight) return;
  int row = -1;
  if (bookmarkBarHit(p.x, p.y, false, 0, &row) && row == pressed) startBarDrag(p.x, p.y);
}

void View::startBarDrag(int32_t x, int32_t y) {
  bookmarkBar.dragging = 1;
  setCursorTo(programCursors.hand);
  bookmarkBar.dragX = x;
  bookmarkBar.dragY = y;
  bookmarkBar.dragSteps = 0;
}

void View::dragOverBar(int32_t x, int32_t y) {
  int row = -1;
  if (!bookmarkBarHit(x, y, false, 0, &row)) {
    setCursorTo(programCursors.arrow);
    return;
  }
  setCursorTo(programCursors.hand);
  int32_t previousX = bookmarkBar.dragX;
  bookmarkBar.dragX = x;
  bookmarkBar.dragY = y;
  int sel = bookmarkTable.selected;
  if (row != sel) {
    bookmarkBar.dragSteps = 0;
    moveBookmark(row < sel ? 'u' : 'd', false);
    return;
  }
  if (x > previousX) ++bookmarkBar.dragSteps;
  else if (x < previousX) --bookmarkBar.dragSteps;
  if (bookmarkBar.dragSteps > 5) {
    moveBookmark('r', false);
    bookmarkBar.dragSteps = 0;
  } else if (bookmarkBar.dragSteps < -5) {
    moveBookmark('l', false);
    bookmarkBar.dragSteps = 0;
  }
}

void View::cancelBarDrag() {
  bookmarkBar.dragging = 0;
  setBarCursor(2161);
  bookmarkBar.dragX = bookmarkBar.dragY = 0;
  bookmarkBar.dragSteps = 0;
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
    int at = index;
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
