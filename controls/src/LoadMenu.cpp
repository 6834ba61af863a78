// controls/LoadMenu.cpp - the load menu of a view and the drawing shared by the popup menus.
#include "controls/LoadMenu.h"

#include <cstring>

#include "view/PaintHelpers.h"

namespace {

// Lays out, paints and hit-tests a popup menu of eleven entries: five load commands on the left,
// five append commands on the right and one wide entry below both. layout picks the long or short
// texts, measures them and stores a rectangle in each entry; draw, hitTest and closeIfLeft then
// work from those rectangles, so layout has to run first. The visible flag is shared: a hit with
// hide set, or a mouse position too far outside, clears it. The helpers for measuring, drawing and
// hit-testing are free functions that take their entries as arguments.
const char* const kLongTexts[LoadMenu::kEntries] = {
    "load all text from a folder", "load text from file(s)",  "load text from http:// URL",
    "load clipboard content",      "load from clipboard list", "append text from folder",
    "append text from file(s)",    "append text from an URL",  "append clipboard content",
    "append from clipboard list",  "configure loading filters and options"};
// The index ties this array to kLongTexts, loadMenuHelp and the placing in layout, so a reordering
// has to be made in all of them.
const char* const kShortTexts[LoadMenu::kEntries] = {
    "load folder",   "load file(s)",   "load URL",   "load clip",   "load c/list",
    "append folder", "append file(s)", "append URL", "append clip", "append c/list",
    "filters and options"};

}  // namespace

const char* const loadMenuHelp[LoadMenu::kEntries] = {
    "You may also right click on Open, press CTRL+O,\nor drag+drop folders from explorer. @(open)",
    "Use this if the folder dialog cannot select a file.",
    "May require web proxy configuration under\nSetup / general / 2. @(web)",
    "If the clipboard contains plain text, load it.",
    "If the clipboard contains a list of absolute filenames\nor http:// URLs, click here to load "
    "those contents.",
    "Append further content after the already loaded text.\nOn drag+drop from explorer, press "
    "CTRL to append. @(open)",
    "Append further content after the already loaded text.\nOn drag+drop from explorer, press "
    "CTRL to append.",
    "Append further web text after the already loaded text. @(web)",
    "Append further content after the already loaded text.",
    "Append further content after the already loaded text.",
    "Open the loading filters dialog.",
};

bool rectContains(int32_t x, int32_t y, const ButtonRect& rect) {
  // A placed entry has a width; one laid out left of the window edge is still placed.
  return rect.right > rect.left && x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// Yields one common size: the widest and the tallest text, at least 100 by 10, plus 6 each. Texts
// up to 130 wide and 13 high give 136 by 19; without a device context nothing is measured and the
// result is 106 by 16.
void measureMenuTexts(HDC dc, HFONT font, const MenuEntry* entries, int count, int32_t* width,
                      int32_t* height) {
  int32_t w = 0;
  int32_t h = 0;
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  for (int i = 0; i < count; ++i) {
    const char* text = entries[i].text ? entries[i].text : "";
    SIZE size = {0, 0};
    if (dc) GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    if (size.cx > w) w = size.cx;
    if (size.cy > h) h = size.cy;
  }
  if (previous) SelectObject(dc, previous);
  *width = (w < 100 ? 100 : w) + 6;
  *height = (h < 10 ? 10 : h) + 6;
}

void drawMenuEntry(HDC dc, const MenuEntry& entry, UINT alignment, int indent) {
  const ButtonRect& r = entry.rect;
  if (r.right <= r.left) return;
  HGDIOBJ pen = SelectObject(dc, cachedPen(kBlack));
  HGDIOBJ brush = SelectObject(dc, cachedBrush(RGB(0xF0, 0xF0, 0xF0)));
  // The frame reaches beyond the entry's rectangle. GDI leaves out the right and bottom edge, so
  // an entry ending at 50 is painted down to row 50, and the next one, placed at 56, starts at row
  // 53.
  Rectangle(dc, r.left - 4, r.top - 3, r.right + 4, r.bottom + 1);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  RECT box = {r.left + indent, r.top, r.right, r.bottom};
  const char* text = entry.text ? entry.text : "";
  DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &box,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | alignment);
}

LoadMenu::LoadMenu() { setTexts(false); }

void LoadMenu::setTexts(bool longTexts) {
  for (int i = 0; i < kEntries; ++i) entries[i].text = longTexts ? kLongTexts[i] : kShortTexts[i];
}

void LoadMenu::layout(int32_t x, int32_t y, bool longTexts, HDC dc, HFONT font) {
  setTexts(longTexts);
  int32_t w = 0;
  int32_t h = 0;
  // The eleventh entry is left out, since it spans both columns and must not widen them.
  measureMenuTexts(dc, font, entries, 10, &w, &h);
  for (int column = 0; column < 2; ++column) {
    int first = column * 5;
    // With x = 500 and w = 136 the columns start at 357 and 507, on either side of the given
    // point.
    int32_t left = column == 0 ? x - w - 7 : x + 7;
    int32_t top = y + 6;
    entries[first].rect.set(left, top, w + 4, h + 4);
    for (int i = first + 1; i < first + 5; ++i) {
      top = entries[i - 1].rect.bottom + 6;
      entries[i].rect.set(left, top, w + 4, h);
    }
    if (column == 0) firstColumnBottom = entries[4].rect.bottom;
  }
  ButtonRect& last = entries[10].rect;
  last.left = entries[0].rect.left;
  last.right = entries[5].rect.right;
  last.top = firstColumnBottom + 6;
  last.bottom = last.top + h;
}

void LoadMenu::draw(HDC dc, HFONT font, bool longTexts) {
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  for (int i = 0; i < kEntries; ++i) {
    // Short texts line up at the left with an indent of 6; long ones and the last entry are
    // centred. Pass the same longTexts as to layout, which has already chosen the texts.
    bool indented = !longTexts && i < 10;
    drawMenuEntry(dc, entries[i], indented ? DT_LEFT : DT_CENTER, indented ? 6 : 0);
  }
  if (previous) SelectObject(dc, previous);
}

bool LoadMenu::closeIfLeft(int32_t x, int32_t y, int32_t top) {
  return closeMenuIfLeft(&visible, x, y, entries[0].rect.left, entries[5].rect.right, top,
                         entries[10].rect.bottom);
}

int LoadMenu::hitTest(int32_t x, int32_t y, bool hide) {
  return hitMenuEntry(entries, kEntries, x, y, hide, &visible);
}

int hitMenuEntry(const MenuEntry* entries, int count, int32_t x, int32_t y, bool hide,
                 bool* visible) {
  if (!*visible) return 0;
  for (int i = 0; i < count; ++i) {
    if (rectContains(x, y, entries[i].rect)) {
      if (hide) *visible = false;
      // Counts from 1, so that 0 can mean no hit.
      return i + 1;
    }
  }
  return 0;
}

bool closeMenuIfLeft(bool* visible, int32_t x, int32_t y, int32_t left, int32_t right,
                     int32_t top, int32_t bottom) {
  if (!*visible) return false;
  // A margin of 10 applies at the left, at the right and below, but not above top: with left at
  // 357 the menu stays open at x = 347 and closes at 346.
  if (x >= left - 10 && x <= right + 10 && y >= top && y <= bottom + 10) return false;
  *visible = false;
  return true;
}
