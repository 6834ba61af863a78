// controls/tests/OverlaysTest.cpp - the balloon, the popup menus, the switch panel and the hover
// bar of a view: texts, layout, hit tests and the ways they close.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/InputState.h"
#include "view/View.h"

namespace {

// Time in milliseconds as the tests see it. They advance it by hand, so delays are checked to the
// millisecond without waiting.
int64_t fakeNow = 100000;
int64_t fakeClock() { return fakeNow; }

// Puts the fake clock in place of the platform's and empties the message log and input state. All
// of these are global, so TearDown resets the seams, or later tests would run with a clock that
// stands still.
class OverlayClock : public ::testing::Test {
protected:
  void SetUp() override {
    // The variable keeps its value from test to test, so each one has to start it anew.
    fakeNow = 100000;
    platformSeams.now = fakeClock;
    clearMessageLog();
    resetInputState();
  }
  void TearDown() override {
    resetPlatformSeams();
    resetInputState();
  }
};

using BalloonTest = OverlayClock;

// A link is a blank, "@(", a topic and ")". It is cut from the display text and replaced by "
// [...]", while the topic is kept apart. Text of 460 characters gets no mark, yet its topic is
// still found.
TEST_F(BalloonTest, HelpLinksBecomeTopicAndMoreMark) {
  std::string long460(460, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string display;
    std::string topic;
  } cases[] = {
      {"plain text", "Display help text", "Display help text", ""},
      {"closed link", "Create another view @(mkview)", "Create another view [...]", "mkview"},
      {"unclosed link stays text", "Open @(open", "Open @(open", ""},
      {"link without blank is text", "a@(b)", "a@(b)", ""},
      {"460 characters get no mark", long460 + " @(topic)", long460, "topic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Balloon b;
    b.show(c.text.c_str(), 10, 20);
    EXPECT_EQ(b.displayText, c.display);
    EXPECT_EQ(b.topic, c.topic);
    EXPECT_EQ(b.state, 1);
  }
}

TEST_F(BalloonTest, LongTextAndTopicAreBounded) {
  std::string text(700, 'a');
  text += " @(" + std::string(80, 't') + ")";
  Balloon b;
  b.show(text.c_str(), 0, 0);
  EXPECT_EQ(std::strlen(b.text), 499u);
  EXPECT_EQ(std::strlen(b.displayText), 499u);  // the link lies beyond the kept text
  // 400 + 3 + 80 + 1 = 484 characters stay below the limit of 499, so the whole link is kept and
  // it is the topic's own limit of 49 that cuts it.
  std::string shorter(400, 'b');
  shorter += " @(" + std::string(80, 't') + ")";
  b.show(shorter.c_str(), 0, 0);
  EXPECT_EQ(std::strlen(b.topic), 49u);
}

// A shown balloon drawn at (100..200, 100..140), centre (150, 120); each move and the state after.
TEST_F(BalloonTest, MovingAwayStartsLeaving) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> moves;
    int state;
  } cases[] = {
      {"straight down out of it", {{150, 150}, {150, 156}}, 4},
      {"small steps inside stay", {{150, 125}, {150, 131}, {150, 137}}, 2},
      {"sideways, two steps", {{210, 120}, {216, 120}, {222, 120}}, 2},
      {"sideways, third step", {{210, 120}, {216, 120}, {222, 120}, {228, 120}}, 4},
      {"sideways after coming closer twice",
       {{210, 200}, {210, 190}, {210, 180}, {216, 180}, {222, 180}, {228, 180}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Balloon b;
    b.show("tip", 0, 0);
    // show() leaves state 1 and nothing is drawn here, so the test sets by hand what drawing would
    // have supplied: state 2, the rectangle and the reference point.
    b.state = 2;
    b.rect.set(100, 100, 100, 40);
    b.referenceX = 150;
    b.referenceY = 120;
    // The result depends on the whole sequence, not on the last position. Three outward steps to x
    // = 228 start the leaving in one case, but not in the last one, where the mouse first came
    // closer twice.
    for (auto [x, y] : c.moves) b.trackMouse(x, y);
    EXPECT_EQ(b.state, c.state);
  }
}

TEST_F(BalloonTest, SameTextWhileLeavingIsIgnoredAndLifetimeEndsIt) {
  Balloon b;
  b.show("one", 0, 0);
  // State 4 is the leaving balloon. Showing its own text again must not revive it, while a
  // different text starts over at state 1.
  b.state = 4;
  b.show("one", 5, 5);
  EXPECT_EQ(b.state, 4);
  b.show("two", 5, 5);
  EXPECT_EQ(b.state, 1);
  // The limit itself still counts as alive: 10000 ms after show() the balloon stays, at 10001 ms
  // expire() ends it and sets state 0.
  fakeNow += 10000;
  EXPECT_FALSE(b.expire());
  fakeNow += 1;
  EXPECT_TRUE(b.expire());
  EXPECT_EQ(b.state, 0);
  b.show("three", 0, 0);
  // Set after show(), so the shorter lifetime applies to the balloon already on display.
  b.lifetimeMs = 3000;
  fakeNow += 3001;
  EXPECT_TRUE(b.expire());
}

TEST(LoadMenuTest, LayoutHitsAndLeaving) {
  LoadMenu menu;
  menu.layout(300, 50, false, nullptr, nullptr);  // nothing measured: 106 x 16 entries
  // The first column begins at 300 - 106 - 7 = 187 and ends at 187 + 110 = 297; the second begins
  // at 307. Rows are 20 high with 6 between them, so the second one starts at 56 + 20 + 6 = 82.
  EXPECT_EQ(menu.entries[0].rect.left, 300 - 106 - 7);
  EXPECT_EQ(menu.entries[0].rect.right, 300 - 106 - 7 + 110);
  EXPECT_EQ(menu.entries[0].rect.top, 56);
  EXPECT_EQ(menu.entries[0].rect.bottom, 56 + 20);
  EXPECT_EQ(menu.entries[1].rect.top, 82);
  EXPECT_EQ(menu.entries[5].rect.left, 307);
  // The eleventh entry lies below both columns and spans their full width.
  EXPECT_EQ(menu.entries[10].rect.left, menu.entries[0].rect.left);
  EXPECT_EQ(menu.entries[10].rect.right, menu.entries[5].rect.right);
  EXPECT_EQ(menu.entries[10].rect.top, menu.firstColumnBottom + 6);
  EXPECT_STREQ(menu.entries[0].text, "load folder");
  // hitTest returns the entry's index plus one, and 0 for no hit. This point lies inside the first
  // entry, so the 0 comes from the menu being hidden.
  EXPECT_EQ(menu.hitTest(200, 60, false), 0);  // hidden
  menu.visible = true;
  const ButtonRect& e6 = menu.entries[5].rect;
  // Right and bottom edges belong to an entry. x = 300 falls in the gap between 297 and 307, but
  // hits the wide entry further down.
  struct Case {
    const char* name;
    int x, y, entry;
  } cases[] = {
      {"right edge selects", e6.right, e6.top + 3, 6},
      {"bottom edge selects", e6.left, e6.bottom, 6},
      {"gap between columns", 300, 60, 0},
      {"options entry", 300, menu.entries[10].rect.top + 1, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(menu.hitTest(c.x, c.y, false), c.entry);
  }
  // Ten pixels beside the menu are tolerated, the eleventh closes it.
  EXPECT_FALSE(menu.closeIfLeft(menu.entries[0].rect.left - 10, 60, 40));
  EXPECT_TRUE(menu.closeIfLeft(menu.entries[0].rect.left - 11, 60, 40));
  EXPECT_FALSE(menu.visible);
  menu.setTexts(true);
  EXPECT_STREQ(menu.entries[10].text, "configure loading filters and options");
  // In a narrow view the first column begins left of the window edge: its visible part
  // still takes the click.
  menu.layout(50, 50, false, nullptr, nullptr);
  menu.visible = true;
  // 50 - 106 - 7 = -63 is the left edge and 47 the right one, so x = 10 is in the visible part.
  // The assertion makes sure the layout still produces this situation.
  ASSERT_LT(menu.entries[0].rect.left, 0);
  EXPECT_EQ(menu.hitTest(10, 60, false), 1);
  EXPECT_EQ(menu.hitTest(-1, -1, false), 0);
}

// Entries run row by row here: 0 and 1 on top, 2 and 3 below, so 3 shares its left edge with 1.
TEST(ClipUrlMenuTest, TwoRowsOfTwo) {
  ClipUrlMenu menu;
  menu.layout(300, 50, nullptr, nullptr);
  EXPECT_EQ(menu.entries[1].rect.left, 307);
  EXPECT_EQ(menu.entries[1].rect.bottom, menu.entries[0].rect.bottom);
  EXPECT_EQ(menu.entries[2].rect.top, menu.firstRowBottom + 6);
  EXPECT_EQ(menu.entries[3].rect.left, menu.entries[1].rect.left);
  menu.visible = true;
  // With true as the last argument a hit also closes the menu; the load menu test passes false and
  // can go on probing the same open menu.
  EXPECT_EQ(menu.hitTest(menu.entries[3].rect.left + 1, menu.entries[3].rect.top + 1, true), 4);
  EXPECT_FALSE(menu.visible);
}

// A new view with its own panel is made for every test, but the word delay lives in the global
// config and has to be put back by hand.
class SwitchPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    view = std::make_unique<View>();
    view->chrome.switchPanel->init(view.get());
    savedDelay = config.wordShowDelay;
  }
  void TearDown() override { config.wordShowDelay = savedDelay; }
  std::unique_ptr<View> view;
  int32_t savedDelay = 0;
};

TEST_F(SwitchPanelTest, OneClickEditAndSearchExcludeEachOther) {
  SwitchPanel& p = *view->chrome.switchPanel;
  (void)KNConfig::setInt(ConfId::kOneClickEdit, 0);
  // Search starts on and edit off, so each toggle has to switch its own side on and the other one
  // off.
  view->oneClickSearch = 1;
  p.toggle(2);
  EXPECT_TRUE(p.state(2));
  EXPECT_FALSE(p.state(3));
  p.toggle(3);
  EXPECT_TRUE(p.state(3));
  EXPECT_FALSE(p.state(2));
}

// The sign carries the on/off state and the magnitude the delay: 100 becomes -100 and then 100
// again. Starting from 0 there is no delay to bring back, so 100 is used.
TEST_F(SwitchPanelTest, AltOverKeepsTheDelayForNextTime) {
  SwitchPanel& p = *view->chrome.switchPanel;
  config.wordShowDelay = 0;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    p.toggle(6);
    seen.push_back(config.wordShowDelay);
  }
  EXPECT_EQ(seen, (std::vector<int>{100, -100, 100}));
}

