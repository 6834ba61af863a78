// view/tests/StatusLineTest.cpp - the find and path lines: search state, messages and their
// expiry, file figures and distances, operator colours and the product title.
#include <gtest/gtest.h>

#include <string>

#include "ComposeTestSupport.h"
#include "PaintTestSupport.h"
#include "base/Clock.h"
#include "config/ConfIds.h"
#include "scripts/BusyGuard.h"
#include "view/ViewStatus.h"

namespace {


// Checks the two bottom rows of a view by composing them and reading back their characters and
// colour codes. A test sets the view's state first, then calls composeStatusLines, then reads the
// find line from the last row but one or the path line from the last row. Composing also changes
// state, as it uses up expired messages and the restored mark, so the number of calls matters. The
// distance and speed settings are global; the fixture saves them, turns them off and puts them
// back.
class StatusLine : public ComposeFixture {
protected:
  void SetUp() override {
    ComposeFixture::SetUp();
    savedMiles = KNConfig::getInt(ConfId::kShowMiles);
    savedSpeed = KNConfig::getInt(ConfId::kShowSpeed);
    KNConfig::setInt(ConfId::kShowMiles, 0);
    KNConfig::setInt(ConfId::kShowSpeed, 0);
    load({{"a.txt", {"foo"}}, {"b.txt", {"bar"}}});
    // This gives the view 100 text columns, on which the fixed column numbers in the tests rest.
    measure(view(0), 10, 100);
  }
  void TearDown() override {
    KNConfig::setInt(ConfId::kShowMiles, savedMiles);
    KNConfig::setInt(ConfId::kShowSpeed, savedSpeed);
    ComposeFixture::TearDown();
  }
  std::string findLine() { return text(view(0), view(0).rows - 2); }
  std::string pathLine() { return text(view(0), view(0).rows - 1); }
  int32_t savedMiles = 0;
  int32_t savedSpeed = 0;
};

TEST_F(StatusLine, PathLineFigures) {
  struct Case {
    const char* name;
    int count;
    int64_t lines;
    int miles;
    // Two thirds of 810 are 540, so the row with 500 loses its distance.
    int width;  // view width against a frame of 810 pixels
    std::string line;
  } cases[] = {
      {"metres", 3, 10000, 0, 810, "path: >< - 3 files selected. 10000 lines, 36 m"},
      {"kilometres", 3, 1000000, 0, 810, "path: >< - 3 files selected. 1000000 lines, 3.6 km"},
      {"miles", 3, 1000000, 1, 810, "path: >< - 3 files selected. 1000000 lines, 2.3 miles"},
      {"narrower than two thirds", 3, 10000, 0, 500, "path: >< - 3 files selected. 10000 lines"},
      {"no match", 0, 0, 0, 810, "path: >< - no matching files."},
      {"texts beyond 127", 200, 1000, 0, 810, "path: >< - 200 files selected. 1000 lines, 4 m"},
  };
  // The distances fit 3.6 mm a line: 10000 lines give 36 m, 1000000 give 3.6 km, and 1000 give 3.6
  // m, shown as 4 m.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    v.width = c.width;
    // The count is kept in one unsigned byte. Read as signed, 200 would turn negative.
    v.state.matchedFileCount = static_cast<uint8_t>(c.count);
    v.state.matchedLineTotal = c.lines;
    v.state.linesSearched = 0;
    KNConfig::setInt(ConfId::kShowMiles, c.miles);
    v.composeStatusLines();
    // Just the beginning is compared, because a wide view has more text at the right of the row.
    EXPECT_EQ(pathLine().substr(0, c.line.size()), c.line);
    // The figures start at the blank after the first full stop. The row without a match has no
    // such blank and skips the colour check.
    size_t figures = c.line.find(". ");
    if (figures != std::string::npos) {
      EXPECT_EQ(codes(v, v.rows - 1, c.line.size()).substr(figures + 1),
                std::string(c.line.size() - figures - 1, 'g'));
    }
  }
}

