// view/tests/FrameTilingTest.cpp - tiling by weight and gaps, the "area" and "space" texts,
// the view list limits, the monitor list and contents rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "base/EngineNotifications.h"
#include "resources/CommandIds.h"
#include "view/BusyScope.h"
#include "view/MasterFrame.h"
#include "view/MonitorList.h"
#include "ViewTestViews.h"

namespace {

// Checks how a master frame divides its area among views and how views are inserted, closed,
// rotated, resized and hidden. Most tests run on FrameTest: makeViews fills the view list, the
// test sets weights or frame fields directly, calls one operation, then reads back the views, the
// log or a replaced message box. Nearly everything lives in globals such as masterFrame,
// monitorList, config and startSwitches, so a test that changes one has to leave it fit for the
// next. Shares are thousandths of a percent, so 100000 is the whole frame.
RECT rect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

// Joins the four edges into one string, so a failed comparison shows the whole rectangle at once.
std::string text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Two monitors side by side, each 1000 x 800 with a work area 40 pixels shorter.
void twoMonitors() {
  // Starts from an empty list, so the two monitors get indexes 0 and 1 whatever was there before.
  // The frame texts count from 1, so "@2" means index 1.
  monitorList = MonitorList{};
  monitorList.add(rect(0, 0, 1000, 800), rect(0, 0, 1000, 760));
  monitorList.add(rect(1000, 0, 2000, 800), rect(1000, 0, 2000, 760));
}

// Keeps copies of the globals that its tests replace. The message box hook matters most: some
// tests point it at their own lambda, which would otherwise go on answering boxes in later tests.
class FrameTest : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    savedMonitors = monitorList;
    savedBox = engineNotifications.messageBox;
    engine.traceMode = false;
  }
  void TearDown() override {
    monitorList = savedMonitors;
    KNConfig::setInt(ConfId::kUseGaps, 0);
    engineNotifications.messageBox = savedBox;
    ViewListFixture::TearDown();
  }
  // Prints "start+size" for each view from relPos[0] and relPos[2], so one string comparison
  // covers the whole row. Three equal views give 0+33333 33333+33333 66666+33333; the division
  // truncates, so the sizes add up to 99999.
  std::string shares() {
    std::string out;
    for (int i = 0; i < viewCount; ++i)
      out += (i ? " " : "") + std::to_string(view(i).relPos[0]) + "+" +
             std::to_string(view(i).relPos[2]);
    return out;
  }
  MonitorList savedMonitors;
  int (*savedBox)(const char*, const char*, unsigned) = nullptr;
};

}  // namespace

TEST_F(FrameTest, SharesFollowTheWeights) {
  makeViews(3);
  masterFrame.computeShares();
  EXPECT_EQ(shares(), "0+33333 33333+33333 66666+33333");
  // Enlarging view 0 to the right takes room from view 1.
  EXPECT_EQ(view(0).adjustWeight(1), 0);
  // One step is 200, and it is taken from the right neighbour: 1000 becomes 800.
  EXPECT_EQ(view(1).weight, 800);
  // The 200 that view 1 lost widens view 0: 33333 * 1200 / 1000 truncates to 39999, and 33333 *
  // 800 / 1000 to 26666. Each start is the sum of the sizes before it, so view 2 begins at 39999 +
  // 26666 = 66665.
  EXPECT_EQ(shares(), "0+39999 39999+26666 66665+33333");
  // To the left the view grows itself, up to 2,000.
  EXPECT_EQ(view(0).adjustWeight(-1), 1);  // no left neighbour
  // View 2 does have a left neighbour, so the refusal here can come only from the upper limit.
  view(2).weight = 2000;
  EXPECT_EQ(view(2).adjustWeight(-1), 1);
  view(2).weight = 1000;
  // Another step of 200 would bring the neighbour down to zero, so the call is refused.
  view(1).weight = 200;
  EXPECT_EQ(view(0).adjustWeight(1), 1);   // the neighbour cannot shrink further
}