// The panel shows the opposite of punctSearch: 1 appears as off, and toggling it to 0 makes the
// switch appear as on.
TEST_F(SwitchPanelTest, InvertedSwitchesShowTheSensitivityOff) {
  SwitchPanel& p = *view->chrome.switchPanel;
  view->punctSearch = 1;
  EXPECT_FALSE(p.state(12));
  p.toggle(12);
  EXPECT_EQ(view->punctSearch, 0);
  EXPECT_TRUE(p.state(12));
  EXPECT_FALSE(p.state(18));
  EXPECT_FALSE(p.state(-1));
}

TEST_F(SwitchPanelTest, BoxKeepsItOpenLabelClosesWithMessage) {
  SwitchPanel& p = *view->chrome.switchPanel;
  p.toggleOpen();
  p.layout(400, 400, 800, false, nullptr, nullptr);
  // Copies, not references, so the same points can be clicked after the panel has closed.
  const ButtonRect box = p.boxes[7].rect;
  const ButtonRect label = p.labels[7].rect;
  view->showTabs = 0;
  int composed = view->recomposeCount;
  // A click on the box toggles the setting, recomposes the view once and returns -1 with the panel
  // still open. A click on the label toggles as well, but closes the panel, leaves a message and
  // returns index plus one, here 8.
  EXPECT_EQ(p.onClick(box.left + 1, box.top + 1), -1);
  EXPECT_TRUE(p.open);
  EXPECT_EQ(view->showTabs, 1);
  EXPECT_EQ(view->recomposeCount, composed + 1);
  EXPECT_EQ(p.onClick(label.left + 3, label.top + 2), 8);
  EXPECT_FALSE(p.open);
  EXPECT_STREQ(view->messageLine, "high tabs = OFF");
  // The closed panel no longer reacts at the same point.
  EXPECT_EQ(p.onClick(label.left + 3, label.top + 2), 0);
}

