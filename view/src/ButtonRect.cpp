// view/ButtonRect.cpp - the rectangle record and the rectangle helpers.
#include "view/ButtonRect.h"

// Keeps pixel rectangles whose right and bottom are left plus width and top plus height, with -1
// in all four edges and both sprite coordinates while nothing is placed.
void ButtonRect::reset() {
  left = right = top = bottom = -1;
  spriteX = spriteY = -1;
  shown = 0;
  hoverStamp = 0;
}

void ButtonRect::hide() {
  left = right = top = bottom = -1;
  spriteX = spriteY = -1;
}

void ButtonRect::setSprite(int32_t x, int32_t y) {
  spriteX = x;
  spriteY = y;
}

void ButtonRect::set(int32_t x, int32_t y, int32_t width, int32_t height) {
  left = x;
  right = x + width;
  top = y;
  bottom = y + height;
}

void ButtonRect::fromRect(const RECT& rect) {
  left = rect.left;
  right = rect.right;
  top = rect.top;
  bottom = rect.bottom;
}

namespace {
// An empty or reversed span yields its high edge instead of 0: 10 and 30 give 20, while the -1
// edges of a hidden rectangle give -1.
int32_t extent(int32_t low, int32_t high) { return low < high ? high - low : high; }
}  // namespace

int32_t rectWidth(const RECT& rect) { return extent(rect.left, rect.right); }
int32_t rectWidth(const ButtonRect& rect) { return extent(rect.left, rect.right); }
int32_t rectHeight(const RECT& rect) { return extent(rect.top, rect.bottom); }
int32_t rectHeight(const ButtonRect& rect) { return extent(rect.top, rect.bottom); }
