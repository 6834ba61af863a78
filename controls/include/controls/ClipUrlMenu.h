// controls/ClipUrlMenu.h - the popup a view offers for file names and URLs in the clipboard.
#pragma once

#include <cstdint>

#include <windows.h>

#include "controls/MenuEntry.h"

struct ClipUrlMenu {
  static constexpr int kEntries = 4;
  static constexpr int kTextChars = 40; // characters of an entry text
  static constexpr int kTextSlot = 50;  // bytes of its buffer

  // Fills the texts "open from clip URLs", "append from clip URLs", "close menu" and "stop
  // asking"; the clipboard monitor overwrites the first two with the count of listed lines.
  ClipUrlMenu();
  // The entries point into the object's own texts.
  ClipUrlMenu(const ClipUrlMenu&) = delete;
  ClipUrlMenu& operator=(const ClipUrlMenu&) = delete;

  bool visible = false;
  MenuEntry entries[kEntries];
  int32_t firstRowBottom = 0;            // where the first row ends
  char texts[kEntries][kTextSlot] = {};

  // Entries 1 and 2 left and right of the anchor, 3 and 4 below them, measured in the font.
  void layout(int32_t x, int32_t y, HDC dc, HFONT font);
  void draw(HDC dc, HFONT font);
  // As the load menu's test, with entry 2's right and entry 4's bottom.
  bool closeIfLeft(int32_t x, int32_t y, int32_t top);
  // The entry 1..4 holding the point (edges included); 0 for none or while hidden.
  int hitTest(int32_t x, int32_t y, bool hide);
};

// Hover help of the four entries.
extern const char* const clipUrlMenuHelp[ClipUrlMenu::kEntries];
