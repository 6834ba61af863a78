// controls/IconButton.h - a skin icon placed as a button.
#pragma once

#include <cstdint>

struct IconButton {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;          // from the skin icon
  int32_t height = 0;
  int32_t icon = 0;           // skin icon index
  int32_t hovered = 0;
  int64_t hoverStart = 0;     // -1 once its tooltip was shown

  // Placed at (x, y) with the icon's size and index, not hovered; false (nothing changed) for
  // an icon the skin does not have.
  bool place(int32_t atX, int32_t atY, int32_t iconIndex);
  // The point lies within the button, edges included.
  bool contains(int32_t pointX, int32_t pointY) const {
    return pointX >= x && pointX <= x + width && pointY >= y && pointY <= y + height;
  }
};
