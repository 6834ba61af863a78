// view/tests/FilterViewTest.cpp - a view's filtered result view and list of files over a text
// store: the rows, the saved and restored positions, row clicks, aborts, the file selection
// map and path selection from a file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "controls/HoverBar.h"
#include "textstore/CodePage.h"
#include "search/FilterView.h"
#include "view/BusyScope.h"
#include "view/FileSelection.h"
#include "base/PlatformSeams.h"
#include "view/InputState.h"
#include "view/ViewFilter.h"

namespace {

// The title row that heads mode 1; kListTitle heads mode 2. Row 0 of an open filter is this title
// and leads to no line of the store.
constexpr const char* kTitle = "Filtered Result View. Click Any Line To Enter Text.";
constexpr const char* kListTitle = "List Of Files. Click Any Line To Enter Text.";

// Lines: 0 header; a.txt 1..7 (hits on 3, 4, 6); b.txt 8..11; foo.txt 12..15.
constexpr const char* kThreeTexts =
    ":snapfile zmt,1.0.7,lprefix=:file:\n"
    ":file:\na.txt\nx foo\ny foo\nplain\nz foo\n\n"
    ":file:\nb.txt\nfoo b\n\n"
    ":file:\nfoo.txt\nfoo named\n\n";
// Names stand on the prefix line.
constexpr const char* kNamesOnPrefix =
    ":snapfile zmt,1.0.7,prefix=#\n#x.cpp\nfoo one\n\n#y.txt\nbar\nfoo two\n\n";

// A stream of one text with the given number of content lines, each "foo N".
std::string oneLongText(int lines) {
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\nlong.txt\n";
  for (int i = 0; i < lines; ++i) stream += "foo " + std::to_string(i) + "\n";
  return stream;
}

// A stream of n texts t0.txt .. named, each with one line.
std::string manyTexts(int n) {
  // Block 0 of the store is the header, so text ti.txt becomes block i + 1 and n texts make n + 1
  // blocks.
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n";
  for (int i = 0; i < n; ++i) stream += ":file:\nt" + std::to_string(i) + ".txt\nline\n\n";
  return stream;
}

// Each test loads a stream, sets masks on a view, opens and builds the filter, and then compares
// the rows as one joined string. A table test calls load() for every case, so no case inherits
// masks or positions from the one before.
class FilterViewTest : public ViewListFixture {
protected:
  // Assist adds an empty row under the title, so it is switched off here and the tests that want
  // it turn it on; the stored value is put back in TearDown().
  void SetUp() override {
    ViewListFixture::SetUp();
    codePage.select(1252);
    resetPlatformSeams();
    savedAssist = KNConfig::getInt(ConfId::kAssist);
    KNConfig::setInt(ConfId::kAssist, 0);
    clearMessageLog();
  }
  // The seams, the assist setting and busyKind are global, so a test that replaced the clock or
  // pretended to be loading would otherwise affect the next one.
  void TearDown() override {
    resetPlatformSeams();
    KNConfig::setInt(ConfId::kAssist, savedAssist);
    busyKind = 0;
    ViewListFixture::TearDown();
  }
  // Fresh views over a fresh store of the stream, with the search switches of the defaults.
  void load(const std::string& stream, int viewCount = 1) {
    // The views are made anew before the assignment below destroys the previous store, to which
    // the earlier views still point.
    makeViews(viewCount);
    store = std::make_unique<TextStore>();
    ASSERT_EQ(feedLines(*store, stream), 0);
    ASSERT_EQ(store->finishLoad(), 0);
    for (int i = 0; i < viewCount; ++i) {
      View& v = view(i);
      v.store = store.get();
      // Block 0 is the header, so more than two blocks means at least two texts, the least for
      // which choosing among files makes sense.
      v.setStoreInfo(store->blockCount() > 2, store->nameOnPrefixLine);
      v.allowOps = 1;
      v.searchSeq = 1;
      v.accentSearch = 1;
      v.punctSearch = 1;
    }
  }
  static void setFindMask(View& v, const char* mask) {
    copyString(v.state.findQuery.maskText, mask, sizeof v.state.findQuery.maskText);
  }
  // Keeps pathSelection in step with the mask: an empty mask also switches the selection off, so
  // setPath(v, "") undoes an earlier call.
  static void setPath(View& v, const char* mask) {
    copyString(v.state.pathMask, mask, sizeof v.state.pathMask);
    v.pathSelection = mask[0] != 0;
  }
  // Opening only sets the mode and prepares the filter; the rows come from fvupdate(). A failed
  // open is returned at once, since there would be nothing to build into.
  static int openAndBuild(View& v, int mode) {
    int rc = v.openFilter(mode, true);
    return rc != 0 ? rc : fvupdate(&v, true, false, 0);
  }
  // The view's lines, trailing blanks removed, joined with '|'.
  static std::string shown(View& v) {
    // Flag 0 asks for the lines the view shows at the moment, which are filter rows while a filter
    // is open and store lines otherwise. An empty row appears as two bars side by side.
    std::string out;
    for (int64_t i = 0; i < v.lineCount(0); ++i) {
      std::string row = v.lineText(i, 0);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      if (i) out += '|';
      out += row;
    }
    return out;
  }
  // Appends one bar per empty row. title(t, 1) + "|a.txt" is thus three rows: the title, an empty
  // one and a.txt.
  static std::string title(const char* t, int emptyRows) {
    std::string out = t;
    for (int i = 0; i < emptyRows; ++i) out += '|';
    return out;
  }

