// view/src/ViewPaintOverlays.cpp - the overlays a paint draws last: the two popup menus, the
// switch panel, the hover bar and the balloon; and the user-control adders.
#include "ViewPaintChrome.h"

#include <cstring>

#include "base/Clock.h"
#include "base/StringTable.h"
#include "bookmarks/ControlScripts.h"
#include "config/Config.h"
#include "config/HotkeyNames.h"
#include "config/UserControl.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "scripts/UserControls.h"
#include "view/FontSet.h"
#include "view/PaintHelpers.h"
#include "view/View.h"

namespace {

// Draws the controls and popups that lie over a view's text. The user-control part starts from the
// edit and add buttons, lays the configured controls out to their left and records each drawn
// rectangle in view->chrome. The popup part goes the other way: it reads button rectangles from
// view->chrome to place the menus and the panel, so these must be set before it runs. A negative
// left edge marks a button that is not there, and whatever hangs on it is skipped.
constexpr COLORREF kBalloonFill = RGB(0xFF, 0xFF, 0xA0);
// The labels of the user-control buttons stand on white cells.
constexpr COLORREF kLabelBack = RGB(0xFF, 0xFF, 0xFF);

void drawBalloon(View* view, HDC dc, int width, int height) {
  Balloon* balloon = view->chrome.balloon;
  if (!balloon || balloon->expire() || !balloon->requestedOrShown()) return;
  HFONT font = activeBookFont();
  int lineH = view->bookFontMetrics[0].height;
  if (!font || lineH <= 0) return;
  const char* text = balloon->displayText;
  // A leading "!" is a marker for centring the box on the requested point; it is stepped over and
  // not shown.
  bool centred = text[0] == '!';
  if (centred) ++text;
  HGDIOBJ previous = SelectObject(dc, font);
  int textWidth = 0;
  int lines = 0;
  // Measures the text line by line for the widest line and the line count. An empty text still
  // counts as one line, while a newline at the very end adds none.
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
  // The box starts below the point and is moved if it would leave the view. With ax 700, w 200 and
  // width 800, left is 650 and the right end 850 passes 770, so left becomes 518. With ay 500, h
  // 42 and height 560, the bottom 562 passes 550, so top becomes 446, above the point.
  int left = centred ? ax - w / 2 : ax - 50;
  int top = ay + 20;
  if (left < view->textLeft) left = view->textLeft;
  if (left + w > width - 30) left = ax - w + 18;
  if (top + h > height - 10) top = ay - h - 12;
  RECT box = {left, top, left + w, top + h};
  // The black rectangle is one pixel larger on each side than the fill drawn over it, which leaves
  // a thin border.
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
  // Only a balloon in state 1 advances here; repainting one in another state leaves that state
  // alone.
  if (balloon->state == 1) balloon->state = 2;
  // The balloon stands at the pointer: the upkeep timer looks whether the pointer is still
  // in the window.
  view->mouseCheck = 1;
}

// The control's view list ("1+3"; empty: views 1 to 8) names the view number.
bool controlShownIn(const char* views, int viewNumber) {
  if (!views[0]) return viewNumber >= 1 && viewNumber <= 8;
  const char* p = views;
  while (*p) {
    int n = 0;
    bool digits = false;
    // A run of digits is read as one number, so "12" means view 12 and not views 1 and 2. Anything
    // that is not a digit separates numbers.
    while (*p >= '0' && *p <= '9') {
      n = n * 10 + (*p - '0');
      digits = true;
      ++p;
    }
    // Without the digits check, a list that starts with a separator would yield a 0 that was never
    // written there.
    if (digits && n == viewNumber) return true;
    while (*p && (*p < '0' || *p > '9')) ++p;
  }
  return false;
}

// Action and scope buttons of the user controls, from the last control slot to the first,
// right to left from x, until they would leave the view.
void drawActionButtons(View* view, HDC dc, int x, int y) {
  HFONT font = fontSet.buttonfont ? fontSet.buttonfont : activeBookFont();
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kLabelBack);
  // The left edge is tested before each button: from x 120, buttons go to 120, 70 and 20, and the
  // loop ends at -30. Controls in the remaining lower slots are then not drawn.
  for (int slot = UserControl::kSlots - 1; slot >= 0 && x >= 1; --slot) {
    const char* type = config.getvar(UserControl::varId(slot, UserControl::kType));
    const char* title = config.getvar(UserControl::varId(slot, UserControl::kTitle));
    if ((std::strcmp(type, "1") != 0 && std::strcmp(type, "2") != 0) || !title[0]) continue;
    // View indexes count from 0 but the lists count from 1.
    if (!controlShownIn(config.getvar(UserControl::varId(slot, UserControl::kViews)),
                        view->index + 1))
      continue;
    const SkinRect& sprite = controlRanRecently(slot) ? kSkinActionRecent : kSkinAction;
    drawSprite(dc, sprite, x, y);
    view->chrome.controlButtons[slot].set(x, y, kSkinAction.width, kSkinAction.height);
    view->chrome.controlButtons[slot].setSprite(sprite.x, sprite.y);
    char label[90];
    size_t length = actionButtonLabel(slot, label, sizeof label);
    SetTextColor(dc, config.isDuplicateControl(slot) ? RGB(0xFF, 0, 0) : RGB(0x55, 0x55, 0x55));
    RECT box = {x + 6, y, x + kSkinAction.width - 6, y + kSkinAction.height};
    // Labels of nine characters or more are left-aligned, so that a label too wide for the button
    // loses its end and not its beginning.
    UINT align = length < 9 ? DT_CENTER : DT_LEFT;
    DrawTextA(dc, label, -1, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Only a drawn button moves x, so skipped slots leave no gap.
    x -= 50;
  }
  if (previous) SelectObject(dc, previous);
}

// The hotkey controls (type "3" with a title), from the last control slot to the first, right
// to left from x in rows growing upwards from y.
void drawHotkeyButtons(View* view, HDC dc, int x, int y) {
  // The controls are counted before any is drawn, because the row length depends on the total.
  int count = 0;
  for (int slot = UserControl::kSlots - 1; slot >= 0; --slot)
    if (std::strcmp(config.getvar(UserControl::varId(slot, UserControl::kType)), "3") == 0 &&
        config.getvar(UserControl::varId(slot, UserControl::kTitle))[0])
      ++count;
  if (!count) return;
  int perRow = 1;
  while ((perRow + 1) * (perRow + 1) <= count) ++perRow;
  // The row length is the whole square root of the count plus one, and at least 3. Ten controls
  // give 3 + 1 = 4 per row, and two controls give 2, raised to 3.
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
    // The column is the remainder and the row the quotient. With 4 per row, the sixth button
    // (placed 5) is in column 1 of row 1, at x - 25 and y - 20.
    int bx = x - (placed % perRow) * 25;
    int by = y - (placed / perRow) * 20;
    ++placed;
    // An invalid hotkey takes precedence over the last-used look. The last run is recognised by
    // title, so controls sharing that title are all marked.
    const SkinRect& sprite = !isValidHotkey(title)                            ? kSkinHotkeyInvalid
                             : last.used && std::strcmp(last.title, title) == 0 ? kSkinHotkeyLast
                                                                               : kSkinHotkey;
    drawSprite(dc, sprite, bx, by);
    view->chrome.controlButtons[slot].set(bx, by, sprite.width, sprite.height);
    char label[64];
    int modifiers = 0;
    hotkeyLabel(title, label, sizeof label, &modifiers);
    // Each modifier bit has its own mark and place on the button, so several can show at once: 1
    // at the lower left, 2 at the upper left, 4 at the lower right.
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

// Writes the button's label and returns its length. The text ends at the first comma or line
// break, or after size - 1 characters, and is then terminated: the title "Save,all" gives "Save"
// and 4. A size of 0 writes nothing.
size_t actionButtonLabel(int slot, char* label, size_t size) {
  if (size == 0) return 0;
  const char* title = config.getvar(UserControl::varId(slot, UserControl::kTitle));
  const char* shown = title;
  // A title beginning with "$1" shows the control's script after its first word.
  if (std::strncmp(title, "$1", 2) == 0) {
    int scriptSlot = findScriptSlot(config.getvar(UserControl::varId(slot, UserControl::kScript)));
    // If no script slot is found, the title itself is shown, "$1" included.
    if (scriptSlot >= 0) {
      const char* code = config.getvar(ScriptSlot::varId(scriptSlot, ScriptSlot::kCode));
      code += std::strspn(code, " \t\r\n");
      code += std::strcspn(code, " \t\r\n");
      // Only blanks and tabs are skipped here, not line breaks, so the label stays on the line of
      // the first word. "say hello, all" gives "hello", while a first word alone on its line gives
      // an empty label.
      shown = code + std::strspn(code, " \t");
    }
  }
  size_t length = std::strcspn(shown, ",\r\n");
  if (length > size - 1) length = size - 1;
  std::memcpy(label, shown, length);
  label[length] = 0;
  return length;
}

void drawUserControlButtons(View* view, HDC dc, int width) {
  // They stand beside the file-list icon, which only texts of file records have.
  if (view->lineHeight <= 0 || view->chrome.fileListButton2.left < 0) return;
  // With a width of 1000 the anchor x is 689 or 949. A wide view overrides both and places it just
  // left of the file-list icon.
  int x = view->isTwoThirdsWide() ? width - 11 - 300 : width - 51;
  if (view->isWide()) x = view->chrome.fileListButton2.left - 4;
  int y = view->textTop - 22 + (view->rows - 2) * view->lineHeight;
  drawSprite(dc, kSkinEditHotkeys, x, y - 2);
  view->chrome.editHotkeysButton.set(x, y - 2, kSkinEditHotkeys.width, kSkinEditHotkeys.height);
  int ax = x - 25;
  drawSprite(dc, kSkinAddAction, ax, y);
  view->chrome.addActionButton.set(ax, y, kSkinAddAction.width, kSkinAddAction.height);
  ax -= 28;
  drawSprite(dc, kSkinAddScope, ax, y);
  view->chrome.addScopeButton.set(ax, y, kSkinAddScope.width, kSkinAddScope.height);
  // The hotkey buttons appear only while this flag is set. They start one row above the action
  // buttons and grow upwards, clear of that row.
  if (view->scriptDialogFlag) {
    int hy = y - 21;
    drawSprite(dc, kSkinAddHotkey, x, hy);
    view->chrome.addHotkeyButton.set(x, hy, kSkinAddHotkey.width, kSkinAddHotkey.height);
    if (config.onStatements && config.onStatements->numberOfEntries() > 0) {
      drawSprite(dc, kSkinImportOnKey, x, hy - 19);
      view->chrome.importOnKeyButton.set(x, hy - 19, kSkinImportOnKey.width, 21);
    }
    drawHotkeyButtons(view, dc, x - 25, hy);
  }
  drawActionButtons(view, dc, ax - kSkinAction.width - 1, y);
}

// Later overlays cover earlier ones, so the balloon ends up on top. Each menu and the panel are
// laid out again right before drawing, which keeps them at their button when it moves.
void drawOverlays(View* view, HDC dc, int width, int height) {
  HFONT menuFont = fontSet.menufont;
  auto middle = [](const ButtonRect& r) { return (r.left + r.right) / 2; };
  if (menuFont && view->chrome.loadMenu && view->chrome.loadMenu->visible &&
      view->chrome.openButton.left >= 0) {
    bool longTexts = view->isWide();
    view->chrome.loadMenu->layout(middle(view->chrome.openButton),
                                  view->chrome.openButton.bottom + 4, longTexts, dc, menuFont);
    view->chrome.loadMenu->draw(dc, menuFont, longTexts);
  }
  // The second clip button serves as the anchor when the first is not there; if both are absent,
  // the menu is not drawn.
  const ButtonRect& clipAnchor =
      view->chrome.clipButton.left >= 0 ? view->chrome.clipButton : view->chrome.clipButton2;
  if (menuFont && view->chrome.clipUrlMenu && view->chrome.clipUrlMenu->visible &&
      clipAnchor.left >= 0) {
    view->chrome.clipUrlMenu->layout(middle(clipAnchor), clipAnchor.bottom + 4, dc, menuFont);
    view->chrome.clipUrlMenu->draw(dc, menuFont);
  }
  const ButtonRect& settings = view->chrome.searchSettingsButton;
  if (menuFont && view->chrome.switchPanel && view->chrome.switchPanel->open &&
      settings.left >= 0) {
    // The two menus are given a point 4 pixels below their button, the panel one 4 pixels above
    // its button.
    view->chrome.switchPanel->layout(middle(settings), settings.top - 4,
                                     width - 2 * view->textLeft - 4, view->isWide(), dc, menuFont);
    view->chrome.switchPanel->draw(dc, menuFont);
  }
  if (view->chrome.hoverBar && view->chrome.hoverBar->mode != 0) view->chrome.hoverBar->draw(dc);
  drawBalloon(view, dc, width, height);
}
