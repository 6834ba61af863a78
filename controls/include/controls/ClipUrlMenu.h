// controls/ClipUrlMenu.h - the popup a view offers for file names and URLs in the clipboard.
#pragma once

#include <cstdint>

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
};

// Hover help of the four entries.
extern const char* const clipUrlMenuHelp[ClipUrlMenu::kEntries];
