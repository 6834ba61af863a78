// controls/LoadMenu.h - the popup of a view's open button: five load and five append entries in
// two columns and one entry for the loading options.
#pragma once

#include <cstdint>

#include <windows.h>

#include "controls/MenuEntry.h"

// windows.h names its resource loader LoadMenu; the loader is called as LoadMenuA.
#ifdef LoadMenu
#undef LoadMenu
#endif

struct LoadMenu {
  static constexpr int kEntries = 11;

  // Hidden, with the short texts.
  LoadMenu();

  bool visible = false;
  MenuEntry entries[kEntries];
  int32_t firstColumnBottom = 0;  // where the eleventh entry starts

  // The long or the short forms of the entry texts.
  void setTexts(bool longTexts);
  // Places the entries around the anchor (x, y) measured in the font: the load column left of
  // it, the append column right of it, the options entry below both.
  void layout(int32_t x, int32_t y, bool longTexts, HDC dc, HFONT font);
  void draw(HDC dc, HFONT font, bool longTexts);
  // Hides the menu when the mouse left its area (top: the open button's top): true then.
  bool closeIfLeft(int32_t x, int32_t y, int32_t top);
  // The entry 1..11 holding the point (edges included); 0 for none or while hidden. With hide
  // a hit also hides the menu.
  int hitTest(int32_t x, int32_t y, bool hide);
};

// Hover help of the eleven entries.
extern const char* const loadMenuHelp[LoadMenu::kEntries];

// Shared by both popup menus: the widest and the tallest of the texts, plus 6, at least 100 and
// 10 before the addition.
void measureMenuTexts(HDC dc, HFONT font, const MenuEntry* entries, int count, int32_t* width,
                      int32_t* height);
// Draws one framed entry (#F0F0F0 in a black frame) with its text in black.
void drawMenuEntry(HDC dc, const MenuEntry& entry, UINT alignment, int indent);
// Edges included on all four sides.
bool rectContains(int32_t x, int32_t y, const ButtonRect& rect);
// The number (from 1) of the entry holding the point, else 0; with hide the menu closes on a hit.
int hitMenuEntry(const MenuEntry* entries, int count, int32_t x, int32_t y, bool hide,
                 bool* visible);
// Closes a shown menu (true) when the point left the area from left - 10 to right + 10 and from
// top to bottom + 10.
bool closeMenuIfLeft(bool* visible, int32_t x, int32_t y, int32_t left, int32_t right,
                     int32_t top, int32_t bottom);