TEST_F(FrameTest, SoloAndLeanViews) {
  makeViews(2);
  // A solo view gets the full area from position 0, while the other view still gets its ordinary
  // half of 50000.
  view(1).solo = 1;
  masterFrame.computeShares();
  EXPECT_EQ(shares(), "0+50000 0+100000");
  makeViews(1);
  // With startLean a single view takes the middle 40 percent and leaves 30 percent free on each
  // side. This holds only outside master frame mode; with masterMode 1 the same view fills the
  // frame.
  startSwitches.startLean = true;
  masterFrame.masterMode = 0;
  masterFrame.computeShares();
  EXPECT_EQ(shares(), "30000+40000");
  masterFrame.masterMode = 1;
  masterFrame.computeShares();
  EXPECT_EQ(shares(), "0+100000");
  // startSwitches is global and TearDown does not restore it, so the switch is turned off here.
  startSwitches.startLean = false;
}

TEST_F(FrameTest, RelativePositionsOutsideTheAreaAreRefused) {
  makeViews(1);
  // The log prints whole percents, truncated toward zero: 100001 appears as x=100 and -1 as x=0.
  // In the last row each value is in range by itself, but 60000 + 50000 passes 100000.
  struct Case {
    const char* name;
    int64_t x, y, w, h;
    const char* log;
  } cases[] = {
      {"position", 100001, 0, 0, 0, "setrelpos: wrong position x=100 y=0 w=0 h=0"},
      {"negative", -1, 0, 0, 0, "setrelpos: wrong position x=0 y=0 w=0 h=0"},
      {"beyond the right", 60000, 0, 50000, 100000, "setrelpos: wrong size x=60 y=0 w=50 h=100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Valid values go in first, so the check for 3000 below proves that a refused call leaves the
    // old position alone.
    setrelpos(&view(0), 1000, 2000, 3000, 4000);
    EXPECT_EQ(setrelpos(&view(0), c.x, c.y, c.w, c.h), 9);
    EXPECT_NE(std::string(logLine(0)).find(c.log), std::string::npos) << logLine(0);
    EXPECT_EQ(view(0).relPos[2], 3000);
  }
}

TEST_F(FrameTest, PlacementScalesAndLeavesGaps) {
  makeViews(3);
  masterFrame.masterMode = 0;
  masterFrame.x = 10;
  masterFrame.y = 20;
  masterFrame.w = 900;
  masterFrame.h = 600;
  masterFrame.computeShares();
  // 33333 of 900 pixels truncates to 299, and the gap of 30 leaves 269. The gap comes off the
  // width only: view 1 still starts at 10 + 299 = 309.
  masterFrame.placeViews(false, 30);
  EXPECT_EQ(view(0).x, 10);
  EXPECT_EQ(view(0).width, 269);  // 299 less the gap
  EXPECT_EQ(view(1).x, 309);
  EXPECT_EQ(view(2).width, 299);  // the last view keeps its width
  EXPECT_EQ(view(2).height, 600);
  // A view no wider than three gaps keeps its width.
  masterFrame.placeViews(false, 100);
  // 299 is not more than 3 * 100, so no gap is taken off.
  EXPECT_EQ(view(0).width, 299);
  // Stacked: the heights lose the gap.
  masterFrame.stacked = 1;
  masterFrame.placeViews(false, 30);
  EXPECT_EQ(view(0).y, 20);
  // 33333 of 600 pixels truncates to 199, less the gap of 30.
  EXPECT_EQ(view(0).height, 169);
  EXPECT_EQ(view(0).width, 900);
  // No gaps in master frame mode.
  KNConfig::setInt(ConfId::kUseGaps, 1);
  masterFrame.masterMode = 1;
  EXPECT_EQ(masterFrame.gapSize(), 0);
}

// One row of a frame text: the parse result and the frame rectangle after it.
struct FrameTextCase {
  const char* name;
  const char* text;
  int result;
  int32_t x, y, w, h;
};

// Runs each row through the parser on two monitors, from the frame rectangle given.
template <size_t N>
void checkFrameTexts(const FrameTextCase (&cases)[N], int (MasterFrame::*parse)(const char*),
                     int32_t x, int32_t y, int32_t w, int32_t h) {
  twoMonitors();
  // These limits are what an oversized area text is cut down to: "0:0:5000:5000" ends as 1000 x
  // 760.
  masterFrame.areaWidth = 1000;
  masterFrame.areaHeight = 760;
  for (const FrameTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame is set again for each row, because a successful row overwrites it and a refused
    // row is expected to leave exactly these values.
    masterFrame.x = x;
    masterFrame.y = y;
    masterFrame.w = w;
    masterFrame.h = h;
    EXPECT_EQ((masterFrame.*parse)(c.text), c.result);
    EXPECT_EQ(masterFrame.x, c.x);
    EXPECT_EQ(masterFrame.y, c.y);
    EXPECT_EQ(masterFrame.w, c.w);
    EXPECT_EQ(masterFrame.h, c.h);
  }
}

TEST_F(FrameTest, AreaTexts) {
  // The fields are x:y:width:height. A size below the minimum is raised to 450 x 200, and a fifth
  // field is ignored. With fewer than four numbers the parser returns 9 and the frame stays as it
  // was.
  const FrameTextCase cases[] = {
      {"four fields", "100:50:700:600", 0, 100, 50, 700, 600},
      {"a fifth field", "100:50:700:600:7", 0, 100, 50, 700, 600},
      {"too small", "10:10:300:100", 0, 10, 10, 450, 200},
      {"too large", "0:0:5000:5000", 0, 0, 0, 1000, 760},
      {"three fields", "100:50:700", 9, 20, 20, 800, 600},
      {"not a number", "x", 9, 20, 20, 800, 600},
  };
  checkFrameTexts(cases, &MasterFrame::parseArea, 20, 20, 800, 600);
}

TEST_F(FrameTest, SpaceTexts) {
  // Margins are read as top:right:bottom:left, and missing ones are copied from the opposite side.
  // "10:20:30" has left 20 and right 20, so the width is 1000 - 40 = 960 and the height 760 - 10 -
  // 30 = 720. A monitor prefix without margins uses 20 on every side. "400:600" fails because the
  // margins together exceed the work area.
  const FrameTextCase cases[] = {
      {"one value", "10", 0, 10, 10, 980, 740},
      {"vertical and horizontal", "10:20", 0, 20, 10, 960, 740},
      {"three values", "10:20:30", 0, 20, 10, 960, 720},
      {"four values", "1:2:3:4", 0, 4, 1, 994, 756},
      {"second monitor", "0:0:0:0@2", 0, 1000, 0, 1000, 760},
      {"monitor prefix only", "m2", 0, 1020, 20, 960, 720},
      {"monitor prefix and margins", "m2:5", 0, 1005, 5, 990, 750},
      {"no room left", "400:600", 9, 0, 0, 0, 0},
      {"empty", "", 9, 0, 0, 0, 0},
      {"no numbers", "abc", 9, 0, 0, 0, 0},
  };
  checkFrameTexts(cases, &MasterFrame::parseSpace, 0, 0, 0, 0);
}

TEST_F(FrameTest, MarginsToTheDesktop) {
  twoMonitors();
  masterFrame.desktopRect = rect(1000, 0, 2000, 760);
  masterFrame.x = 1010;
  masterFrame.y = 20;
  masterFrame.w = 900;
  masterFrame.h = 700;
  int32_t top, right, bottom, left;
  int monitor = -1;
  // The right margin is 2000 - (1010 + 900) = 90 and the bottom one 760 - (20 + 700) = 40. The
  // monitor comes back counted from 0, hence the + 1 in the text.
  EXPECT_EQ(masterFrame.marginsToDesktop(&top, &right, &bottom, &left, &monitor), 0);
  EXPECT_EQ(std::to_string(top) + ":" + std::to_string(right) + ":" + std::to_string(bottom) +
                ":" + std::to_string(left) + "@" + std::to_string(monitor + 1),
            "20:90:40:10@2");
  // The right edge is now 2110, beyond the desktop's 2000, which gives the result 5 instead of a
  // negative margin.
  masterFrame.w = 1100;
  EXPECT_EQ(masterFrame.marginsToDesktop(&top, &right, &bottom, &left, &monitor), 5);
}

TEST_F(FrameTest, TheListHoldsAHundredViewsAtMost) {
  masterFrame.masterMode = 0;
  makeViews(kMaxViews);
  // Answers the box at once; a real one would hold up the test run until somebody clicked it.
  engineNotifications.messageBox = [](const char*, const char*, unsigned) { return IDOK; };
  EXPECT_EQ(masterFrame.insertView(kMaxViews), nullptr);
  EXPECT_EQ(viewCount, kMaxViews);
  EXPECT_EQ(viewList[kMaxViews - 1], &view(kMaxViews - 1));
  EXPECT_NE(std::string(logLine(0)).find("no more than 100 views"), std::string::npos);
}

TEST_F(FrameTest, AViewWithoutWindowLeavesTheListAgain) {
  // The test program registers no view class, so no view window can be created.
  masterFrame.masterMode = 0;
  makeViews(2);
  // The hook is a plain function pointer, so the lambda cannot capture anything. Static strings
  // are reachable without a capture.
  static std::string boxText, boxCaption;
  engineNotifications.messageBox = [](const char* t, const char* c, unsigned) {
    boxText = t;
    boxCaption = c;
    return IDOK;
  };
  // Inserting at 1 would put the new view between the two. After the failure both must be back in
  // their old slots with the right index, and the slot behind them must be null again.
  EXPECT_EQ(masterFrame.insertView(1), nullptr);
  EXPECT_EQ(boxText, "cannot create window.");
  EXPECT_EQ(boxCaption, "error");
  ASSERT_EQ(viewCount, 2);
  EXPECT_EQ(viewList[0], &view(0));
  EXPECT_EQ(viewList[1], &view(1));
  EXPECT_EQ(view(1).index, 1);
  EXPECT_EQ(viewList[2], nullptr);
}

TEST_F(FrameTest, ClosingAViewMovesTheOthersDown) {
  masterFrame.masterMode = 0;
  makeViews(3);
  // closeView deletes the view it closes, so the fixture must give up ownership first or the
  // object would be deleted twice. The third view is released as well, because the last closeView
  // call deletes it.
  View* second = views[1].release();
  View* third = views[2].release();
  view(0).weight = 1400;
  third->weight = 600;
  EXPECT_EQ(masterFrame.closeView(1), 0);
  ASSERT_EQ(viewCount, 2);
  EXPECT_EQ(viewList[1], third);
  EXPECT_EQ(third->index, 1);
  // The weight of the view that moves into the gap goes back from 600 to 1000, while view 0 keeps
  // its 1400.
  EXPECT_EQ(third->weight, 1000);
  EXPECT_EQ(view(0).weight, 1400);
  (void)second;  // deleted by closeView
  EXPECT_EQ(masterFrame.closeView(5), 9);
  EXPECT_NE(std::string(logLine(0)).find("int. #2154636"), std::string::npos);
  {
    // A load running in view 0 is enough to block closing view 1. The scope has to end before the
    // next closeView, which is expected to succeed.
    BusyScope load(1, &view(0), 0);
    EXPECT_EQ(masterFrame.closeView(1), 9);
    EXPECT_NE(std::string(logLine(0)).find("close blocked, load ongoing"), std::string::npos);
  }
  EXPECT_EQ(masterFrame.closeView(1), 0);
  EXPECT_EQ(viewCount, 1);
}

// Monitor i is 100 + i pixels wide. The last one accepted, i = 19, gives the largest width of 119;
// the refused one of 120 must not count.
TEST(MonitorList, TwentyMonitorsAtMost) {
  MonitorList list;
  for (int i = 0; i < 21; ++i) {
    RECT r = rect(i * 100, 0, i * 100 + 100 + i, 50);
    EXPECT_EQ(list.add(r, r), i < 20) << i;
  }
  EXPECT_EQ(list.count, 20);
  EXPECT_EQ(list.largestWidth, 119);
  EXPECT_EQ(list.largestHeight, 50);
}

TEST(MonitorList, RectanglesAndWorkAreas) {
  MonitorList list;
  list.add(rect(0, 0, 1000, 800), rect(0, 0, 1000, 760));
  // This work area starts at 1040, not at the monitor's edge at 1000, so the checks below can tell
  // a work area from a monitor rectangle.
  list.add(rect(1000, 0, 2000, 800), rect(1040, 0, 2000, 800));
  struct Case {
    const char* name;
    RECT r;
    int index;
  } cases[] = {
      {"inside the first", rect(10, 10, 500, 500), 0},
      {"inside the second", rect(1100, 10, 1500, 500), 1},
      {"spanning both", rect(900, 10, 1100, 500), 0},
      {"the whole second", rect(1000, 0, 2000, 800), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.indexOfRect(c.r), c.index);
  }
  RECT area;
  EXPECT_TRUE(list.workArea(1, &area));
  EXPECT_EQ(text(area), "1040,0,2000,800");
  EXPECT_TRUE(list.workArea(5, &area));  // a bad index means monitor 0
  EXPECT_EQ(text(area), "0,0,1000,760");
  EXPECT_TRUE(list.workAreaOfRect(rect(1100, 10, 1500, 500), &area));
  EXPECT_EQ(text(area), "1040,0,2000,800");
  int32_t px, py;
  // monitorIndexPoint reads the global monitorList, not the local list, so an empty global list is
  // allowed for here.
  EXPECT_TRUE(monitorIndexPoint(0, &px, &py) || monitorList.count == 0);
  EXPECT_FALSE(monitorIndexPoint(99, &px, &py));
  // A bad index still writes the output, as 0.
  EXPECT_EQ(px, 0);
}

TEST_F(FrameTest, RotationMovesTheContentsAndTheFocusFollows) {
  masterFrame.masterMode = 1;
  makeViews(3);
  const char* masks[] = {"zero", "one", "two"};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(view(i).state.findQuery.maskText, masks[i]);
    view(i).state.topline = 10 * i;
    view(i).showFileNames = static_cast<uint8_t>(i == 1 ? 0 : 1);
  }
  view(1).active = 1;
  // With -1 each view takes the contents of the view after it, and the last one takes those of
  // view 0: zero, one, two becomes one, two, zero. Rotating by 1 afterwards undoes it.
  view(0).rotateViews(-1);
  EXPECT_STREQ(view(0).state.findQuery.maskText, "one");
  EXPECT_STREQ(view(1).state.findQuery.maskText, "two");
  EXPECT_STREQ(view(2).state.findQuery.maskText, "zero");
  EXPECT_EQ(view(0).state.topline, 10);
  EXPECT_EQ(view(0).showFileNames, 0);
  // The contents that were active sit in view 0 now, and so does the focus.
  EXPECT_EQ(view(0).active, 1);
  EXPECT_EQ(view(1).active, 0);
  // The carry mark is needed only during a rotation; left set, it could disturb the next one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view(i).activeCarry, 0) << i;
  view(0).rotateViews(1);
  EXPECT_STREQ(view(0).state.findQuery.maskText, "zero");
  EXPECT_STREQ(view(1).state.findQuery.maskText, "one");
  EXPECT_EQ(view(1).active, 1);
}

