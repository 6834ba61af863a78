// view/MasterFrame.cpp - the frame record, its title and menu state, and dialog centring.
#include "view/MasterFrame.h"

MasterFrame masterFrame;

bool masterFrameMode = true;
bool isolatedWindows = true;
int32_t borderAllowanceX = 0;
int32_t borderAllowanceY = 0;
bool startLean = false;
int32_t bookmarkColumnWide = 180;
int32_t bookmarkColumnNarrow = 120;
CoveringWindow coveringWindow;
int64_t lastMenuSelectTick = 0;

int MasterFrame::updateMenuState() {
  if (!isMaster()) return 1;
  HMENU menu = hwnd ? GetMenu(hwnd) : nullptr;
  if (!menu) return 2;
  if (!GetSubMenu(menu, 1)) return 3;
  DrawMenuBar(hwnd);
  return 0;
}

void MasterFrame::setTitleText(const char* text) {
  if (hwnd) SetWindowTextA(hwnd, text ? text : "");
}

void centerDialogInArea(HWND dialog) {
  RECT rect;
  if (!dialog || !GetWindowRect(dialog, &rect)) return;
  int dialogWidth = rect.right - rect.left;
  int dialogHeight = rect.bottom - rect.top;
  int x = rect.left;
  int y = rect.top;
  bool move = false;
  if (dialogWidth < masterFrame.width) {
    x = masterFrame.x + (masterFrame.width - dialogWidth) / 2;
    move = true;
  }
  if (dialogHeight < masterFrame.snappedHeight) {
    y = masterFrame.y + (masterFrame.snappedHeight - dialogHeight) / 2;
    move = true;
  }
  if (move) SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
