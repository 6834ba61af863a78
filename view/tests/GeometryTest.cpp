// view/tests/GeometryTest.cpp - how wide a view is against the frame, its scrollbar, the
// bookmark list placement and the horizontal following of a column.
#include <gtest/gtest.h>

#include <cstring>

#include "ViewTestViews.h"
#include "config/KNConfig.h"
#include "view/MasterFrame.h"
#include "view/Pictures.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "bookmarks/BookmarkTable.h"

namespace {


// Checks the pixel arithmetic of a view by setting plain fields on fixture views and comparing the
// answers: width classes, grid columns, scrollbar zones, bookmark list placement, and the
// horizontal offset that follows a column. SetUp makes the frame 1000 pixels wide, so a view width
// reads as thousandths of the frame. The views read shared globals, so TearDown puts back the
// scroll setting and the bookmark state before the base fixture cleans up. Tests that change
// frameLayout or backgroundImage restore those themselves.
class Geometry : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    savedScrollAll = KNConfig::getInt(ConfId::kScrollAll);
    masterFrame.width = 1000;
  }
  void TearDown() override {
    KNConfig::setInt(ConfId::kScrollAll, savedScrollAll);
    // A set left open here would break the placement test, which expects no list until it opens
    // set 3.
    bookmarkTable.openSet = -1;
    bookmarkListVisibility = BookmarkListVisibility{};
    ViewListFixture::TearDown();
  }
  int32_t savedScrollAll = 0;
};

// The limits are inclusive and cut to whole pixels: three quarters is 750, two thirds is 666 (not
// 667). Half has a slack of 10 pixels, so 490 still counts, unless the argument true asks for the
// exact 500.
TEST_F(Geometry, WidthClasses) {
  struct Case {
    int width;
    bool wide, twoThirds, half, halfExact;
  } cases[] = {
      {750, true, true, true, false},  {749, false, true, true, false},
      {666, false, true, true, false}, {665, false, false, true, false},
      {500, false, false, true, true}, {490, false, false, true, false},
      {489, false, false, false, false},
  };
  makeViews(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    View& v = view(0);
    v.width = c.width;
    EXPECT_EQ(v.isWide(), c.wide);
    EXPECT_EQ(v.isTwoThirdsWide(), c.twoThirds);
    EXPECT_EQ(v.isHalfWide(false), c.half);
    EXPECT_EQ(v.isHalfWide(true), c.halfExact);
  }
}

TEST_F(Geometry, FullHeightAndSolo) {
  makeViews(1);
  View& v = view(0);
  EXPECT_TRUE(v.isFullHeight());
  masterFrame.stacked = 1;
  EXPECT_FALSE(v.isFullHeight());
  v.solo = 1;
  EXPECT_TRUE(v.isFullHeight());
  EXPECT_TRUE(v.isSolo());
}

// 850 / 8 would give 106 columns. The expected 100 shows that a wide view keeps part of its client
// width free of text.
TEST_F(Geometry, TextColumnsOfAWideView) {
  makeViews(1);
  View& v = view(0);
  v.width = 1000;
  v.clientWidth = 850;
  v.charWidth = 8;
  EXPECT_EQ(v.textColumns(), 100);
}

// Views are laid out in groups of three, and only an incomplete last group has grid columns. With
// 5 views, index 2 closes a full group and gives -1, while 3 and 4 give columns 0 and 1.
TEST_F(Geometry, GridColumnOfTheLastGroup) {
  struct Case {
    int count;
    int index;
    int column;
  } cases[] = {{3, 2, -1}, {5, 2, -1}, {5, 3, 0}, {5, 4, 1}, {4, 3, 0}, {7, 6, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " views, index " << c.index);
    makeViews(c.count);
    EXPECT_EQ(view(c.index).gridColumn(), c.column);
  }
  makeViews(3);
  EXPECT_TRUE(twoOrThreeViews());
  makeViews(4);
  EXPECT_FALSE(twoOrThreeViews());
}

