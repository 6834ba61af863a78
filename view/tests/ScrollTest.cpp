// view/tests/ScrollTest.cpp - line and page steps, the scrollbar drag and the fly-over plan and
// its steps on a window-less view over a long text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "config/ConfIds.h"
#include "view/InputState.h"

namespace {

// The store adds lines of its own around the given ones: 133 lines here make a line count of 137,
// and with the 3 rows below them an end of 140.
std::vector<TestText> longText(int lines) {
  TestText text{"long.txt", {}};
  for (int i = 0; i < lines; ++i) text.lines.push_back("line " + std::to_string(i));
  return {text};
}

// "scrollfactor" is a text setting.
void setScrollFactor(int factor) {
  std::string text = std::to_string(factor);
  (void)KNConfig::setString(ConfId::kScrollFactor, text.c_str());
}

class Scroll : public SearchViewFixture {
protected:
  // The scroll settings are shared by the whole program, so they are set before the view is made
  // and put back in TearDown. The pixel sums in the tests rest on scroll factor 3, rows of 20
  // pixels and 30 rows.
  void SetUp() override {
    SearchViewFixture::SetUp();
    resetInputState();
    setScrollFactor(3);
    KNConfig::setInt(ConfId::kScrollAll, 1);
    load(longText(10000));
    freshView();
    shape(view(0), 20, 30);
  }
  void TearDown() override {
    resetInputState();
    setScrollFactor(1);  // the default
    KNConfig::setInt(ConfId::kScrollAll, 0);
    SearchViewFixture::TearDown();
  }
  // `textRows` rows of `height` pixels below a text top of 8.
  static void shape(View& v, int height, int textRows) {
    // Height and row count are kept consistent: 20 pixels and 30 rows give a client height of 8 +
    // 600 = 608. A view without a window gets no size message that would work these out.
    v.lineHeight = height;
    v.textTop = 8;
    v.clientHeight = 8 + height * textRows;
    v.rows = textRows;
  }
  // The planned pixel steps in planning order (they are played from the last one back).
  static std::vector<int> plan(const View& v) {
    // Call this before the first flyStep(), which uses up entries from the high end and lowers
    // stepsLeft. The last number in a listed plan is therefore the first movement on the screen.
    std::vector<int> steps;
    for (int i = 0; i < v.flyOver.stepsLeft; ++i) steps.push_back(v.flyOver.stepPixels[i]);
    return steps;
  }
  // Plays every step; returns the number of ticks that reported more steps.
  static int fly(View& v) {
    // A plan holds at most 1000 steps, so the limit of 2000 ticks is reached only by a fly that
    // does not end, and the test then fails instead of hanging. The closing tick, which returns
    // false, is not counted.
    int ticks = 0;
    int code = 0;
    while (v.flyStep(&code) && ticks < 2000) ++ticks;
    return ticks;
  }
};

// The steps of a case add up to the distance. Speed 0.7 gives 200 pixels, ten rows of 20; speed
// 2.1 gives 620, which is 31 rows. A stop at offset 7 gives 4 + 3 = 7 pixels back or 4 + 5 + 4 =
// 13 pixels on, both ending on a whole row. The odd last number of a plan is what was left of the
// distance.
TEST_F(Scroll, FlyPlanAcceleratesAndDecelerates) {
  struct Case {
    const char* name;
    int scrollFactor;
    int height;
    double speed;
    double factor;
    int offset;
    std::vector<int> steps;
  } cases[] = {
      {"a notch towards the end covers ten rows", 3, 20, 0.7, 0.0, 0, {4, 5, 6, 6, 7, 8, 9, 10, 12, 13, 15, 17, 19, 22, 24, 23}},
      {"a stop completes the partial top row", 3, 20, -0.01, 1.0, 7, {4, 3}},
      {"towards the end the partial row is completed too", 3, 20, 0.01, 1.0, 7, {4, 5, 4}},
      {"the slowest factor starts slower", 1, 10, 0.4, 0.0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 1}},
      {"no line height counts ten pixels", 3, 0, 0.2, 0.0, 0, {2, 2, 3, 3, 3, 4, 4, 5, 4}},
      {"three notches at once reach a page and more", 3, 20, 2.1, 0.0, 0, {4, 5, 6, 6, 7, 8, 9, 10, 12, 13, 15, 17, 19, 22, 24, 28, 31, 35, 39, 44, 50, 56, 64, 72, 24}},
      {"no speed plans one empty step", 3, 20, 0.0, 0.0, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    setScrollFactor(c.scrollFactor);
    v.lineHeight = c.height;
    v.flyOver.speed = c.speed;
    v.flyOver.pixelOffset = c.offset;
    v.planFly(0, c.factor);
    EXPECT_EQ(plan(v), c.steps);
    // The timer interval follows the scroll factor, 30 for factor 3 and 10 for factor 1, so a
    // lower factor ticks more often but with smaller steps.
    EXPECT_EQ(v.armedTimers[21], c.scrollFactor * 10);
  }
}

TEST_F(Scroll, ThePlanNeverExceedsItsTables) {
  View& v = view(0);
  v.flyOver.speed = 5000.0;  // far beyond what a thousand steps cover
  v.planFly(0, 15.0);
  EXPECT_GT(v.flyOver.stepsLeft, 0);
  EXPECT_LE(v.flyOver.stepsLeft, 1000);
  // A step of 0 pixels inside a long plan would cost a tick without moving, so even a plan cut off
  // at its limit has to hold at least one pixel in each entry.
  for (int i = 0; i < v.flyOver.stepsLeft; ++i) ASSERT_GE(v.flyOver.stepPixels[i], 1) << i;
}

TEST_F(Scroll, FlyStepsPlayTheTenRowsAndSettleOnAWholeRow) {
  View& v = view(0);
  v.state.topline = 100;
  v.flyOver.speed = 0.7;
  v.planFly(0, 0.0);
  // The start value -1 is no result of the step, so the check below proves that flyStep() wrote
  // the code.
  int code = -1;
  ASSERT_TRUE(v.flyStep(&code));
  EXPECT_EQ(code, 2);  // 23 pixels: one row and 3 pixels
  EXPECT_EQ(v.state.topline, 101);
  EXPECT_EQ(v.flyOver.pixelOffset, 3);
  EXPECT_DOUBLE_EQ(v.flyOver.speed, 1.4);
  // The remaining 177 of the 200 pixels are played here: 3 pixels of offset and 177 make nine more
  // rows, from 101 to 110, with nothing left over.
  fly(v);
  EXPECT_EQ(v.state.topline, 110);
  EXPECT_EQ(v.flyOver.pixelOffset, 0);
  EXPECT_EQ(v.flyOver.speed, 0);
  EXPECT_FALSE(v.flyPending());
}

TEST_F(Scroll, FlyStopsAtTheEdgesOfTheText) {
  struct Case {
    const char* name;
    int32_t top;
    double speed;
    int32_t settled;
  } cases[] = {
      // -1: the last page, the end (lines and 3 rows below them) less 26 page rows.
      {"towards the end it stops with the last page", 9960, 12.0, -1},
      {"towards the start it stops at line 0", 40, -12.0, 0},
      {"a short text ends at its start", 0, -0.7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    shape(v, 20, 30);
    v.state.topline = c.top;
    v.flyOver.speed = c.speed;
    // Starting inside a row makes sure that the stop at an edge clears the pixel offset too, and
    // not just the top line.
    v.flyOver.pixelOffset = 9;
    v.planFly(0, 0.0);
    fly(v);
    // With 10004 lines and 3 rows below them this is 10007 - 26 = 9981, just 21 lines after the
    // start at 9960, so the fly has to be cut short. It is worked out from the view so that it
    // follows the store.
    int64_t lastPage = v.lineCount(2) + v.bottomRows - 26;
    EXPECT_EQ(v.state.topline, c.settled < 0 ? lastPage : c.settled);
    EXPECT_EQ(v.flyOver.pixelOffset, 0);
    EXPECT_EQ(v.flyOver.stepsLeft, 0);
    EXPECT_EQ(v.flyOver.speed, 0);
  }
}

TEST_F(Scroll, FlyOverAnEmptyStoreStaysAtLineZero) {
  load({});
  View& v = freshView();
  shape(v, 20, 30);
  v.flyOver.speed = 3.0;
  v.planFly(0, 0.0);
  fly(v);
  EXPECT_EQ(v.state.topline, 0);
  EXPECT_EQ(v.flyOver.pixelOffset, 0);
}

TEST_F(Scroll, ShiftFliesThePartnerAlong) {
  makeViews(2);
  // Both views show the same store in the same shape, so equal distances have to end on equal top
  // lines. The Shift state is shared by the views and is reset in TearDown.
  for (int i = 0; i < 2; ++i) {
    view(i).store = &store;
    shape(view(i), 20, 30);
  }
  inputState.shiftHeld = true;
  view(0).flyOver.speed = 0.7;
  view(0).planFly(0, 0.0);
  fly(view(0));
  EXPECT_EQ(view(0).state.topline, 10);
  EXPECT_EQ(view(1).state.topline, 10);
}

TEST_F(Scroll, LineAndPageSteps) {
  struct Case {
    const char* name;
    int32_t top;
    bool shift;
    char step;  // u line up, d line down, U page up, D page down
    int n;
    int32_t after;
  } cases[] = {
      {"Shift line up below 5 moves one", 3, true, 'u', 0, 2},
      {"Shift line up moves five", 50, true, 'u', 0, 45},
      {"line up at 0 stays", 0, false, 'u', 0, 0},
      {"line down at the end does nothing", -30, false, 'd', 30, -30},
      {"page up below a page gives 0", 12, false, 'U', 30, 0},
      {"page down moves a page", 100, false, 'D', 30, 130},
      {"page down near the end shows the last page", 9950, false, 'D', 30, -30},
      {"page down of no rows counts one", 100, false, 'D', 0, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    // Negative lines count back from the end (the lines and 3 rows below them).
    int64_t end = v.lineCount(2) + v.bottomRows;
    // The end is 10007 here, so -30 stands for 9977, the top of the last full page. A page down
    // from 9950 would reach 9980 and has to be held at 9977.
    v.state.topline = static_cast<int32_t>(c.top < 0 ? end + c.top : c.top);
    inputState.shiftHeld = c.shift;
    switch (c.step) {
      case 'u': v.lineUp(); break;
      case 'd': v.lineDown(c.n); break;
      case 'U': v.pageUp(c.n); break;
      default: v.pageDown(c.n); break;
    }
    EXPECT_EQ(v.state.topline, c.after < 0 ? end + c.after : c.after);
  }
}

TEST_F(Scroll, PageDownOfThirtyAtOneHundredOfAnEndOf140) {
  load(longText(133));
  View& v = freshView();
  ASSERT_EQ(v.lineCount(2) + v.bottomRows, 140);
  v.state.topline = 100;
  v.pageDown(30);
  // A plain step would give 130, but the last page of 30 rows starts at 140 - 30 = 110.
  EXPECT_EQ(v.state.topline, 110);
}

// The drag leaves out 10 pixels at the top and 5 at the bottom, so a column from 20 to 620 has 585
// pixels of travel. A column of 15 pixels or less has none, and the top line must stay instead of
// being divided by zero or a negative length.
TEST_F(Scroll, ScrollbarDragMapsThePointToALine) {
  struct Case {
    const char* name;
    int32_t top;
    int32_t bottom;
    int32_t y;
    int32_t after;
  } cases[] = {
      {"ten pixels below the top is line 0", 20, 620, 30, 0},
      {"the top itself gives line 0", 20, 620, 20, 0},
      {"the middle shows the middle of the text", 20, 620, 30 + 585 / 2, -2},
      {"five above the bottom goes to the end", 20, 620, 615, -1},
      {"a column of 15 pixels keeps the top line", 20, 35, 30, 777},
      {"a column of 10 pixels keeps the top line", 20, 30, 25, 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    v.state.topline = 777;
    v.scrollbarLeft = 500;
    v.scrollbarTop = c.top;
    v.scrollbarBottom = c.bottom;
    EXPECT_TRUE(v.dragScroll(505, c.y));
    // Here 10004 + 10 - 30 = 9984. The middle point may miss half of that by one percent, 99
    // lines, because one pixel of travel covers about 17 lines.
    int64_t range = v.lineCount(2) + 10 - v.rows;
    if (c.after == -1) {
      EXPECT_EQ(v.state.topline, range);  // the line count + 10 - rows
    } else if (c.after == -2) {
      EXPECT_NEAR(v.state.topline, range / 2, range / 100);
    } else {
      EXPECT_EQ(v.state.topline, c.after);
    }
  }
  View& v = view(0);
  EXPECT_FALSE(v.dragScroll(400, 100));  // left of the column
}

TEST_F(Scroll, ScrollbarDragOfAShortText) {
  // Nine stored lines in 30 rows make the range 9 + 10 - 30 = -11. The top line must still land on
  // a real line near the start, whatever the height of the pointer.
  load(longText(5));
  View& v = freshView();
  shape(v, 20, 30);
  v.scrollbarLeft = 500;
  v.scrollbarTop = 20;
  v.scrollbarBottom = 620;
  for (int y : {20, 100, 300, 619}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(v.dragScroll(505, y));
    EXPECT_GE(v.state.topline, 0);
    EXPECT_LE(v.state.topline, 4);
  }
}

}  // namespace

namespace {

class Wheel : public Scroll {
protected:
  void TearDown() override {
    KNConfig::setInt(ConfId::kSoftScroll, 0);
    Scroll::TearDown();
  }
  // The delta travels in the high word of the message as a signed 16-bit number, so it is narrowed
  // to int16_t first and -120 keeps its sign. Negative turns towards the end of the text.
  void wheel(int delta) {
    view(0).onMessage(nullptr, WM_MOUSEWHEEL,
                      MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))), 0);
  }
};

// A scroll takes 120 units and moves 5 lines. For -200 two scrolls take 240 units, which leaves 40
// with the opposite sign; a following -40 uses these up without moving. For 32000, 267 scrolls
// take 32040 and leave -40, although the top line stopped at 0 long before.
TEST_F(Wheel, LineScrollTakesAnyDelta) {
  KNConfig::setInt(ConfId::kSoftScroll, 0);
  struct Case {
    const char* name;
    std::vector<int> deltas;
    int32_t top;
    int32_t after;
    int32_t remainder;
  } cases[] = {
      {"three notches in one message scroll 15 lines", {-360}, 100, 115, 0},
      {"200 units scroll twice and leave 40 the other way", {-200}, 100, 110, 40},
      {"the kept units count with the next message", {-200, -40}, 100, 110, 0},
      {"a large delta up stops at line 0", {32000}, 100, 0, -40},
      {"odd small deltas add up", {-7, -50, -63}, 100, 105, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    // The cases share one view, so units kept by the case before would shift the count of this
    // one.
    v.wheelUnits = 0;
    v.state.topline = c.top;
    for (int d : c.deltas) wheel(d);
    EXPECT_EQ(v.state.topline, c.after);
    EXPECT_EQ(v.wheelUnits, c.remainder);
  }
}

TEST_F(Wheel, SoftScrollFliesAndSettlesOnAWholeRow) {
  KNConfig::setInt(ConfId::kSoftScroll, 1);
  struct Case {
    const char* name;
    std::vector<int> deltas;
    int32_t moved;  // lines, towards the end when positive
  } cases[] = {
      {"one notch down flies ten lines", {-120}, 10},
      {"three notches in one message fly 31 lines", {-360}, 31},
      {"a notch up flies back ten lines", {120}, -10},
      {"half a notch flies five lines", {-60}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    shape(v, 20, 30);
    v.state.topline = 500;
    for (int d : c.deltas) wheel(d);
    EXPECT_TRUE(v.flyPending());
    // Soft scrolling turns the whole delta into speed, half a notch included, so no units may be
    // kept as well; they would be counted twice.
    EXPECT_EQ(v.wheelUnits, 0);
    fly(v);
    EXPECT_EQ(v.state.topline, 500 + c.moved);
    EXPECT_EQ(v.flyOver.pixelOffset, 0);
  }
}

TEST_F(Wheel, TurningAgainstAFastFlyStopsItOnAWholeRow) {
  KNConfig::setInt(ConfId::kSoftScroll, 1);
  View& v = view(0);
  v.state.topline = 500;
  wheel(-360);
  int code = 0;
  // Five steps bring the view into the middle of the fly. In a 620 pixel plan they are 24, 72, 64,
  // 56 and 50 pixels, 266 in all, so the view stands 13 rows and 6 pixels further on.
  for (int i = 0; i < 5; ++i) v.flyStep(&code);
  int32_t reached = v.state.topline;
  int offset = v.flyOver.pixelOffset;
  ASSERT_GT(v.flyOver.speed, 0.05);
  // The opposite notch must not fly its own ten rows back. It ends the running fly, so the
  // expected line is taken from the reached position: at 513 with an offset of 6 the view settles
  // on 514.
  wheel(120);
  fly(v);
  EXPECT_EQ(v.flyOver.pixelOffset, 0);
  // The stop only completes the partial row.
  EXPECT_EQ(v.state.topline, reached + (offset > 0 ? 1 : 0));
}

}  // namespace
