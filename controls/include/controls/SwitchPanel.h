// controls/SwitchPanel.h - the panel of 18 search and editing switches in two columns, opened
// from a view's search settings button.
#pragma once

#include <cstdint>

#include <windows.h>

#include "controls/MenuEntry.h"

class View;

struct SwitchPanel {
  static constexpr int kSwitches = 18;

  bool open = false;
  MenuEntry labels[kSwitches];   // label rectangle and text
  MenuEntry boxes[kSwitches];    // the box rectangle (same record)
  int32_t firstColumnBottom = 0;
  bool entered = false;          // the mouse was above the search settings button since opening
  View* owner = nullptr;

  // Closed, short labels, owner set.
  void init(View* view);
  void setLabels(bool longLabels);
  // Flips the open flag and clears the entered flag.
  void toggleOpen();
  // Places both columns around the anchor (x, y), kept left of the right bound.
  void layout(int32_t x, int32_t y, int32_t rightBound, bool longLabels, HDC dc, HFONT font);
  void draw(HDC dc, HFONT font);
  // Closes the panel when the mouse left it (true); the way up from the button stays open.
  bool closeIfLeft(int32_t x, int32_t y, int32_t buttonTop, int32_t buttonBottom);
  // Switch n is on; false for n outside 0..17 or without an owner.
  bool state(int n) const;
  // Flips switch n (a setting or a switch of the view).
  void toggle(int n);
  // A release click: -1 on a box (the panel stays), the switch number + 1 on a label (the
  // panel closes and the message line tells the new state), 0 when closed or nothing was hit.
  int onClick(int32_t x, int32_t y);
};

// Hover help of the switches (":code:" texts go through expandCodeText).
extern const char* const switchPanelHelp[SwitchPanel::kSwitches];

// A text beginning ":code:" is replaced by the text that the rest names (with the code-page
// note); other texts are returned unchanged.
const char* expandCodeText(const char* text);