TEST_F(Geometry, ScrollbarParts) {
  makeViews(2);
  View& v = view(0);
  v.width = 400;
  KNConfig::setInt(ConfId::kScrollAll, 0);
  EXPECT_EQ(v.scrollbarPart(POINT{5, 5}), 5);  // narrow side-by-side view without scrollall
  KNConfig::setInt(ConfId::kScrollAll, 1);
  EXPECT_EQ(v.scrollbarPart(POINT{5, 5}), 6);  // thumb not placed
  // The thumb covers x 300 to 320 and y 100 to 149. Parts 1, 2 and 3 are above, on and below it; 7
  // and 8 are left and right of it, whatever the height.
  v.scrollbarThumb.set(300, 100, 21, 50);
  struct Case {
    POINT point;
    int part;
  } cases[] = {{{310, 50}, 1}, {{310, 120}, 2}, {{310, 200}, 3}, {{290, 120}, 7}, {{330, 120}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(v.scrollbarPart(c.point), c.part);
  }
  // The top row belongs to the scrollbar and the bottom row does not; 320 is the last of its 21
  // pixel columns.
  v.scrollbarLeft = 300, v.scrollbarTop = 10, v.scrollbarBottom = 400;
  EXPECT_TRUE(v.inScrollbar(POINT{320, 10}));
  EXPECT_FALSE(v.inScrollbar(POINT{321, 10}));
  EXPECT_FALSE(v.inScrollbar(POINT{310, 400}));
}


TEST_F(Geometry, BookmarkListPlacement) {
  makeViews(3);
  for (int i = 0; i < 3; ++i) view(i).width = 300;
  EXPECT_EQ(view(0).bookmarkListMode(), 0);
  EXPECT_EQ(view(2).bookmarkListMode(), 1);  // the last view
  // 700 passes the two-thirds limit of 666 but is not yet wide (750), which is enough to change
  // the mode of the last view.
  view(2).width = 700;
  EXPECT_EQ(view(2).bookmarkListMode(), 2);
  view(0).solo = 1;
  EXPECT_EQ(view(0).bookmarkListMode(), 1);
  EXPECT_FALSE(view(2).showsBookmarkList());  // no set open
  bookmarkTable.openSet = 3;
  EXPECT_TRUE(view(2).showsBookmarkList());
  EXPECT_FALSE(view(1).showsBookmarkList());
  bookmarkListVisibility.hidden = 1;
  EXPECT_FALSE(view(2).showsBookmarkList());
}

TEST_F(Geometry, BookmarkListHidesWhileMovingAndComesBack) {
  makeViews(1);
  View& v = view(0);
  v.solo = 1;
  v.clientWidth = 800;
  v.bookmarkSession.placeList(RECT{600, 50, 800, 300});
  bookmarkTable.openSet = 3;
  KNConfig::setInt(ConfId::kScrollNoBook, 1);  // "scrollnobook"
  v.mouseX = 100, v.mouseY = 100;
  v.hideBookmarksWhileMoving(false);  // at rest
  EXPECT_EQ(bookmarkListVisibility.hidden, 0);
  v.hideBookmarksWhileMoving(true);
  EXPECT_EQ(bookmarkListVisibility.hidden, 2);
  // The kept width is the 200 pixels of the list plus 50. Taken from the client width that is 800
  // - 250 = 550, which lies between the two mouse positions tried below.
  EXPECT_EQ(bookmarkListVisibility.keptWidth, 250);
  EXPECT_EQ(bookmarkListVisibility.keptBottom, 300);
  v.reshowBookmarksAtMouse(POINT{500, 100});  // left of the kept width
  EXPECT_EQ(bookmarkListVisibility.hidden, 2);
  v.reshowBookmarksAtMouse(POINT{600, 100});
  EXPECT_EQ(bookmarkListVisibility.hidden, 0);
}

// Dragging the left edge of the side bookmark list: the press must lie on the edge and within
// the list's rows; each move of more than 5 pixels changes the column, kept between 66 pixels
// and a third of the frame.
TEST_F(Geometry, BookmarkColumnResizesBetweenItsLimits) {
  makeViews(1);
  View& v = view(0);
  v.solo = 1;
  v.width = v.clientWidth = 900;
  masterFrame.width = 900;
  // The upper limit is read from this field, so it has to be set along with the frame width.
  masterFrame.widthThird = 300;
  bookmarkTable.openSet = 3;
  bookmarkListVisibility.hidden = 0;
  ASSERT_TRUE(v.showsBookmarkList());
  v.bookmarkSession.placeList(RECT{600, 50, 800, 300});
  struct Press {
    const char* name;
    POINT point;
    bool starts;
  } presses[] = {
      {"on the edge", {595, 100}, true},
      {"10 pixels left", {590, 100}, true},
      {"too far left", {589, 100}, false},
      {"inside the rows", {606, 100}, false},
      {"above the list", {600, 40}, false},
      {"below the list", {600, 310}, false},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.name);
    // Ends a drag begun by the previous press; otherwise resizingColumn() could still be true for
    // a press that must not start one.
    v.endColumnResize();
    EXPECT_EQ(v.startColumnResize(p.point), p.starts);
    EXPECT_EQ(v.bookmarkSession.resizingColumn(), p.starts);
  }
  int32_t savedWide = frameLayout.bookmarkColumnWide;
  int32_t savedNarrow = frameLayout.bookmarkColumnNarrow;
  // Wide and narrow views keep separate column widths. The view fills the frame here, so the moves
  // change the wide one.
  int32_t& column = v.isTwoThirdsWide() ? frameLayout.bookmarkColumnWide : frameLayout.bookmarkColumnNarrow;
  struct Move {
    const char* name;
    int32_t start, x, width;
  } moves[] = {
      {"a small move changes nothing", 180, 596, 180},
      {"left by 40 widens", 180, 560, 220},
      {"widening stops at a third", 280, 500, 300},
      {"right by 30 narrows", 180, 630, 150},
      {"narrowing stops at 66", 80, 700, 66},
      {"outside the rows nothing", 180, 500, 180},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    column = m.start;
    int y = std::strcmp(m.name, "outside the rows nothing") == 0 ? 400 : 100;
    // The new width is the start width plus the distance from the list's left edge at 600: x 560
    // gives 180 + 40 = 220, and x 700 gives 80 - 100, raised to 66. The last press started no
    // drag, so tracking itself does not ask for one.
    v.trackColumnResize(POINT{m.x, y});
    EXPECT_EQ(column, m.width);
  }
  v.endColumnResize();
  EXPECT_FALSE(v.bookmarkSession.resizingColumn());
  frameLayout.bookmarkColumnWide = savedWide;
  frameLayout.bookmarkColumnNarrow = savedNarrow;
  bookmarkTable.openSet = 0;
}

