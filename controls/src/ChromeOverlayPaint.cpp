// controls/ChromeOverlayPaint.cpp - what a view's chrome paints over the text rows: the
// user-control buttons with their adders, the info box, the stop button, and last the two
// popup menus, the switch panel, the hover bar and the balloon.
#include "controls/ViewChrome.h"

#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/StringTable.h"
#include "bookmarks/ControlScripts.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/HotkeyNames.h"
#include "config/UserControl.h"
#include "controls/Balloon.h"
#include "controls/ChromePaint.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "scripts/UserControls.h"
#include "textstore/BusyState.h"
#include "textstore/LoadHooks.h"
#include "view/FontSet.h"
#include "view/PaintHelpers.h"
#include "view/View.h"

namespace {

constexpr COLORREF kBalloonFill = RGB(0xFF, 0xFF, 0xA0);

// A rectangle with a 1-pixel frame around a box: 4 pixels wider on each side, 3 higher and 1
// lower than the box.
void framedBox(View& view, HDC dc, const RECT& box, COLORREF frame, COLORREF fill) {
  view.fillRect(dc, box.left - 4, box.top - 3, box.right + 4, box.bottom + 1, frame);
  // Painted second, so that only the outermost pixel of the first rectangle stays visible as the
  // frame.
  view.fillRect(dc, box.left - 3, box.top - 2, box.right + 3, box.bottom, fill);
}

// Milliseconds since the load counters were last reset (the load start); 0 while no text
// operation runs.
int64_t busyElapsedMs(int64_t now) {
  if (busyKind == 0) return 0;
  int64_t start = static_cast<int64_t>(loadStartTick());
  // A zero or future start counts as no time, so that paintStopButton, which waits for more than
  // 500 ms, never works with a negative span.
  return start > 0 && now > start ? now - start : 0;
}

// The labels of the user-control buttons stand on white cells.
constexpr COLORREF kLabelBack = RGB(0xFF, 0xFF, 0xFF);

// Measures the text line by line, places the box near the request point, paints it and stores the
// resulting box in the balloon. A balloon that is null, expired or neither requested nor shown
// paints nothing.
void drawBalloon(View* view, Balloon* balloon, HDC dc, int width, int height) {
  if (!balloon || balloon->expire() || !balloon->requestedOrShown()) return;
  HFONT font = activeBookFont();
  int lineH = view->bookFontMetrics[0].height;
  if (!font || lineH <= 0) return;
  const char* text = balloon->displayText;
  // A leading "!" is a mark, not text: it centres the box on the request point and is skipped
  // before measuring.
  bool centred = text[0] == '!';
  if (centred) ++text;
  HGDIOBJ previous = SelectObject(dc, font);
  int textWidth = 0;
  int lines = 0;
  // The first round runs even for an empty text, so the box is at least one line high. A trailing
  // line feed adds no line: "a\nb\n" counts as two.
  for (const char* line = text; *line || lines == 0;) {
    const char* end = std::strchr(line, '\n');
    int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
    SIZE size = {0, 0};
    if (length > 0) GetTextExtentPoint32A(dc, line, length, &size);
    if (size.cx > textWidth) textWidth = size.cx;
    ++lines;
    if (!end) break;
    line = end + 1;
  }
  int ax = balloon->requestX;
  int ay = balloon->requestY;
  int w = textWidth + 2;
  int h = lines * lineH + 2;
  // With ax 300 and w 200 a centred box starts at 200 and any other at 250, which puts the point
  // 50 pixels inside its left edge.
  int left = centred ? ax - w / 2 : ax - 50;
  int top = ay + 20;
  if (left < view->textLeft) left = view->textLeft;
  // Near the right edge the box turns to the left of the point and ends 18 pixels past it. In a
  // view 400 wide, left 250 and w 200 reach 450, beyond the limit of 370, so left becomes 300 -
  // 200 + 18 = 118.
  if (left + w > width - 30) left = ax - w + 18;
  if (top + h > height - 10) top = ay - h - 12;
  RECT box = {left, top, left + w, top + h};
  view->fillRect(dc, box.left - 4, box.top - 3, box.right + 4, box.bottom + 1, kBlack);
  view->fillRect(dc, box.left - 3, box.top - 2, box.right + 3, box.bottom, kBalloonFill);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kBalloonFill);
  SetTextColor(dc, kBlack);
  DrawTextA(dc, text, -1, &box, DT_CENTER | DT_NOPREFIX);
  SelectObject(dc, previous);
  balloon->rect.fromRect(box);
  balloon->referenceX = (box.left + box.right) / 2;
  balloon->referenceY = (box.top + box.bottom) / 2;
  // A requested balloon moves to state 2 once it is painted; writeTestScreenOverlays reports it as
  // open only from then on.
  if (balloon->state == 1) balloon->state = 2;
  // The balloon stands at the pointer: the upkeep timer looks whether the pointer is still
  // in the window.
  view->mouseCheck = 1;
}

