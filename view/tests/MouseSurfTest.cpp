// view/tests/MouseSurfTest.cpp - the mouse surf of a window-less view over a long text: the
// sensitivity, the growing speed, the edges of the text, the motion filter and the partner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "config/ConfIds.h"
#include "view/InputState.h"

namespace {

// Drives the mouse surf with scripted pointer positions and a scripted clock over a text of 1000
// lines. Both settings start switched off, and a test switches on the one it needs.
class Surf : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    resetInputState();
    KNConfig::setInt(ConfId::kHorizontalSurf, 0);
    KNConfig::setInt(ConfId::kMotionFilter, 0);
    TestText text{"long.txt", {}};
    for (int i = 0; i < 1000; ++i) text.lines.push_back("line " + std::to_string(i));
    load({text});
    fresh();
  }
  void TearDown() override {
    // The settings and the input state are shared, so they are put back before the base fixture is
    // taken down.
    KNConfig::setInt(ConfId::kHorizontalSurf, 0);
    KNConfig::setInt(ConfId::kMotionFilter, 0);
    resetInputState();
    SearchViewFixture::TearDown();
  }
  // Gives the view the geometry the expected numbers rest on: (608 - 8) / 20 = 30 rows, of which a
  // page step uses 26. A change here also changes the 26 in the tests.
  View& fresh() {
    View& v = freshView();
    v.lineHeight = 20;
    v.textTop = 8;
    v.clientHeight = 8 + 20 * 30;  // 26 page rows
    v.rows = 30;
    return v;
  }
  // Moves the pointer by dy per step, `steps` times; returns the top line after each step.
  static std::vector<int> drag(View& v, int dy, int steps, int64_t& tick) {
    std::vector<int> tops;
    // y stays the same, so every call reports the same movement of dy and a long drag never runs
    // out of window. The tick is a reference, which lets the caller's time go on from the last
    // move.
    int y = 300;
    for (int i = 0; i < steps; ++i) {
      ScriptedClock::set(tick += 10);
      v.mouseSurf.onMouseMove(100, y + dy, 100, y);
      tops.push_back(v.state.topline);
    }
    return tops;
  }
};

TEST_F(Surf, DraggingUpScrollsWithGrowingSpeed) {
  View& v = view(0);
  v.state.topline = 900;
  int64_t tick = 100000;
  std::vector<int> tops = drag(v, -1, 200, tick);
  // One line per move at first.
  EXPECT_EQ(tops[0], 899);
  EXPECT_EQ(tops[1], 898);
  // The steps grow and never pass a page per move.
  int first = 900 - tops[9];
  int later = tops[148] - tops[149];
  EXPECT_EQ(first, 10);
  EXPECT_GT(later, 1);
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_LE(tops[i - 1] - tops[i], 26) << i;
  EXPECT_EQ(v.mouseSurf.state, 1);
  EXPECT_LT(v.mouseSurf.verticalDirection, 0);
}