TEST_F(Geometry, FollowColumnKeepsThreeColumnsFromTheEdges) {
  // The column counts from the left edge of the view, not of the text. With offset 20, column 1 is
  // text column 21, and 21 - 3 gives the new offset 18; with offset 2, column 0 would give -1 and
  // is held at 0.
  struct Case {
    const char* name;
    int offset;
    int column;
    int newOffset;
  } cases[] = {
      {"inside", 0, 40, 0},
      {"near the right edge", 0, 88, 4},   // usable 90 - 3 = 87: column 84 after
      {"near the left edge", 20, 1, 18},
      {"left edge at the start", 2, 0, 0},
  };
  makeViews(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    v.charWidth = 8, v.lineHeight = 16, v.clientWidth = 720;  // 90 columns
    v.state.horizontalOffset = c.offset;
    v.followColumn(c.column, 0);
    EXPECT_EQ(v.state.horizontalOffset, c.newOffset);
  }
  View& v = view(0);
  // Without a character width no column can be computed, and the offset falls back to 0.
  v.charWidth = 0;
  v.state.horizontalOffset = 9;
  v.followColumn(5, 0);
  EXPECT_EQ(v.state.horizontalOffset, 0);
}

TEST_F(Geometry, FollowColumnStopsAtAnEditButton) {
  makeViews(1);
  View& v = view(0);
  v.charWidth = 8, v.lineHeight = 16, v.clientWidth = 720;
  v.chrome.saveButton.set(400, 0, 40, 16);  // column 50 on the first row
  // The button takes the place of the right edge: column 48 may stand at 50 - 3 = 47 at most, so
  // the text moves by 1.
  v.followColumn(48, 0);
  EXPECT_EQ(v.state.horizontalOffset, 1);
  v.state.horizontalOffset = 0;
  v.followColumn(48, 10);  // a row below the button
  EXPECT_EQ(v.state.horizontalOffset, 0);
}

TEST_F(Geometry, PaleBackgroundLightensTheColourChannels) {
  // Two 24-bit pixels (blue, green, red) and a byte past them that is left alone.
  uint8_t base[7] = {0, 100, 255, 55, 255, 5, 200};
  uint8_t paled[7] = {};
  BackgroundImage saved = backgroundImage;
  backgroundImage.basePixels = base;
  backgroundImage.paledPixels = paled;
  backgroundImage.width = 2;
  backgroundImage.height = 1;
  backgroundImage.paleness = 5;
  makeViews(1);
  // Each channel keeps a fifth of its distance to 255: 100 becomes 255 - 155 / 5 = 224, and 255
  // stays.
  view(0).paleBackground();
  // The global must let go of the two local arrays before they go out of scope.
  backgroundImage = saved;
  const uint8_t expected[7] = {204, 224, 255, 215, 255, 205, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(paled[i], expected[i]) << i;
}

TEST_F(Geometry, AnyViewMonitoring) {
  makeViews(2);
  EXPECT_FALSE(anyViewMonitoring());
  // A file name in the monitor is all that marks a view as monitoring.
  std::strcpy(view(1).fileMonitor.name, "x.log");
  EXPECT_TRUE(anyViewMonitoring());
}

}  // namespace