// The control's view list ("1+3"; empty: views 1 to 8) names the view number.
bool controlShownIn(const char* views, int viewNumber) {
  if (!views[0]) return viewNumber >= 1 && viewNumber <= 8;
  const char* p = views;
  // For "1+3" and view 3 the first round reads 1 and skips the "+", the second reads 3 and
  // matches. Whole numbers are compared, so "12" matches neither view 1 nor view 2. A non-empty
  // list without digits matches no view.
  while (*p) {
    int n = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
      n = n * 10 + (*p - '0');
      digits = true;
      ++p;
    }
    if (digits && n == viewNumber) return true;
    while (*p && (*p < '0' || *p > '9')) ++p;
  }
  return false;
}

// Action and scope buttons of the user controls, from the last control slot to the first,
// right to left from x, until they would leave the view.
void drawActionButtons(View* view, HDC dc, int x, int y) {
  ViewChrome& chrome = view->chrome;
  HFONT font = fontSet.buttonfont ? fontSet.buttonfont : activeBookFont();
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kLabelBack);
  for (int slot = UserControl::kSlots - 1; slot >= 0 && x >= 1; --slot) {
    const char* type = config.getvar(UserControl::varId(slot, UserControl::kType));
    const char* title = config.getvar(UserControl::varId(slot, UserControl::kTitle));
    // Types "1" and "2" with a title belong here; type "3" is left to drawHotkeyButtons, so one
    // slot is never placed by both.
    if ((std::strcmp(type, "1") != 0 && std::strcmp(type, "2") != 0) || !title[0]) continue;
    if (!controlShownIn(config.getvar(UserControl::varId(slot, UserControl::kViews)),
                        view->index + 1))
      continue;
    const SkinRect& sprite = controlRanRecently(slot) ? kSkinActionRecent : kSkinAction;
    drawSprite(dc, sprite, x, y);
    chrome.controlButtons[slot].set(x, y, kSkinAction.width, kSkinAction.height);
    // The sprite position is kept because writeTestScreenButtons tells from it which of the two
    // sprites the button was painted with.
    chrome.controlButtons[slot].setSprite(sprite.x, sprite.y);
    char label[90];
    size_t length = actionButtonLabel(slot, label, sizeof label);
    SetTextColor(dc, config.isDuplicateControl(slot) ? RGB(0xFF, 0, 0) : RGB(0x55, 0x55, 0x55));
    RECT box = {x + 6, y, x + kSkinAction.width - 6, y + kSkinAction.height};
    // Nine or more characters are drawn from the left: centred text too wide for the box would
    // lose its beginning as well as its end.
    UINT align = length < 9 ? DT_CENTER : DT_LEFT;
    DrawTextA(dc, label, -1, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Reached only after a painted button, so that skipped slots leave no gap in the row.
    x -= 50;
  }
  if (previous) SelectObject(dc, previous);
}