TEST_F(StatusLine, RightHandInfoAndProductTitle) {
  View& v = view(0);
  v.state.matchedFileCount = 2;
  v.state.matchedLineTotal = 2;
  v.composeStatusLines();
  // R = 100 columns: both go to column 100 - 23 - 3.
  std::string path = pathLine();
  // 74 columns before the info and its 23 characters make 97; the three columns left over are
  // blank and not part of the text read back.
  ASSERT_EQ(path.size(), 97u);
  EXPECT_EQ(path.substr(74), "2 files           Tab=3");
  EXPECT_EQ(codes(v, v.rows - 1, 97).substr(74), std::string(23, 'g'));
  std::string find = findLine();
  EXPECT_EQ(find.substr(74), "Kavrin 1.7.3");
  // The narrower view drops the title and the tab info.
  v.width = 500;
  v.composeStatusLines();
  EXPECT_EQ(findLine().find("Kavrin"), std::string::npos);
  EXPECT_EQ(pathLine().find("Tab="), std::string::npos);
}

TEST_F(StatusLine, PathLineWithoutCountsUsesTheStore) {
  View& v = view(0);
  // 255 is no count but the mark that there is none, so the line falls back to the 2 texts in the
  // store.
  v.state.matchedFileCount = 255;
  v.composeStatusLines();
  EXPECT_EQ(pathLine().substr(0, 20), "path: >< - 2 files. ");
  v.multiTextSeen = 0;
  v.composeStatusLines();
  EXPECT_EQ(pathLine(), "global search.");
  EXPECT_EQ(codes(v, v.rows - 1, 5), "ggggg");
}

