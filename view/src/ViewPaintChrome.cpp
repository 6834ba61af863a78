// view/src/ViewPaintChrome.cpp - named buttons from the skin sheet and the places of the bars,
// panels and the side bar in the paint pass.
#include "ViewPaintChrome.h"

#include <cstring>

#include "base/MessageLog.h"
#include "view/PaintHelpers.h"
#include "view/SkinSheet.h"
#include "view/View.h"

namespace {

// Names of the 7 x 6 button table; row 6 ends in four empty names.
const char* const kButtonNames[7][6] = {
    {"case", "noseq", "1click", "noops", "filter", "more"},
    {"shigh", "showtab", "showbm", "afilt", "reload", "areload"},
    {"local", "clear", "pathup", "setup", "reset", "word"},
    {"font", "ukeys", "rfocus", "assist", "help", "clip"},
    {"search", "copy", "bookmark", "open", "breload", "lreload"},
    {"zip0", "zip1", "bin0", "bin1", "sub0", "sub1"},
    {"hid0", "hid1", "", "", "", ""},
};

}  // namespace

int buttonSpritePos(const char* name, bool on, int* x, int* y) {
  if (!name) return 9;
  struct Net {
    const char* name;
    const SkinRect* sprite;
  } static const net[] = {{"net0", &kSkinNetButton0},
                          {"net1", &kSkinNetButton1},
                          {"net2", &kSkinNetButton2},
                          {"action", &kSkinNetButton2}};
  for (const Net& n : net) {
    if (std::strcmp(name, n.name) == 0) {
      *x = n.sprite->x;
      *y = n.sprite->y;
      return 0;
    }
  }
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 6; ++column) {
      if (std::strcmp(name, kButtonNames[row][column]) != 0) continue;
      if (row < 5) {
        *x = 263 + 40 * column;
        *y = kSkinButtonRowY[row] + (on ? 18 : 0);
      } else {
        *x = 260 + column * 340 / 10;
        *y = 409 + (row - 5) * 18;
      }
      return 0;
    }
  }
  return 9;
}

int drawButton(View* view, const char* name, bool on, HDC dc, int x, int y, ButtonRect* rectSlot,
               int width) {
  (void)view;
  int sx = 0;
  int sy = 0;
  if (buttonSpritePos(name, on, &sx, &sy) != 0) {
    logError(2, "no button: %s", name ? name : "");
    return 9;
  }
  if (width < 40) sx += (40 - width) / 2;
  drawSprite(dc, sx, sy, width, 15, x, y);
  if (rectSlot) rectSlot->set(x, y, width, 15);
  return 0;
}

void drawBookmarkPanel(View*, HDC, int, int) {}
void drawIntroPanel(View*, HDC, int, int) {}
void drawButtonBars(View*, HDC, int, int) {}
void drawSideBar(View*, HDC, int, int) {}
