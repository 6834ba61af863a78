// controls/Balloon.cpp - the tooltip balloon of a view.
#include "controls/Balloon.h"

#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"

// Keeps the text, topic, lifetime and state of one hover balloon. A request sets state 1; mouse
// tracking acts in states 2 and 4 and sets 4 once the pointer moves off. In state 4 the same text
// is refused, so a balloon just left does not pop up again until it is cleared or another text
// comes.
void Balloon::show(const char* newText, int32_t x, int32_t y) {
  if (!newText) newText = "";
  if (state == 4 && std::strncmp(text, newText, kTextChars - 1) == 0) return;
  copyString(text, newText, kTextChars);
  copyString(displayText, newText, kTextChars);
  showTime = platformSeams.now();
  requestX = requestX2 = x;
  requestY = requestY2 = y;
  trackingStarted = 0;
  topic[0] = 0;
  // "Reload (F5) @(reload)" gives topic "reload" and shows "Reload (F5) [...]"; without a closing
  // bracket the text stays whole.
  if (char* link = std::strstr(displayText, " @(")) {
    const char* start = link + 3;
    const char* end = std::strchr(start, ')');
    if (end) {
      int length = static_cast<int>(end - start);
      if (length > kTopicChars - 1) length = kTopicChars - 1;
      std::memcpy(topic, start, static_cast<size_t>(length));
      topic[length] = 0;
      *link = 0;
      if (std::strlen(displayText) + 50 < 510)
        copyString(link, " [...]", kTextChars - static_cast<int>(link - displayText));
    }
  }
  // Back to the default lifetime, so a caller wanting another must set it after this call.
  lifetimeMs = 0;
  state = 1;
}

void Balloon::clear() { *this = Balloon(); }

bool Balloon::expire() {
  if (state == 0 || showTime == 0) return false;
  int64_t lifetime = lifetimeMs > 0 ? lifetimeMs : kDefaultLifetimeMs;
  if (platformSeams.now() - showTime <= lifetime) return false;
  clear();
  return true;
}

void Balloon::trackMouse(int32_t x, int32_t y) {
  if (state != 2 && state != 4) return;
  int32_t dx = std::abs(x - referenceX);
  int32_t dy = std::abs(y - referenceY);
  // The first move only records the starting distances.
  if (!trackingStarted) {
    trackingStarted = 1;
    smallestDx = dx;
    smallestDy = dy;
    return;
  }
  bool outside = !(x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom);
  // Changes of 5 pixels or less are ignored as jitter: from 20, 14 counts as an approach, 15 does
  // not.
  if (dy + 5 < smallestDy) {
    smallestDy = dy;
    ++verticalApproaches;
  } else if (dy > smallestDy + 5) {
    smallestDy = dy;
    if (outside) {
      state = 4;
      leaveTime = platformSeams.now();
      return;
    }
  }
  if (dx + 5 < smallestDx || dx > smallestDx + 5) {
    smallestDx = dx;
    ++horizontalSteps;
    // Sideways drift ends it at the third step, unless the pointer approached vertically twice.
    if (outside && horizontalSteps >= 3 && verticalApproaches < 2) {
      state = 4;
      leaveTime = platformSeams.now();
    }
  }
}

bool Balloon::hitTest(int32_t x, int32_t y) const {
  return state == 2 && rect.left >= 0 && x >= rect.left && x <= rect.right && y >= rect.top &&
         y <= rect.bottom;
}