TEST_F(FrameTest, RotationMovesTheFilterRows) {
  makeViews(2);
  FilterView* filter = view(0).filterRecord();
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(filter->openRows(1000), 0);
  filter->mode = 1;
  filter->rows[0] = "row";
  filter->rowCount = 1;
  view(0).rotateViews(1);
  EXPECT_EQ(view(0).filterMode(false), 0);
  // The rows are handed over and not shared: view 0 keeps its filter record, but the row array now
  // belongs to view 1 alone.
  EXPECT_EQ(filter->rows, nullptr);
  ASSERT_NE(view(1).filter, nullptr);
  EXPECT_EQ(view(1).filterMode(false), 1);
  EXPECT_EQ(view(1).filter->rowCount, 1);
  EXPECT_STREQ(view(1).filter->rows[0], "row");
}

TEST_F(FrameTest, RotationNeedsTwoViews) {
  makeViews(1);
  view(0).rotateViews(1);
  EXPECT_STREQ(view(0).messageLine, "need more than one window to cycle");
}

TEST_F(FrameTest, BorderClicksEnlargeTheView) {
  makeViews(3);
  KNConfig::setInt(ConfId::kOneClickResize, 1);
  View& middle = view(1);
  middle.rows = 40;
  middle.scrollbarLeft = 500;
  // Result 1 means the click resized something, 0 that it did not, and 9 that the row or column is
  // out of range. A left-edge click raises the view's own weight to 1200; a right-edge click
  // lowers the right neighbour to 800.
  struct Case {
    const char* name;
    UINT message;
    int32_t x;
    int row, column;
    int result;
    int64_t left, own, right;  // weights after the click
  } cases[] = {
      {"left edge", WM_LBUTTONDOWN, 5, 10, 1, 1, 1000, 1200, 1000},
      {"right edge", WM_LBUTTONDOWN, 400, 10, 79, 1, 1000, 1000, 800},
      {"in between", WM_LBUTTONDOWN, 200, 10, 40, 0, 1000, 1000, 1000},
      {"right button in the scrollbar", WM_RBUTTONDOWN, 512, 10, 40, 1, 1000, 1000, 800},
      {"right button before it", WM_RBUTTONDOWN, 505, 10, 40, 0, 1000, 1000, 1000},
      {"far below the rows", WM_LBUTTONDOWN, 5, 51, 1, 9, 1000, 1000, 1000},
      {"beyond the columns", WM_LBUTTONDOWN, 5, 10, 81, 9, 1000, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs equal weights, since the clicks before it have changed them.
    for (int i = 0; i < 3; ++i) view(i).weight = 1000;
    EXPECT_EQ(middle.onBorderClick(c.message, c.x, 0, c.row, c.column, 80), c.result);
    EXPECT_EQ(view(0).weight, c.left);
    EXPECT_EQ(middle.weight, c.own);
    EXPECT_EQ(view(2).weight, c.right);
  }
  // Without one-click resizing only the bottom rows resize.
  KNConfig::setInt(ConfId::kOneClickResize, 0);
  EXPECT_EQ(middle.onBorderClick(WM_LBUTTONDOWN, 5, 0, 10, 1, 80), 0);
  // Row 39 of 40 counts as a bottom row, row 10 does not. In a stacked layout the same click does
  // nothing.
  EXPECT_EQ(middle.onBorderClick(WM_LBUTTONDOWN, 5, 0, 39, 1, 80), 1);
  masterFrame.stacked = 1;
  EXPECT_EQ(middle.onBorderClick(WM_LBUTTONDOWN, 5, 0, 39, 1, 80), 0);
}

TEST_F(FrameTest, LayoutResetEvensOutOrWidensTheMiddle) {
  masterFrame.masterMode = 1;  // no covering windows are looked for
  makeViews(3);
  config.doubleClickExpand = 1;
  config.expandWeight = 200;
  // The weights are equal, so the reset widens the middle view by expandWeight: 1000 + 200, with
  // the right neighbour down to 800.
  view(1).resetViewLayout(true);
  EXPECT_EQ(view(1).weight, 1200);
  EXPECT_EQ(view(2).weight, 800);
  view(1).resetViewLayout(true);  // the weights differ now: all back to 1,000
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view(i).weight, 1000) << i;
  view(0).resetViewLayout(true);  // the first view is never widened
  EXPECT_EQ(view(0).weight, 1000);
  view(2).solo = 1;
  view(1).resetViewLayout(true);  // undoing a solo view is all a reset does then
  EXPECT_EQ(view(2).solo, 0);
  EXPECT_EQ(view(1).weight, 1000);
}