// The steps build on each other. At first the mouse may be on the button, between 400 and 415, and
// move up from there; once it has been higher up, coming back to 405 closes the panel, although
// 410 was accepted before.
TEST_F(SwitchPanelTest, StaysOpenOnTheWayUpFromTheButton) {
  SwitchPanel& p = *view->chrome.switchPanel;
  p.toggleOpen();
  p.layout(400, 400, 800, false, nullptr, nullptr);
  int buttonTop = 400;
  int buttonBottom = 415;
  struct Step {
    int x, y;
    bool closes;
  } steps[] = {{400, 410, false}, {400, 395, false}, {400, 300, false}, {400, 405, true}};
  for (const Step& s : steps) EXPECT_EQ(p.closeIfLeft(s.x, s.y, buttonTop, buttonBottom), s.closes);
  EXPECT_FALSE(p.open);
}

class HoverBarTest : public OverlayClock {
protected:
  void SetUp() override {
    // The base set-up has to be called explicitly because this override replaces it; without it
    // the real clock would drive the tooltip delay. TearDown is inherited.
    OverlayClock::SetUp();
    view = std::make_unique<View>();
    view->charWidth = 8;
    view->lineHeight = 16;
    view->textLeft = 10;
    view->clientWidth = 800;
  }
  std::unique_ptr<View> view;
};

