// controls/HoverBar.h - the assistance popup of a view: icons around the mouse that offer the
// next steps for what was clicked.
#pragma once

#include <cstdint>

#include <windows.h>

#include "controls/IconButton.h"
#include "view/SkinSheet.h"

class View;

struct HoverBar {
  static constexpr int kButtons = 10;

  // The opening tips shown so far this run, by every view's bar; each at most three times.
  struct TipsShown {
    int32_t jump = 0;       // "click into a line to jump."
    int32_t noResult = 0;   // "no results found"
  };
  static TipsShown tipsShown;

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
  // files, else 1; shows the opening tips (each at most three times a run) and lays it out.
  void open(int32_t x, int32_t y, int32_t secondAnchorY, bool keep, int32_t flags);
  void close() { mode = 0; }
  // Places the buttons of the mode around the anchor; a missing skin icon leaves no buttons.
  void layout();
  // Follows the mouse at x, y: closes the bar when the mouse moved away, shows tooltips.
  void onMouseMove(int32_t x, int32_t y);
  // Blends the buttons from the skin sheet, fading in over the first 300 ms.
  void draw(HDC dc);
  // The click code of the first placed button holding the point, else 0; unless keep the bar
  // closes.
  int hitTest(int32_t x, int32_t y, bool keep);
  // The skin icon row of an index; none outside 0..71 after "wrong resid %d".
  static const SkinRect* iconEntry(int index);
  // Mode x 100 plus the sub-flags (303: location actions in the three-button form).
  int32_t code() const { return mode * 100 + subFlags; }
};

// Tooltip of each skin icon (index 35 unused, empty).
extern const char* const skinIconTooltips[kSkinIconCount];

// The view's hover bar is open (mode not 0); false while the view has none.
bool hoverBarOpen(const View* view);