TEST(ViewListHelpers, StarPatterns) {
  // The piece before the first star must stand at the start of the text, which is why "my
  // readme.txt" fails. An empty pattern matches.
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"anything", "", true},
      {"readme.txt", "read*txt", true},
      {"readme.txt", "read*ead", true},  // a later piece may overlap the first
      {"my readme.txt", "read*txt", false},
      {"readme.doc", "read*txt", false},
      {"readme", "readme", true},
      {"abc", "*c", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matchStarPattern(c.text, c.pattern), c.match) << c.pattern;
}

TEST_F(FrameTest, SkipMarksAreClearedInEveryView) {
  makeViews(2);
  view(1).reloadSkipped = 1;
  view(1).skippedReloads = 3;
  view(1).skippedReloadMb = 40;
  int before = view(1).repaintCount;
  clearSkipMarks();
  EXPECT_EQ(view(1).reloadSkipped, 0);
  EXPECT_EQ(view(1).skippedReloads, 0);
  EXPECT_EQ(view(1).skippedReloadMb, 0);
  // Only the view that carried marks is repainted, and only once; view 0 is left alone.
  EXPECT_EQ(view(1).repaintCount, before + 1);
  EXPECT_EQ(view(0).repaintCount, 0);
}

TEST(MonitorList, SafeDisplayKeepsOnlyTheDesktop) {
  // This test has no fixture, so it saves and restores the global list that enumerate replaces.
  MonitorList saved = monitorList;
  config.safeDisplay = 1;
  monitorList.enumerate();
  config.safeDisplay = 0;
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_EQ(monitorList.count, 1);
  EXPECT_EQ(monitorList.width[0], desktop.right - desktop.left);
  RECT area;
  monitorList.workArea(0, &area);
  // Only the desktop's size is known in this mode. The work area stays empty, both by index and by
  // rectangle.
  EXPECT_EQ(text(area), "0,0,0,0");
  monitorList.workAreaOfRect(rect(10, 10, 20, 20), &area);
  EXPECT_EQ(text(area), "0,0,0,0");
  EXPECT_GT(monitorList.virtualWidth, 0);
  monitorList = saved;
}

