// view/FontSet.h - the six fonts of the program and their switches.
#pragma once

#include <cstdint>

#include <windows.h>

struct FontSet {
  HFONT mainfont = nullptr;    // text rows
  HFONT mainfont2 = nullptr;   // text rows with "usemainfont2"
  HFONT smallfont = nullptr;   // bookmark list, small sizes
  HFONT smallfont2 = nullptr;  // bookmark list, large sizes
  HFONT menufont = nullptr;    // menus and panels
  HFONT buttonfont = nullptr;  // buttons
  uint8_t mainFont2Selected = 0; // the second main font is used
  int32_t bookFontSize = 0;    // bookmark font size index 0..3; bit value 2: the large font
  int32_t lastCharWidth = 0;   // character width of the last measurement
};

extern FontSet fontSet;

// Creates all six fonts from the configuration. Least form until the configuration exists:
// the fonts stay as they are.
void createFonts();
