// view/FontSet.h - the six fonts of the program and their switches.
#pragma once

#include <cstdint>

#include <windows.h>

#include "config/ServiceSettings.h"  // the switches between the two main and bookmark fonts

class View;

struct FontSet {
  HFONT mainfont = nullptr;    // text rows
  HFONT mainfont2 = nullptr;   // text rows with "usemainfont2"
  HFONT smallfont = nullptr;   // bookmark list, small sizes
  HFONT smallfont2 = nullptr;  // bookmark list, large sizes
  HFONT menufont = nullptr;    // menus and panels
  HFONT buttonfont = nullptr;  // buttons
  int32_t lastCharWidth = 0;   // character width of the last measurement
};

extern FontSet fontSet;

// Configuration items of the fonts.
constexpr int kFaceNameChars = 21;        // characters of a configured face name used

// Creates all six fonts from the configuration, in the order of the fields. A slot without
// name logs "no <slot> defined", a font that cannot be created "cannot create <slot>"; both
// keep the slot's previous font.
void createFonts();
// Deletes all six fonts (shutdown).
void freeFonts();
// The font description of configured font 0..4 (0 main, 1 main 2, 2 book, 3 book 2, 4 menu):
// the configured values, other fields zero, the face name cut to 21 characters. False for a
// slot without name.
bool fontDescription(int fontNumber, LOGFONTA* font, int32_t* lineSpacing);
// The text-row font in use: mainfont2 while selected and present, else mainfont.
HFONT activeMainFont();
// The bookmark font in use: smallfont2 for size indexes 2 and 3, else smallfont.
bool largeBookmarkFont();
HFONT activeBookFont();
// Line height from a font height and a spacing: the spacing is added unless the sum is 0.
int32_t spacedHeight(int32_t fontHeight, int32_t spacing);
// Switches between the two main fonts, or the two bookmark fonts, for all views.
void toggleMainFont(View* view);
void toggleBookFont(View* view);