// The hotkey controls (type "3" with a title), from the last control slot to the first, right
// to left from x in rows growing upwards from y.
void drawHotkeyButtons(View* view, HDC dc, int x, int y) {
  ViewChrome& chrome = view->chrome;
  int count = 0;
  for (int slot = UserControl::kSlots - 1; slot >= 0; --slot)
    if (std::strcmp(config.getvar(UserControl::varId(slot, UserControl::kType)), "3") == 0 &&
        config.getvar(UserControl::varId(slot, UserControl::kTitle))[0])
      ++count;
  if (!count) return;
  // The row length is the whole square root of count plus one, and at least 3. With ten controls 3
  // * 3 fits and 4 * 4 does not, so there are 3 + 1 = 4 per row, in rows of 4, 4 and 2.
  int perRow = 1;
  while ((perRow + 1) * (perRow + 1) <= count) ++perRow;
  perRow += 1;
  if (perRow < 3) perRow = 3;
  HFONT font = fontSet.buttonfont ? fontSet.buttonfont : activeBookFont();
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kLabelBack);
  const RecentControl& last = controlRuns.recent[3];
  int placed = 0;
  for (int slot = UserControl::kSlots - 1; slot >= 0; --slot) {
    const char* title = config.getvar(UserControl::varId(slot, UserControl::kTitle));
    if (std::strcmp(config.getvar(UserControl::varId(slot, UserControl::kType)), "3") != 0 ||
        !title[0])
      continue;
    // With 4 per row the sixth control (placed is 5) stands one column to the left and one row up,
    // at x - 25 and y - 20.
    int bx = x - (placed % perRow) * 25;
    int by = y - (placed / perRow) * 20;
    ++placed;
    const SkinRect& sprite = !isValidHotkey(title)                            ? kSkinHotkeyInvalid
                             : last.used && std::strcmp(last.title, title) == 0 ? kSkinHotkeyLast
                                                                               : kSkinHotkey;
    drawSprite(dc, sprite, bx, by);
    chrome.controlButtons[slot].set(bx, by, sprite.width, sprite.height);
    char label[64];
    int modifiers = 0;
    hotkeyLabel(title, label, sizeof label, &modifiers);
    // Each modifier bit has a mark and a place of its own, so several can show together: 1 at the
    // lower left, 2 at the upper left, 4 at the lower right.
    if (modifiers & 1) drawSprite(dc, 77, 533, 8, 7, bx + 1, by + 12);
    if (modifiers & 2) drawSprite(dc, 87, 533, 8, 7, bx + 1, by + 2);
    if (modifiers & 4) drawSprite(dc, 77, 543, 8, 7, bx + 16, by + 12);
    SetTextColor(dc, config.isDuplicateControl(slot) ? RGB(0xFF, 0, 0) : RGB(0x55, 0x55, 0x55));
    RECT box = {bx, by, bx + sprite.width, by + sprite.height};
    DrawTextA(dc, label, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (previous) SelectObject(dc, previous);
}

}  // namespace

// Builds the label, cut at the first comma or line break, and returns its length without the
// terminator. drawActionButtons and writeTestScreenButtons both use it, so the file reports the
// text that is painted. With size 0 nothing is written, not even the terminator.
size_t actionButtonLabel(int slot, char* label, size_t size) {
  if (size == 0) return 0;
  const char* title = config.getvar(UserControl::varId(slot, UserControl::kTitle));
  const char* shown = title;
  // A title beginning with "$1" shows the control's script after its first word.
  if (std::strncmp(title, "$1", 2) == 0) {
    int scriptSlot = findScriptSlot(config.getvar(UserControl::varId(slot, UserControl::kScript)));
    if (scriptSlot >= 0) {
      const char* code = config.getvar(ScriptSlot::varId(scriptSlot, ScriptSlot::kCode));
      // Skips leading white space, then the first word, then the blanks after it: the code "  run
      // build all, fast" gives the label "build all". If the first word ends its line the label is
      // empty, because the last step stops at the line break.
      code += std::strspn(code, " \t\r\n");
      code += std::strcspn(code, " \t\r\n");
      shown = code + std::strspn(code, " \t");
    }
  }
  size_t length = std::strcspn(shown, ",\r\n");
  if (length > size - 1) length = size - 1;
  std::memcpy(label, shown, length);
  label[length] = 0;
  return length;
}

