// view/tests/ComposeTest.cpp - screen composition: header and title rows, the text rows and the
// colour codes of hits, highlights, marks, selections and the file structure.
#include <gtest/gtest.h>

#include <string>

#include "ComposeTestSupport.h"
#include "config/ConfIds.h"
#include "editor/TextEditor.h"
#include "search/FilterView.h"
#include "base/Clock.h"
#include "config/StartMode.h"
#include "view/FileSelection.h"
#include "view/SyntaxColouring.h"
#include "view/ViewFilter.h"
#include "view/ViewCompose.h"

namespace {

using Compose = ComposeFixture;

// The line numbers listed below the table are used as literal top lines, selected lines and rows
// in many tests, so adding or removing a line here shifts their expectations. The capital F in
// "more Foo" is there for the case-insensitive hit.
const std::vector<TestText> kTwoTexts = {
    {"src\\a.txt", {"alpha foo", "beta", "foo gamma foo"}},
    {"doc\\b.txt", {"nothing", "more Foo"}},
};
// Lines: 0 header, 1 ":file:", 2 "src\a.txt", 3 alpha foo, 4 beta, 5 foo gamma foo, 6 "",
// 7 ":file:", 8 "doc\b.txt", 9 nothing, 10 more Foo, 11 "".

TEST_F(Compose, HeaderRowCount) {
  // The two heights sit on either side of a limit: at 21 pixels the assist area needs two text
  // rows, at 22 one row is enough. Without assist the line height plays no part here.
  struct Case {
    const char* name;
    int assist;
    int lineHeight;
    int expected;
  } cases[] = {{"no assist", 0, 16, 0}, {"assist, 21 pixels", 1, 21, 2}, {"assist, 22 pixels", 1, 22, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    view(0).lineHeight = c.lineHeight;
    EXPECT_EQ(view(0).headerRowCount(), c.expected);
  }
}

TEST_F(Compose, TitleRowByTopLine) {
  struct Case {
    const char* name;
    int assist;
    int32_t top;
    bool titleRow;          // a title row is shown
    std::string firstText;  // text of the first row after the header rows
    std::string nextText;   // text of the row after it
  } cases[] = {
      {"top 0: an empty title row", 0, 0, true, "", ":file:"},
      {"top 1: an empty title row", 0, 1, true, "", "src\\a.txt"},
      {"top 2: no title row", 0, 2, false, "src\\a.txt", "alpha foo"},
      {"inside a text: its name", 0, 3, true, "src\\a.txt", "beta"},
      {"on a header line: no name", 0, 7, false, ":file:", "doc\\b.txt"},
      {"assist, top 0: none", 1, 0, false, ":file:", ""},
      {"assist, inside a text", 1, 4, true, "src\\a.txt", "foo gamma foo"},
  };
  load(kTwoTexts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    View& v = view(0);
    v.state.topline = c.top;
    v.recompose(1);
    int first = v.headerRowCount();
    EXPECT_EQ(v.titleRowShown, c.titleRow ? 1 : 0);
    EXPECT_EQ(text(v, first), c.firstText);
    // With assist the line after the title depends on how many header rows there are, so the
    // following row is compared only without it.
    if (c.assist == 0) {
      EXPECT_EQ(text(v, first + 1), c.nextText);
    }
    if (c.titleRow) {
      EXPECT_EQ(v.rowKinds[first], 1);
      // A title row carries blank codes over the full 800 cells, not just under its text.
      EXPECT_EQ(codes(v, first, 800), std::string(800, ' '));
    }
  }
}

TEST_F(Compose, LongTitleKeepsItsTail) {
  // The name has 3 + 100 + 8 = 111 characters, well over the 60 columns that fit, so the title
  // must drop the front and keep the last 60: 52 times d and the 8 characters of "\end.txt".
  std::string name = "C:\\" + std::string(100, 'd') + "\\end.txt";
  load({{name, {"one", "two"}}});
  View& v = view(0);
  v.state.topline = 3;
  v.recompose(2);
  // (490 - 10) / 8 = 60 columns.
  EXPECT_EQ(text(v, 0), name.substr(name.size() - 60));
  EXPECT_EQ(codes(v, 0, 800), std::string(800, ' '));
}

TEST_F(Compose, TitleOfAWideRowIsCutAt800Characters) {
  // With 1204 characters and room for more than 800 columns, the row length is the limit that
  // applies. The last 800 characters remain, which puts "tail" in cells 796 to 799.
  std::string name(1200, 'n');
  name += "tail";
  load({{name, {"one"}}});
  View& v = view(0);
  measure(v, 10, 790);
  v.clientWidth = 20000;  // more columns than a row holds
  v.state.topline = 3;
  v.recompose(2);
  EXPECT_EQ(text(v, 0).size(), 800u);
  EXPECT_EQ(text(v, 0).substr(796), "tail");
}

TEST_F(Compose, FilteredViewTitleIsGreyBand) {
  load(kTwoTexts);
  View& v = view(0);
  ASSERT_EQ(v.openFilter(2, true), 0);
  v.recompose(3);
  EXPECT_EQ(text(v, 0), FilterView::kFileListTitle);
  // The band covers all 800 cells, so the colour runs on to the right of the title text.
  EXPECT_EQ(codes(v, 0, 800), std::string(800, 'h'));
}

TEST_F(Compose, TextRowCodes) {
  // The expected codes are one character per visible cell: x for hits and the marked line, f for
  // file structure lines, m for the selected line, s for a selection, @ for a reselected word or
  // the flash line, and a blank for no colour.
  struct Case {
    const char* name;
    void (*setUp)(View&);
    int row;
    std::string text;
    std::string codes;
  } cases[] = {
      {"hits of the find mask", [](View& v) { setFindMask(v, "foo"); }, 5, "foo gamma foo",
       "xxx       xxx"},
      {"hits ignore case", [](View& v) { setFindMask(v, "foo"); }, 10, "more Foo", "     xxx"},
      {"header line", [](View&) {}, 7, ":file:", "ffffff"},
      {"the name line after it", [](View&) {}, 8, "doc\\b.txt", "fffffffff"},
      {"plain line", [](View&) {}, 9, "nothing", "       "},
      {"selected line", [](View& v) { v.selectedLine = 4; }, 4, "beta", "mmmm"},
      {"marked line: its visible span", [](View& v) { v.markedLine = 5; }, 5, "foo gamma foo",
       "xxxxxxxxxxxxx"},
      {"selection within a line", [](View& v) {
         // Both end columns belong to the selection: 2 to 4 colours three cells.
         v.selection.startLine = 3;
         v.selection.startColumn = 2;
         v.selection.endColumn = 4;
       }, 3, "alpha foo", "  sss    "},
      {"selection from > to marks nothing", [](View& v) {
         // A start column behind the end column is not swapped; the row stays without selection
         // codes.
         v.selection.startLine = 3;
         v.selection.startColumn = 5;
         v.selection.endColumn = 2;
       }, 3, "alpha foo", "         "},
      {"multi-line selection marks whole rows", [](View& v) {
         v.selection.startLine = 3;
         v.selection.endLine = 4;
       }, 4, "beta", "ssss"},
      {"reselected word", [](View& v) {
         // The end column is inclusive here too, so 4 to 8 covers the five letters of gamma.
         v.reselection.line = 5;
         v.reselection.startColumn = 4;
         v.reselection.endColumn = 8;
       }, 5, "foo gamma foo", "    @@@@@    "},
      {"copy flash line", [](View& v) { v.flashLine = 3; }, 3, "alpha foo", "@@@@@@@@@"},
      {"horizontal offset", [](View& v) {
         // Codes shift together with the text: gamma begins at column 4 of the line and, after an
         // offset of 2, in cell 2 of the row.
         setFindMask(v, "gamma");
         v.state.horizontalOffset = 2;
       }, 5, "o gamma foo", "  xxxxx    "},
  };
  load(kTwoTexts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets fields that would colour the rows of the next one, so it starts from a fresh
    // view. The reference is taken after that call.
    freshView();
    measure(view(0), 14, 60);
    View& v = view(0);
    v.state.topline = 0;
    c.setUp(v);
    v.recompose(4);
    EXPECT_EQ(text(v, c.row), c.text);
    EXPECT_EQ(shownCodes(v, c.row), c.codes);
  }
}

TEST_F(Compose, FlashLineEndsAfterItsDeadline) {
  load(kTwoTexts);
  View& v = view(0);
  v.focusMarkLine = 4;
  v.focusMarkUntil = getTickMs() + 100000;
  v.recompose(5);
  EXPECT_EQ(codes(v, 4, 4), std::string(4, ColorCode::kFlash));
  // A deadline in the past makes the next composition drop the colour and also reset the line to
  // -1, so the expiry needs no separate call.
  v.focusMarkUntil = getTickMs() - 1;
  v.recompose(5);
  EXPECT_EQ(codes(v, 4, 4), "    ");
  EXPECT_EQ(v.focusMarkLine, -1);
}

TEST_F(Compose, FlashLineNeverAppliesToLineZero) {
  load(kTwoTexts);
  View& v = view(0);
  v.state.topline = 0;
  KNConfig::setInt(ConfId::kAssist, 0);
  v.titleRowShown = 0;
  v.focusMarkLine = 0;
  v.focusMarkUntil = getTickMs() + 100000;
  v.recompose(5);
  EXPECT_EQ(v.focusMarkLine, 0);  // never applied, never cleared
}

TEST_F(Compose, WordHighlightCodes) {
  load({{"w.txt", {"red Green blue other orange"}}});
  View& v = view(0);
  // An entry is a kind followed by a word. A kind that names a colour gives that colour; "any" and
  // "custom" name none and take codes 58 and 59 in the order they were added. The word does not
  // choose the colour: "any red" yields 58, not the 22 of "red". The last entry has a kind but no
  // word and is still accepted.
  for (const char* entry : {"any red", "orange orange", "Green Green", "custom blue", "wcf"})
    ASSERT_EQ(v.highlightList()->addEntry(entry), 0);
  v.recompose(6);
  // Row 3 is the first content line. Its 27 cells hold red at 0, Green at 4, blue at 10, other at
  // 15 and orange at 21, which gives the offsets below.
  std::string row = codes(v, 3, 27);
  EXPECT_EQ(row.substr(0, 3), std::string(3, 58));     // first entry of kind any
  EXPECT_EQ(row.substr(4, 5), std::string(5, 17));     // "Green"
  EXPECT_EQ(row.substr(10, 4), std::string(4, 59));    // the second kind without a colour
  EXPECT_EQ(row.substr(21, 6), std::string(6, 60));    // orange
  EXPECT_EQ(row.substr(15, 5), "     ");                // "other": no entry
}

TEST_F(Compose, AltOverWordIgnoresCaseUnlessMarkcase) {
  load({{"t.txt", {"Word word WORD"}}});
  View& v = view(0);
  // The word and its active flag live outside the view, so switching the flag off removes the
  // marks at the next composition although the word is still set.
  std::strcpy(inputState.altOverWord, "word");
  inputState.wordDisplayActive = true;
  config.wordShowDelay = 500;
  v.recompose(7);
  EXPECT_EQ(shownCodes(v, 3), "@@@@ @@@@ @@@@");
  v.markCase = 1;
  v.recompose(7);
  EXPECT_EQ(shownCodes(v, 3), "     @@@@     ");
  inputState.wordDisplayActive = false;
  v.recompose(7);
  EXPECT_EQ(shownCodes(v, 3), "              ");
}

TEST_F(Compose, TabsInHits) {
  // With a tab size of 4 the TAB after the first letter fills cells 1 to 3. When shown, its first
  // cell is coded T, the others t, and a blank is coded u. When not shown, the last cell of the
  // TAB keeps the TAB character in both text and codes, and the cells before it are blank.
  struct Case {
    const char* name;
    const char* line;
    bool showTabs;
    const char* mask;
    std::string text;
    std::string codes;
  } cases[] = {
      {"shown TABs and blanks stay inside a hit", "a\tfoo b", true, "foo", "a   foo b",
       " Tttxxxu "},
      // The marks of the unexpanded hit skip the TAB cells.
      {"a TAB-keeping mask marks around the TAB", "x\tbeta\tfoo", false, "beta TAB foo",
       "x  \tbeta   \tfoo", "   \txxxx   \txxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load({{"tabs.txt", {c.line}}});
    View& v = freshView();
    measure(v, 10, 60);
    v.state.tabSize = 4;
    v.showTabs = c.showTabs;
    v.allowOps = 1;
    setFindMask(v, c.mask);
    v.recompose(8);
    EXPECT_EQ(text(v, 3), c.text);
    EXPECT_EQ(shownCodes(v, 3), c.codes);
  }
}

TEST_F(Compose, ListOfFilesRowsAreFileCoded) {
  load(kTwoTexts);
  View& v = view(0);
  ASSERT_EQ(v.openFilter(2, true), 0);
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  v.recompose(10);
  // Empty rows are skipped in the loop, so this count is what makes the test fail if the list
  // shows no names. One row per loaded text is expected.
  int named = 0;
  // Row 0 is the title band, and the find line sits at rows - 2, so the list rows lie between
  // them.
  for (int row = 1; row < v.rows - 2; ++row) {
    SCOPED_TRACE(row);
    if (text(v, row).empty()) continue;
    ++named;
    EXPECT_EQ(codes(v, row, 800), std::string(800, 'f'));
  }
  EXPECT_EQ(named, 2);
}

TEST_F(Compose, FilteredViewMarksHitsOnlyWithItsToggle) {
  load(kTwoTexts);
  View& v = view(0);
  setFindMask(v, "gamma");
  ASSERT_EQ(v.openFilter(1, true), 0);
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  // A filtered view does not place lines at their store numbers, so the row is found by its text.
  // The value -1 stops the test before it is used as a row.
  int hitRow = -1;
  v.recompose(11);
  for (int row = 0; row < v.rows - 2; ++row)
    if (text(v, row) == "foo gamma foo") hitRow = row;
  ASSERT_GE(hitRow, 0);
  EXPECT_EQ(shownCodes(v, hitRow), "    xxxxx    ");
  // The toggle takes effect at composition; the filter does not have to be updated again.
  v.hitsInFilter = 0;
  v.recompose(11);
  EXPECT_EQ(shownCodes(v, hitRow), "             ");
}

TEST_F(Compose, ExcludedTextIsGreyedAndItsHeaderIsNotFileCoded) {
  load(kTwoTexts);
  View& v = view(0);
  measure(v, 14, 60);
  v.markExcluded = 1;
  v.pathSelection = 1;
  // The mask selects src\a.txt, so doc\b.txt is the excluded text. Its header line, coded f in an
  // ordinary view, must then carry the grey code instead.
  std::strcpy(v.state.pathMask, "src");
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  v.recompose(12);
  EXPECT_EQ(shownCodes(v, 4), "    ");           // beta, in the selected text
  EXPECT_EQ(shownCodes(v, 7), "______");         // header of the excluded text
  EXPECT_EQ(shownCodes(v, 9), "_______");
  startSwitches.syntaxHighlighting = 0;
  v.recompose(12);
  // The switch is shared beyond this view, so it is restored before the check.
  startSwitches.syntaxHighlighting = 1;
  EXPECT_EQ(shownCodes(v, 9), "       ");        // no greying without syntax colouring
}

TEST_F(Compose, TextsBeyond127AreSelectedAndGreyedByTheirOwnEntry) {
  std::vector<TestText> texts;
  for (int i = 1; i <= 200; ++i) {
    char name[16];
    // Even numbers give names that match the mask "even", so 100 of the 200 texts are selected and
    // a text's number tells whether it is.
    std::snprintf(name, sizeof name, "%s%03d.txt", i % 2 ? "odd" : "even", i);
    texts.push_back({name, {"line"}});
  }
  load(texts);
  View& v = view(0);
  v.markExcluded = 1;
  v.pathSelection = 1;
  std::strcpy(v.state.pathMask, "even");
  ASSERT_EQ(v.fsmBuild(true, 0), 0);
  EXPECT_EQ(v.state.matchedFileCount, 100);
  // 127 is the largest value of a signed byte. The cases on both sides of it fail if a text number
  // or its entry is cut to that size.
  struct Case {
    int text;
    bool selected;
  } cases[] = {{127, false}, {128, true}, {129, false}, {200, true}, {199, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(v.fsmSelected(c.text), c.selected);
    // Each text has 4 lines; line 2 of a text is its content line, shown in row 1.
    v.state.topline = store.blockAt(c.text)->firstLine + 2 - 1;
    v.recompose(13);
    EXPECT_EQ(text(v, 1), "line");
    EXPECT_EQ(shownCodes(v, 1), c.selected ? "    " : "____");
  }
  // Stepping skips the unselected odd texts in both directions, and the step behind the last
  // selected text returns the end value rather than wrapping round.
  EXPECT_EQ(fsmnext(&v, 126), 128);
  EXPECT_EQ(fsmnext(&v, 198), 200);
  EXPECT_EQ(fsmnext(&v, 200), kNoMoreTexts);
  EXPECT_EQ(fsmprev(&v, 130), 128);
}

TEST_F(Compose, LastTextRowGoesBelowTheScreen) {
  load(kTwoTexts);
  View& v = view(0);
  v.rows = 6;
  v.state.topline = 3;
  v.recompose(14);
  // Rows 1..3 show lines 4..6, row 4 (the find line) is the status, line 7 goes to row 6.
  EXPECT_EQ(text(v, 1), "beta");
  EXPECT_EQ(text(v, 6), ":file:");
  EXPECT_EQ(text(v, 4).substr(0, 7), "find: >");
}

TEST_F(Compose, LinesBeyondTheEndAreBlank) {
  load(kTwoTexts);
  View& v = view(0);
  v.rows = 20;
  v.state.topline = 9;
  v.recompose(15);
  EXPECT_EQ(text(v, 1), "more Foo");
  EXPECT_EQ(text(v, 5), "");
  // Such a row has no codes at all, unlike a title row, which is padded to 800 blanks.
  EXPECT_EQ(codes(v, 5, 800), "");
  EXPECT_EQ(v.allBlankRowsShown, 0);
}

TEST_F(Compose, BusyReloadKeepsTheRows) {
  load(kTwoTexts);
  View& v = view(0);
  v.recompose(16);
  std::string before = text(v, 4);
  // The planted text differs from what composition would write, so it survives only if the busy
  // state leaves the rows alone.
  v.setScreenLine(4, "kept", false, 0, 0);
  busyKind = 2;
  v.recompose(16);
  busyKind = 0;
  EXPECT_EQ(text(v, 4), "kept");
  EXPECT_EQ(before, "beta");
}

TEST_F(Compose, VisibleSpan) {
  // The result is the number of cells from the first to the last non-blank character in the
  // visible window, and start counts from the horizontal offset. For "  abcdef" with offset 4 the
  // window begins at c, so the span is 4 cells from 0.
  struct Case {
    const char* name;
    const char* line;
    int offset;
    int columns;
    int result;
    int start;
  } cases[] = {
      {"plain", "  abc  ", 0, 80, 3, 2},
      {"left of the offset", "abc", 5, 80, 0, 0},
      {"cut by the offset", "  abcdef", 4, 80, 4, 0},
      {"beyond the columns", "          x", 0, 10, 0, 0},
      {"cut at the columns", "abcdefghij", 0, 4, 4, 0},
      {"blanks and TABs only", " \t ", 0, 80, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    v.state.horizontalOffset = c.offset;
    v.visibleColumns = c.columns;
    // Both begin at 0, so the cases without a span hold whether or not the call writes to them.
    int start = 0, length = 0;
    EXPECT_EQ(v.visibleSpan(c.line, &start, &length), c.result);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.result);
  }
}

TEST_F(Compose, ContextIndent) {
  // A minimum of -1 means that no indent has been met yet; the first indented line sets it without
  // counting as context. After that a line counts when it is indented less, and it lowers the
  // minimum: 2 against 4 returns true and leaves 2. An unindented short line lowers the minimum to
  // 0 even when it does not count.
  struct Case {
    const char* name;
    const char* text;
    int minIndent;
    bool countShort;
    bool result;
    int minAfter;
  } cases[] = {
      {"blank text", "    ", 3, true, false, 3},
      {"unindented long line", "class Foo", 5, false, true, 0},
      {"unindented short line", "x", 5, false, false, 0},
      {"unindented short line counted", "x", 5, true, true, 0},
      {"first indented line only sets", "   int a;", -1, true, false, 3},
      {"less indented", "  while (x)", 4, false, true, 2},
      {"more indented", "      y = 1;", 4, true, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int minIndent = c.minIndent;
    bool stop = false;
    EXPECT_EQ(view(0).contextIndent(c.text, &minIndent, c.countShort, &stop, 0), c.result);
    EXPECT_EQ(minIndent, c.minAfter);
    EXPECT_FALSE(stop);
  }
}

TEST(ComposeHelpers, ContainsAnyWord) {
  // Blanks separate the words, quotes keep a blank inside one, and a single match is enough. A
  // word that begins with a dot must end the name: ".c" occurs in main.cpp but does not match
  // because "pp" follows.
  struct Case {
    const char* name;
    const char* wordList;
    bool result;
  } cases[] = {
      {"empty list", "", false},
      {"a word anywhere, without case", "SRC", true},
      {"an extension ends the name", ".CPP", true},
      {"an extension elsewhere", ".c", false},
      {"a star word anywhere", "main*", true},
      {"a quoted word with a blank", "\"my src\"", true},
      {"none of the words", "doc test", false},
      {"second word", "doc .cpp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(containsAnyWord("c:\\my src\\main.cpp", c.wordList), c.result);
  }
  EXPECT_FALSE(containsAnyWord("a.c", ".cpp"));  // a name shorter than the word
}

TEST(ComposeHelpers, ColorCodeOfName) {
  // Case is part of the name: the capitalised and the lower-case form are two colours six codes
  // apart, as 16 and 22 for red. Other spellings give 0, as do highlight kinds that are not
  // colours.
  EXPECT_EQ(colorCodeOfName("Red"), 16);
  EXPECT_EQ(colorCodeOfName("Magenta"), 21);
  EXPECT_EQ(colorCodeOfName("red"), 22);
  EXPECT_EQ(colorCodeOfName("magenta"), 27);
  EXPECT_EQ(colorCodeOfName("orange"), 60);
  EXPECT_EQ(colorCodeOfName("RED"), 0);
  EXPECT_EQ(colorCodeOfName("any"), 0);
}

TEST(ComposeHelpers, FillColorCodesStaysInsideTheRow) {
  // A row has 800 cells; the two extra bytes show a write past its end. Nothing terminates the
  // array, so the strings below are built with explicit lengths.
  char row[802];
  std::memset(row, '.', sizeof row);
  fillColorCodes(row, 798, 'x', 2);
  EXPECT_EQ(std::string(row + 797, 4), ".xx.");
  // A range that does not fit is refused as a whole, not clipped: cell 799 stays unchanged too. A
  // negative start or count also writes nothing.
  fillColorCodes(row, 799, 'y', 2);   // would end at 801
  fillColorCodes(row, -1, 'y', 2);
  fillColorCodes(row, 5, 'y', -1);
  EXPECT_EQ(std::string(row, 800).find('y'), std::string::npos);
}

TEST_F(Compose, MarkingStopsAtItsThousandthSearch) {
  std::string many;
  // 1200 repeats exceed the limit of a thousand searches for both the find mask and the word under
  // the mouse, and give a line of 3600 characters, far longer than a row.
  for (int i = 0; i < 1200; ++i) many += "ab ";
  load({{"many.txt", {many}}});
  View& v = view(0);
  setFindMask(v, "ab");
  std::strcpy(inputState.altOverWord, "b");
  inputState.wordDisplayActive = true;
  config.wordShowDelay = 100;
  // Trace mode is on just for this composition, so that the two messages counted below are logged.
  engine.traceMode = true;
  v.recompose(17);
  engine.traceMode = false;
  EXPECT_EQ(logCount("[error] bail (2)"), 1);
  EXPECT_EQ(logCount("[error] bail (3)"), 1);
  // Hits far beyond the row are found but not marked; the row's last hit ends in cell 799.
  EXPECT_EQ(codes(v, 3, 800).substr(795), "x@ x@");
}

TEST_F(Compose, InterleavedColoursAreCopiedOnlyWithSyntaxColouring) {
  // The first line declares that each text line is followed by a line of colour letters. Neither
  // the declaration nor the letters take up a row, so row 3, the first content row, shows "ab
  // cd". The letters r, g and b become codes 0, 1 and 2.
  load({{"c.txt", {"<interleaved-attributes-text version=\"1.0\" prefix=\"\">", "ab\tcd", "rg bb"}}});
  View& v = view(0);
  v.state.tabSize = 4;
  v.recompose(18);
  EXPECT_EQ(text(v, 3), "ab  cd");
  EXPECT_EQ(shownCodes(v, 3), "01  22");  // the TAB's code expands like the text
  startSwitches.syntaxHighlighting = 0;
  v.recompose(18);
  startSwitches.syntaxHighlighting = 1;
  EXPECT_EQ(shownCodes(v, 3), "      ");
}

TEST_F(Compose, HitsWhileEditing) {
  struct Case {
    const char* name;
    int hieditres;
    int assist;
    std::string codes;
  } cases[] = {
      {"hieditres on", 1, 0, "      xxx"},
      {"hieditres off", 0, 0, "         "},
      {"assist on", 1, 1, "         "},
  };
  load(kTwoTexts);
  // This setting outlives the view, so it is saved here and put back after the last case.
  int saved = KNConfig::getInt(ConfId::kHighEditResults);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = view(0);
    KNConfig::setInt(ConfId::kHighEditResults, c.hieditres);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    v.lineHeight = 30;  // one header row with assist
    v.state.topline = 3 - v.headerRowCount() - 1;
    setFindMask(v, "foo");
    TextEditor standIn;  // a view that edits; an editor without a text is not read
    v.editSession.setActive(&standIn);
    v.recompose(19);
    v.editSession.setActive(nullptr);
    int row = v.headerRowCount() + 1;
    EXPECT_EQ(text(v, row), "alpha foo");
    EXPECT_EQ(shownCodes(v, row), c.codes);
  }
  KNConfig::setInt(ConfId::kHighEditResults, saved);
}

TEST_F(Compose, SyntaxCarryStaysInsideTheText) {
  load(kTwoTexts);
  View& v = view(0);
  EXPECT_EQ(syntaxCarryTarget(&v, 4), 5);
  EXPECT_EQ(syntaxCarryTarget(&v, 6), -1);   // the last line of the first text
  EXPECT_EQ(syntaxCarryTarget(&v, 11), -1);  // the last line of the store
}

}  // namespace
