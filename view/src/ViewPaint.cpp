// view/ViewPaint.cpp - painting of a view window.
#include <cstring>

#include "view/View.h"

int View::paint(HWND window, int originX, int originY) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return -1;
  SetBkMode(dc, TRANSPARENT);
  int step = lineHeight > 0 ? lineHeight : 16;
  for (int row = 0; row < rows && row < kScreenRows; ++row) {
    const char* text = screenRows[row] + 1;
    int length = static_cast<int>(strnlen(text, kRowChars));
    if (length) TextOutA(dc, originX, originY + row * step, text, length);
  }
  EndPaint(window, &ps);
  return 0;
}
