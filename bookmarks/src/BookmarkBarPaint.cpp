// bookmarks/BookmarkBarPaint.cpp - the side bookmark list as a paint draws it: the set
// selector, the rows in their colours, the adders below them and the list toggle, and the
// geometry the bar's hit tests and the side bar read afterwards.
#include "bookmarks/BookmarkSession.h"

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "config/KNConfig.h"
#include "textstore/BusyState.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/SkinSheet.h"
#include "view/View.h"
#include "view/ViewGeometry.h"

namespace {

// A clicked bookmark stays marked this long.
constexpr int64_t kBookmarkFlashMs = 800;

bool assistMode() { return KNConfig::getBool(ConfId::kAssist); }

}  // namespace

// The bookmark panel while it is drawn: its columns, the next top and the list toggle.
struct BookmarkSession::Panel {
  View* view = nullptr;
  HDC dc = nullptr;
  int height = 0;                    // height of the view
  bool wide = false;
  bool assist = false;
  int bx = 0;                        // right edge of the list text
  int textX = 0;                     // left edge of the list text
  int top = 0;                       // top of what comes next
  const SkinRect* toggle = nullptr;  // the list toggle's sprite
  bool toggleDrawn = false;
  bool toggleAllowed = false;
};

namespace {

using Panel = BookmarkSession::Panel;

// What every bookmark row of one pass is compared and shown with.
struct RowLook {
  bool findActive = false;           // the find mask is long enough to mark rows
  bool pathActive = false;           // the path mask is, and no load is running
  COLORREF plain = kBlack;
};

}  // namespace

// The row of set boxes with the list toggle and the empty-sets button, above the list.
void BookmarkSession::paintSetSelector(Panel& p) {
  View* view = p.view;
  HDC dc = p.dc;
  int bx = p.bx;
  int top = p.top;
  if (p.toggleAllowed) {
    drawRecorded(dc, *p.toggle, bx + 24, top - 2, &view->chrome.bookmarkScrollButton);
    p.toggleDrawn = true;
  }
  drawRecorded(dc, kSkinEmptySets, bx + 4, top, &view->chrome.emptySetsButton);
  int x = bx - 21;
  uint32_t shown = shownSetsMask();
  int boxes = 0;
  for (int n = 9; n >= 1; --n) {
    int s = n - 1;
    if (!((shown >> s) & 1)) continue;
    bool open = bookmarkTable.openSet == n;
    skinBitmap.blendTo(dc, x, top, 21, 12, 318 + s * 182 / 9, open ? 490 : 478, 21, 12, 0);
    x -= 21;
    ++boxes;
  }
  int left = x + 21;
  view->chrome.setSelectorButton.set(left, top, 21 * boxes, 12);
  bar_.tabsLeft = left;
  bar_.tabsTop = top;
  bar_.shownSets = shown;
}

namespace {

// The colours of one bookmark row: lost, selected or just clicked, matching the find mask
// (its remark or its line) or the path mask (its text's name).
void bookmarkRowColours(View* view, const ViewState& b, int entry, const RowLook& look,
                        COLORREF* foreground, COLORREF* background) {
  bool findMatch = false;
  if (look.findActive) {
    findMatch = view->matchLine(b.clipText, 0, &view->state.findQuery, &view->foldTables[0],
                                nullptr, nullptr, 0);
    if (!findMatch && !b.rem) {
      int length = 0;
      const char* line = view->rawLineText(b.spotline, &length, true);
      findMatch = view->matchLine(line, 0, &view->state.findQuery, &view->foldTables[0],
                                  nullptr, nullptr, 0);
    }
  }
  bool pathMatch = false;
  if (look.pathActive && !b.rem) {
    int32_t header = 0;
    const char* name = getbmsub(view, const_cast<ViewState*>(&b), &header);
    pathMatch = name && view->matchLine(name, 0, &view->pathQuery, &view->foldTables[1],
                                        nullptr, nullptr, 0);
  }
  COLORREF fore = look.plain;
  COLORREF back = kWhite;
  if (b.lost) {
    fore = RGB(0xFF, 0x50, 0x50);
  } else if (entry == bookmarkTable.selected || entry == bookmarkTable.lastClicked) {
    fore = findMatch ? RGB(0x00, 0x00, 0xFF) : RGB(0x60, 0x60, 0x90);
    back = RGB(0xE0, 0xF0, 0xFF);
  } else if (findMatch) {
    fore = RGB(0x00, 0x00, 0xFF);
    back = RGB(0xEE, 0xEE, 0xEE);
  } else if (pathMatch) {
    fore = RGB(0xDD, 0x00, 0xDD);
    back = RGB(0xF5, 0xF5, 0xF5);
  }
  *foreground = fore;
  *background = back;
}

// One bookmark row at rowTop: its text unless it is a blank remark, and in a wide view its
// context mark and handle.
void drawBookmarkRow(const Panel& p, const ViewState& b, int rowTop, int rowH, COLORREF fore,
                     COLORREF back) {
  HDC dc = p.dc;
  int bx = p.bx;
  char text[64];
  std::snprintf(text, sizeof text, "%-50.50s", b.clipText);
  bool blankRemark = b.rem && std::strspn(b.clipText, " ") == std::strlen(b.clipText);
  if (!blankRemark) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, back);
    SetTextColor(dc, fore);
    RECT row = {p.textX, rowTop, bx, rowTop + 2 * rowH};
    DrawTextA(dc, text, -1, &row, DT_SINGLELINE | DT_NOPREFIX);
  }
  if (p.wide) {
    if (isControlEntry(b))
      drawSprite(dc, kSkinBookmarkUserControl, bx + 6, rowTop + 3);
    else
      drawSprite(dc, b.hasActiveSearch() ? kSkinBookmarkContext : kSkinBookmarkNoContext,
                 bx + 4, rowTop + 3);
    drawSprite(dc, kSkinBookmarkHandle, bx + 22, rowTop + 3);
  }
}

}  // namespace