TEST_F(StatusLine, FindLineSearchStates) {
  struct Case {
    const char* name;
    const char* mask;
    // 1 is a pending search, shown as a dash, and 2 a running one, shown as a star. With 0 the hit
    // count decides the words.
    uint8_t state;
    uint32_t hits;
    bool caseSensitive;
    std::string line;
  } cases[] = {
      {"pending", "foo", 1, 0, false, "find: >foo< - -"},
      {"running", "foo", 2, 0, false, "find: >foo< - *"},
      {"hits", "foo", 0, 4, false, "find: >foo< - 4 hits."},
      {"hits with case", "foo", 0, 4, true, "find: >foo< - 4 hits, case."},
      {"no hit", "foo", 0, 0, false, "find: >foo< - no hit."},
      {"no hit with case", "foo", 0, 0, true, "find: >foo< - no hit, case"},
      {"empty mask", "", 0, 0, false, "find: >< - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    setFindMask(v, c.mask);
    v.searchState = c.state;
    v.state.hitCount = c.hits;
    v.state.findQuery.caseSensitive = c.caseSensitive;
    v.textAreaWidth = 0;  // no timings, no title
    v.composeStatusLines();
    // The row is read back without its trailing blanks, so the expected text loses them too; this
    // matters for the empty mask.
    EXPECT_EQ(findLine(), c.line.substr(0, c.line.find_last_not_of(' ') + 1));
    // The word "case" has its own colour code, which sets it apart from the rest of the result.
    size_t at = c.line.find("case");
    if (at != std::string::npos) {
      EXPECT_EQ(codes(v, v.rows - 2, at + 4).substr(at), "1111");
    }
  }
}

TEST_F(StatusLine, RestoredStateLeavesOutNoHitOnce) {
  View& v = view(0);
  setFindMask(v, "foo");
  v.textAreaWidth = 0;
  v.bookmarkSession.setStateRestored(true);
  // This composition uses up the restored mark, so the same state gives "no hit" on the next one.
  v.composeStatusLines();
  EXPECT_EQ(findLine(), "find: >foo< -");
  v.composeStatusLines();
  EXPECT_EQ(findLine(), "find: >foo< - no hit.");
}

TEST_F(StatusLine, MessageIsShownUntilTheFirstCompositionAtItsExpiry) {
  View& v = view(0);
  v.textAreaWidth = 0;
  // The leading # is taken off as the message is stored.
  v.msg("#hello", false, true);
  v.composeStatusLines();
  EXPECT_EQ(findLine(), "find: >< - hello");
  EXPECT_STREQ(v.messageLine, "hello");  // 500 ms not over yet
  // Moving the expiry into the past stands in for waiting.
  v.messageExpiry = getTickMs() - 100;   // a composition 600 ms later
  v.composeStatusLines();
  // An expired message is still drawn once and cleared afterwards, so it can't vanish unseen when
  // no composition ran in time.
  EXPECT_EQ(findLine(), "find: >< - hello");
  EXPECT_STREQ(v.messageLine, "");
  v.composeStatusLines();
  EXPECT_EQ(findLine().find("hello"), std::string::npos);
  // Written past msg, the # stays in the buffer, and the composition has to leave it out.
  std::strcpy(v.messageLine, "#marked");
  v.messageExpiry = 0;
  v.composeStatusLines();
  EXPECT_EQ(findLine(), "find: >< - marked");
  EXPECT_STREQ(v.messageLine, "");  // without expiry: cleared at once
}

TEST_F(StatusLine, MachNumberOfTheLastPass) {
  struct Case {
    int64_t ms;
    const char* shown;
  } cases[] = {{500, ", mach 2"}, {5000, ", mach 0.2"}};
  KNConfig::setInt(ConfId::kShowSpeed, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    View& v = view(0);
    setFindMask(v, "foo");
    v.state.hitCount = 1;
    // At 3.6 mm a line, 100000 lines are 360 m. In 500 ms that is 720 m/s, about twice the speed
    // of sound; 5000 ms give a tenth of it.
    v.state.linesSearched = 100000;
    v.state.searchTimeMs = c.ms;
    v.composeStatusLines();
    std::string line = findLine();
    std::string expected = std::string("find: >foo< - 1 hits. ") + std::to_string(c.ms) + " msec" + c.shown;
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    // "find: >foo< - 1 hits." takes 21 columns, so the colour check starts at the blank behind it.
    EXPECT_EQ(codes(v, v.rows - 2, expected.size()).substr(21), std::string(expected.size() - 21, 'g'));
  }
}

TEST_F(StatusLine, OperatorColours) {
  struct Case {
    const char* mask;
    std::string codes;
  } cases[] = {
      {"foo AND bar", "   11111   "},
      {"foo \\AND bar", "   gg       "},
      {"NOT foo", "1111   "},
      {"\\NOT foo", "g       "},
      {"a OR b AND c", " 1111 11111 "},
      {"foo*bar", "   1   "},
      {"foo**bar", "   g    "},
  };
  // An operator is coloured with the blanks around it, so " AND " takes five cells. A backslash or
  // a doubled star makes it plain text: the escaping character gets g and the word or second star
  // stays uncoloured.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    View& v = view(0);
    v.allowOps = 1;
    std::string cells(c.codes.size(), ' ');
    v.colorMaskOperators(c.mask, &cells[0], static_cast<int>(cells.size()));
    EXPECT_EQ(cells, c.codes);
    // With operators switched off, even the escapes stay uncoloured.
    v.allowOps = 0;
    std::string plain(c.codes.size(), ' ');
    v.colorMaskOperators(c.mask, &plain[0], static_cast<int>(plain.size()));
    EXPECT_EQ(plain, std::string(c.codes.size(), ' '));
  }
}

TEST_F(StatusLine, MaskCursorAndOperatorsOnTheRow) {
  View& v = view(0);
  v.allowOps = 1;
  setFindMask(v, "a AND b");
  v.state.findCursor = 2;
  v.textAreaWidth = 0;
  v.composeStatusLines();
  // "find: >" fills columns 0 to 6, so cursor 2 lands on column 9 and its code replaces the
  // operator's there.
  EXPECT_EQ(codes(v, v.rows - 2, 14), "        1e111 ");  // cursor on the A of " AND "
  EXPECT_EQ(v.maskColumns[0][0], 7);
  // The end is exclusive: seven characters of mask from column 7 end at 14.
  EXPECT_EQ(v.maskColumns[0][1], 14);
}