TEST_F(HoverBarTest, FindMaskBarHasTenButtonsAndClosesWhenLeft) {
  HoverBar& bar = *view->chrome.hoverBar;
  // A new view has no selection, which gives mode 1, the bar for the find mask.
  bar.open(300, 200, 200, false, 0);
  ASSERT_EQ(bar.mode, 1);
  EXPECT_EQ(bar.buttonCount, 10);
  EXPECT_EQ(bar.buttons[0].icon, 15);
  EXPECT_EQ(bar.buttons[0].x, 300 - 64);
  EXPECT_EQ(bar.buttons[9].icon, 17);
  // Hits are reported as 100 plus the button's index, and the right edge still belongs to the
  // button.
  EXPECT_EQ(bar.hitTest(bar.buttons[3].x + bar.buttons[3].width, bar.buttons[3].y, true), 103);
  // 100 across and 80 down from the opening point keep the bar; one pixel more across closes it,
  // which sets mode 0.
  bar.onMouseMove(300 + 100, 200 + 80);
  EXPECT_EQ(bar.mode, 1);
  bar.onMouseMove(300 + 101, 200);
  EXPECT_EQ(bar.mode, 0);
}

TEST_F(HoverBarTest, WordBarNearTheLeftEdgeDropsTheSpacing) {
  HoverBar& bar = *view->chrome.hoverBar;
  view->selection.startLine = 5;
  view->selection.startColumn = 0;
  // The end column is included, so columns 0 to 2 are a word of three characters; that is the 3 in
  // the centre calculation below.
  view->selection.endColumn = 2;
  bar.open(20, 200, 200, false, 0);
  ASSERT_EQ(bar.mode, 2);
  // Must stop the test on a mismatch, because the loop below reads seven buttons.
  ASSERT_EQ(bar.buttonCount, 7);
  std::vector<int> icons;
  for (int i = 0; i < 7; ++i) icons.push_back(bar.buttons[i].icon);
  EXPECT_EQ(icons, (std::vector<int>{0, 2, 1, 9, 8, 10, 34}));
  // centre of the word: 10 + 0 + 8 x 3 / 2 = 22; 22 - 72 < 0, so g = 1.5 x 48 + 1 = 73, o = 0
  EXPECT_EQ(bar.referenceX, 22);
  // 73 - 24 - 48 = 1, so this button just fits inside the window edge.
  EXPECT_EQ(bar.buttons[2].x, 73 - 24 - 48);
  EXPECT_EQ(bar.buttons[1].x, 73 + 24);
  EXPECT_GE(bar.buttons[2].x, 0);
}

TEST_F(HoverBarTest, TooltipAfterTheDelayOnlyOnce) {
  HoverBar& bar = *view->chrome.hoverBar;
  bar.open(300, 200, 200, false, 0);
  const IconButton& b = bar.buttons[9];
  int x = b.x + 2, y = b.y + 2;
  // The first move over the button starts its hover time. At 600 ms there is no tooltip yet, at
  // 601 ms it appears.
  bar.onMouseMove(x, y);
  fakeNow += 600;
  bar.onMouseMove(x, y);
  EXPECT_EQ(view->chrome.balloon->state, 0);
  fakeNow += 1;
  bar.onMouseMove(x, y);
  EXPECT_EQ(view->chrome.balloon->state, 1);
  EXPECT_STREQ(view->chrome.balloon->text, "global search in all files\n(CONTROL+M)");
  // -1 marks the button as done, so that resting on it does not bring the tooltip up again.
  EXPECT_EQ(bar.buttons[9].hoverStart, -1);
}

TEST_F(HoverBarTest, BottomOfFileCountsItsClicks) {
  HoverBar& bar = *view->chrome.hoverBar;
  bar.open(300, 200, 200, true, 0);
  EXPECT_EQ(bar.endOfFileClicks, 0);
  // The clicks go through the view with the code of the open bar, and the count is kept in the bar
  // itself: it starts at 0 on opening and grows with each click on the same button.
  view->onHoverBarClick(103, bar.code());
  view->onHoverBarClick(103, bar.code());
  EXPECT_EQ(bar.endOfFileClicks, 2);
}

TEST(SkinIconTooltips, EveryUsedIconHasOne) {
  for (int i = 0; i < kSkinIconCount; ++i) {
    SCOPED_TRACE(i);
    // Icon 35 is the one index exempt from having a text.
    if (i == 35) continue;
    EXPECT_NE(skinIconTooltips[i][0], 0);
  }
  clearMessageLog();
  EXPECT_EQ(HoverBar::iconEntry(72), nullptr);
  EXPECT_NE(std::string(messageLogLine(0)).find("wrong resid 72"), std::string::npos);
}

}  // namespace