// Works from right to left: edit hotkeys, add action, add scope, then the action buttons; with
// scriptDialogFlag set the hotkey rows stand above them. It reads fileListButton2, so that button
// has to be placed before this runs.
void ViewChrome::paintUserControls(View& viewRef, HDC dc, int width) {
  View* view = &viewRef;
  // They stand beside the file-list icon, which only texts of file records have.
  if (view->lineHeight <= 0 || fileListButton2.left < 0) return;
  int x = view->isTwoThirdsWide() ? width - 11 - 300 : width - 51;
  if (view->isWide()) x = fileListButton2.left - 4;
  int y = view->textTop - 22 + (view->rows - 2) * view->lineHeight;
  drawSprite(dc, kSkinEditHotkeys, x, y - 2);
  editHotkeysButton.set(x, y - 2, kSkinEditHotkeys.width, kSkinEditHotkeys.height);
  int ax = x - 25;
  drawSprite(dc, kSkinAddAction, ax, y);
  addActionButton.set(ax, y, kSkinAddAction.width, kSkinAddAction.height);
  ax -= 28;
  drawSprite(dc, kSkinAddScope, ax, y);
  addScopeButton.set(ax, y, kSkinAddScope.width, kSkinAddScope.height);
  if (view->scriptDialogFlag) {
    int hy = y - 21;
    drawSprite(dc, kSkinAddHotkey, x, hy);
    addHotkeyButton.set(x, hy, kSkinAddHotkey.width, kSkinAddHotkey.height);
    if (config.onStatements && config.onStatements->numberOfEntries() > 0) {
      drawSprite(dc, kSkinImportOnKey, x, hy - 19);
      importOnKeyButton.set(x, hy - 19, kSkinImportOnKey.width, 21);
    }
    drawHotkeyButtons(view, dc, x - 25, hy);
  }
  drawActionButtons(view, dc, ax - kSkinAction.width - 1, y);
}

// Later popups cover earlier ones where they overlap, so the order of the blocks is the stacking
// order. A popup that hangs on a button is painted only while that button has a place (left >= 0),
// and layout runs before each draw so that the popup follows its button.
void ViewChrome::paintOverlays(View& viewRef, HDC dc, int width, int height) {
  View* view = &viewRef;
  HFONT menuFont = fontSet.menufont;
  auto middle = [](const ButtonRect& r) { return (r.left + r.right) / 2; };
  if (menuFont && loadMenu && loadMenu->visible &&
      openButton.left >= 0) {
    bool longTexts = view->isWide();
    loadMenu->layout(middle(openButton),
                                  openButton.bottom + 4, longTexts, dc, menuFont);
    loadMenu->draw(dc, menuFont, longTexts);
  }
  const ButtonRect& clipAnchor =
      clipButton.left >= 0 ? clipButton : clipButton2;
  if (menuFont && clipUrlMenu && clipUrlMenu->visible &&
      clipAnchor.left >= 0) {
    clipUrlMenu->layout(middle(clipAnchor), clipAnchor.bottom + 4, dc, menuFont);
    clipUrlMenu->draw(dc, menuFont);
  }
  const ButtonRect& settings = searchSettingsButton;
  if (menuFont && switchPanel && switchPanel->open &&
      settings.left >= 0) {
    switchPanel->layout(middle(settings), settings.top - 4,
                                     width - 2 * view->textLeft - 4, view->isWide(), dc, menuFont);
    switchPanel->draw(dc, menuFont);
  }
  if (hoverBar && hoverBar->mode != 0) hoverBar->draw(dc);
  drawBalloon(view, balloon, dc, width, height);
}

