// controls/ButtonBar.cpp - hit tests, hover help and presses of a view's buttons, and the event
// log display of the message icon.
#include "controls/EventLogDisplay.h"

#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "controls/Clipboard.h"
#include "textstore/BusyState.h"
#include "view/InputState.h"
#include "view/View.h"

EventLogDisplay eventLogDisplay;

namespace {

constexpr int64_t kHoverDelayMs = 600;
constexpr int64_t kHoverLifetimeMs = 10000;
constexpr UINT kHoverTimerMs = 800;
constexpr UINT_PTR kHoverTimer = 3;

bool inside(const ButtonRect& button, int32_t x, int32_t y) {
  return button.left >= 0 && x >= button.left && x < button.right && y >= button.top &&
         y < button.bottom;
}

// The hover text as the log gets it: up to its first line feed or "@(".
void logHoverText(const char* text) {
  size_t length = std::strcspn(text, "\n");
  if (const char* topic = std::strstr(text, "@(")) {
    size_t before = static_cast<size_t>(topic - text);
    if (before < length) length = before;
  }
  logMessage(" ");
  logMessage("%.*s", static_cast<int>(length), text);
}

}  // namespace

bool View::buttonHit(ButtonRect& button, int32_t x, int32_t y, bool probe) {
  if (!inside(button, x, y)) return false;
  if (!probe) {
    button.hoverStamp = getTickMs() - kHoverLifetimeMs;
    buttonsHeld = 0;
  }
  return true;
}

bool View::hoverHelpFor(ButtonRect& button, int32_t x, int32_t y, const char* text,
                        bool notLogged) {
  bool eventLog = &button == &eventLogButton;
  if (active && !leftButtonHeld && !rightButtonHeld && buttonHit(button, x, y, true)) {
    int64_t now = getTickMs();
    if (button.hoverStamp == 0) {
      button.hoverStamp = now;
      if (eventLog) {
        if (eventLogDisplay.mode == 0) {
          eventLogDisplay.mode = 1;
          eventLogDisplay.shown = true;
          repaint(0);
        }
        return true;
      }
      if (hwnd) SetTimer(hwnd, kHoverTimer, kHoverTimerMs, nullptr);
      return true;
    }
    int64_t elapsed = now - button.hoverStamp;
    if (elapsed <= kHoverDelayMs || elapsed >= kHoverLifetimeMs) return true;
    // seam: the text goes to the balloon (View::setAssistText) once the balloon exists.
    if (button.shown) return false;
    button.shown = 1;
    if (!notLogged && text) logHoverText(text[0] == '!' ? text + 1 : text);
    repaint(0);
    return true;
  }
  if (eventLog && button.hoverStamp != 0 && eventLogDisplay.mode == 1) {
    eventLogDisplay.mode = 0;
    eventLogDisplay.shown = false;
    repaint(0);
  }
  button.shown = 0;
  button.hoverStamp = 0;
  return false;
}

bool View::pickHoverHelp(int32_t x, int32_t y) {
  // seam: the balloon, the hover bar, the popup menus and the other buttons of the bar come
  // first here once they exist.
  return hoverHelpFor(eventLogButton, x, y,
                      eventLogDisplay.shown ? "Hide event log. @(mlog)" : "Show event log. @(mlog)",
                      true);
}

int View::onButtonMouse(int32_t x, int32_t y, bool right) {
  if (buttonHit(stopButton, x, y, false)) {
    if (busyKind != 0) stopRequest = 1;
    return 1;
  }
  if (buttonHit(eventLogButton, x, y, false)) {
    if (right) {
      bool recent = hasMessageLogSnapshot();
      if (!recent) snapshotMessageLog();
      char* snapshot = takeMessageLogSnapshot();
      if (snapshot) (void)clip.setText(snapshot, 0);
      std::free(snapshot);
      blueMsg(recent ? "recent log snapshot copied to clip." : "log copied to clipboard.", true,
              false);
      recompose(0);
      repaint(0);
      return 1;
    }
    if (ctrlHeld) {
      traceMode = !traceMode;
      msg(traceMode ? "Trace mode on" : "Trace mode off", true, false);
      return 1;
    }
    if (eventLogDisplay.mode == 2 && shiftHeld) {
      eventLogDisplay.shown = !eventLogDisplay.shown;
    } else if (eventLogDisplay.mode == 2) {
      eventLogDisplay.mode = 0;
      eventLogDisplay.shown = false;
    } else {
      eventLogDisplay.mode = 2;
      eventLogDisplay.shown = true;
    }
    messageLine[0] = 0;
    recompose(0);
    repaint(0);
    return 1;
  }
  return 0;
}

int View::onButtonClick(int32_t x, int32_t y, bool right) {
  (void)x, (void)y, (void)right;
  return 0;
}
