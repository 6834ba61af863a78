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
};