// The stop button while a text operation runs.
void ViewChrome::paintStopButton(View& view, HDC dc, int w, int h, int64_t now) {
  int64_t busyMs = busyElapsedMs(now);  // also forgets an operation that has ended
  // Short operations end before the button would appear: 500 ms is still too early, 501 shows it.
  // Once a stop is requested the button is not painted while the request stands.
  if (busyKind == 0 || engine.stopRequest.load() || busyMs <= 500) return;
  // Two thirds of the width, but at most the sprite's own width. A result under 100 pixels paints
  // no button: a w of 149 gives 99.
  int bw = 2 * w / 3;
  if (bw > kSkinStop.width) bw = kSkinStop.width;
  if (bw < 100 || w - bw < 30) return;
  int x = (w - bw) / 2 + view.textLeft;
  int y = h - 140;
  drawSpriteStretched(dc, kSkinStop, x, y, bw, kSkinStop.height);
  // Set before the font is tested: without a font the button lacks its text, but its area is
  // recorded all the same.
  stopButton.set(x, y, bw, kSkinStop.height);
  HFONT font = activeMainFont();
  if (!font) return;
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kWhite);
  SetTextColor(dc, KNConfig::getBool(ConfId::kLoadShow) ? RGB(0x77, 0x77, 0x77) : RGB(0xA0, 0xA0, 0xA0));
  RECT r = {x, y + 45, x + bw, y + 80};
  DrawTextA(dc, "Click button or press Escape to stop", -1, &r,
            DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
}

// The info box of the button bar.
void ViewChrome::paintInfoBox(View& view, HDC dc, int w) {
  HFONT font = activeBookFont();
  if (!infoBox.text[0] || !font || view.bookFontMetrics[0].height <= 0) return;
  // x and y fix the lower right corner: unless the limits of 10 move it, the box ends at x and 5
  // pixels below y. The event log button, when placed, overrides the default corner.
  int x = w - 17;
  int y = view.textTop + (view.rows - 3) * view.lineHeight - 1;
  if (eventLogButton.left >= 0) {
    x = eventLogButton.right - 7;
    y = eventLogButton.top - 2;
  }
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE one;
  GetTextExtentPoint32A(dc, "X", 1, &one);
  int topSpace = infoBox.kind == 2 ? 5 : 2 * one.cy;
  // Two passes: measure, then draw with the same layout.
  int width = 0;
  int height = topSpace;
  RECT box = {};
  for (int pass = 0; pass < 2; ++pass) {
    int indent = 0;
    int step = one.cy + 2;
    int lineY = box.top + 5 + topSpace;
    const char* line = infoBox.text;
    while (*line) {
      const char* end = std::strchr(line, '\n');
      int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
      const char* shown = line;
      int shownLength = length;
      int shift = 0;
      // A digit with a full stop, or "- " below, starts a list entry and sets the indent for
      // following lines that begin with a blank. After "1. Open" the line "   the file" is drawn
      // under "Open". "10." is not recognised and leaves the indent as it was.
      if (length > 1 && line[0] >= '0' && line[0] <= '9' && line[1] == '.') {
        SIZE s;
        GetTextExtentPoint32A(dc, line, 2, &s);
        SIZE blank;
        GetTextExtentPoint32A(dc, " ", 1, &blank);
        indent = s.cx + blank.cx;
      } else if (length > 1 && line[0] == '-' && line[1] == ' ') {
        SIZE s;
        GetTextExtentPoint32A(dc, "- ", 2, &s);
        indent = s.cx;
      } else if (length > 0 && line[0] == ' ') {
        shift = indent;
        while (shownLength > 0 && *shown == ' ') ++shown, --shownLength;
      }
      SIZE extent = {0, 0};
      if (shownLength > 0) GetTextExtentPoint32A(dc, shown, shownLength, &extent);
      // An empty line has no extent and keeps the step of the line before it, so it still takes up
      // a row.
      if (extent.cy > 0) step = extent.cy + 2;
      if (pass == 0) {
        if (extent.cx + 10 + shift > width) width = extent.cx + 10 + shift;
        height += step;
      } else {
        RECT r = {box.left + 10 + shift, lineY, box.right, lineY + step};
        DrawTextA(dc, shown, shownLength, &r, DT_SINGLELINE | DT_NOPREFIX);
        lineY += step;
      }
      line = end ? end + 1 : line + length;
    }
    if (pass == 0) {
      int left = x - width - 10;
      int top = y - height - 5;
      if (left < 10) left = 10;
      if (top < 10) top = 10;
      box = {left, top, left + 10 + width, top + 10 + height};
      framedBox(view, dc, box, RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xC8));
      infoRect.fromRect(box);
      drawSprite(dc, kSkinWindowClose, box.right - 16, box.top + 4);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
    }
  }
  SelectObject(dc, previous);
}