TEST_F(FrameTest, DefaultLayoutOnTheStartMonitor) {
  twoMonitors();
  config.frameMargin = 2;
  startSwitches.masterFrameMode = true;
  masterFrame.defaultLayout();
  config.frameMargin = 0;
  EXPECT_EQ(masterFrame.masterMode, 1);
  EXPECT_EQ(text(masterFrame.desktopRect), "1000,0,2000,760");
  // The frame keeps 20 pixels free at the left, top and right, and 760 - 20 - 700 = 40 at the
  // bottom. widthThird is 960 / 3 = 320.
  EXPECT_EQ(masterFrame.x, 1020);
  EXPECT_EQ(masterFrame.y, 20);
  EXPECT_EQ(masterFrame.w, 960);
  EXPECT_EQ(masterFrame.h, 700);
  EXPECT_EQ(masterFrame.widthThird, 320);
  EXPECT_EQ(masterFrame.snappedHeight, 650);
}

TEST_F(FrameTest, TheLocationIsStoredAsSpace) {
  twoMonitors();
  masterFrame.desktopRect = rect(1000, 0, 2000, 760);
  masterFrame.x = 1010;
  masterFrame.y = 20;
  masterFrame.w = 900;
  masterFrame.h = 700;
  config.clearTouched();
  masterFrame.storeLocation();
  EXPECT_STREQ(config.space, "20:90:40:10@2");
  EXPECT_TRUE(config.isTouched(kSpecialArea));
  EXPECT_TRUE(config.isTouched(kSpecialSpace));
  // Clears the marks of the first call, so that the check below sees only what the second call
  // touched.
  config.clearTouched();
  masterFrame.w = 1100;  // beyond the work area
  masterFrame.storeLocation();
  EXPECT_STREQ(config.space, "20:90:40:10@2");
  EXPECT_FALSE(config.isTouched(kSpecialSpace));
  EXPECT_STREQ(logLine(0).c_str(), "[note] cannot store a location outside desktop.");
  config.space[0] = 0;
}

