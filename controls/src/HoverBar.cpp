// controls/HoverBar.cpp - the hover bar of a view.
#include "controls/HoverBar.h"

#include "base/Clock.h"
#include "view/View.h"

void HoverBar::open(int32_t x, int32_t y, int32_t secondAnchorY, bool keep, int32_t flags) {
  keepOpen = keep;
  notDrawn = 1;
  anchorX = referenceX = openX = x;
  anchorY = y;
  secondY = secondAnchorY;
  endOfFileClicks = 0;
  if (owner && owner->selection.startLine >= 0)
    mode = 2;
  else if (owner && owner->filterMode(false) != 0)
    mode = 3;
  else
    mode = 1;
  subFlags = flags & ~4;
  buttonCount = 0;
  openTime = getTickMs();
}

void HoverBar::onMouseMove(int32_t x, int32_t y) {
  (void)x;
  (void)y;
}

int HoverBar::hitTest(int32_t x, int32_t y, bool keep) {
  (void)x, (void)y;
  if (!keep) close();
  return 0;
}

void View::onHoverBarClick(int clickCode, int barCode) { (void)clickCode, (void)barCode; }
