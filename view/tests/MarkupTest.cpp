// view/tests/MarkupTest.cpp - TAB expansion and the picture tags and links of marked-up lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "view/MasterFrame.h"
#include "view/Pictures.h"
#include "view/View.h"

namespace {

using Markup = ViewListFixture;

// Checks the text and the attribute row together. Flag 1 writes T into the first cell of a TAB, t
// into its other cells and u for a blank; flag 2 keeps the TAB character in its last cell, in both
// rows. With both flags and tab size 4, the TAB after "a" covers columns 1 to 3 and becomes T, t,
// TAB, so "b" lands on column 4.
TEST_F(Markup, ExpandTabs) {
  struct Case {
    const char* name;
    const char* source;
    int tabSize;
    // Attribute cell n stands for column n + offset, while the text is still expanded from column
    // 0. A TAB over columns 0 to 2 with offset 2 therefore leaves only its last t, in cell 0.
    int offset;
    int flags;
    std::string text;
    std::string attrs;  // the first cells of the attribute row ('.' untouched)
  } cases[] = {
      {"a TAB b", "a\tb", 4, 0, 0, "a   b", "....."},
      {"TAB cells marked", "a\tb", 4, 0, 1, "a   b", ".Ttt."},
      {"TAB kept in its last cell", "a\tb", 4, 0, 2, "a  \tb", "...\t."},
      {"both flags", "a\tb c", 4, 0, 3, "a  \tb c", ".Tt\t.u."},
      {"stops at every multiple", "abcd\tx", 4, 0, 1, "abcd    x", "....Tttt."},
      {"marks shifted by the offset", "\tab", 3, 2, 1, "   ab", "t...."},
      {"no TAB", "plain text", 8, 0, 1, "plain text", ".....u...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    View& v = view(0);
    v.state.tabSize = c.tabSize;
    v.state.horizontalOffset = c.offset;
    char out[64];
    char attrs[801];
    // Cells the call does not write must keep their dot, which is how the cases tell "untouched"
    // from "marked".
    std::memset(attrs, '.', sizeof attrs);
    int length = v.expandTabs(c.source, out, sizeof out, c.flags, attrs, 800);
    EXPECT_EQ(std::string(out), c.text);
    EXPECT_EQ(length, static_cast<int>(c.text.size()));
    EXPECT_EQ(std::string(attrs, c.attrs.size()), c.attrs);
  }
}

// The TAB stands at column 4093 and would reach to the stop at 4096, three cells on. The buffer
// has room for 4095 characters and the terminator, so two of these cells fit and "end" is lost.
TEST_F(Markup, ExpansionIsCutAtTheDestinationSize) {
  makeViews(1);
  View& v = view(0);
  v.state.tabSize = 8;
  std::string source(4093, 'x');
  source += "\tend";
  static char out[4096];
  // With a filled buffer, the zero found at 4095 must have been written by the call.
  std::memset(out, '#', sizeof out);
  int length = v.expandTabs(source.c_str(), out, sizeof out, 2, nullptr, 0);
  EXPECT_EQ(length, 4095);
  EXPECT_EQ(out[4095], 0);
  // Flag 2 would put the TAB character into the last cell, but that cell is the one cut off, so
  // both remaining cells are blanks.
  EXPECT_EQ(std::string(out + 4093), "  ");
}

// Three TABs of size 4 make 12 cells for a window of 3. The text goes on past the window, but the
// marks must stop at its end.
TEST_F(Markup, AttributeWindowIsBounded) {
  makeViews(1);
  View& v = view(0);
  v.state.tabSize = 4;
  char out[64];
  // The fourth cell lies outside the size passed below and guards against a write past the window.
  char attrs[4] = {'.', '.', '.', '#'};
  v.expandTabs("\t\t\t", out, sizeof out, 1, attrs, 3);
  EXPECT_EQ(std::string(attrs, 4), "Ttt#");
}

// A picture table of "logo" (100 x 40) at row 3, "broken" (no pixels) at row 4 and "pic0" to
// "pic10" (50 x 20) from row 10; other names are unknown.
void fillTestPictures() {
  // Static, because the global table still points at these bytes after the function has returned.
  static const uint8_t jpeg[4] = {0xFF, 0xD8, 0xFF, 0xD9};
  static uint8_t pixels[3];
  static char names[11][8];
  pictureTable = PictureTable{};
  // Rows 0 to 20 are filled without a gap, since the lookup ends at the first row without data; a
  // gap would hide the pictures behind it.
  for (int i = 0; i < 21; ++i) {
    PictureRow& row = pictureTable.rows[i];
    row.data = jpeg;
    row.size = sizeof jpeg;
    row.name = "filler";
    row.pixels = pixels;
    row.width = row.height = 1;
  }
  pictureTable.rows[3].name = "logo";
  pictureTable.rows[3].width = 100;
  pictureTable.rows[3].height = 40;
  // This row keeps its data, so the lookup finds it and goes on past it, but without pixels it is
  // reported as incomplete.
  pictureTable.rows[4].name = "broken";
  pictureTable.rows[4].pixels = nullptr;
  pictureTable.rows[4].width = pictureTable.rows[4].height = 0;
  for (int i = 0; i <= 10; ++i) {
    std::snprintf(names[i], sizeof names[i], "pic%d", i);
    PictureRow& row = pictureTable.rows[10 + i];
    row.name = names[i];
    row.width = 50;
    row.height = 20;
  }
}

// Gives each test the picture table, a frame of 1000 x 800 and one view with 20 pixel lines. The
// expected rectangles below are worked out from these numbers.
class MarkupPictures : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    fillTestPictures();
    masterFrame.width = 1000;
    masterFrame.snappedHeight = 800;
    makeViews(1);
    view(0).lineHeight = 20;
  }
  void TearDown() override {
    // The table is global, so it is emptied here to keep the test pictures out of later tests.
    pictureTable = PictureTable{};
    ViewListFixture::TearDown();
  }
  // Runs the markup without a colour row or a target output; the shown text is left in "out" for
  // the test to compare.
  bool apply(int64_t line, const char* text) {
    return view(0).applyLineMarkup(line, text, out, sizeof out, nullptr, 0, 0, nullptr);
  }
  char out[4096] = {};
};

