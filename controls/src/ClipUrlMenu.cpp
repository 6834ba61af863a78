// controls/ClipUrlMenu.cpp - the clipboard URL popup of a view.
#include "controls/ClipUrlMenu.h"

#include "base/Strings.h"
#include "controls/LoadMenu.h"

// Keeps a popup of four entries in two rows of two for clipboard URLs; layout computes the
// rectangles that draw, hitTest and closeIfLeft read, so it has to run before them.
const char* const clipUrlMenuHelp[ClipUrlMenu::kEntries] = {
    "Open the file(s) or URL(s) listed in the clipboard.",
    "Append the file(s) or URL(s) listed in the clipboard.",
    "Load nothing and close this menu.",
    "Load nothing and ask no more.",
};

ClipUrlMenu::ClipUrlMenu() {
  static const char* const initial[kEntries] = {"open from clip URLs", "append from clip URLs",
                                                "close menu", "stop asking"};
  for (int i = 0; i < kEntries; ++i) {
    copyString(texts[i], initial[i], kTextChars + 1);
    entries[i].text = texts[i];
  }
}

void ClipUrlMenu::layout(int32_t x, int32_t y, HDC dc, HFONT font) {
  int32_t w = 0;
  int32_t h = 0;
  measureMenuTexts(dc, font, entries, 3, &w, &h);
  // The two columns stand either side of x: with x 200 and w 100 the left one starts at 93 and the
  // right one at 207.
  entries[0].rect.set(x - w - 7, y + 6, w + 4, h + 4);
  entries[1].rect.set(x + 7, y + 6, w + 4, h + 4);
  firstRowBottom = entries[0].rect.bottom;
  entries[2].rect.set(entries[0].rect.left, firstRowBottom + 6, w + 4, h);
  entries[3].rect.set(entries[1].rect.left, firstRowBottom + 6, w + 4, h);
}

void ClipUrlMenu::draw(HDC dc, HFONT font) {
  // The previous font goes back into the DC at the end; without a font nothing is selected and
  // nothing restored.
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  for (const MenuEntry& entry : entries) drawMenuEntry(dc, entry, DT_CENTER, 0);
  if (previous) SelectObject(dc, previous);
}

bool ClipUrlMenu::closeIfLeft(int32_t x, int32_t y, int32_t top) {
  // The area spans the outer edges of the entries, but its upper limit is the caller's top, not
  // the first row.
  return closeMenuIfLeft(&visible, x, y, entries[0].rect.left, entries[1].rect.right, top,
                         entries[3].rect.bottom);
}

int ClipUrlMenu::hitTest(int32_t x, int32_t y, bool hide) {
  return hitMenuEntry(entries, kEntries, x, y, hide, &visible);
}
