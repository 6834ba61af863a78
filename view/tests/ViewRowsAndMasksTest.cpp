// view/tests/ViewRowsAndMasksTest.cpp - screen rows, mask setters and scrolling, geometry
// answers and the file monitor of a view.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "view/MasterFrame.h"
#include "view/View.h"
#include "ViewTestViews.h"

namespace {

using ViewRows = ViewListFixture;

// Each case writes one row into a fresh view, so nothing carries over from the case before. A row
// keeps at most 800 characters and drops the rest without an error. Trimming applies to row 0
// alone and never empties it: four blanks come back as one.
TEST_F(ViewRows, ScreenLineLimits) {
  struct Case {
    const char* name;
    int row;
    std::string text;
    bool trim;
    // Last column to fill with blanks, 0 for none. The fill includes that column, so "abc" with
    // pad 10 becomes 3 + 8 = 11 characters. It ends at 795 characters however large the pad is:
    // 790 characters with pad 900 gain only 5 blanks.
    int pad;
    std::string stored;  // what row `row` holds afterwards
  } cases[] = {
      {"plain", 3, "abc", false, 0, "abc"},
      {"cut at 800", 4, std::string(900, 'x'), false, 0, std::string(800, 'x')},
      {"pad column 10", 5, "abc", false, 10, "abc" + std::string(8, ' ')},
      {"pad stops below 795", 6, std::string(790, 'y'), false, 900, std::string(790, 'y') + "     "},
      {"trim on row 0", 0, "title   ", true, 0, "title"},
      {"trim keeps the first character", 0, "    ", true, 0, " "},
      {"trim only on row 0", 1, "text  ", true, 0, "text  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    view(0).setScreenLine(c.row, c.text.c_str(), c.trim, 0, c.pad);
    // The text starts at byte 1, because byte 0 of a screen row is a lead byte.
    EXPECT_EQ(std::string(view(0).screenRows[c.row] + 1), c.stored);
  }
}

// Valid rows are 0 to 599. Writes just outside that range must be dropped silently, since they
// would otherwise land in neighbouring members of the view.
TEST_F(ViewRows, RowsOutsideTheBufferAreIgnored) {
  makeViews(1);
  View& v = view(0);
  v.setScreenLine(599, "last", false, 0, 0);
  v.setScreenLine(600, "beyond", false, 0, 0);
  v.setScreenLine(-1, "before", false, 0, 0);
  v.setScreenColors(600, "xxxx", 3);
  v.setScreenColors(-1, "xxxx", 3);
  EXPECT_STREQ(v.screenRows[599] + 1, "last");
  // Still 0, so the kind 3 sent for row 600 did not spill into the last valid row.
  EXPECT_EQ(v.rowKinds[599], 0);
  // Every row below the last must still be without text; byte 1 is its first character.
  for (int i = 0; i < View::kScreenRows - 1; ++i) ASSERT_EQ(v.screenRows[i][1], 0) << i;
}

// Colour rows have no lead byte: their codes start at index 0, unlike the text rows.
TEST_F(ViewRows, ColorsReplaceTheWholeRow) {
  makeViews(1);
  View& v = view(0);
  v.setScreenColors(2, "ffffffff", 1);
  v.setScreenColors(2, "xx", 4);
  EXPECT_STREQ(v.colorRows[2], "xx");
  // Index 2 holds the terminator of "xx". Index 3 would still hold an old 'f' if only the new
  // string had been copied, so a zero here shows that the remainder was wiped.
  EXPECT_EQ(v.colorRows[2][3], 0);
  EXPECT_EQ(v.rowKinds[2], 4);
  std::string wide(900, 'g');
  v.setScreenColors(3, wide.c_str(), 0);
  EXPECT_EQ(std::strlen(v.colorRows[3]), 800u);
}

// A row of blanks leaves the flag alone; one visible character anywhere in a row clears it.
TEST_F(ViewRows, TheFirstNonBlankRowClearsTheAllBlankFlag) {
  makeViews(1);
  View& v = view(0);
  v.allBlankRows = 1;
  v.setScreenLine(1, "    ", false, 0, 0);
  EXPECT_EQ(v.allBlankRows, 1);
  v.setScreenLine(2, "  a ", false, 0, 0);
  EXPECT_EQ(v.allBlankRows, 0);
}

TEST_F(ViewRows, FindMaskSetter) {
  makeViews(1);
  View& v = view(0);
  // Filled beforehand so that the check below proves the setter discards a mask still waiting to
  // be applied.
  std::strcpy(v.pendingFindMask, "pending");
  std::string longMask(400, 'm');
  EXPECT_FALSE(v.setFindMask(longMask.c_str(), true));
  // The mask is cut to 303 characters and the cursor goes to the end of what was kept, not of what
  // was passed.
  EXPECT_EQ(std::string(v.state.findQuery.maskText), std::string(303, 'm'));
  EXPECT_EQ(v.state.findCursor, 303);
  EXPECT_STREQ(v.pendingFindMask, "");
  EXPECT_EQ(v.repaintCount, 1);  // no search: repainted only
  EXPECT_EQ(v.searchState, 0);

  v.setFindMask("word", false);
  EXPECT_EQ(v.searchState, 1);   // the search was asked for
  EXPECT_EQ(v.repaintCount, 2);  // by the search start
}

// A new path mask makes the figures of the previous selection invalid, so the setter resets them
// even when, as in the first call, no search is started.
TEST_F(ViewRows, PathMaskSetterResetsTheSelectionFigures) {
  makeViews(1);
  View& v = view(0);
  v.state.matchedFileCount = 4;
  v.state.firstMatchedLine = 10;
  v.state.matchedLineTotal = 200;
  std::string longMask(400, 'p');
  EXPECT_FALSE(v.setPathMask(longMask.c_str(), true));
  EXPECT_EQ(std::string(v.state.pathMask), std::string(299, 'p'));
  EXPECT_EQ(v.state.pathCursor, 299);
  // This count resets to 255, while the two line figures below reset to -1.
  EXPECT_EQ(v.state.matchedFileCount, 255);
  EXPECT_EQ(v.state.firstMatchedLine, -1);
  EXPECT_EQ(v.state.matchedLineTotal, -1);
  EXPECT_EQ(v.searchState, 0);
  v.setPathMask("src", false);
  EXPECT_EQ(v.searchState, 1);
}

TEST_F(ViewRows, PendingFindMask) {
  makeViews(1);
  View& v = view(0);
  // These settings are global and the fixture's teardown does not restore them, so the test puts
  // them back right after the call.
  findMaskReset.findMaskAutoReset = true;
  findMaskReset.findMaskResetInterval = 2000;
  v.findMaskExpired = 1;
  v.setPendingFindMask(std::string(350, 'q').c_str(), 7);
  findMaskReset.findMaskAutoReset = false;
  findMaskReset.findMaskResetInterval = 0;
  EXPECT_EQ(std::string(v.pendingFindMask), std::string(303, 'q'));
  EXPECT_EQ(v.pendingSearch, 0);  // the search start used it as its delay
  // The 7 passed with the mask ends up as the delay of timer 1.
  EXPECT_EQ(v.armedTimers[1], 7);
  EXPECT_EQ(v.findMaskExpired, 0);
  EXPECT_EQ(v.searchState, 1);
}

// The scroll moves only as far as needed to bring the cursor into the 20 shown columns, and the
// room left over is recorded for each mask.
TEST_F(ViewRows, ScrollMasksKeepsTheCursorVisible) {
  struct Case {
    const char* name;
    int length;
    int cursor;
    int scroll;
    // With cursor 27 and scroll 5, columns 5 to 24 show, so the scroll becomes 27 - 19 = 8. A
    // cursor behind the last character counts as standing on it: 29 - 19 = 10 for 30 characters.
    int expectedScroll;
    // The 20 shown columns less the characters visible after scrolling: 25 characters scrolled by
    // 24 leave one visible and 19 free.
    int freeColumns;
  } cases[] = {
      // 29 columns fit: 20 are shown for a mask.
      {"short mask shows from the start", 10, 10, 4, 0, 10},
      {"cursor at the end of a long mask", 30, 30, 0, 10, 0},
      {"cursor inside, before the visible part", 30, 5, 10, 5, 0},
      {"cursor in view stays put", 30, 15, 5, 5, 0},
      {"cursor beyond the last visible", 30, 27, 5, 8, 0},
      {"scroll beyond the text is clamped", 25, 25, 40, 24, 19},
      {"empty mask", 0, 3, 2, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    View& v = view(0);
    v.charWidth = 10;
    v.clientWidth = 300;
    v.textLeft = 10;
    std::string mask(c.length, 'k');
    std::strcpy(v.state.findQuery.maskText, mask.c_str());
    v.state.findCursor = c.cursor;
    v.state.findScroll = c.scroll;
    EXPECT_EQ(v.scrollMasks(), 0);
    EXPECT_EQ(v.state.findScroll, c.expectedScroll);
    // The view records the free room in pixels, hence the factor of the character width.
    EXPECT_EQ(v.maskFreeWidths[0], c.freeColumns * 10);
    EXPECT_EQ(v.maskFreeWidths[1], 20 * 10);  // the empty path mask
  }
}

// A result other than 0 tells why nothing could be laid out: 1 without a character width, 9 when
// (90 - 10) / 10 = 8 columns are too few.
TEST_F(ViewRows, ScrollMasksWithoutRoom) {
  makeViews(1);
  View& v = view(0);
  EXPECT_EQ(v.scrollMasks(), 1);  // no font measured
  v.charWidth = 10;
  v.clientWidth = 90;
  v.textLeft = 10;
  EXPECT_EQ(v.scrollMasks(), 9);  // 8 columns
  EXPECT_EQ(v.maskFreeWidths[0], 999);
}

// Stacked views derive the offset from their row count and the focus position; the stored focus
// rows count only side by side or while the row count is 0.
TEST_F(ViewRows, FocusOffset) {
  struct Case {
    const char* name;
    bool stacked;
    int rows;
    int focus;
    int expected;
  } cases[] = {
      {"side by side uses the focus rows", false, 40, 1, 4},
      {"stacked top", true, 40, 0, 6},
      {"stacked middle", true, 40, 1, 20},
      {"stacked bottom", true, 40, 2, 32},
      {"stacked none", true, 40, 3, 0},
      {"stacked before rows are known", true, 0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    masterFrame.stacked = c.stacked;
    view(0).rows = c.rows;
    view(0).state.resultFocus = c.focus;
    // 4 differs from every result computed from the row count, so a 4 shows that the stored value
    // was used.
    view(0).state.focusRows = 4;
    EXPECT_EQ(view(0).focusOffset(), c.expected);
  }
}

TEST_F(ViewRows, TextColumnsAndWidth) {
  struct Case {
    const char* name;
    int frameWidth;
    int viewWidth;
    bool solo;
    int clientWidth;
    int charWidth;
    // A view is wide from three quarters of the frame's width, 750 of 1000 but not 749, or at any
    // width when it is solo.
    bool wide;
    // Part of the client width is held back: 850 pixels would hold 106 cells of 8, yet 100 are
    // reported. Without a character width the answer is 80.
    int columns;
  } cases[] = {
      {"wide view, 8-pixel font", 1000, 750, false, 850, 8, true, 100},
      {"narrow view", 1000, 749, false, 510, 8, false, 60},
      {"solo view is wide", 1000, 300, true, 850, 8, true, 100},
      {"no font", 1000, 800, false, 850, 0, true, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    masterFrame.width = c.frameWidth;
    View& v = view(0);
    v.width = c.viewWidth;
    v.solo = c.solo;
    v.clientWidth = c.clientWidth;
    v.charWidth = c.charWidth;
    EXPECT_EQ(v.isWide(), c.wide);
    EXPECT_EQ(v.textColumns(), c.columns);
  }
}

// With no lines to point at, negative, small and very large line numbers all become 0.
TEST_F(ViewRows, ClampLineOnAnEmptyStore) {
  makeViews(1);
  for (int64_t line : {int64_t{-5}, int64_t{0}, int64_t{7}, int64_t{1} << 40})
    EXPECT_EQ(view(0).clampLine(line), 0) << line;
}

TEST_F(ViewRows, FileMonitorInterval) {
  makeViews(1);
  View& v = view(0);
  v.startFileMonitor("c:\\data\\app.log", 50);
  EXPECT_TRUE(v.isMonitoring());
  EXPECT_STREQ(v.fileMonitor.name, "c:\\data\\app.log");
  // An interval below 300 is raised to 300; the 1200 further down is kept.
  EXPECT_EQ(v.fileMonitor.interval, 300);
  EXPECT_GT(v.fileMonitor.startTick, 0);
  // Started again without a stop in between: the new interval replaces the old one.
  v.startFileMonitor("c:\\b.log", 1200);
  EXPECT_EQ(v.fileMonitor.interval, 1200);

  v.chrome.stopMonitorButton.set(1, 1, 20, 20);
  v.stopFileMonitor();
  EXPECT_FALSE(v.isMonitoring());
  // Stopping repaints once, and the two starts asked for no repaint.
  EXPECT_EQ(v.repaintCount, 1);
}

// In both structures -1 means that no line or column is set, because 0 is a valid position.
TEST_F(ViewRows, SelectionResets) {
  makeViews(1);
  View& v = view(0);
  v.selection.startLine = 5;
  v.selection.mode = 2;
  v.selection.blanks = 3;
  v.resetSelection(0);
  EXPECT_EQ(v.selection.startLine, -1);
  EXPECT_EQ(v.selection.endLine, -1);
  EXPECT_EQ(v.selection.startColumn, -1);
  EXPECT_EQ(v.selection.endColumn, -1);
  EXPECT_EQ(v.selection.mode, 0);
  EXPECT_EQ(v.selection.blanks, 0);

  v.reselection.line = 9;
  v.reselection.startColumn = 2;
  v.reselection.endColumn = 4;
  v.clearReselection();
  EXPECT_EQ(v.reselection.line, -1);
  EXPECT_EQ(v.reselection.startColumn, -1);
  EXPECT_EQ(v.reselection.endColumn, -1);
}

TEST_F(ViewRows, StoreInfoRemembersSeveralTexts) {
  makeViews(1);
  View& v = view(0);
  v.multiTextSeen = 0;
  // The first argument sets the several-texts flag, the second the common prefix; only a true
  // first argument marks several texts as seen.
  v.setStoreInfo(false, true);
  EXPECT_EQ(v.multiText, 0);
  EXPECT_EQ(v.commonPrefix, 1);
  EXPECT_EQ(v.multiTextSeen, 0);
  v.setStoreInfo(true, false);
  EXPECT_EQ(v.multiTextSeen, 1);
}

}  // namespace