// The script-call and remark adders below the drawn rows (or at firstTop); the panel then
// ends below them.
void BookmarkSession::paintAdders(const Panel& p, int firstTop, int drawn, int bottom) {
  View* view = p.view;
  int bx = p.bx;
  int y = drawn > 0 ? bottom + 3 : firstTop;
  int x = bx - 4;
  if (!p.wide) x = view->hasScrollbar() ? bx - 23 - 17 : bx - 23;
  drawRecorded(p.dc, kSkinAddScriptCall, x, y, &view->chrome.addScriptCallButton);
  // The remark adder keeps a 19 pixel gap: placed only 19 pixels left of the script-call
  // adder it would cover most of that 27 pixel sprite and take its clicks.
  drawRecorded(p.dc, kSkinAddRemark, x - 19 - kSkinAddRemark.width, y,
               &view->chrome.addRemarkButton);
  // The panel ends below the two buttons.
  bottom = y + 19;
  bar_.lowerLimit = bottom;
  listRect_.bottom = bottom;
}

// The list of bookmarks from the view's scroll position down to the panel's limit, with the
// toggle above it when not drawn yet and the adders below it.
void BookmarkSession::paintList(Panel& p, HFONT font, int rowH) {
  View* view = p.view;
  HDC dc = p.dc;
  const bool wide = p.wide;
  const int bx = p.bx;
  const int textX = p.textX;
  int lineH = view->lineHeight;
  int firstTop = p.top;
  int bottom = p.top;
  int drawn = 0;
  bool reachedEnd = false;
  if (!p.toggleDrawn && p.toggleAllowed) {
    drawRecorded(dc, *p.toggle, bx - 14, p.assist ? p.top - 16 : p.top - 8,
                 &view->chrome.bookmarkScrollButton);
    p.toggleDrawn = true;
    p.top += 8;
    firstTop = bottom = p.top;
  }
  bar_.left = textX;
  bar_.right = bx;
  bar_.top = firstTop;
  bar_.rowHeight = rowH;
  bar_.firstShown = scroll_;
  HGDIOBJ previous = SelectObject(dc, font);
  int limit = p.height - 3 * lineH - 28 - rowH;
  int entry = scroll_ < 0 ? 0 : scroll_;
  int lastTop = firstTop;
  int64_t now = getTickMs();
  if (bookmarkTable.lastClicked >= 0 && now - bookmarkTable.lastClickTick >= kBookmarkFlashMs)
    bookmarkTable.lastClicked = -1;
  RowLook look;
  look.findActive = std::strlen(view->state.findQuery.maskText) > 2;
  look.pathActive = busyKind == 0 && std::strlen(view->state.pathMask) > 2;
  look.plain = (serviceSettings.fontSwitches.bookFontSize & 1) ? RGB(0x90, 0x90, 0x90) : kBlack;
  for (; entry < BookmarkTable::kListed; ++entry) {
    const ViewState& b = bookmarkTable.entries[entry];
    if (!b.valid) {
      reachedEnd = true;
      break;
    }
    int rowTop = firstTop + (entry - scroll_) * rowH;
    if (rowTop > limit) break;
    COLORREF fore = look.plain;
    COLORREF back = kWhite;
    bookmarkRowColours(view, b, entry, look, &fore, &back);
    drawBookmarkRow(p, b, rowTop, rowH, fore, back);
    bottom = rowTop + rowH;
    lastTop = rowTop;
    ++drawn;
  }
  // All entries in use and drawn: the list reached its end as well.
  if (entry >= BookmarkTable::kListed) reachedEnd = true;
  SelectObject(dc, previous);
  pass_.rowsDrawn = drawn;
  if (wide && drawn > 0) {
    view->chrome.bookmarkContextButton.set(bx, firstTop, 18, lastTop + 11 - firstTop);
    view->chrome.scriptCallButton.set(textX, firstTop, bx - textX, lastTop + 11 - firstTop);
  }
  bar_.lowerLimit = bottom;
  listRect_ = {textX, firstTop, bx, bottom};
  int entries = listedBookmarkCount();
  if ((reachedEnd && drawn > 0) || (entries < 4 && view->index == 0))
    paintAdders(p, firstTop, drawn, bottom);
}