  std::unique_ptr<TextStore> store;
  int32_t savedAssist = 0;
};

TEST_F(FilterViewTest, RowsOfTheFilteredViewAndTheListOfFiles) {
  struct Case {
    const char* name;
    const char* stream;
    int mode;
    const char* mask;
    const char* path;
    bool fileNames;
    bool assist;
    std::string rows;
    uint32_t hits;
  } cases[] = {
      {"three hits in one text under its header", kThreeTexts, 1, "z foo OR x foo OR y foo", "",
       true, false, title(kTitle, 1) + "|:file:|a.txt|x foo|y foo|z foo", 3},
      {"a second text adds a separator row", kThreeTexts, 1, "foo b OR x foo", "", true, false,
       title(kTitle, 1) + "|:file:|a.txt|x foo||:file:|b.txt|foo b", 2},
      {"a hit on a name line is shown once", kThreeTexts, 1, "named OR foo.txt", "", true, false,
       title(kTitle, 1) + "|:file:|foo.txt|foo named", 2},
      {"without file names only the hits", kThreeTexts, 1, "foo", "", false, false,
       title(kTitle, 1) + "|x foo|y foo|z foo|foo b|foo.txt|foo named", 6},
      {"assist adds an empty row", kThreeTexts, 1, "foo b", "", true, true,
       title(kTitle, 2) + "|:file:|b.txt|foo b", 1},
      {"the path mask selects the texts", kThreeTexts, 1, "foo", "b.txt", true, false,
       title(kTitle, 1) + "|:file:|b.txt|foo b", 1},
      {"no hit", kThreeTexts, 1, "nowhere", "", true, false, title(kTitle, 1), 0},
      {"list of files", kThreeTexts, 2, "", "", true, false,
       title(kListTitle, 1) + "|a.txt|b.txt|foo.txt", 0},
      {"list of files of a path mask", kThreeTexts, 2, "", "a.txt OR foo", true, false,
       title(kListTitle, 1) + "|a.txt|foo.txt", 0},
      {"list of files with names on the prefix line", kNamesOnPrefix, 2, "", "", true, false,
       title(kListTitle, 1) + "|x.cpp|y.txt", 0},
      {"headers with names on the prefix line", kNamesOnPrefix, 1, "foo", "", true, false,
       title(kTitle, 1) + "|#x.cpp|foo one||#y.txt|foo two", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.stream);
    View& v = view(0);
    // Masks are set after load(), which hands out fresh views, and before the build, which reads
    // them.
    setFindMask(v, c.mask);
    setPath(v, c.path);
    v.showFileNames = c.fileNames;
    KNConfig::setInt(ConfId::kAssist, c.assist);
    ASSERT_EQ(openAndBuild(v, c.mode), 0);
    EXPECT_EQ(shown(v), c.rows);
    // Hits count matching lines, not rows: without file names "foo" matches three lines of a.txt,
    // one of b.txt, and both the name and the content of foo.txt, which makes 6. A list of files
    // leaves the count at 0.
    EXPECT_EQ(v.state.hitCount, c.hits);
    EXPECT_EQ(v.searchState, 0);
    EXPECT_EQ(v.filter->check(), 0);
    // The store's lines stay reachable with flag 1.
    EXPECT_EQ(v.lineCount(1), store->lineCount());
  }
}

// Restoring the top position rebuilds a filter with fewer hits than screen rows, so that the
// rows follow a layout change made meanwhile; a larger result keeps its rows.
TEST_F(FilterViewTest, RestoringTheTopPositionRebuildsASmallResult) {
  // All three hits are fewer than 10 screen rows, so the first case is built again and gains the
  // assist row. Against 3 screen rows they are not fewer, and the old single empty row stays
  // although assist is on.
  struct Case {
    const char* name;
    int32_t rows;
    std::string shown;
  } cases[] = {
      {"fewer hits than rows", 10, title(kTitle, 2) + "|:file:|a.txt|x foo|y foo|z foo"},
      {"as many hits as rows", 3, title(kTitle, 1) + "|:file:|a.txt|x foo|y foo|z foo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kThreeTexts);
    View& v = view(0);
    setFindMask(v, "x foo OR y foo OR z foo");
    v.rows = c.rows;
    KNConfig::setInt(ConfId::kAssist, 0);
    ASSERT_EQ(openAndBuild(v, 1), 0);
    ASSERT_EQ(v.state.hitCount, 3u);
    v.saveTopPosition();
    // Must change between the first build and the restore; set earlier, both cases would already
    // show two empty rows and the rebuild could not be told from its absence.
    KNConfig::setInt(ConfId::kAssist, 1);  // one more empty row under the title
    v.restoreTopPosition();
    EXPECT_EQ(shown(v), c.shown);
    EXPECT_EQ(v.state.topline, 0);
  }
}

// The row capacity is fixed at opening from the size of the store: 500 lines get 1000 rows, while
// 10000 lines get 100 more than there are lines.
TEST_F(FilterViewTest, CapacityOfTheRows) {
  struct Case {
    int contentLines;
    int32_t storeLines;
    int32_t capacity;
  } cases[] = {{496, 500, 1000}, {9996, 10000, 10100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storeLines);
    // The added newline makes a closing empty line, so the store holds the content plus four: 496
    // gives 500 and 9996 gives 10000.
    load(oneLongText(c.contentLines) + "\n");
    ASSERT_EQ(store->lineCount(), c.storeLines);
    ASSERT_EQ(view(0).openFilter(1, true), 0);
    EXPECT_EQ(view(0).filter->capacity, c.capacity);
    EXPECT_EQ(view(0).filter->savedLineCount, c.storeLines);
  }
}

// Extra empty rows move a small result towards the middle of the view. At a height of 100 only 5
// rows fit, the formula below turns negative, and the centring stops at 0.
TEST_F(FilterViewTest, CentringRowsFollowTheViewHeight) {
  struct Case {
    const char* name;
    int32_t height;
    bool assist;
    int32_t centring;
  } cases[] = {
      // 20 rows: (20 - 4 - (3 + 3)) / 2 - 1 = 4.
      {"room for four", 400, false, 4},
      {"one less with assist", 400, true, 3},
      {"hits fill the view", 100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kThreeTexts);
    View& v = view(0);
    // Line height and view height decide the number of rows that fit, so both must be set before
    // the build.
    v.lineHeight = 20;
    v.height = c.height;
    KNConfig::setInt(ConfId::kAssist, c.assist);
    setFindMask(v, "z foo OR x foo OR y foo");
    ASSERT_EQ(openAndBuild(v, 1), 0);
    EXPECT_EQ(v.filterLeadRows, c.centring);
    // The assist row is taken out of the centring: 1 + 0 + 4 and 1 + 1 + 3 both put five empty
    // rows under the title, so the hits do not move.
    EXPECT_EQ(shown(v),
              title(kTitle, 1 + c.assist + c.centring) + "|:file:|a.txt|x foo|y foo|z foo");
  }
}

// Closing a filter remembers its mask, top and marked line, and a reopened filter takes them back
// only when the mask is the same. With another mask the old positions would point at unrelated
// rows, so it starts at the top with no mark.
TEST_F(FilterViewTest, ReopeningWithTheSameMaskRestoresTopAndMarkedLine) {
  struct Case {
    const char* name;
    int32_t filterTop;
    int64_t marked;
    const char* reopenMask;
    int32_t expectedTop;  // -1: rowCount - (visible rows - 2)
    int64_t expectedMarked;
  } cases[] = {
      {"same mask", 30, 33, "foo", 30, 33},
      {"same mask, top beyond the last page", 500, -1, "foo", -1, -1},
      {"another mask", 30, 33, "foo 1", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(oneLongText(100));
    View& v = view(0);
    v.rows = 20;
    setFindMask(v, "foo");
    ASSERT_EQ(openAndBuild(v, 1), 0);
    v.state.topline = c.filterTop;
    v.markedLine = c.marked;
    v.closeFilter(true);
    setFindMask(v, c.reopenMask);
    ASSERT_EQ(openAndBuild(v, 1), 0);
    // A remembered top past the end is pulled back to the last page. With 20 visible rows it lies
    // 18 before rowCount, which leaves two screen rows free below the last row.
    int32_t top = c.expectedTop >= 0 ? c.expectedTop : v.filter->rowCount - (v.rows - 2);
    EXPECT_EQ(v.state.topline, top);
    EXPECT_EQ(v.markedLine, c.expectedMarked);
  }
}

TEST_F(FilterViewTest, ClosingReturnsToTheNormalViewAsItWasWhenOpened) {
  load(oneLongText(100));
  View& v = view(0);
  v.state.topline = 7;
  v.state.horizontalOffset = 2;
  setFindMask(v, "foo");
  ASSERT_EQ(openAndBuild(v, 1), 0);
  // The filter is scrolled, then built again by further searches while it stays open.
  v.state.topline = 12;
  v.state.horizontalOffset = 4;
  // Building again while the filter is open must not take 12 and 4 for the normal view's position;
  // the pair saved at opening, 7 and 2, has to survive each rebuild.
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  v.state.topline = 5;
  setFindMask(v, "foo 9");
  // Far beyond the mask on purpose: after closing, the cursor is expected at 5, the length of "foo
  // 9".
  v.state.findCursor = 200;
  setPath(v, "long");
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  uint32_t hits = v.state.hitCount;
  v.closeFilter(true);
  EXPECT_EQ(v.filterMode(false), 0);
  EXPECT_EQ(v.state.topline, 7);
  EXPECT_EQ(v.state.horizontalOffset, 2);
  // The masks typed while the filter was open stay, with the last search's hits.
  EXPECT_STREQ(v.state.findQuery.maskText, "foo 9");
  EXPECT_STREQ(v.state.pathMask, "long");
  EXPECT_EQ(v.state.findCursor, 5);
  EXPECT_EQ(v.state.hitCount, hits);
  EXPECT_EQ(v.markedLine, -1);
  EXPECT_EQ(v.lineCount(0), store->lineCount());
}

TEST_F(FilterViewTest, RowClickShowsTheLine) {
  struct Case {
    const char* name;
    const char* stream;
    int mode;
    const char* mask;
    int32_t filterTop;
    int row;
    int result;
    int64_t line;     // the line shown; -1 when the filter stays open
    const char* msg;  // the message line afterwards
  } cases[] = {
      {"a hit row", kThreeTexts, 1, "foo", 0, 6, 0, 6, ""},
      {"a hit row below the top", kThreeTexts, 1, "foo", 2, 2, 0, 3, ""},
      {"the title row", kThreeTexts, 1, "foo", 0, 0, 5, -1, "no selectable line."},
      {"beyond the rows", kThreeTexts, 1, "foo", 0, 40, 4, -1, ""},
      {"row 600", kThreeTexts, 1, "foo", 0, 600, 1, -1, ""},
      {"a name shown behind its prefix", kNamesOnPrefix, 2, "", 0, 3, 0, 4, ""},
      {"a name behind its prefix with a find mask", kNamesOnPrefix, 2, "foo", 0, 2, 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.stream);
    View& v = view(0);
    setFindMask(v, c.mask);
    ASSERT_EQ(openAndBuild(v, c.mode), 0);
    v.state.topline = c.filterTop;
    EXPECT_EQ(v.openFilteredRow(c.row, 0, true), c.result);
    EXPECT_STREQ(v.messageLine, c.msg);
    if (c.line < 0) {
      EXPECT_NE(v.filterMode(false), 0);
      continue;
    }
    EXPECT_EQ(v.filterMode(false), 0);
    EXPECT_EQ(v.markedLine, c.line);
    EXPECT_EQ(v.state.topline, c.line >= c.row ? c.line - c.row : 0);
  }
}

TEST_F(FilterViewTest, RowClickChecksTheColumnUnlessAnyPosition) {
  load(kThreeTexts);
  View& v = view(0);
  setFindMask(v, "foo");
  ASSERT_EQ(openAndBuild(v, 1), 0);
  // The column check works on the text shown on the screen row, and nothing is painted here, so
  // the test puts the row there itself.
  v.setScreenLine(4, "x foo", false, 0, 0);
  EXPECT_EQ(v.openFilteredRow(4, 1, false), 3);  // the blank
  EXPECT_EQ(v.openFilteredRow(4, 9, false), 2);  // beyond the text
  EXPECT_EQ(v.openFilteredRow(4, 0, false), 0);
  EXPECT_EQ(v.markedLine, 3);
  // The successful click above closed the filter, so the same call now finds no filter rows and
  // reports an internal error instead of opening a line.
  EXPECT_EQ(v.openFilteredRow(4, 0, true), 9);
  EXPECT_STREQ(v.messageLine, "int. error #901");
}

// Unlike openFilteredRow(), this call leaves the filter of the clicked view open, and without an
// open filter it only reports an error.
TEST_F(FilterViewTest, RowShownInAnotherViewKeepsTheFilter) {
  load(kThreeTexts, 2);
  View& v = view(1);
  v.openFilteredRowIn(4, 0, 'm', true);
  EXPECT_STREQ(v.messageLine, "int. error #903");
  setFindMask(v, "foo");
  ASSERT_EQ(openAndBuild(v, 1), 0);
  v.openFilteredRowIn(4, 0, 'm', true);
  EXPECT_EQ(v.filterMode(false), 1);
  EXPECT_EQ(v.markedLine, 4);
  v.openFilteredRowIn(0, 0, 'm', true);  // the title row holds no line
  EXPECT_STREQ(v.messageLine, "no selectable line.");
  EXPECT_EQ(v.markedLine, 4);
}

TEST_F(FilterViewTest, InputDuringTheBuildKeepsTheOldRows) {
  load(oneLongText(3000));
  View& v = view(0);
  setFindMask(v, "foo 1");
  ASSERT_EQ(openAndBuild(v, 1), 0);
  std::string before = shown(v);
  // Static because the lambda below has no capture but must still change it; it is set to 0
  // separately so that a repeated run of the test starts from the same time.
  static int64_t clock;
  clock = 0;
  // Each reading moves the clock on by 30, so a build that looks at the time sees it pass without
  // the test having to wait.
  platformSeams.now = [] { return clock += 30; };
  platformSeams.inputPending = [] { return true; };
  setFindMask(v, "foo 2");
  // An aborted build returns 1, ends the search and leaves the previous result in place, so the
  // view never shows half a list.
  EXPECT_EQ(fvupdate(&v, true, false, 0), 1);
  EXPECT_EQ(v.searchState, 0);
  EXPECT_EQ(shown(v), before);
  // Without input the same build completes.
  platformSeams.inputPending = [] { return false; };
  // The clock still jumps as before, which shows that pending input, not the time passed, is what
  // stops a build.
  EXPECT_EQ(fvupdate(&v, true, false, 0), 0);
  EXPECT_NE(shown(v), before);
}

// Code 9 stands for a refused mode, both when building and when opening. Mode 0 is no filter, 1
// the filtered view and 2 the list of files.
TEST_F(FilterViewTest, RefusedBuildsAndOpens) {
  load(kThreeTexts);
  View& v = view(0);
  EXPECT_EQ(fvupdate(&v, true, false, 7), 9);
  EXPECT_STREQ(v.messageLine, "wrong filter mode (1,7)");
  EXPECT_EQ(v.openFilter(3, true), 9);
  EXPECT_EQ(v.filterMode(false), 0);
  ASSERT_EQ(v.openFilter(1, true), 0);
  // A filter that is already open cannot be opened in another mode; it has to be closed first, and
  // the message names the mode asked for.
  EXPECT_EQ(v.openFilter(2, true), 9);
  EXPECT_STREQ(v.messageLine, "wrong filter mode (2)");
  // Between opening and the first build the view shows no rows.
  EXPECT_EQ(v.lineCount(0), 0);
  EXPECT_STREQ(v.lineText(0, 0), "[null5]");
}

// Walks the map through its states: absent, built, invalid after a mask change, and stale after
// the store has grown. Stepping reports each state by its own code instead of a block number, so
// callers must tell those codes from real texts.
TEST_F(FilterViewTest, FileSelectionMapAndStepping) {
  load(kThreeTexts);
  View& v = view(0);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), kNoFileMap);
  // Without a usable map each text counts as selected; the same holds below for text 1 after
  // markFilterDirty(), although the new path mask excludes it.
  EXPECT_TRUE(v.fsmSelected(2));
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  EXPECT_EQ(v.state.matchedFileCount, 3);
  EXPECT_EQ(v.state.firstMatchedLine, 1);
  // Only content lines count, without prefix, name and closing empty line: four in a.txt and one
  // each in the other two.
  EXPECT_EQ(v.state.matchedLineTotal, 4 + 1 + 1);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), 1);
  EXPECT_EQ(fsmnext(&v, 1), 2);
  EXPECT_EQ(fsmnext(&v, 3), kNoMoreTexts);
  // The map covers blocks 0 to 3, so starting from 4 lies outside it, whereas starting from the
  // last block, 3, is just the end of the walk.
  EXPECT_EQ(fsmnext(&v, 4), kTextBeyondMap);
  EXPECT_EQ(fsmprev(&v, 3), 2);
  EXPECT_EQ(fsmprev(&v, 1), kNoMoreTexts);
  // Block 0 is the header and not a text, so it is not selected even when no mask restricts
  // anything.
  EXPECT_FALSE(v.fsmSelected(0));
  setPath(v, "b.txt");
  v.markFilterDirty();
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), kFileMapInvalid);
  EXPECT_TRUE(v.fsmSelected(1));
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), 2);
  EXPECT_FALSE(v.fsmSelected(1));
  // A text added after the build makes the map stale until it is built again.
  ASSERT_EQ(feedLines(*store, ":file:\nd.txt\nmore\n\n"), 0);
  ASSERT_EQ(store->finishLoad(), 0);
  // The map was built for 4 blocks and the store now has 5; the logged numbers are these two
  // counts, the older one first.
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), kFileMapStale);
  EXPECT_EQ(logCount("fsmnext: fnum difference 4 5"), 1);
  ASSERT_EQ(v.fsmBuild(false, 0), 0);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), 2);
}