// The lookup goes in table order and stops at the first row without data.
TEST_F(MarkupPictures, LookupInTableOrderUpToTheFirstEmptyRow) {
  pictureTable.rows[6].name = "logo";  // a later row of the same name is never reached
  pictureTable.rows[8].size = 0;       // data without a size is not complete
  pictureTable.rows[8].name = "nosize";
  pictureTable.rows[21] = pictureTable.rows[3];  // a complete row beyond row 20 ...
  pictureTable.rows[21].name = "hidden";
  pictureTable.rows[20].data = nullptr;          // ... which ends the table
  // The index starts at -1 and has to be -1 still when nothing is found. "pic10" sits in row 20
  // itself, the row whose data was removed, so it is lost together with "hidden" behind it;
  // "nosize" has data and does not end the search.
  struct Case {
    const char* name;
    bool found;
    int32_t index;
    bool complete;
  } cases[] = {
      {"logo", true, 3, true},    {"broken", true, 4, false}, {"nosize", true, 8, false},
      {"pic9", true, 19, true},   {"pic10", false, -1, false}, {"hidden", false, -1, false},
      {"Logo", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t index = -1, width = 0, height = 0;
    bool complete = false;
    EXPECT_EQ(findPicture(c.name, &index, &width, &height, &complete), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(complete, c.complete);
  }
}

TEST_F(MarkupPictures, TagShowsTheTextBeforeItAndPlacesThePictureOnce) {
  View& v = view(0);
  v.state.topline = 10;
  EXPECT_TRUE(apply(12, "abc{pic:logo}def"));
  EXPECT_STREQ(out, "abc");
  ASSERT_EQ(v.pictureCount, 1);
  EXPECT_EQ(v.pictures[0].picture, 3);
  EXPECT_EQ(v.pictures[0].rect.left, 1000 - 100 - 50);
  EXPECT_EQ(v.pictures[0].rect.top, 40);
  EXPECT_EQ(v.pictures[0].rect.right, 950);
  EXPECT_EQ(v.pictures[0].rect.bottom, 80);
  // The same picture on another line still counts as markup, but adds no second entry.
  EXPECT_TRUE(apply(13, "again {pic:logo}"));
  EXPECT_EQ(v.pictureCount, 1);
}

// The names differ because a repeated picture would not be counted again. The eleventh tag still
// returns true: the limit affects the placement, not the markup of the line.
TEST_F(MarkupPictures, TheEleventhPictureIsNotPlaced) {
  View& v = view(0);
  for (int i = 0; i < 11; ++i) {
    std::string line = "{pic:pic" + std::to_string(i) + "}";
    EXPECT_TRUE(apply(i, line.c_str()));
  }
  EXPECT_EQ(v.pictureCount, 10);
}

TEST_F(MarkupPictures, UnknownAndIncompletePicturesAreLogged) {
  EXPECT_TRUE(apply(0, "x{pic:nothere}"));
  EXPECT_STREQ(out, "x");
  EXPECT_EQ(logLine(0), "[error] no such pic: nothere");
  EXPECT_TRUE(apply(0, "{pic:broken}"));
  EXPECT_EQ(logLine(0), "[error] incomplete pic: broken");
  EXPECT_EQ(view(0).pictureCount, 0);
}

TEST_F(MarkupPictures, PlacementNeedsRoomAndAVisibleRow) {
  View& v = view(0);
  v.state.topline = 5;
  EXPECT_TRUE(apply(4, "{pic:logo}"));  // above the top line
  masterFrame.width = 249;               // left would be 99
  EXPECT_TRUE(apply(6, "{pic:logo}"));
  EXPECT_EQ(v.pictureCount, 0);
}

// A name of 91 characters is too long for a picture tag, so the tag stays as plain text and the
// line goes on to the link markup, which reduces <<Intro>> to its label.
TEST_F(MarkupPictures, ALongPictureNameMakesTheLineALinkCandidate) {
  std::string name(91, 'p');
  std::string line = "see {pic:" + name + "} <<Intro>>";
  EXPECT_TRUE(apply(0, line.c_str()));
  EXPECT_EQ(std::string(out), "see {pic:" + name + "} Intro");
}

// The shown text keeps only the label: what stands before the slash of a text link, or before the
// bracket of a web link, including a blank there. Link cells get l, or L when a text link contains
// brackets.
TEST_F(Markup, Links) {
  struct Case {
    const char* name;
    const char* line;
    bool result;
    std::string shown;
    std::string codes;   // the first cells of the colour row
    std::string target;  // the web link target with a target output
  } cases[] = {
      {"web link with a target", "go <<http://a.org/x [http://b.org/y]>> now", true,
       "go http://a.org/x  now", "   lllllllllllllll    ", "http://b.org/y"},
      {"web link without brackets", "<<http://a.org>>!", true, "http://a.org!",
       "llllllllllll ", ""},
      {"secure web link with a target", "<<https://a.org[https://a.org/]>>", true,
       "https://a.org", "lllllllllllll", "https://a.org/"},
      {"text link with a pattern", "read <<Intro/Chapter 1*Intro>> first", true,
       "read Intro first", "     lllll      ", ""},
      {"text link without a pattern", "<<Intro>>", true, "Intro", "lllll", ""},
      {"pattern in brackets", "<<Index/[idx]*>>", true, "Index", "LLLLL", ""},
      {"label in brackets", "<<[top]>>", true, "[top]", "LLLLL", ""},
      {"no link", "plain << text", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    View& v = view(0);
    char out[4096];
    char codes[801];
    std::memset(codes, ' ', 800);
    codes[800] = 0;
    EXPECT_EQ(v.applyLineMarkup(0, c.line, out, sizeof out, codes, 800, 0, nullptr), c.result);
    if (!c.result) continue;
    EXPECT_EQ(std::string(out), c.shown);
    EXPECT_EQ(std::string(codes, c.codes.size()), c.codes);
    int64_t target = 0;
    // A second call asks for the target. The value 1 stands for a web link, whose address is then
    // in linkTarget. In the first case the link starts at column 3, yet column 0 is enough to get
    // it.
    v.applyLineMarkup(0, c.line, out, sizeof out, nullptr, 0, 0, &target);
    if (!c.target.empty()) {
      EXPECT_EQ(target, 1);
      EXPECT_STREQ(v.linkTarget, c.target.c_str());
    }
  }
}

// What counts is the shown text with its terminator: "abcdef Intro" needs 13 bytes and fails in
// 12, while "ab cd" needs 6.
TEST_F(Markup, LinkThatDoesNotFitLeavesTheLine) {
  makeViews(1);
  View& v = view(0);
  char out[12];
  EXPECT_FALSE(v.applyLineMarkup(0, "abcdef <<Intro>>", out, sizeof out, nullptr, 0, 0, nullptr));
  EXPECT_TRUE(v.applyLineMarkup(0, "ab <<cd>>", out, sizeof out, nullptr, 0, 0, nullptr));
  EXPECT_STREQ(out, "ab cd");
}

// "Intro" covers columns 5 to 9 of the shown text. With 6 columns scrolled away, columns 6 to 9
// remain and fill cells 0 to 3.
TEST_F(Markup, LinkMarksFollowTheOffset) {
  makeViews(1);
  View& v = view(0);
  v.state.horizontalOffset = 6;
  char out[256];
  char codes[801];
  std::memset(codes, ' ', 800);
  EXPECT_TRUE(v.applyLineMarkup(0, "read <<Intro>> x", out, sizeof out, codes, 800, 0, nullptr));
  EXPECT_EQ(std::string(codes, 6), "llll  ");
}

// Lines: 0 header; help.txt 1..7 with the links on 3 and 4; other.txt 8..11.
constexpr const char* kLinkedTexts =
    ":snapfile zmt,1.0.7,lprefix=:file:\n"
    ":file:\nhelp.txt\n"
    "<<Intro/Chapter 1*Intro>> and <<Rest/Chapter*Rest>>\n"
    "<<Missing/Chapter 9*>>\n"
    "Chapter 1 the Intro\n"
    "Chapter 2 the Rest\n\n"
    ":file:\nother.txt\nChapter 1 Intro elsewhere\n\n";

TEST_F(Markup, TextLinkTargetIsTheFirstMatchingLineOfTheFollowingText) {
  struct Case {
    const char* name;
    int64_t line;    // the marked-up line
    int column;      // the clicked column
    bool result;
    int64_t target;  // -1: left unchanged
  } cases[] = {
      {"first piece begins the line, the next occurs in it", 3, 2, true, 5},
      {"only the first link of a line counts", 3, 14, true, -1},
      {"outside the shown text the target stays", 3, 6, true, -1},
      {"no line of the text matches", 4, 1, false, -1},
      {"the line after the last one does not exist", 11, 1, false, -1},
  };
  TextStore store;
  ASSERT_EQ(feedLines(store, kLinkedTexts), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  // Fails first if an edit of the linked texts shifts the line numbers the cases rely on.
  ASSERT_EQ(std::strncmp(store.lineText(5), "Chapter 1 the Intro", 19), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    View& v = view(0);
    v.store = &store;
    char out[4096];
    int64_t target = -1;
    const char* text = c.line == 11 ? "<<Intro/Chapter 1*>>" : store.lineText(static_cast<int32_t>(c.line));
    EXPECT_EQ(v.applyLineMarkup(c.line, text, out, sizeof out, nullptr, 0, c.column, &target),
              c.result);
    EXPECT_EQ(target, c.target);
  }
}

TEST_F(Markup, TextOfLineFindsTheBlockOfAGlobalLine) {
  TextStore store;
  ASSERT_EQ(feedLines(store, kLinkedTexts), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  makeViews(1);
  View& v = view(0);
  uint8_t index = 0;
  EXPECT_EQ(v.textOfLine(3, nullptr, &index, 1), nullptr) << "no store";
  EXPECT_EQ(index, TextStore::kNoBlock);
  v.store = &store;
  struct Case {
    int64_t line;
    int index;
  } cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 255}, {-1, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Block 1 is passed in for every line, so the result has to follow from the line and not from
    // that block.
    TextBlock* block = v.textOfLine(c.line, store.blockAt(1), &index, 2);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(block, c.index == 255 ? &store.emptyBlock : store.blockAt(c.index));
  }
}

}  // namespace
