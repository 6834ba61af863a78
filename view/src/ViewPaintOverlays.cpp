// view/src/ViewPaintOverlays.cpp - the overlays a paint draws last: the two popup menus, the
// switch panel, the hover bar and the balloon; and the user-control adders.
#include "ViewPaintChrome.h"

#include <cstring>

#include "base/Clock.h"
#include "config/Config.h"
#include "config/UserControl.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/FontSet.h"
#include "view/PaintHelpers.h"
#include "view/View.h"

namespace {

constexpr COLORREF kBalloonFill = RGB(0xFF, 0xFF, 0xC8);

void drawBalloon(View* view, HDC dc, int width, int height) {
  Balloon* balloon = view->balloon;
  if (!balloon || balloon->expire() || !balloon->requestedOrShown()) return;
  HFONT font = fontSet.menufont ? fontSet.menufont : activeBookFont();
  if (!font) return;
  HGDIOBJ previous = SelectObject(dc, font);
  RECT measure = {0, 0, 0, 0};
  DrawTextA(dc, balloon->displayText, -1, &measure, DT_CALCRECT | DT_NOPREFIX);
  int w = measure.right + 16;
  int h = measure.bottom + 10;
  int x = balloon->requestX + 12;
  int y = balloon->requestY + 16;
  if (x + w > width - 4) x = width - 4 - w;
  if (y + h > height - 4) y = balloon->requestY - h - 8;
  if (x < 2) x = 2;
  if (y < 2) y = 2;
  HGDIOBJ pen = SelectObject(dc, cachedPen(kBlack));
  HGDIOBJ brush = SelectObject(dc, cachedBrush(kBalloonFill));
  RoundRect(dc, x, y, x + w, y + h, 8, 8);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  RECT text = {x + 8, y + 5, x + w - 8, y + h - 5};
  DrawTextA(dc, balloon->displayText, -1, &text, DT_NOPREFIX);
  SelectObject(dc, previous);
  balloon->rect.set(x, y, w, h);
  balloon->referenceX = x + w / 2;
  balloon->referenceY = y + h / 2;
  if (balloon->state == 1) balloon->state = 2;
}

// The control's view list ("1+3"; empty: views 1 to 8) names the view number.
bool controlShownIn(const char* views, int viewNumber) {
  if (!views[0]) return viewNumber >= 1 && viewNumber <= 8;
  const char* p = views;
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
  HFONT font = fontSet.buttonfont ? fontSet.buttonfont : activeBookFont();
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  for (int slot = UserControl::kSlots - 1; slot >= 0 && x >= 1; --slot) {
    const char* type = config.getvar(UserControl::varId(slot, UserControl::kType));
    const char* title = config.getvar(UserControl::varId(slot, UserControl::kTitle));
    if ((std::strcmp(type, "1") != 0 && std::strcmp(type, "2") != 0) || !title[0]) continue;
    if (!controlShownIn(config.getvar(UserControl::varId(slot, UserControl::kViews)),
                        view->index + 1))
      continue;
    drawSprite(dc, kSkinAction, x, y);
    view->controlButtons[slot].set(x, y, kSkinAction.width, kSkinAction.height);
    char label[90];
    size_t length = std::strcspn(title, ",");
    if (length > sizeof label - 1) length = sizeof label - 1;
    std::memcpy(label, title, length);
    label[length] = 0;
    SetTextColor(dc, config.isDuplicateControl(slot) ? RGB(0xFF, 0, 0) : RGB(0x55, 0x55, 0x55));
    RECT box = {x + 6, y, x + kSkinAction.width - 6, y + kSkinAction.height};
    UINT align = length < 9 ? DT_CENTER : DT_LEFT;
    DrawTextA(dc, label, -1, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    x -= 50;
  }
  if (previous) SelectObject(dc, previous);
}

}  // namespace

void drawUserControlButtons(View* view, HDC dc, int width) {
  if (view->lineHeight <= 0 || view->filterToggleButton.left < 0) return;
  int x = view->isTwoThirdsWide() ? width - 11 - 300 : width - 51;
  if (view->isWide() && view->fileListButton2.left >= 0) x = view->fileListButton2.left - 4;
  int y = view->textTop - 22 + (view->rows - 2) * view->lineHeight;
  drawSprite(dc, kSkinEditHotkeys, x, y - 2);
  view->editHotkeysButton.set(x, y - 2, kSkinEditHotkeys.width, kSkinEditHotkeys.height);
  int ax = x - 25;
  drawSprite(dc, kSkinAddAction, ax, y);
  view->addActionButton.set(ax, y, kSkinAddAction.width, kSkinAddAction.height);
  ax -= 28;
  drawSprite(dc, kSkinAddScope, ax, y);
  view->addScopeButton.set(ax, y, kSkinAddScope.width, kSkinAddScope.height);
  // seam: the hotkey buttons while the script dialog flag is set (scripts)
  drawActionButtons(view, dc, ax - kSkinAction.width - 1, y);
}

void drawOverlays(View* view, HDC dc, int width, int height) {
  HFONT menuFont = fontSet.menufont ? fontSet.menufont : activeBookFont();
  if (view->loadMenu && view->loadMenu->visible) {
    bool longTexts = view->isWide();
    int ax = view->openButton.left >= 0 ? (view->openButton.left + view->openButton.right) / 2
                                        : width / 2;
    int ay = view->openButton.left >= 0 ? view->openButton.bottom : view->textTop;
    view->loadMenu->layout(ax, ay, longTexts, dc, menuFont);
    // Keep the menu inside the view.
    int shift = 0;
    if (view->loadMenu->entries[0].rect.left < 6) shift = 6 - view->loadMenu->entries[0].rect.left;
    if (view->loadMenu->entries[5].rect.right + shift > width - 6)
      shift = width - 6 - view->loadMenu->entries[5].rect.right;
    if (shift) view->loadMenu->layout(ax + shift, ay, longTexts, dc, menuFont);
    view->loadMenu->draw(dc, menuFont, longTexts);
  }
  if (view->clipUrlMenu && view->clipUrlMenu->visible) {
    view->clipUrlMenu->layout(width / 2, view->textTop + 2 * view->lineHeight, dc, menuFont);
    view->clipUrlMenu->draw(dc, menuFont);
  }
  if (view->switchPanel && view->switchPanel->open) {
    const ButtonRect& button = view->searchSettingsButton;
    int ax = button.left >= 0 ? (button.left + button.right) / 2 : width / 2;
    int ay = button.left >= 0 ? button.top : height / 2;
    view->switchPanel->layout(ax, ay, width, view->isWide(), dc, menuFont);
    view->switchPanel->draw(dc, menuFont);
  }
  if (view->hoverBar && view->hoverBar->mode != 0) view->hoverBar->draw(dc);
  drawBalloon(view, dc, width, height);
}
