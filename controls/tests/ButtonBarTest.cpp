// controls/tests/ButtonBarTest.cpp - the message icon of a view: the event log shown while the
// mouse rests on it or until it is clicked away, and button rectangles that painting hides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "controls/EventLogDisplay.h"
#include "view/InputState.h"
#include "view/View.h"

namespace {

class EventLogIcon : public ::testing::Test {
protected:
  void SetUp() override {
    eventLogDisplay = EventLogDisplay{};
    resetInputState();
    clearMessageLog();
    view = std::make_unique<View>();
    view->active = 1;
    view->chrome.eventLogButton.set(100, 200, 17, 17);
  }
  void TearDown() override {
    eventLogDisplay = EventLogDisplay{};
    resetInputState();
  }
  // Mode and shown flag as "mode/shown".
  static std::string display() {
    return std::to_string(eventLogDisplay.mode) + (eventLogDisplay.shown ? "/shown" : "/hidden");
  }
  std::unique_ptr<View> view;
};

// Each step is a mouse move (on or off the icon), a press on it (plain, with Shift) or a paint
// that hides the buttons before placing them again; the display after it.
TEST_F(EventLogIcon, HoverShowsTheLogAndAClickKeepsIt) {
  enum Step { kOn, kOff, kPress, kShiftPress, kPaint };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string display;
  } cases[] = {
      {"hovering shows it at once", {kOn}, "1/shown"},
      {"leaving hides it again", {kOn, kOff}, "0/hidden"},
      {"a repaint meanwhile does not keep it shown", {kOn, kPaint, kOn, kOff}, "0/hidden"},
      {"a click keeps it after leaving", {kOn, kPress, kOff}, "2/shown"},
      {"a second click hides it", {kOn, kPress, kOff, kOn, kPress}, "0/hidden"},
      {"Shift flips only the shown flag", {kPress, kShiftPress}, "2/hidden"},
      {"Shift twice shows it again", {kPress, kShiftPress, kShiftPress}, "2/shown"},
      {"moving elsewhere changes nothing", {kOff}, "0/hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eventLogDisplay = EventLogDisplay{};
    view->chrome.eventLogButton.shown = 0;
    view->chrome.eventLogButton.hoverStamp = 0;
    for (Step step : c.steps) {
      inputState.shiftHeld = step == kShiftPress;
      switch (step) {
        case kOn: view->pickHoverHelp(105, 205); break;
        case kOff: view->pickHoverHelp(50, 205); break;
        case kPress:
        case kShiftPress: EXPECT_EQ(view->onButtonMouse(110, 210, false), 1); break;
        case kPaint:
          view->resetButtonRects();
          view->chrome.eventLogButton.set(100, 200, 17, 17);
          break;
      }
    }
    inputState.shiftHeld = false;
    EXPECT_EQ(display(), c.display);
  }
}

TEST_F(EventLogIcon, OnlyTheActiveViewWithoutAHeldButtonShowsIt) {
  view->active = 0;
  EXPECT_FALSE(view->pickHoverHelp(105, 205));
  EXPECT_EQ(display(), "0/hidden");
  view->active = 1;
  inputState.leftButtonHeld = true;
  EXPECT_FALSE(view->pickHoverHelp(105, 205));
  EXPECT_EQ(display(), "0/hidden");
}

TEST_F(EventLogIcon, PressesBesideTheIconAreNotTaken) {
  EXPECT_EQ(view->onButtonMouse(99, 205, false), 0);
  EXPECT_EQ(view->onButtonMouse(117, 205, false), 0);
  view->chrome.eventLogButton.hide();
  EXPECT_EQ(view->onButtonMouse(105, 205, false), 0);
  EXPECT_EQ(display(), "0/hidden");
}

// Ctrl+click on the icon switches trace mode; while it is on, the engine's trace texts reach
// the message log as lines of their own.
TEST_F(EventLogIcon, CtrlClickSwitchesTraceModeAndTheEngineTraceLines) {
  struct Case {
    bool traceAfter;
    const char* message;
    bool traceLogged;
  } cases[] = {{true, "Trace mode on", true}, {false, "Trace mode off", false}};
  engine.traceMode = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    clearMessageLog();
    view->onMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(105, 205));
    view->onMessage(nullptr, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(105, 205));
    EXPECT_EQ(engine.traceMode.load(), c.traceAfter);
    EXPECT_STREQ(view->messageLine, c.message);
    notifyTraceCallback("walk step %d of %s", 3, "tree");
    bool logged = false;
    for (int i = 0; i < 20; ++i) logged |= std::string(messageLogLine(i)) == "walk step 3 of tree";
    EXPECT_EQ(logged, c.traceLogged);
    EXPECT_EQ(display(), "0/hidden") << "Ctrl leaves the display alone";
  }
  engine.traceMode = false;
  engine.traceCallback = nullptr;
}

TEST(ButtonRects, PaintingHidesThemButKeepsTheirHoverState) {
  auto view = std::make_unique<View>();
  view->chrome.eventLogButton.set(1, 2, 3, 4);
  view->chrome.eventLogButton.hoverStamp = 77;
  view->chrome.eventLogButton.shown = 1;
  view->resetButtonRects();
  EXPECT_EQ(view->chrome.eventLogButton.left, -1);
  EXPECT_EQ(view->chrome.eventLogButton.bottom, -1);
  EXPECT_EQ(view->chrome.eventLogButton.hoverStamp, 77);
  EXPECT_EQ(view->chrome.eventLogButton.shown, 1);
}

}  // namespace