// The stream ends right after the prefix line, so block 1 exists with a null name. Code that
// matches names must cope with that: no mask accepts the text, and any mask tried here leaves it
// out.
TEST_F(FilterViewTest, TextWithoutANameIsSelectedOnlyWithoutAPathMask) {
  load(":snapfile zmt,1.0.7,lprefix=:file:\n:file:\n");
  View& v = view(0);
  ASSERT_EQ(store->blockCount(), 2);
  ASSERT_EQ(store->blockAt(1)->name, nullptr);
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), 1);
  setPath(v, "x");
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), kNoMoreTexts);
}

// Block numbers above 127 do not fit a signed byte, so this guards the width of the map's indexes.
// t150.txt is block 151 because the header takes block 0.
TEST_F(FilterViewTest, TextsBeyond127AreSelectable) {
  load(manyTexts(200));
  View& v = view(0);
  ASSERT_EQ(store->blockCount(), 201);
  setPath(v, "t150.txt");
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  EXPECT_EQ(v.state.matchedFileCount, 1);
  EXPECT_EQ(fsmnext(&v, kBeforeFirstText), 151);
  EXPECT_EQ(fsmnext(&v, 151), kNoMoreTexts);
  EXPECT_EQ(fsmprev(&v, 200), 151);
  EXPECT_TRUE(v.fsmSelected(151));
  EXPECT_FALSE(v.fsmSelected(150));
  ASSERT_EQ(openAndBuild(v, 2), 0);
  EXPECT_EQ(shown(v), title(kListTitle, 1) + "|t150.txt");
}