// Not drawn with the selector row or the rows: it comes after the text rows, unless the user
// hid the list.
void BookmarkSession::deferToggle(const Panel& p) {
  PanelPass& pass = pass_;
  View* view = p.view;
  if (!p.toggleDrawn && p.toggleAllowed && view->bookmarkListMode() != 0 &&
      bookmarkListVisibility.hidden != 1) {
    pass.togglePending = true;
    if (!p.wide || scroll_ != 0) {
      pass.toggleX = p.bx - 14;
      pass.toggleY = p.assist ? p.top - 16 : p.top - 8;
    } else {
      pass.toggleX = p.bx + 24;
      pass.toggleY = p.assist ? p.top - 16 : p.top - 2;
    }
  }
}

void BookmarkSession::paintPanel(View& view, HDC dc, int width, int height) {
  pass_ = PanelPass{};
  if (!KNConfig::getString(ConfId::kBookmarkDir)[0]) return;
  Panel p;
  p.view = &view;
  p.dc = dc;
  p.height = height;
  bool wide = view.isTwoThirdsWide();
  bool assist = assistMode();
  bool stacked = masterFrame.stacked != 0;
  bool listShown = view.showsBookmarkList();
  p.wide = wide;
  p.assist = assist;
  p.bx = wide ? width - 78 : width - 18;
  int panelWidth = wide ? frameLayout.bookmarkColumnWide : frameLayout.bookmarkColumnNarrow;
  p.textX = p.bx - panelWidth;
  p.top = assist ? 40 : 34;
  bool assistCounts = assist && !(stacked && listShown);
  p.toggle =
      KNConfig::getBool(ConfId::kScrollNoBook) ? &kSkinBookmarkScrollHide : &kSkinBookmarkScroll;
  p.toggleAllowed = !(stacked && view.index != 0);
  bar_.tabsLeft = bar_.tabsTop = 0;
  if (wide && scroll_ == 0 && (listShown || bookmarkTable.loading)) {
    paintSetSelector(p);
    p.top += 14;
  } else if (assistCounts) {
    p.top += 14;
  }
  HFONT font = activeBookFont();
  int rowH = view.bookFontMetrics[0].height;
  if (listShown && font && rowH > 0) paintList(p, font, rowH);
  deferToggle(p);
}

void BookmarkSession::paintDeferredToggle(View& view, HDC dc) {
  PanelPass& pass = pass_;
  if (!pass.togglePending) return;
  pass.togglePending = false;
  const SkinRect& toggle =
      KNConfig::getBool(ConfId::kScrollNoBook) ? kSkinBookmarkScrollHide : kSkinBookmarkScroll;
  drawRecorded(dc, toggle, pass.toggleX, pass.toggleY, &view.chrome.bookmarkScrollButton);
}

void BookmarkSession::clearBarGeometry() {
  bar_.left = bar_.top = bar_.rowHeight = bar_.lowerLimit = 0;
  scroll_ = 0;
}

bool BookmarkSession::listPlaced(const View& view) const {
  return view.showsBookmarkList() && bar_.rowHeight > 0;
}

void BookmarkSession::placeSideBar(const View& view, int* top, int* right) {
  sidebarBeside_ = 0;
  int entries = listedBookmarkCount();
  if (bookmarkListVisibility.hidden == 2 && entries >= 0 && entries < 4 &&
      view.bookFontMetrics[0].height > 0) {
    // The list hidden while the text moves comes back at the pointer: the bar stays below
    // where it stands. Its row top is the panel's without the set selector row, which the 14
    // pixels of assistance mode (or, when that does not count, the 14 added here) stand for.
    *top = (assistMode() ? 40 : 34) + 14 + 38 + entries * view.bookFontMetrics[0].height;
    sidebarBeside_ = 1;
  } else if (listPlaced(view)) {
    if (entries < 4) {
      *top = bar_.top + 38 + entries * bar_.rowHeight;
      sidebarBeside_ = 1;
    } else if (pass_.rowsDrawn > 0) {
      int p = bar_.left;
      if (bar_.tabsLeft > 0 && bar_.tabsLeft < p) p = bar_.tabsLeft;
      if (p < *right + 10) *right = p - 10;
    }
  }
}