// 400 moves are enough to reach the edge from each start, after which the top line must stay
// there.
TEST_F(Surf, TheEdgesOfTheTextStopTheSurf) {
  struct Case {
    const char* name;
    int32_t top;
    int dy;
    int32_t settled;
  } cases[] = {
      {"up stops at line 0", 30, -1, 0},
      {"down stops with the last line at the bottom", 950, 1, -1},
      {"down in a text shorter than a page stays at 0", -1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the long text, so this case has to stay the last one.
    if (c.top < 0) load({TestText{"short.txt", {"a", "b"}}});
    View& v = fresh();
    v.state.topline = c.top < 0 ? 0 : c.top;
    int64_t tick = 100000;
    std::vector<int> tops = drag(v, c.dy, 400, tick);
    // -1: the last page, the end (lines and 3 rows below them) less 26 page rows.
    int64_t settled = c.settled < 0 ? v.lineCount(2) + v.bottomRows - 26 : c.settled;
    EXPECT_EQ(tops.back(), settled);
    int64_t start = c.top < 0 ? 0 : c.top;
    // A surf up may not go above its start, a surf down not past the last page. For the short text
    // both are 0, so the top line may not move at all.
    int64_t highest = settled > start ? settled : start;
    for (int top : tops) {
      ASSERT_GE(top, 0);
      ASSERT_LE(top, highest);
    }
  }
}

// With horizontal surf on, the first move only arms the surf (state 10) and the next one picks the
// direction. Sideways takes 6 pixels against 3 for up or down.
TEST_F(Surf, SensitivityDecidesTheDirectionWithHorizontalSurf) {
  KNConfig::setInt(ConfId::kHorizontalSurf, 1);
  struct Case {
    const char* name;
    int dx;
    int dy;
    int state;  // after arming and one evaluation
  } cases[] = {
      {"three pixels down start a vertical surf", 0, 3, 1},
      {"two pixels down stay armed", 0, 2, 10},
      {"six pixels sideways start a horizontal surf", 6, 0, 2},
      {"five pixels sideways stay armed", 5, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    v.mouseSurf.reset();
    ScriptedClock::set(200000);
    EXPECT_EQ(v.mouseSurf.onMouseMove(100, 100, 100, 100), 0);  // arms
    EXPECT_EQ(v.mouseSurf.state, 10);
    v.mouseSurf.onMouseMove(100 + c.dx, 100 + c.dy, 100, 100);
    EXPECT_EQ(v.mouseSurf.state, c.state);
  }
}

TEST_F(Surf, HorizontalSurfMovesTheOffsetWithinItsLimits) {
  KNConfig::setInt(ConfId::kHorizontalSurf, 1);
  View& v = view(0);
  // Sets a running horizontal surf directly, its last move 5 ms ago, to skip the arming.
  v.mouseSurf.state = 2;
  v.mouseSurf.lastMoveTime = 100000;
  ScriptedClock::set(100005);
  v.state.horizontalOffset = 4094;
  for (int i = 0; i < 20; ++i) v.mouseSurf.onMouseMove(101, 100, 100, 100);
  EXPECT_GE(v.state.horizontalOffset, 4096);
  // A step may be wider than one column, so the surf can end one past 4096.
  EXPECT_LE(v.state.horizontalOffset, 4097);
  v.state.horizontalOffset = 2;
  // Clears the speed built up to the right before the surf turns left.
  v.mouseSurf.horizontalSpeed = 0;
  for (int i = 0; i < 5; ++i) v.mouseSurf.onMouseMove(99, 100, 100, 100);
  EXPECT_EQ(v.state.horizontalOffset, 0);
}

// The reversal after 20 ms is swallowed and returns 0; the one at 100100 comes late enough to move
// the text back from 501 to 500.
TEST_F(Surf, MotionFilterSwallowsOnePixelJitter) {
  KNConfig::setInt(ConfId::kMotionFilter, 1);
  View& v = view(0);
  v.state.topline = 500;
  ScriptedClock::set(100000);
  v.mouseSurf.onMouseMove(100, 101, 100, 100);  // down one pixel: surfs
  EXPECT_EQ(v.state.topline, 501);
  ScriptedClock::set(100020);
  EXPECT_EQ(v.mouseSurf.onMouseMove(100, 100, 100, 101), 0);  // back within 40 ms: jitter
  EXPECT_EQ(v.state.topline, 501);
  ScriptedClock::set(100100);
  v.mouseSurf.onMouseMove(100, 99, 100, 100);  // a later reversal surfs again
  EXPECT_EQ(v.state.topline, 500);
}

// Each move scrolls one line although the pointer goes 10 pixels, so two moves take both views
// from 100 to 102.
TEST_F(Surf, ShiftSurfsThePartnerAlong) {
  makeViews(2);
  for (int i = 0; i < 2; ++i) {
    view(i).store = &store;
    view(i).lineHeight = 20;
    view(i).clientHeight = 608;
    view(i).state.topline = 100;
  }
  inputState.shiftHeld = true;
  view(0).mouseSurf.onMouseMove(100, 110, 100, 100);
  view(0).mouseSurf.onMouseMove(100, 120, 100, 110);
  EXPECT_EQ(view(0).state.topline, 102);
  EXPECT_EQ(view(1).state.topline, 102);
}

// The surf starts 50 ms after the press and sets its time and top line to -1, so the press no
// longer counts as a click.
TEST_F(Surf, ASurfInvalidatesTheClickOfItsPress) {
  View& v = view(0);
  v.state.topline = 100;
  v.press.left = POINT{100, 100};
  v.press.leftTime = 100000;
  ScriptedClock::set(100050);
  v.mouseSurf.onMouseMove(100, 106, 100, 100);
  EXPECT_EQ(v.press.leftTime, -1);
  EXPECT_EQ(v.press.leftTopLine, -1);
}

}  // namespace
