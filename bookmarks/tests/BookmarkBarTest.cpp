// bookmarks/tests/BookmarkBarTest.cpp - hit tests, clicks, set tabs and drags of the bookmark
// bar over a placed geometry.
#include "BookmarkTestSupport.h"

#include "bookmarks/BookmarkSets.h"

namespace {

// Checks the mouse handling of the bookmark bar without painting: the fixture writes the geometry
// that a paint would leave behind, and the tests send coordinates to the view. They cover hits and
// clicks on rows, the zones to their right, the set tabs, dragging within the list and the choice
// of a target view. Since views, table and configuration are globals, tests that change them put
// values back at the end.
class BookmarkBarTest : public BookmarkFixture {
protected:
  // Two texts are loaded and five bookmarks set on lines a-10 to a-14, so row n holds the title
  // a-(10 + n).
  void SetUp() override {
    BookmarkFixture::SetUp();
    load({{"C:\\d\\a.txt", numbered("a", 60)}, {"C:\\d\\b.txt", numbered("b", 10)}});
    for (int i = 0; i < 5; ++i) {
      std::string line = "a-" + std::to_string(10 + i);
      addPlace(lineOf(line.c_str()), line.c_str());
    }
    masterFrame.width = 900;
    placeBar(900);
  }
  // The rows as a paint left them: text from x 500 to 700, rows of 10 pixels from y 100.
  void placeBar(int viewWidth) {
    // The width decides whether the zones right of x 700 exist: the tests expect them at 900 and
    // not at 400.
    view->width = viewWidth;
    BookmarkSession::BarGeometry bar = view->bookmarkSession.bar();
    bar.left = 500;
    bar.right = 700;
    bar.top = 100;
    bar.rowHeight = 10;
    bar.firstShown = 0;
    bar.lowerLimit = 0;
    view->bookmarkSession.placeBar(bar);
  }
  // Puts a blank after each title, the last one too, which is why the expected strings end in one.
  static std::string titles() {
    std::string out;
    for (int i = 0; i < listedBookmarkCount(); ++i) out += std::string(bookmarkTable.entries[i].clipText) + " ";
    return out;
  }
};

TEST_F(BookmarkBarTest, HitTestAndZones) {
  // Rows follow from the geometry: y 125 is (125 - 100) / 10 = row 2, while y 151 would be row 5,
  // one past the five bookmarks. With a row pointer, points in the delete and mark zones are
  // expected to be no hit.
  struct Case {
    const char* name;
    int width;
    int x, y;
    bool hit;
    int row;
  } cases[] = {
      {"first row", 900, 510, 101, true, 0},
      {"third row", 900, 690, 125, true, 2},
      {"below the list", 900, 510, 151, false, -1},
      {"above the bar", 900, 510, 99, false, -1},
      {"delete zone of a wide view", 900, 730, 101, false, -1},
      {"mark zone of a wide view", 900, 710, 101, false, -1},
      {"narrow view has no zones", 400, 730, 101, true, 0},
      {"beyond the zones", 900, 751, 101, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placeBar(c.width);
    int row = -1;
    EXPECT_EQ(view->bookmarkBarHit(c.x, c.y, false, 0, &row), c.hit);
    if (c.hit) {
      EXPECT_EQ(row, c.row);
    }
  }
}

TEST_F(BookmarkBarTest, ClickRightOfTheTextDeletesOnlyInWideViews) {
  // y 111 is row 1, so a-11 goes. A null row pointer makes the call act as a click, which reports
  // true in this zone.
  EXPECT_TRUE(view->bookmarkBarHit(730, 111, false, 0, nullptr));
  EXPECT_EQ(titles(), "a-10 a-12 a-13 a-14 ");
  placeBar(400);
  // The same point in a narrow view is an ordinary click: row 1, by now a-12, is selected and the
  // view goes there.
  EXPECT_TRUE(view->bookmarkBarHit(730, 111, false, 0, nullptr));
  EXPECT_EQ(titles(), "a-10 a-12 a-13 a-14 ");
  EXPECT_EQ(bookmarkTable.selected, 1);
  EXPECT_EQ(view->state.spotline, lineOf("a-12"));
}

TEST_F(BookmarkBarTest, MarkZoneTogglesTheSearchContext) {
  ViewState& e = bookmarkTable.entries[0];
  std::strcpy(e.findQuery.maskText, "a-1");
  ASSERT_TRUE(e.contextOff);
  // x 710 lies in the mark zone of row 0. The first click clears contextOff, the second sets it
  // again and logs the note.
  EXPECT_TRUE(view->bookmarkBarHit(710, 101, false, 0, nullptr));
  EXPECT_FALSE(e.contextOff);
  EXPECT_TRUE(view->bookmarkBarHit(710, 101, false, 0, nullptr));
  EXPECT_TRUE(e.contextOff);
  EXPECT_STREQ(messageLogLine(0), "[note] ignoring search context.");
}

TEST_F(BookmarkBarTest, SetTabsSkipHiddenSets) {
  config.showSetsWithoutFile = 0;
  // Bit n - 1 stands for set n, so 16 is set 5.
  bookmarkTable.setsFound = 1u | 2u | 16u;  // sets 1, 2 and 5
  bookmarkTable.openSet = 1;
  BookmarkSession::BarGeometry bar = view->bookmarkSession.bar();
  bar.tabsLeft = 600;
  bar.tabsTop = 50;
  // Set 3 is shown though not found, and the clicks are expected to follow what is shown. Set 4
  // has no tab, so the fourth tab, at x 667, is set 5, and x 690 is past the last one.
  bar.shownSets = 1u | 2u | 4u | 16u;  // as the paint shows them: 1, 2, 3 and 5
  view->bookmarkSession.placeBar(bar);
  struct Case {
    int x;
    int set;
  } cases[] = {{601, 1}, {622, 2}, {645, 3}, {667, 5}, {690, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    int set = 0;
    EXPECT_EQ(view->clickSetTab(c.x, 55, &set), c.set != 0);
    if (c.set) {
      EXPECT_EQ(set, c.set);
    }
  }
  int set = 0;
  EXPECT_FALSE(view->clickSetTab(601, 63, &set));  // below the tab row
  // Both globals outlive the test.
  bookmarkTable.setsFound = 0;
  config.showSetsWithoutFile = 1;
}

TEST_F(BookmarkBarTest, DraggingMovesOnePlacePerRowAndIndentsAfterSixSteps) {
  bookmarkTable.selected = 0;
  view->startBarDrag(510, 101);
  // Three moves of one row height take a-10 from row 0 past a-11, a-12 and a-13 to row 3, and the
  // selection goes along.
  view->dragOverBar(510, 111);
  view->dragOverBar(510, 121);
  view->dragOverBar(510, 131);
  EXPECT_EQ(titles(), "a-11 a-12 a-13 a-10 a-14 ");
  EXPECT_EQ(bookmarkTable.selected, 3);
  // Six sideways steps of one pixel, from 511 to 516, add a single blank in front of the title.
  for (int x = 511; x <= 516; ++x) view->dragOverBar(x, 131);
  EXPECT_STREQ(bookmarkTable.entries[3].clipText, " a-10");
  view->cancelBarDrag();
  EXPECT_FALSE(view->bookmarkSession.dragging());
}

TEST_F(BookmarkBarTest, DragTargetWithTwoViewsIsTheRightNeighbour) {
  auto second = std::make_unique<View>();  // a view is too large for the stack
  second->index = 1;
  viewList[1] = second.get();
  viewCount = 2;
  // Distance and direction make no difference here: the other view is the only possible target.
  for (int x : {300, 320, 800, 10}) {
    (void)view->dragTargetView(300, x);
    EXPECT_EQ(bookmarkDragViewIndex, 1) << x;
  }
  // The list holds a plain pointer, which has to go before second destroys its view.
  viewList[1] = nullptr;
  viewCount = 1;
  bookmarkDragViewIndex = -1;
}

// With four views, dragged from the second: near the start the right neighbour, less than a
// step away the first view, then one view per 25 pixels, wrapping and skipping the dragged view.
TEST_F(BookmarkBarTest, DragTargetWithFourViewsStepsPer25Pixels) {
  std::unique_ptr<View> others[3];
  View* views[4] = {nullptr, view.get(), nullptr, nullptr};
  for (int i : {0, 2, 3}) {
    // The fixture's view takes place 1, so views 0, 2 and 3 are stored in others at 0, 1 and 2.
    others[i == 0 ? 0 : i - 1] = std::make_unique<View>();
    views[i] = others[i == 0 ? 0 : i - 1].get();
  }
  for (int i = 0; i < 4; ++i) {
    views[i]->index = i;
    viewList[i] = views[i];
  }
  viewCount = 4;
  // From 300, moves of up to 9 pixels give the right neighbour 2 and 15 pixels either way give
  // view 0. To the right, 25, 50 and 75 pixels lead to 2, 3 and 0; to the left, 25 and 50 lead to
  // 0 and 3.
  struct Case {
    int x;
    int target;
  } cases[] = {{300, 2}, {309, 2}, {291, 2}, {315, 0}, {285, 0}, {325, 2}, {350, 3}, {375, 0},
               {275, 0}, {250, 3}};
  for (const Case& c : cases) {
    (void)view->dragTargetView(300, c.x);
    EXPECT_EQ(bookmarkDragViewIndex, c.target) << c.x;
  }
  // Restores the single-view setup before others releases its views, so that no list entry points
  // to a destroyed one.
  for (int i = 0; i < 4; ++i) viewList[i] = nullptr;
  viewList[0] = view.get();
  view->index = 0;
  viewCount = 1;
  bookmarkDragViewIndex = -1;
}

}  // namespace
