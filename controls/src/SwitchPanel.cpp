// controls/SwitchPanel.cpp - the switch panel of a view.
#include "controls/SwitchPanel.h"

#include <cstring>

#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/LoadMenu.h"
#include "view/PaintHelpers.h"
#include "view/View.h"

namespace {

// Lays out, draws and operates a panel of eighteen on/off switches in two columns of nine. The
// switch number ties everything together: it indexes the labels, the help texts and the
// rectangles, and selects either a global setting, a byte of the owning view or, for switch 6, the
// word delay. layout must place the rectangles before draw, closeIfLeft and onClick can use them.
// Values are not cached in the panel: state reads them afresh from their source, and toggle writes
// them there.
constexpr int kWordShowDelayId = 13;  // special id of "wordshowdelay"

const char* const kLongLabels[SwitchPanel::kSwitches] = {
    "one click resize",   "always blank tabs",  "one click edit",   "one click search",
    "high edit results",  "high result line",   "alt over highlight", "highlight tabs",
    "auto filter mode",   "copy auto insert",   "auto indent",      "gray excluded files",
    "ignore punctuation", "ignore accents",     "AND OR NOT = text", "ignore sequence",
    "case highlights",    "case search"};
const char* const kShortLabels[SwitchPanel::kSwitches] = {
    "o/c resize",  "blank tabs", "o/c edit",   "o/c find",  "high edit", "high result",
    "alt over",    "high tabs",  "auto filter", "auto insert", "a/t indent", "gray unsel",
    "no punct",    "no accent",  "no ops",     "no seq",    "case high", "case"};

// The setting behind a switch, 0 for switches of the view.
int settingOf(int n) {
  switch (n) {
    case 0: return ConfId::kOneClickResize;
    case 1: return ConfId::kBlankTabs;
    case 2: return ConfId::kOneClickEdit;
    case 4: return ConfId::kHighEditResults;
    case 9: return ConfId::kAutoInsert;
    case 10: return ConfId::kAutoIndent;
    default: return 0;
  }
}

// The byte of the view behind a switch; none for settings.
uint8_t* viewByteOf(View* view, int n) {
  switch (n) {
    case 3: return &view->oneClickSearch;
    case 5: return &view->highResultLine;
    case 7: return &view->showTabs;
    case 8: return &view->autoFilter;
    case 11: return &view->markExcluded;
    case 12: return &view->punctSearch;
    case 13: return &view->accentSearch;
    case 14: return &view->allowOps;
    case 15: return &view->searchSeq;
    case 16: return &view->markCase;
    case 17: return &view->state.findQuery.caseSensitive;
    default: return nullptr;
  }
}

// Switches 12 to 15 are on while the sensitivity behind them is off.
bool inverted(int n) { return n >= 12 && n <= 15; }

}  // namespace

const char* const switchPanelHelp[SwitchPanel::kSwitches] = {
    "resize view by click near left or right border @(ocresize)",
    "in editor, always insert spaces on TAB key @(blanktabs)",
    "edit text by a single click on a word\n(cannot be used with assistance mode) @(ocedit)",
    "search a word by a single left click on it\n(cannot be used with assistance mode) @(ocsearch)",
    "highlight global search hits in edit mode @(hgse)",
    "highlight whole line of current search result @(hhls)",
    "highlight word in all views on alt + mouse over @(altover)",
    "highlight tabs and spaces @(showtab)",
    "auto activate filtered view on every search @(fview)",
    "editor: auto insert ctrl+lmouse selections @(autoinsert)",
    "auto indentation on editing @(autoindent)",
    "gray out text of unselected files @(grayunsel)",
    ":code:ignore commas and brackets on search @(nopunct)",
    ":code:ignore umlauts and accents on search @(noaccent)",
    "treat AND OR NOT * as text to search @(ops)",
    "ignore the given sequence of words @(fseq)",
    "case sensitive word highlights @(hlcase)",
    "case sensitive search @(fcase)",
};

void SwitchPanel::init(View* view) {
  open = false;
  entered = false;
  owner = view;
  setLabels(false);
}

void SwitchPanel::setLabels(bool longLabels) {
  for (int i = 0; i < kSwitches; ++i) labels[i].text = longLabels ? kLongLabels[i] : kShortLabels[i];
}

void SwitchPanel::toggleOpen() {
  open = !open;
  // The mouse is still on the button at this point, so closeIfLeft must allow the button's height
  // again.
  entered = false;
}

bool SwitchPanel::state(int n) const {
  if (n < 0 || n >= kSwitches) return false;
  // Switch 6 is in neither lookup and has to be handled before them.
  if (n == 6) return config.wordShowDelay > 0;
  if (int id = settingOf(n)) return KNConfig::getBool(id);
  if (!owner) return false;
  uint8_t* byte = viewByteOf(owner, n);
  bool on = byte && *byte != 0;
  return inverted(n) ? !on : on;
}

void SwitchPanel::toggle(int n) {
  if (n < 0 || n >= kSwitches) return;
  if (n == 6) {
    // The sign holds on or off and the size keeps the delay: 250 becomes -250 and then 250 again,
    // while 0 starts at 100.
    config.wordShowDelay = config.wordShowDelay == 0 ? 100 : -config.wordShowDelay;
    (void)config.touch(kWordShowDelayId);
    return;
  }
  if (int id = settingOf(n)) {
    int32_t now = KNConfig::toggle(id);
    // One click edit and one click search exclude each other: turning either on turns the other
    // off, here and at the end of the method. Turning one off leaves the other alone.
    if (n == 2 && now && owner) owner->oneClickSearch = 0;
    return;
  }
  if (!owner) return;
  // Inverted switches need no special case, because flipping the byte also flips the state shown.
  uint8_t* byte = viewByteOf(owner, n);
  if (!byte) return;
  *byte = *byte ? 0 : 1;
  if (n == 3 && *byte) (void)KNConfig::setInt(ConfId::kOneClickEdit, 0);
}

