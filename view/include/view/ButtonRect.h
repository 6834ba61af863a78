// view/ButtonRect.h - the rectangle record of every hit area and the rectangle helpers of
// painting.
#pragma once

#include <cstdint>

#include <windows.h>

struct ButtonRect {
  int32_t left = -1;       // -1 in all four: not shown
  int32_t right = -1;
  int32_t top = -1;
  int32_t bottom = -1;
  int32_t shown = 0;       // the hover help was shown since the mouse came onto it
  int64_t hoverStamp = 0;  // tick when the mouse came onto it; 0 while it is not on it
  int32_t spriteX = -1;    // skin sheet position of the sprite drawn for it; -1: none recorded
  int32_t spriteY = -1;

  // All four coordinates and the sprite -1, the shown flag and the hover stamp 0.
  void reset();
  // All four coordinates and the sprite -1; the hover fields stay (painting hides every button
  // before each pass, while the mouse may still rest on it).
  void hide();
  // Records the sheet position of the sprite drawn for the button (the test screen names it).
  void setSprite(int32_t x, int32_t y);
  // Left x, right x + width, top y, bottom y + height.
  void set(int32_t x, int32_t y, int32_t width, int32_t height);
  // From a left/top/right/bottom rectangle.
  void fromRect(const RECT& rect);
};

// right - left when left < right, else right itself.
int32_t rectWidth(const RECT& rect);
int32_t rectWidth(const ButtonRect& rect);
// bottom - top when top < bottom, else bottom itself.
int32_t rectHeight(const RECT& rect);
int32_t rectHeight(const ButtonRect& rect);
inline int32_t boxRight(int32_t x, int32_t width) { return x + width; }
inline int32_t boxBottom(int32_t y, int32_t height) { return y + height; }
