// bookmarks/BookmarkGeometry.cpp - where the side bookmark list of a view stands: hiding it
// while the view moves and showing it again at the pointer, and resizing its column by its
// left border.
#include "bookmarks/BookmarkSession.h"

#include "config/KNConfig.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"

namespace {

// Keeps the side list out of the way while its view scrolls or flies, and lets its left border be
// dragged. Hiding records the list's width and bottom in the shared bookmarkListVisibility, and
// reshowing tests the pointer against those kept values, since the list itself is gone by then. A
// drag runs from startColumnResize through trackColumnResize, which changes the width in
// frameLayout, to endColumnResize.
constexpr int32_t kNarrowestColumn = 66;

// Painting of every view after the list changed its visibility in stacked layout.
void repaintAllWhenStacked() {
  if (!masterFrame.stacked) return;
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->repaint(0);
}

// The point lies beside the left edge of the shown list, within its rows.
bool onColumnEdge(const View& view, const RECT& list, POINT point, bool edgeOnly) {
  if (!view.showsBookmarkList() || list.bottom <= 0) return false;
  if (point.y < list.top || point.y > list.bottom) return false;
  return !edgeOnly || (point.x >= list.left - 10 && point.x <= list.left + 5);
}

void showSizingCursor() {
  if (HCURSOR sizing = LoadCursorA(nullptr, MAKEINTRESOURCEA(32644))) SetCursor(sizing);  // IDC_SIZEWE
}

}  // namespace

void BookmarkSession::hideWhileMoving(View& view, bool force) {
  BookmarkListVisibility& list = bookmarkListVisibility;
  if (openBookmarkSetNumber() <= 0 || view.bookmarkListMode() <= 0) return;
  if (!KNConfig::getBool(ConfId::kScrollNoBook) || list.hidden != 0) return;
  if (listRect_.left <= 0 || listRect_.bottom <= 0) return;
  bool moving = view.mouseSurf.state != 0 || view.flyOver.speed != 0 || view.flyOver.stepsLeft > 0;
  if (!force && !moving) return;
  bool overList = view.mouseX > listRect_.left && view.mouseY < listRect_.bottom + 30;
  if (overList) return;
  // The value 2 marks a list hidden by motion; reshowAtMouse accepts no other value, so a list
  // hidden for another reason stays hidden.
  list.hidden = 2;
  // The extra 50 widens the area that brings the list back: with a client width of 1000 and a left
  // edge at 800, 250 is kept and the pointer counts from x = 750.
  list.keptWidth = view.clientWidth - listRect_.left + 50;
  list.keptBottom = listRect_.bottom;
  repaintAllWhenStacked();
}

void BookmarkSession::reshowAtMouse(View& view, POINT point) {
  BookmarkListVisibility& list = bookmarkListVisibility;
  if (view.bookmarkListMode() <= 0 || list.hidden != 2) return;
  if (list.keptWidth <= 0 || list.keptBottom <= 0) return;
  if (point.x < view.clientWidth - list.keptWidth) return;
  if (!listAtBottom_ && listRect_.top > 0) {
    if (point.y < listRect_.top + 10 || point.y > list.keptBottom + 20) return;
    if (listRect_.top >= list.keptBottom) return;
  } else if (listAtBottom_ && point.y > list.keptBottom) {
    return;
  }
  list.hidden = 0;
  repaintAllWhenStacked();
}

bool BookmarkSession::startColumnResize(View& view, POINT point) {
  if (!onColumnEdge(view, listRect_, point, true)) return false;
  showSizingCursor();
  columnDrag_ = 1;
  return true;
}

void BookmarkSession::trackColumnResize(View& view, POINT point) {
  // Only the rows are tested here, because a fast pointer may leave the narrow edge band during a
  // drag.
  if (!onColumnEdge(view, listRect_, point, false)) return;
  showSizingCursor();
  int32_t d = listRect_.left - point.x;
  int32_t& width = view.isTwoThirdsWide() ? frameLayout.bookmarkColumnWide : frameLayout.bookmarkColumnNarrow;
  int32_t widest = masterFrame.widthThird;
  int32_t before = width;
  // Steps of up to 5 pixels are ignored. Moving left widens: 200 with d = 8 gives 208, while 70
  // with d = -10 stops at 66.
  if (d > 5 && width < widest) width = width + d < widest ? width + d : widest;
  else if (d < -5 && width > kNarrowestColumn) width = width + d > kNarrowestColumn ? width + d : kNarrowestColumn;
  if (width == before) return;
  view.repaint(0);
  if (masterFrame.stacked) {
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i] && viewList[i] != &view) viewList[i]->repaint(0);
  }
}

void BookmarkSession::endColumnResize(View& view) {
  view.setBarCursor(0);
  columnDrag_ = 0;
}
