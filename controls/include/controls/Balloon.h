// controls/Balloon.h - a view's small yellow tooltip box: hover help, hover bar tips and short
// notices near the mouse, with an optional help link.
#pragma once

#include <cstdint>

#include "view/ButtonRect.h"

struct Balloon {
  static constexpr int kTextChars = 500;   // text and display text, terminator included
  static constexpr int kTopicChars = 50;   // help topic, terminator included
  static constexpr int32_t kDefaultLifetimeMs = 10000;

  ButtonRect rect;                 // where painting drew it last
  int32_t referenceX = 0;          // centre of the drawn balloon, for the mouse distance
  int32_t referenceY = 0;
  char text[kTextChars] = {};
  char displayText[kTextChars] = {}; // the text as drawn: a help link becomes " [...]"
  char topic[kTopicChars] = {};
  int32_t requestX = 0;            // the requested position, kept twice
  int32_t requestY = 0;
  int32_t requestX2 = 0;
  int32_t requestY2 = 0;
  uint8_t trackingStarted = 0;
  int64_t showTime = 0;
  int64_t leaveTime = 0;
  int32_t lifetimeMs = 0;          // 0 means 10,000
  int32_t smallestDx = 0;          // smallest mouse distances seen
  int32_t smallestDy = 0;
  int32_t verticalApproaches = 0;
  int32_t horizontalSteps = 0;
  int32_t state = 0;               // 0 off, 1 requested, 2 shown, 4 leaving

  // Shows the text at (x, y): nothing while leaving with the same text; else the text (at most
  // 499 characters) is taken, a help link " @(topic)" becomes the topic and " [...]" in the
  // display text (an unclosed link stays text), the lifetime is the default, state 1.
  void show(const char* newText, int32_t x, int32_t y);
  // Everything zero (state off).
  void clear();
  // Clears a balloon that is on, has a show time and is older than its lifetime: true.
  bool expire();
  // Follows the mouse in states 2 and 4 with a hysteresis of 5 pixels; moving away starts the
  // leaving state.
  void trackMouse(int32_t x, int32_t y);
  // Shown and the point lies in the drawn rectangle, edges included.
  bool hitTest(int32_t x, int32_t y) const;
  bool requestedOrShown() const { return state == 1 || state == 2; }
};