// The 5 passed as the last argument only comes back in the message for a wrong type. A refusal
// during loading goes to the log alone and leaves the message line empty, while the other refusals
// appear in both.
TEST_F(FilterViewTest, SetFilterRefusesOrToggles) {
  struct Case {
    const char* name;
    std::string stream;
    const char* mask;
    int type;
    bool busy;
    int mode;          // afterwards
    const char* line;  // the message line afterwards
    const char* log;   // the newest log line
  } cases[] = {
      {"opens the filtered view", kThreeTexts, "foo", 1, false, 1, "", ""},
      {"opens the list of files", kThreeTexts, "", 2, false, 2, "", ""},
      {"refused while loading", kThreeTexts, "foo", 1, true, 0, "",
       "[note] cannot filter while loading."},
      {"one text and no mask", oneLongText(3), "", 2, false, 0,
       "nothing to filter or list.", "nothing to filter or list."},
      {"a wrong type", kThreeTexts, "foo", 3, false, 0, "cannot toggle filter (3,5)",
       "cannot toggle filter (3,5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    load(c.stream);
    View& v = view(0);
    setFindMask(v, c.mask);
    busyKind = c.busy ? 1 : 0;
    v.setFilter(c.type, true, 5);
    EXPECT_EQ(v.filterMode(false), c.mode);
    EXPECT_STREQ(v.messageLine, c.line);
    EXPECT_EQ(logLine(0), c.log);
    v.setFilter(c.type, true, 5);  // an open filter closes, a refusal stays one
    EXPECT_EQ(v.filterMode(false), 0);
    // Reset before the next case, whose load() would otherwise run with the busy state of this
    // one.
    busyKind = 0;
  }
}

TEST_F(FilterViewTest, FilterKeyAndFileListToggle) {
  load(kThreeTexts);
  View& v = view(0);
  KNConfig::setInt(ConfId::kAssist, 1);
  v.toggleFilterView();  // nothing searched: the list of files
  EXPECT_EQ(v.filterMode(false), 2);
  EXPECT_STREQ(v.messageLine, "nothing to search, showing file list.");
  setFindMask(v, "foo");
  // With a mask now set, the key switches from the list to the results instead of closing; only a
  // press in the filtered view itself, as at the end of this test, closes it.
  v.toggleFilterView();  // the list of files gives way to the results
  EXPECT_EQ(v.filterMode(false), 1);
  EXPECT_EQ(v.state.hitCount, 6u);
  v.toggleFileList();
  EXPECT_EQ(v.filterMode(false), 2);
  EXPECT_TRUE(v.isFileList());
  // With true the list of files does not count as a filter, so the mode reads 0 although the list
  // is open.
  EXPECT_EQ(v.filterMode(true), 0);
  v.fileListToFiltered();
  EXPECT_EQ(v.filterMode(false), 1);
  v.toggleFilterView();
  EXPECT_EQ(v.filterMode(false), 0);
}

// The bar opens only when assist is on and the build finds nothing. Its x of 150 is half the
// view's width of 300.
TEST_F(FilterViewTest, AssistOpensTheHoverBarWhenNothingIsFound) {
  struct Case {
    const char* mask;
    bool assist;
    int32_t code;  // the bar's code after the build, 0 closed
    int32_t x, y;  // where it opened
  } cases[] = {{"nowhere", true, 303, 150, 80},
               {"foo", true, 0, -1, -1},
               {"nowhere", false, 0, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + (c.assist ? " with assist" : ""));
    load(kThreeTexts);
    View& v = view(0);
    HoverBar bar;
    bar.setOwner(&v);
    // Values no opening would leave, so an anchor still at -1 afterwards proves that the bar was
    // not opened.
    bar.anchorX = bar.anchorY = -1;
    v.chrome.hoverBar = &bar;
    v.width = 300;
    v.height = 200;
    KNConfig::setInt(ConfId::kAssist, c.assist);
    setFindMask(v, c.mask);
    ASSERT_EQ(openAndBuild(v, 1), 0);
    EXPECT_EQ(bar.code(), c.code);
    EXPECT_EQ(bar.anchorX, c.x);
    EXPECT_EQ(bar.anchorY, c.y);
    // The bar lives only for this pass of the loop while the view lives on until the next load(),
    // so the pointer must not stay behind.
    v.chrome.hoverBar = nullptr;
  }
}

// Closing with true remembers each view's mode, and reopening brings each back in its own and
// clears the memory. Closing with false remembers nothing, so the second reopen leaves view 0
// unfiltered.
TEST_F(FilterViewTest, AllFiltersCloseAndReopen) {
  load(kThreeTexts, 2);
  setFindMask(view(0), "foo");
  ASSERT_EQ(openAndBuild(view(0), 1), 0);
  ASSERT_EQ(openAndBuild(view(1), 2), 0);
  closeAllFilters(true);
  EXPECT_EQ(view(0).filterMode(false), 0);
  EXPECT_EQ(view(1).filterMode(false), 0);
  reopenFilters(1);
  EXPECT_EQ(view(0).filterMode(false), 1);
  EXPECT_EQ(view(1).filterMode(false), 2);
  EXPECT_EQ(view(0).rememberedFilterMode, 0);
  closeAllFilters(false);
  reopenFilters(1);
  EXPECT_EQ(view(0).filterMode(false), 0);
}

// Selecting works as a toggle: a path mask that already equals the current file is cleared. That
// starts a search even with setOnly, since the selection grows back to all texts.
TEST_F(FilterViewTest, SelectingTheCurrentFile) {
  struct Case {
    const char* name;
    std::string stream;
    const char* current;
    const char* pathBefore;
    bool setOnly;
    const char* pathAfter;
    const char* line;  // message line
    bool searchStarted;
  } cases[] = {
      {"no current file", kThreeTexts, "", "", true, "", "no subfile selected.", false},
      {"one text has no files to select", oneLongText(3), "long.txt", "", true, "",
       "no subfiles selectable.", false},
      {"set directly", kThreeTexts, "b.txt", "", true, "b.txt", "", false},
      {"set with a search", kThreeTexts, "b.txt", "", false, "b.txt", "", true},
      {"the path mask already: cleared", kThreeTexts, "b.txt", "b.txt", true, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.stream);
    View& v = view(0);
    v.setCurrentFileName(c.current);
    // Written without setPath(), so that pathSelection is left to selectCurrentFile() and the
    // check for 1 below tests its work.
    copyString(v.state.pathMask, c.pathBefore, sizeof v.state.pathMask);
    v.selectCurrentFile(c.setOnly);
    EXPECT_STREQ(v.state.pathMask, c.pathAfter);
    EXPECT_STREQ(v.messageLine, c.line);
    EXPECT_EQ(v.searchState, c.searchStarted ? 1 : 0);
    if (std::strcmp(c.pathAfter, "") != 0) {
      EXPECT_EQ(v.pathSelection, 1);
      // The cursor ends up behind the name, at 5 for "b.txt", ready for further typing.
      EXPECT_EQ(v.state.pathCursor, static_cast<int32_t>(std::strlen(c.pathAfter)));
    }
  }
}

TEST_F(FilterViewTest, SelectingTheFileUnderTheMouse) {
  load(kThreeTexts);
  View& v = view(0);
  v.lineHeight = 20;
  v.textTop = 8;
  v.selectFileAt(50, 8 + 20 * 9 + 5);  // line 9: b.txt
  EXPECT_STREQ(v.state.pathMask, "b.txt");
  EXPECT_EQ(v.state.matchedFileCount, 1);
  // In the filtered view the row's text decides.
  setPath(v, "");
  setFindMask(v, "foo");
  ASSERT_EQ(openAndBuild(v, 1), 0);
  v.selectFileAt(50, 8 + 20 * 3 + 5);  // row 3: the name row of a.txt
  EXPECT_STREQ(v.state.pathMask, "a.txt");
}

}  // namespace

namespace {

TEST_F(FilterViewTest, ControlEndAndHomeInTheFilteredView) {
  load(kThreeTexts);
  View& v = view(0);
  setFindMask(v, "foo");
  ASSERT_EQ(openAndBuild(v, 1), 0);
  int32_t rowCount = v.filter->rowCount;
  ASSERT_GT(rowCount, 8);
  // Lowered after the build so that the result, with more than 8 rows, cannot fit on the screen
  // and End has to scroll.
  v.rows = 5;
  // The key handler learns of Ctrl from this shared state. No ASSERT follows before it is cleared
  // at the end, so a failed check still reaches the reset.
  inputState.ctrlHeld = true;
  v.onKeyDown(nullptr, VK_END, 0);
  EXPECT_GT(v.state.topline, 0);
  EXPECT_LT(v.state.topline, rowCount);
  EXPECT_GE(v.state.topline + v.rows, rowCount);  // the last row is on screen
  v.onKeyDown(nullptr, VK_HOME, 0);
  EXPECT_EQ(v.state.topline, 0);
  inputState.ctrlHeld = false;
}

}  // namespace