TEST_F(FrameTest, FrameCommandsReachTheViewActivatedLast) {
  makeViews(3);
  // The small TAB size command steps 3 to 4 in the view it reaches.
  auto sizes = [this] {
    return std::to_string(view(0).state.tabSize) + " " + std::to_string(view(1).state.tabSize) +
           " " + std::to_string(view(2).state.tabSize);
  };
  for (int i = 0; i < 3; ++i) view(i).state.tabSize = 3;
  masterFrame.activeIndex = 2;
  // The frame passes the command on to the view at activeIndex, so only view 2 steps from 3 to 4.
  masterFrame.onMessage(nullptr, WM_COMMAND, CMD_STEP_TAB_SIZE, 0);
  EXPECT_EQ(sizes(), "3 3 4");
  masterFrame.activeIndex = 7;  // out of range: the first view
  masterFrame.onMessage(nullptr, WM_COMMAND, CMD_STEP_TAB_SIZE, 0);
  EXPECT_EQ(sizes(), "4 3 4");
  masterFrame.onMessage(nullptr, WM_COMMAND, 1999, 0);  // below the command ids
  EXPECT_EQ(sizes(), "4 3 4");
}

TEST_F(FrameTest, WindowCreationRaisesTheSizeAndNamesTheView) {
  // No view class is registered here, so the window itself cannot be made.
  makeViews(3);
  frameLayout.borderAllowanceX = 20;
  frameLayout.borderAllowanceY = 40;
  // The call fails, yet the fields are already filled in: 50 x 40 is raised to 100 x 100, and the
  // client size is 100 - 20 = 80 by 100 - 40 = 60. Numbers count from 1, and the first view's
  // title has no number.
  EXPECT_EQ(view(2).createWindow(nullptr, 5, 6, 50, 40), 9);
  EXPECT_EQ(view(2).hwnd, nullptr);
  EXPECT_EQ(view(2).x, 5);
  EXPECT_EQ(view(2).width, 100);
  EXPECT_EQ(view(2).height, 100);
  EXPECT_EQ(view(2).clientWidth, 80);   // the allowance as it stood before the call
  EXPECT_EQ(view(2).clientHeight, 60);
  EXPECT_STREQ(view(2).numberText, "3");
  EXPECT_STREQ(view(2).title, "kavrin_3");
  EXPECT_EQ(view(0).createWindow(nullptr, 0, 0, 500, 400), 9);
  EXPECT_STREQ(view(0).title, "kavrin");
  frameLayout.borderAllowanceX = frameLayout.borderAllowanceY = 0;
}

TEST_F(FrameTest, SoloHidesTheOthersInMasterFrameMode) {
  masterFrame.masterMode = 1;
  makeViews(3);
  // Solo marks the other views hidden, and a second toggle shows them again.
  view(1).toggleSolo(false);
  EXPECT_EQ(view(1).solo, 1);
  EXPECT_EQ(view(0).hidden, 1);
  EXPECT_EQ(view(2).hidden, 1);
  EXPECT_EQ(view(1).hidden, 0);
  EXPECT_TRUE(view(0).isHiddenBySolo());
  EXPECT_FALSE(view(1).isHiddenBySolo());
  int before = view(0).repaintCount;
  view(0).repaint(0);
  EXPECT_EQ(view(0).repaintCount, before);  // a hidden view is not repainted
  view(1).toggleSolo(true);
  EXPECT_EQ(view(1).solo, 0);
  EXPECT_EQ(view(0).hidden, 0);
  EXPECT_FALSE(view(0).isHiddenBySolo());
  masterFrame.masterMode = 0;
  // Sets solo directly, so the mode is the only thing that can keep view 0 from counting as
  // hidden.
  view(1).solo = 1;
  EXPECT_FALSE(view(0).isHiddenBySolo());  // only in master frame mode
}