void SwitchPanel::layout(int32_t x, int32_t y, int32_t rightBound, bool longLabels, HDC dc,
                         HFONT font) {
  setLabels(longLabels);
  int32_t w = 0;
  int32_t h = 0;
  HGDIOBJ previous = font && dc ? SelectObject(dc, font) : nullptr;
  for (int i = 0; i < kSwitches - 1; ++i) {
    SIZE size = {0, 0};
    if (dc) GetTextExtentPoint32A(dc, labels[i].text, static_cast<int>(std::strlen(labels[i].text)), &size);
    if (size.cx > w) w = size.cx;
    if (size.cy > h) h = size.cy;
  }
  if (previous) SelectObject(dc, previous);
  if (w < 40) w = 40;
  if (h < 10) h = 10;
  int32_t e = h + 4;
  int32_t f = w + h + 12;
  // Keeps the right column inside the bound. With w = 60 and h = 14, f is 86; x = 450 and
  // rightBound = 500 move x to 414. A bound below 86 gives x = 0.
  if (x + f >= rightBound) x = rightBound - f < 0 ? 0 : rightBound - f;
  int32_t firstTop = y - 9 * h - 82;
  for (int column = 0; column < 2; ++column) {
    // The left column starts f + 7 before x, so with f = 86 an x below 93 gives it a negative left
    // edge, and draw then skips it.
    int32_t left = column == 0 ? x - f - 7 : x + 7;
    int32_t top = firstTop;
    for (int i = column * 9; i < column * 9 + 9; ++i) {
      labels[i].rect.set(left, top, f + 4, e);
      ButtonRect& box = boxes[i].rect;
      const ButtonRect& label = labels[i].rect;
      // The boxes of both columns face the middle: at the right end of a left label, at the left
      // end of a right one.
      box.left = column == 0 ? label.right - e : label.left + 4;
      box.right = column == 0 ? label.right - 4 : label.left + e;
      box.top = label.top + 4;
      box.bottom = label.bottom - 4;
      top = label.bottom + 6;
    }
    if (column == 0) firstColumnBottom = labels[8].rect.bottom;
  }
}

void SwitchPanel::draw(HDC dc, HFONT font) {
  HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
  HGDIOBJ pen = SelectObject(dc, cachedPen(kBlack));
  // The first selections return the objects that were in the DC. They are put back at the end, so
  // the brushes selected in the loop need no saving.
  HGDIOBJ brush = SelectObject(dc, cachedBrush(RGB(0xF0, 0xF0, 0xF0)));
  bool assist = KNConfig::getBool(ConfId::kAssist);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < kSwitches; ++i) {
    const ButtonRect& r = labels[i].rect;
    const ButtonRect& b = boxes[i].rect;
    if (r.left < 0) continue;
    SelectObject(dc, cachedBrush(RGB(0xF0, 0xF0, 0xF0)));
    Rectangle(dc, r.left - 4, r.top - 3, r.right + 4, r.bottom + 1);
    SelectObject(dc, cachedBrush(kWhite));
    Rectangle(dc, b.left, b.top, b.right, b.bottom);
    if (state(i)) {
      RECT fill = {b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
      FillRect(dc, &fill, cachedBrush(RGB(0xFF, 0x96, 0x32)));
    }
    // With assistance on, only the text of the two one click switches turns grey; their boxes
    // still show the stored state.
    SetTextColor(dc, assist && (i == 2 || i == 3) ? RGB(0x99, 0x99, 0x99) : kBlack);
    RECT text = i < 9 ? RECT{r.left + 2, r.top, b.left - 6, r.bottom}
                      : RECT{b.right + 6, r.top, r.right, r.bottom};
    DrawTextA(dc, labels[i].text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  if (previousFont) SelectObject(dc, previousFont);
}

bool SwitchPanel::closeIfLeft(int32_t x, int32_t y, int32_t buttonTop, int32_t buttonBottom) {
  if (!open) return false;
  const ButtonRect& first = labels[0].rect;
  const ButtonRect& second = labels[9].rect;
  bool inX = x >= first.left - 10 && x <= second.right + 10;
  // The way from the button up to the panel must not close it. With the button from 500 to 520, y
  // = 510 keeps the panel open until the mouse has been above 500; after that the same y closes
  // it.
  bool inY = y >= first.top - 10 && y <= (entered ? buttonTop : buttonBottom);
  if (inX && inY) {
    if (y < buttonTop) entered = true;
    return false;
  }
  open = false;
  entered = false;
  return true;
}

int SwitchPanel::onClick(int32_t x, int32_t y) {
  if (!open) return 0;
  for (int i = 0; i < kSwitches; ++i) {
    // The box lies inside its label's rectangle, so it is tested first. A click on it keeps the
    // panel open and returns -1; a click on the label closes the panel and returns the switch
    // number plus one, which keeps switch 0 apart from the 0 for no hit.
    if (rectContains(x, y, boxes[i].rect)) {
      toggle(i);
      // These switches concern how text is highlighted or greyed, so the owner is recomposed while
      // the panel stays open.
      if (owner && (i == 4 || i == 5 || i == 7 || i == 11 || i == 16)) owner->recompose(0);
      return -1;
    }
    if (rectContains(x, y, labels[i].rect)) {
      toggle(i);
      open = false;
      entered = false;
      if (owner) owner->msgf("%s = %s", labels[i].text, state(i) ? "ON" : "OFF");
      return i + 1;
    }
  }
  return 0;
}
