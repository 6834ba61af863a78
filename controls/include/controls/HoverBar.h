// controls/HoverBar.h - the assistance popup of a view: icons around the mouse that offer the
// next steps for what was clicked.
#pragma once

#include <cstdint>

#include "controls/IconButton.h"

class View;

struct HoverBar {
  static constexpr int kButtons = 10;

  View* owner = nullptr;
  int32_t mode = 0;           // 0 closed, 1 find-mask bar, 2 word actions, 3 location actions
  int32_t subFlags = 0;       // the open flags without bit 2
  int64_t openTime = 0;
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  int32_t openX = 0;          // x and second y given at opening
  int32_t secondY = 0;
  int32_t referenceX = 0;     // in mode 2 the centre of the selected word
  int32_t lastMouseX = 0;
  int32_t lastMouseY = 0;
  uint8_t keepOpen = 0;       // a held left button drags the bar; it stays after a click
  uint8_t notDrawn = 0;
  int32_t endOfFileClicks = 0;
  int32_t buttonCount = 0;
  IconButton buttons[kButtons];

  void setOwner(View* view) { owner = view; }
  // Opens the bar at a point: mode 2 over a selected word, 3 in a filtered view or the list of
  // files, else 1. Least form until the skin icons exist: no buttons are placed and no tips
  // are shown.
  void open(int32_t x, int32_t y, int32_t secondAnchorY, bool keep, int32_t flags);
  void close() { mode = 0; }
  // Follows the mouse at x, y. Least form until the skin icons exist: nothing.
  void onMouseMove(int32_t x, int32_t y);
  // The click code of the first placed button that holds the point (edges included), else 0;
  // unless keep, the bar closes. Least form until the skin icons exist: 0.
  int hitTest(int32_t x, int32_t y, bool keep);
  // Mode x 100 plus the sub-flags (303: location actions in the three-button form).
  int32_t code() const { return mode * 100 + subFlags; }
};
