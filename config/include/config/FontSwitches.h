// config/FontSwitches.h - the two font switches that the configuration and the font toggles
// share.
#pragma once

#include <cstdint>

// The font switches of the service settings: set from "usemainfont2" and "usebookfont2" while
// the configuration is applied, toggled by the views, read by the font selection.
struct FontSwitches {
  uint8_t mainFont2Selected = 0;  // the second main font is used
  int32_t bookFontSize = 0;       // bookmark font size index 0..3; bit value 2: the large font
};

