// view/tests/SelectionTest.cpp - the mouse selection of a window-less view: tracking with word
// completion, the actions of the release letters, the modifier releases, the word picking and
// the limits of rows and lines while the store changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "SearchTestSupport.h"
#include "base/Strings.h"
#include "base/StringTable.h"
#include "config/ConfIds.h"
#include "controls/Clipboard.h"
#include "view/InputState.h"
#include "view/TestScreen.h"
#include "SystemClipboard.h"

namespace {

const std::vector<TestText> kTexts = {
    {"one.txt", {"alpha_beta9 gamma delta", "   ", "second line  ", "third\tline", "last one"}},
};

void emptyClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

class Selecting : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    resetInputState();
    clip.reset();
    KNConfig::setInt(ConfId::kTrimOnCopy, 1);
    KNConfig::setInt(ConfId::kTrimKeepFirst, 0);
    load(kTexts);
    fresh();
    emptyClipboard();
  }
  void TearDown() override {
    KNConfig::setInt(ConfId::kTrimOnCopy, 0);
    KNConfig::setInt(ConfId::kTrimKeepFirst, 0);
    if (StringTable* list = view(0).highlightList()) list->resetEntries();
    clip.reset();
    resetInputState();
    SearchViewFixture::TearDown();
  }
  View& fresh() {
    View& v = freshView();
    v.lineHeight = 16;
    v.charWidth = 8;
    v.textLeft = 10;
    v.textTop = 8;
    v.clientWidth = 800;
    v.clientHeight = 8 + 16 * 20;
    v.rows = 20;
    return v;
  }
  // The global line that holds the text.
  int64_t lineOf(const char* text) {
    View& v = view(0);
    // The store keeps its own blanks at the end of a line.
    for (int64_t i = 0; i < v.lineCount(2); ++i)
      if (rightTrimmed(v.lineText(i, 0)) == rightTrimmed(text)) return i;
    ADD_FAILURE() << "no line " << text;
    return -1;
  }
  static std::string rightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  static std::string span(const View& v) {
    return std::to_string(v.selection.startColumn) + ".." + std::to_string(v.selection.endColumn);
  }
};