// Drawn, the find line keeps its mask text opaque and lets the background show through the
// cells outside it: the columns the composition recorded are the range the drawing uses.
TEST_F(StatusLine, DrawingLeavesTheCellsOutsideTheMaskTransparent) {
  View& v = view(0);
  setFindMask(v, "ab");
  v.composeStatusLines();
  ASSERT_EQ(findLine().substr(0, 10), "find: >ab<");
  constexpr uint32_t kGrey = 0x808080;
  PixelCanvas canvas(400, 40);
  // Grey differs from the white of an opaque background, so an untouched pixel can be told from a
  // painted one.
  HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  RECT all = {0, 0, 400, 40};
  FillRect(canvas.dc(), &all, grey);
  DeleteObject(grey);
  int clip = 0;
  int row = v.rows - 2;
  // The text of a screen row starts at its second byte, while the colour row has no such offset.
  ASSERT_EQ(v.drawLineChars(canvas.dc(), 0, 0, 20, &clip, v.screenRows[row] + 1,
                            v.colorRows[row], 3), 0);
  // The top pixel row lies above every glyph: only an opaque background paints it.
  for (int x = 0; x < 7 * v.charWidth - 2; ++x) {
    SCOPED_TRACE(x);
    ASSERT_EQ(canvas.at(x, 0), kGrey) << "\"find: >\" is outside the mask";
  }
  // This samples two pixels inside the mask, as the loop above stops two short of it, so the exact
  // edge is left open.
  EXPECT_EQ(canvas.at(7 * v.charWidth + 2, 0), 0xFFFFFFu) << "the mask text is opaque";
}

TEST(StatusHelpers, MaskHasOperators) {
  struct Case {
    const char* mask;
    bool result;
  } cases[] = {{"NOT x", true}, {"TAB x", true}, {"x LEND", false}, {"a LEND b", true},
               {"a OR b", true}, {"a*b", true},  {"plain words", false}, {"NOTE", false}};
  // An operator must be a whole word, so "NOTE" fails, and it needs text behind it: "x LEND" fails
  // where "a LEND b" passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(maskHasOperators(c.mask), c.result);
  }
}

TEST(StatusHelpers, ParseMaskPrefixAndAppend) {
  int kind = 0;
  const char* text = "12START rest";
  // Two digits and the five letters of START are skipped, which makes 7.
  EXPECT_EQ(parseMaskPrefix(text, &kind), text + 7);
  EXPECT_EQ(kind, 1);
  // The preset 9 shows that digits without a keyword are skipped but leave kind untouched.
  kind = 9;
  const char* digits = "45 x";
  EXPECT_EQ(parseMaskPrefix(digits, &kind), digits + 2);
  EXPECT_EQ(kind, 9);
  char buffer[16] = "abc";
  // 16 bytes hold 15 characters and the terminator, so 12 of the 13 new ones fit behind "abc".
  appendStatusText(buffer, sizeof buffer, "%s", "defghijklmnop");
  EXPECT_STREQ(buffer, "abcdefghijklmno");  // cut at the size
  appendStatusText(buffer, sizeof buffer, "%s", "x");
  EXPECT_STREQ(buffer, "abcdefghijklmno");  // fewer than 10 bytes left
}

}  // namespace

namespace {

// The right-hand info follows the position highlight's tracked place, and a running user
// command takes the find line's note before everything else.
TEST_F(StatusLine, TrackedPositionAndWaitingCommand) {
  View& v = view(0);
  v.state.matchedFileCount = 2;
  v.state.matchedLineTotal = 2;
  struct Case {
    const char* name;
    int highlight;
    int64_t lineInText;
    int32_t column;   // counted from 1, 0 none
    const char* info;
  } cases[] = {
      {"highlight with a tracked place", 1, 12, 5, "011:005"},
      {"highlight without a tracked place", 1, -1, -1, "2 files"},
      {"tracked place without highlight", 0, 12, 5, "2 files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v.positionHighlight = static_cast<uint8_t>(c.highlight);
    v.pointerLineInText = c.lineInText;
    v.pointerColumn = c.column;
    v.composeStatusLines();
    EXPECT_EQ(pathLine().substr(74, std::string(c.info).size()), c.info);
  }
  v.positionHighlight = 0;
  // The message is pending on purpose, to show that the waiting note goes before it.
  v.msg("a note", false, false);
  {
    BusyGuard running;
    v.composeStatusLines();
    EXPECT_EQ(findLine().substr(0, 37), "find: >< - waiting for user command. ");
  }
  // The guard has gone out of scope, and with it the note.
  v.composeStatusLines();
  EXPECT_EQ(findLine().find("waiting"), std::string::npos);
}

}  // namespace