TEST_F(Selecting, TrackingCompletesWordsExceptForExactCharacters) {
  struct Case {
    const char* name;
    int mode;
    std::vector<int> columns;  // the press, then the drag positions
    const char* span;
  } cases[] = {
      {"a press inside a word takes the word with underscore and digit", 0, {3}, "0..10"},
      {"a drag to the next word takes both words", 0, {3, 13}, "0..16"},
      {"a drag only grows the selection", 0, {13, 3, 14}, "0..16"},
      {"exact characters stay as they were dragged", 2, {3, 6}, "3..6"},
      {"a press on a blank selects nothing", 0, {11}, "-1..-1"},
      {"a press beyond the text keeps nothing", 0, {60}, "-1..-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    int64_t line = lineOf("alpha_beta9 gamma delta");
    for (int column : c.columns) v.trackSelection(line, column, c.mode, 2);
    EXPECT_EQ(span(v), c.span);
    EXPECT_EQ(v.selection.startLine, line);
    EXPECT_EQ(v.selection.endLine, -1);
  }
}

TEST_F(Selecting, HorizontalOffsetCountsInTheColumns) {
  View& v = view(0);
  v.state.horizontalOffset = 12;
  v.trackSelection(lineOf("alpha_beta9 gamma delta"), 1, 0, 2);  // on "gamma"
  EXPECT_EQ(span(v), "12..16");
}

TEST_F(Selecting, APressOnAnotherLineSelectsWholeLines) {
  View& v = view(0);
  int64_t first = lineOf("third\tline");
  int64_t second = lineOf("alpha_beta9 gamma delta");
  v.trackSelection(first, 2, 0, 2);
  v.trackSelection(second, 0, 0, 2);
  EXPECT_EQ(v.selection.startLine, second);
  EXPECT_EQ(v.selection.endLine, first);
  EXPECT_EQ(span(v), "-1..-1");
}

TEST_F(Selecting, TheActionLettersReachTheirOperations) {
  makeViews(2);
  for (int i = 0; i < 2; ++i) view(i).store = &store;
  struct Case {
    const char* name;
    int mode;
    bool search;
    bool bookmark;
    char letter;
    int result;
    const char* clipboard;  // null: not written
    const char* findMask;   // of this view; null: unchanged
    const char* rightMask;  // of the right view
    const char* message;    // this view's message line
    bool highlighted;
  } cases[] = {
      {"c copies the phrase", 0, false, false, 'c', 0, "gamma", nullptr, nullptr, nullptr, false},
      {"x only extracts", 0, false, false, 'x', 3, nullptr, nullptr, nullptr, nullptr, false},
      {"w adds the phrase to the highlights", 2, false, false, 'w', 0, nullptr, nullptr, nullptr, nullptr, true},
      {"search in mode 0 fills this view's find mask", 0, true, false, 'l', 0, nullptr, "gamma", nullptr, nullptr, false},
      {"search in mode 1 sends it to the right view", 1, true, false, 'l', 0, nullptr, nullptr, "gamma", nullptr, false},
      {"y copies and finds no editor", 5, false, false, 'y', 0, "gamma", nullptr, nullptr, "no nearby editor found.", false},
      {"a refused bookmark says nothing", 1, false, true, 'a', 0, nullptr, nullptr, nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyClipboard();
    View& v = view(0);
    View& right = view(1);
    v.messageLine[0] = 0;
    v.state.findQuery.maskText[0] = 0;
    right.state.findQuery.maskText[0] = 0;
    if (StringTable* list = v.highlightList()) list->resetEntries();
    v.resetSelection(0);
    v.trackSelection(lineOf("alpha_beta9 gamma delta"), 13, 0, 2);
    ASSERT_EQ(span(v), "12..16");
    v.selection.mode = c.mode;
    EXPECT_EQ(v.applySelection(c.search, c.bookmark, c.letter, 0), c.result);
    EXPECT_EQ(systemClipboardText(), c.clipboard ? c.clipboard : "(no text)");
    if (c.findMask) { EXPECT_STREQ(v.state.findQuery.maskText, c.findMask); }
    EXPECT_STREQ(right.state.findQuery.maskText, c.rightMask ? c.rightMask : "");
    if (c.message) { EXPECT_STREQ(v.messageLine, c.message); }
    StringTable* list = v.highlightList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numberOfEntries() > 0, c.highlighted);
    if (c.result == 3)
      EXPECT_STREQ(v.selectedWord, "gamma");
    else
      EXPECT_EQ(v.selection.startLine, -1);  // applied selections are reset
  }
}

TEST_F(Selecting, SeveralLinesAreCopiedTrimmedAndJoined) {
  struct Case {
    const char* name;
    int trim;
    int keepFirst;
    const char* text;
  } cases[] = {
      {"trimmed lines", 1, 0, "\r\nsecond line\r\nthird\tline\r\n"},
      {"one trailing blank kept off", 0, 0, "  \r\nsecond line \r\nthird\tline\r\n"},
      {"down to one character", 1, 1, " \r\nsecond line\r\nthird\tline\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kTrimOnCopy, c.trim);
    KNConfig::setInt(ConfId::kTrimKeepFirst, c.keepFirst);
    View& v = fresh();
    v.trackSelection(lineOf("alpha_beta9 gamma delta") + 1, 0, 0, 2);  // the blank line
    v.trackSelection(lineOf("third\tline"), 0, 0, 2);
    EXPECT_EQ(v.applySelection(false, false, 'c', 0), 0);
    EXPECT_EQ(systemClipboardText(), c.text);
  }
}

// Reflow joins a line to a following line that starts with text, never the line before the
// end line; the end line joins the line after the selection.
TEST_F(Selecting, ReflowJoinsLinesButNotTheOneBeforeTheEnd) {
  View& v = fresh();
  v.trackSelection(lineOf("alpha_beta9 gamma delta"), 0, 0, 2);
  v.trackSelection(lineOf("third\tline"), 0, 0, 2);
  EXPECT_EQ(v.applySelection(false, false, 'c', 0x20), 0);
  EXPECT_EQ(systemClipboardText(), "alpha_beta9 gamma delta\r\n\r\nsecond line\r\nthird\tline ");
}

TEST_F(Selecting, TrimmedLengthFollowsTheSettings) {
  struct Case {
    const char* text;
    int trim;
    int keepFirst;
    int length;
  } cases[] = {
      {"abc  ", 1, 0, 3}, {"abc  ", 0, 0, 4}, {"abc", 0, 0, 3}, {" ", 1, 1, 0},
      {"   ", 1, 1, 1},   {"   ", 1, 0, 0},   {"a\t\r\n", 1, 0, 1}, {"", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    KNConfig::setInt(ConfId::kTrimOnCopy, c.trim);
    KNConfig::setInt(ConfId::kTrimKeepFirst, c.keepFirst);
    EXPECT_EQ(trimmedLength(c.text), c.length);
  }
  EXPECT_EQ(trimmedLength(nullptr), 0);
}

TEST_F(Selecting, ASelectionNeverReadsBeyondTheStore) {
  View& v = view(0);
  int64_t last = v.lineCount(2) - 1;
  // A line beyond the store starts nothing.
  v.trackSelection(last + 1, 0, 0, 2);
  EXPECT_EQ(v.selection.startLine, -1);
  // The store shrinks under a single-line selection: the line is gone.
  v.trackSelection(lineOf("last one"), 1, 0, 2);
  load({{"short.txt", {"x"}}});
  EXPECT_EQ(v.applySelection(false, false, 'c', 0), 2);
  EXPECT_EQ(v.selection.startLine, -1);
  // A selection over lines that now end early copies the lines that are left.
  load(kTexts);
  v.trackSelection(lineOf("second line  "), 0, 0, 2);
  v.trackSelection(lineOf("last one"), 0, 0, 2);
  load({{"short.txt", {"x", "y"}}});
  EXPECT_EQ(v.applySelection(false, false, 'c', 0), 0);
  EXPECT_FALSE(systemClipboardText().empty());
  // Columns far beyond a row end extract nothing.
  v.selection = View::Selection{};
  v.selection.startLine = 0;
  v.selection.startColumn = 4000;
  v.selection.endColumn = 4090;
  EXPECT_EQ(v.applySelection(false, false, 'x', 0), 3);
  EXPECT_STREQ(v.selectedWord, "");
}

TEST_F(Selecting, ModifierReleasesApplyTheSelection) {
  View& v = view(0);
  int64_t line = lineOf("alpha_beta9 gamma delta");
  // Ctrl released over a mode 0 selection copies it.
  v.trackSelection(line, 18, 0, 2);
  v.onControlUp();
  EXPECT_EQ(systemClipboardText(), "delta");
  EXPECT_EQ(v.selection.startLine, -1);
  // Shift released searches it in this view.
  v.trackSelection(line, 18, 0, 2);
  v.onShiftUp();
  EXPECT_STREQ(v.state.findQuery.maskText, "delta");
  // Ctrl with Shift held searches too; Alt released tries a bookmark and resets.
  v.trackSelection(line, 1, 1, 2);
  v.onAltUp();
  EXPECT_EQ(v.selection.startLine, -1);
}

TEST_F(Selecting, DoubleCtrlTogglesTheWordUnderTheMouse) {
  View& v = view(0);
  int64_t line = lineOf("alpha_beta9 gamma delta");
  v.state.topline = static_cast<int32_t>(line);
  v.mouseX = 10 + 8 * 13;  // on "gamma" in screen row 0
  v.mouseY = 8 + 4;
  inputState.viewUnderMouse = &v;
  StringTable* list = v.highlightList();
  ASSERT_NE(list, nullptr);
  list->resetEntries();
  ScriptedClock::set(200000);
  v.noteControlDown();
  ScriptedClock::set(200100);
  v.onControlUp();  // a tap
  EXPECT_EQ(list->numberOfEntries(), 0);
  ScriptedClock::set(200300);
  v.noteControlDown();
  ScriptedClock::set(200400);
  v.onControlUp();  // the second tap within a second
  ASSERT_EQ(list->numberOfEntries(), 1);
  EXPECT_STREQ(list->getEntry(0, 0), "any gamma");
  // A tap that comes too late only records itself.
  ScriptedClock::set(300000);
  v.noteControlDown();
  v.onControlUp();
  ScriptedClock::set(302000);
  v.noteControlDown();
  v.onControlUp();
  EXPECT_EQ(list->numberOfEntries(), 1);
  // Ctrl with another key is a combination, not a tap: Ctrl+T twice toggles nothing.
  ScriptedClock::set(400000);
  for (int i = 0; i < 2; ++i) {
    v.onKeyDown(nullptr, VK_CONTROL, 0);
    v.onKeyDown(nullptr, 'T', 0);
    v.onControlUp();
  }
  EXPECT_EQ(list->numberOfEntries(), 1);
}

TEST_F(Selecting, PickingWordsAndBounds) {
  View& v = view(0);
  int64_t line = lineOf("alpha_beta9 gamma delta");
  v.state.topline = static_cast<int32_t>(line);
  struct Case {
    int row;
    int column;
    int whole;
    int picked;
    const char* word;
    int bounds;
  } cases[] = {
      {0, 2, 0, 0, "alpha_beta9", 0},
      {0, 11, 0, 2, "", 1},
      {0, 40, 0, 1, "", 2},
      {0, 30, 1, 0, "alpha_beta9 gamma delta", 2},
      {1, 0, 0, 2, "", 1},  // the line of blanks
      {900, 0, 0, 1, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ":" + std::to_string(c.column));
    v.resetSelection(0);
    v.mouseText[0] = 0;
    EXPECT_EQ(v.pickWordAt(c.row, c.column, c.whole), c.picked);
    EXPECT_STREQ(v.mouseText, c.word);
    EXPECT_EQ(v.wordBounds(c.row, c.column), c.bounds);
  }
}

TEST_F(Selecting, MouseOnTextLevels) {
  View& v = view(0);
  v.state.topline = static_cast<int32_t>(lineOf("third\tline"));
  struct Case {
    int column;
    int level;
    bool on;
  } cases[] = {
      // "third", a TAB to column 6, "line"
      {1, 0, true}, {1, 3, true}, {5, 1, true}, {5, 3, false}, {5, 2, true}, {30, 1, false},
      {30, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "/" + std::to_string(c.level));
    v.mouseX = 10 + 8 * c.column + 2;
    v.mouseY = 8 + 3;
    EXPECT_EQ(v.isMouseOnText(c.level), c.on);
  }
  v.mouseX = 5;  // left of the text
  EXPECT_FALSE(v.isMouseOnText(0));
}

// The mouse's lines of the screen file: those after the message line up to the highlights line
// (other subsystems' lines follow).
std::string screenTail(View& v) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string log = std::string(folder) + "kavrin-selection-screen.txt";
  SetEnvironmentVariableA("KAVRIN_TEST_LOG", log.c_str());
  writeTestScreen(&v);
  SetEnvironmentVariableA("KAVRIN_TEST_LOG", nullptr);
  std::ifstream in(log + ".screen", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  in.close();
  std::remove((log + ".screen").c_str());
  std::string text = all.str();
  size_t message = text.find("message\t");
  if (message == std::string::npos) return "(no message line)";
  size_t next = text.find('\n', message);
  if (next == std::string::npos) return "";
  size_t highlights = text.find("\nhighlights\t", next);
  size_t end = highlights == std::string::npos ? std::string::npos : text.find('\n', highlights + 1);
  return text.substr(next + 1, end == std::string::npos ? std::string::npos : end - next);
}

TEST_F(Selecting, TheTestScreenTellsGeometryModeSelectionAndHighlights) {
  View& v = view(0);
  v.state.topline = 2;
  EXPECT_EQ(screenTail(v), "geometry\t10\t8\t16\t8\t20\ntop\t2\nmode\tnormal\nhighlights\t\n");
  v.trackSelection(lineOf("alpha_beta9 gamma delta"), 13, 0, 2);
  v.addHighlight("delta", "any", false, false);
  v.addHighlight("beta", "orange", false, false);
  EXPECT_EQ(screenTail(v),
            "geometry\t10\t8\t16\t8\t20\ntop\t2\nmode\tnormal\nselection\tgamma\n"
            "highlights\tdelta,beta\n");
  EXPECT_EQ(span(v), "12..16");  // writing the screen keeps the selection
  busyKind = 1;
  EXPECT_EQ(screenTail(v),
            "geometry\t10\t8\t16\t8\t20\ntop\t2\nmode\tnormal\nselection\t\n"
            "highlights\tdelta,beta\n");
  busyKind = 0;
}

}  // namespace

// The word under the mouse is taken from the line as shown (TABs expanded), or with the raw
// flag from the stored line itself, which trace mode reports.
TEST_F(Selecting, PickingUnderTheMouseReadsTheShownOrTheRawLine) {
  struct Case {
    const char* name;
    bool raw;
    int column;
    int picked;
    const char* word;
  } cases[] = {
      {"shown: the TAB's blanks", false, 6, 2, ""},
      {"shown: the word behind the TAB", false, 9, 0, "line"},
      {"raw: the word right after the TAB", true, 6, 0, "line"},
  };
  engine.traceMode = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    int64_t line = lineOf("third\tline");
    v.state.tabSize = 8;
    v.state.topline = static_cast<int32_t>(line - 3);
    v.recompose(0);
    v.mouseX = v.textLeft + c.column * v.charWidth + 3;
    v.mouseY = v.textTop + 3 * v.lineHeight + 5;
    int before = logCount("use raw line: \"third line");
    EXPECT_EQ(v.pickMouseText(false, c.raw), c.picked);
    EXPECT_STREQ(v.reselection.text, c.word);
    EXPECT_EQ(logCount("use raw line: \"third line"), before + (c.raw ? 1 : 0));
  }
  engine.traceMode = false;
}
