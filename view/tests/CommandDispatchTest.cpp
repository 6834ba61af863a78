// view/tests/CommandDispatchTest.cpp - the menu command dispatcher, the view switches with their
// messages, goto line, the jumps to named files and the automatic reload on activation, on
// window-less views over a small store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "SearchTestSupport.h"
#include "base/EngineNotifications.h"
#include "base/FileQueries.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "config/ConfIds.h"
#include "config/Config.h"
#include "config/ServiceSettings.h"
#include "controls/Clipboard.h"
#include "controls/HowToTexts.h"
#include "controls/MessageBox.h"
#include "editor/TextEditor.h"
#include "resources/CommandIds.h"
#include "scripts/NetlogFollow.h"
#include "textstore/HelpText.h"
#include "textstore/NetTextReceiver.h"
#include "view/DrawCache.h"
#include "view/FontSet.h"
#include "view/GotoLine.h"
#include "view/InputState.h"
#include "view/StartupSteps.h"
#include "view/TextJumps.h"
#include "view/ViewGeometry.h"
#include "view/ViewToggles.h"
#include "base/CharTables.h"
#include "TestFiles.h"

namespace {

// Four loaded texts, picked so that names can be confused: myreadme.txt ends like readme.txt, and
// build.log names src\a.c, which is loaded, and src/util.c, which is not. Tests address them by
// position from 0, and text n is store block n + 1 because block 0 holds the stream header.
const std::vector<TestText> kTexts = {
    {"C:\\proj\\build.log", {"compiling", "src\\a.c:42: error", "src/util.c:42: warning", "done"}},
    {"C:\\proj\\src\\a.c", {"line 1", "line 2", "line 3"}},
    {"C:\\proj\\doc\\readme.txt", {"read me"}},
    {"C:\\proj\\myreadme.txt", {"mine"}},
};

// Shared ground for the command tests. The dispatcher changes program-wide objects as well as the
// view, so SetUp and TearDown put back the globals that a previous test may have left switched on.
class CommandDispatch : public SearchViewFixture {
protected:
  // The store is loaded before freshView, so the view starts on the four texts. The resets of the
  // globals follow, since the base fixture has to be up first.
  void SetUp() override {
    SearchViewFixture::SetUp();
    load(kTexts);
    freshView();
    netlogFollow = NetlogFollow{};
    (void)netTextReceiver.shutdown();  // the whole receiver back to its start
    lineMatch.lineMatchOn = false;
    bookmarkListVisibility.hidden = 0;
    // Closing during a load raises this request. It is cleared before and after a test so that a
    // later test does not start with a stop pending.
    engine.stopRequest = 0;
  }
  void TearDown() override {
    // The word group is malloc memory held by a bare pointer in the view. It is freed here, while
    // the views still exist, and set to null so that no second free can follow.
    for (auto& v : views) {
      std::free(v->clipWordGroup);
      v->clipWordGroup = nullptr;
    }
    engine.stopRequest = 0;
    // The activation test raises both flags. An applicationActive left at true would make the next
    // WM_ACTIVATEAPP count as "already active" and arm no timer.
    programStart.startupDone = false;
    applicationActive = false;
    SearchViewFixture::TearDown();
  }
  // Both views share one store, so a line number means the same line in either of them. That is
  // what the tests of jumps into the other view compare.
  void twoViews() {
    makeViews(2);
    view(0).store = &store;
    view(1).store = &store;
  }
  std::string message(int i = 0) { return view(i).messageLine; }
  // Puts the pointer over a column of a line shown on the view's first row.
  void pointAt(View& v, int64_t line, int column) {
    // Making the line the top line puts it on row 0, so the pointer height is fixed. With cells of
    // 8 by 16, column 1 gives x = 10 + 8 + 2 = 20 and y = 8 + 2 = 10; the extra 2 pixels keep the
    // pointer inside the cell and off its border.
    v.state.topline = static_cast<int32_t>(line);
    v.charWidth = 8;
    v.lineHeight = 16;
    v.textLeft = 10;
    v.textTop = 8;
    v.clientWidth = 800;
    v.mouseX = v.textLeft + column * v.charWidth + 2;
    v.mouseY = v.textTop + 2;
  }
  // The global line of a content line (1 = first) of a loaded text.
  int64_t lineOf(int text, int n) { return store.blockAt(text + 1)->firstLine + n + 1; }
};

// Command 2167 steps 2, 3, 4, 8 and then back to 2; a size off that list, such as 5, goes to 3.
// Command 2168 adds ten at 20 and at 50, goes from 60 back to 20, and takes sizes off its list, 8
// and 25, to 20.
TEST_F(CommandDispatch, TabSizeCommandsCycleThroughTheirSteps) {
  struct Case {
    int id;
    int32_t before;
    int32_t after;
  } cases[] = {
      {2167, 3, 4}, {2167, 4, 8}, {2167, 8, 2}, {2167, 5, 3}, {2167, 2, 3},
      {2168, 20, 30}, {2168, 50, 60}, {2168, 60, 20}, {2168, 8, 20}, {2168, 25, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.before));
    // The size is written afresh for a row, so the rows do not depend on their order.
    view(0).state.tabSize = c.before;
    view(0).onCommand(c.id, 0, 0);
    EXPECT_EQ(view(0).state.tabSize, c.after);
    EXPECT_EQ(message(), "TAB size " + std::to_string(c.after));
  }
}

// A help entry is checked from both ends: its first line and its topic tell which text came up,
// the tail holds the link to the longer help, and no "@(" mark may be left in what the user sees.
TEST_F(CommandDispatch, HowToEntriesShowTheirTextWithTheHelpLink) {
  struct Case {
    int id;
    const char* firstLine;
    const char* topic;
  } cases[] = {
      {2010, "To reload a single file content:", "reload"},
      {2055, "To jump to a line number:", "gotoline"},
      {2056, "To create a bookmark:", "bm"},
      {2059, "To rearrange bookmarks:", "bmmove"},
      {2062, "To edit a bookmark remark line,", "rem"},
      {2063, "To search a phrase in the current view:", "shiftsearch"},
      {2064, "To search a phrase in a nearby view:", "fnearby"},
      {2065, "To search a phrase in a left side view:", "fleft"},
      {2066, "To quick copy a word or phrase,", "qcopy"},
      {2082, "To quick copy a word or phrase,", "qcopy"},
      {2067, "To quick copy a whole text line,", "copyline"},
      {2069, "To copy a text file content to clipboard:", "copyall"},
      {2071, "To highlight word(s) in different colors,", "hilite"},
      {2072, "To highlight a word everywhere temporarily:", "altover"},
      {2073, "In global search mode, you can limit", "pnarrow"},
      {2076, "Filtered Views show only text lines", "fview"},
      {2078, "Whenever you quick copy text", "autoinsert"},
      {2088, "Left click on any word in the text", "assist"},
      {2089, "Right click on blank space to show the", "mkview"},
      {2090, "To fly over all text:", "surfmouse"},
      {2091, "To fly over text in two windows parallel:", "surfparallel"},
      {2109, "To rewrap text in global search mode:", "wrap"},
      {2150, "To start editing a text, double click on a word.", "edit"},
      {2164, "How to use the Kavrin Repeat Edit function:", "repedit"},
      {2165, "Cross copy and move of text blocks", "crosscopy"},
      {2203, "If multiple views (windows) are open,", "bmjump"},
      {2204, "Jump to next file: CONTROL + Page Down", "surfkeys"},
      {2205, "Shift text display to the right: SHIFT + Cursor Right", "surfkeys"},
      {2209, "To match the current text against", "cgmatch"},
      {2211, "This function matches unique lines in", "lmatch"},
      {2259, "If you place the mouse over a button,", "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The box is emptied first; otherwise a command that shows nothing would be judged by the text
    // of the row before.
    view(0).chrome.infoBox = ViewChrome::InfoBox{};
    view(0).onCommand(c.id, 0, 0);
    std::string text = view(0).chrome.infoBox.text;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    EXPECT_STREQ(view(0).chrome.infoBox.topic, c.topic);
    // The tail is a line break and the six characters of the link, 7 in all, so the link has to
    // stand on a line of its own at the very end.
    EXPECT_EQ(text.substr(text.size() - 7), "\n[more]");
    EXPECT_EQ(text.find("@("), std::string::npos);
    // Short lines, as the info box shows them.
    size_t start = 0;
    // Walks the text line by line. The last line has no break behind it, so its end is the text
    // size; start then becomes size + 1 and the loop stops.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      EXPECT_LE(end - start, 56u) << text.substr(start, end - start);
      start = end + 1;
    }
  }
}

// Both ways in are tried: showHowTo must report that it has no text for the id, and onCommand must
// then leave the info box and the message line empty.
TEST_F(CommandDispatch, IdsWithoutActionDoNothing) {
  for (int id : {2157, 2153, 2110, 2300, 2004}) {
    SCOPED_TRACE(id);
    view(0).chrome.infoBox = ViewChrome::InfoBox{};
    view(0).messageLine[0] = 0;
    EXPECT_FALSE(view(0).showHowTo(id));
    view(0).onCommand(id, 0, 0);
    EXPECT_STREQ(view(0).chrome.infoBox.text, "");
    EXPECT_STREQ(view(0).messageLine, "");
  }
}

// With one view there is no neighbour to take space from, so the two enlarge commands answer with
// a hint and the view's weight stays what it was. The hints differ because enlarging to the left
// belongs to the second view and to the right to the first.
TEST_F(CommandDispatch, SingleViewMessagesAndRefusals) {
  view(0).onCommand(CMD_MAXIMIZE_VIEW, 0, 0);
  EXPECT_EQ(message(), "please create another view first.");
  EXPECT_EQ(view(0).solo, 1);
  int64_t weight = view(0).weight;
  view(0).onCommand(CMD_ENLARGE_LEFT, 0, 0);
  EXPECT_EQ(message(), "create another view first, then use this in second view.");
  view(0).onCommand(CMD_ENLARGE_RIGHT, 0, 0);
  EXPECT_EQ(message(), "create another view first, then use this in first view.");
  EXPECT_EQ(view(0).weight, weight);
  view(0).onCommand(CMD_MOVE_TO_NEARBY_EDITOR, 0, 0);
  EXPECT_EQ(message(), "to move text: start editing in two views");
}

// A busyKind other than 0 stands for a running load. A view setting, a help entry and a display
// switch are tried and have no effect, while the close command gets through as a request to stop,
// since the load has to end first.
TEST_F(CommandDispatch, CommandsWhileALoadRunsAreRefusedExceptClosing) {
  busyKind = 1;
  view(0).state.tabSize = 3;
  view(0).onCommand(CMD_STEP_TAB_SIZE, 0, 0);
  view(0).onCommand(CMD_HOWTO_RELOAD, 0, 0);
  view(0).onCommand(CMD_SHOW_BLANKS, 0, 0);
  EXPECT_EQ(view(0).state.tabSize, 3);
  EXPECT_STREQ(view(0).chrome.infoBox.text, "");
  EXPECT_EQ(view(0).showTabs, 0);
  view(0).onCommand(CMD_CLOSE, 0, 0);
  EXPECT_EQ(engine.stopRequest.load(), 1);
  // This is a program-wide flag that the test itself raised, so it is lowered here; later commands
  // would otherwise be refused.
  busyKind = 0;
}

// Following and paused exclude each other: toggling on or following clears paused, and pausing
// leaves following at 0. The test starts with paused set to show that the first toggle clears it.
TEST_F(CommandDispatch, NetworkTextFollowFlags) {
  netlogFollow.paused = 1;
  view(0).onCommand(CMD_NET_TOGGLE_FOLLOW, 0, 0);
  EXPECT_EQ(netlogFollow.following, 1);
  EXPECT_EQ(netlogFollow.paused, 0);
  view(0).onCommand(CMD_NET_TOGGLE_FOLLOW, 0, 0);
  EXPECT_EQ(netlogFollow.following, 0);
  view(0).onCommand(CMD_NET_PAUSE, 0, 0);
  EXPECT_EQ(netlogFollow.following, 0);
  EXPECT_EQ(netlogFollow.paused, 1);
  view(0).onCommand(CMD_NET_FOLLOW, 0, 0);
  EXPECT_EQ(netlogFollow.following, 1);
  EXPECT_EQ(netlogFollow.paused, 0);
  view(0).onCommand(CMD_NET_UNFOLLOW, 0, 0);
  EXPECT_EQ(netlogFollow.following, 0);
}

// Three states in a ring: the fourth call shows the first message again, so the mode ends where
// the first call put it, at 1. This relies on the receiver having been reset in SetUp, as the mode
// lives there and not in the view.
TEST_F(CommandDispatch, SenderPrefixCycles) {
  const char* expected[] = {"Prefixing network text by sender IP and port.",
                            "Prefixing network text by last IP part.",
                            "Sender info prefixes disabled.",
                            "Prefixing network text by sender IP and port."};
  for (const char* text : expected) {
    view(0).onCommand(CMD_NET_SENDER_PREFIX, 0, 0);
    EXPECT_EQ(message(), text);
  }
  EXPECT_EQ(netTextReceiver.prefixMode, 1);
}

// The setup dialog hands over a switch as a control id in the second argument and its new value in
// the third. Both values are sent, so a field that merely happened to hold the right value
// beforehand cannot pass.
TEST_F(CommandDispatch, SetupSwitchesReachTheView) {
  struct Case {
    int control;
    // A pointer to a member lets one loop check nine different fields of the view. The case switch
    // is tested apart, because it lives in the view's find query and not in the view itself.
    uint8_t View::*field;
  } cases[] = {
      {241, &View::autoFilter},     {243, &View::searchSeq},     {244, &View::markCase},
      {245, &View::accentSearch},   {246, &View::allowOps},      {247, &View::punctSearch},
      {248, &View::oneClickSearch}, {249, &View::highResultLine}, {250, &View::markExcluded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    view(0).onCommand(CMD_TAKE_SETUP_SWITCH, c.control, 1);
    EXPECT_EQ(view(0).*c.field, 1);
    view(0).onCommand(CMD_TAKE_SETUP_SWITCH, c.control, 0);
    EXPECT_EQ(view(0).*c.field, 0);
  }
  view(0).onCommand(CMD_TAKE_SETUP_SWITCH, ConfId::kCaseSearch, 1);
  EXPECT_EQ(view(0).state.findQuery.caseSensitive, 1);
  view(0).onCommand(CMD_TAKE_SETUP_SWITCH, 251, 1);  // no such switch: nothing changes
  // autoFilter serves as the witness: the loop left it at 0, and the unknown id came with value 1.
  EXPECT_EQ(view(0).autoFilter, 0);
}

TEST_F(CommandDispatch, MaskClearingAndHistoryCommands) {
  setFindMask(view(0), "alpha");
  view(0).onCommand(CMD_CLEAR_FIND_MASK, 0, 0);
  EXPECT_STREQ(view(0).state.findQuery.maskText, "");
  EXPECT_EQ(view(0).keyCodes[0], 45);
  std::strcpy(view(0).state.pathMask, "*.c");
  view(0).onCommand(CMD_CLEAR_PATH_MASK, 0, 0);
  EXPECT_STREQ(view(0).state.pathMask, "");
  // Clearing the history also drops the selection in the bookmark list; -1 means that no row is
  // selected.
  bookmarkTable.selected = 4;
  view(0).onCommand(CMD_CLEAR_HISTORY, 0, 0);
  EXPECT_EQ(bookmarkTable.selected, -1);
}

// The two switches are toggles, so the calls build on one another: on, off, and then on again with
// a result line present.
TEST_F(CommandDispatch, ResultAndFilterHighlightSwitches) {
  view(0).state.resultLine = 0;
  view(0).onCommand(CMD_TOGGLE_RESULT_HIGHLIGHT, 0, 0);
  EXPECT_EQ(view(0).highResultLine, 1);
  EXPECT_EQ(message(), "search result lines will be highlighted.");
  view(0).onCommand(CMD_TOGGLE_RESULT_HIGHLIGHT, 0, 0);
  EXPECT_EQ(message(), "search result highlighting switched off.");
  view(0).state.resultLine = 3;
  view(0).state.spotline = 0;
  view(0).onCommand(CMD_TOGGLE_RESULT_HIGHLIGHT, 0, 0);
  EXPECT_EQ(view(0).markedLine, 3);
  view(0).onCommand(CMD_TOGGLE_FILTER_HIGHLIGHT, 0, 0);
  EXPECT_EQ(message(), "no higlight of word hits in filter view.");
  view(0).onCommand(CMD_TOGGLE_FILTER_HIGHLIGHT, 0, 0);
  EXPECT_EQ(message(), "word hits are higlighted in filter view.");
}

// Each switch flips and says so; the second call says the other message.
TEST_F(CommandDispatch, ViewSwitchesToggleWithTheirMessages) {
  twoViews();
  struct Case {
    const char* name;
    int command;                  // a command id, or 0 for the call
    // Plain function pointers are enough here, since the lambdas in the table capture nothing.
    // Rows with command 0 go straight to the view's method.
    void (*call)(View&);
    const char* on;
    const char* off;
  } cases[] = {
      {"auto filter", 2058, nullptr, "autofilter on.", "autofilter off, will jump to first result."},
      {"tabs", 2108, nullptr, "TABs are shown in blue, spaces in yellow.", "TABs highlighting off."},
      {"line match", 2210, nullptr, "Line Match On. Press SHIFT to surf both views.",
       "Line Match Off."},
      {"position highlight", 0, [](View& v) { v.togglePositionHighlight(); },
       "position highlight on", "position highlight off"},
      {"word sequence", 0, [](View& v) { v.toggleWordSequence(); },
       "checking search word sequence.", "ignoring search word sequence."},
      {"operators", 0, [](View& v) { v.toggleOperators(); }, "AND OR NOT * used as operators.",
       "AND OR NOT * treated as search text."},
      {"block radar", 0, [](View& v) { v.toggleBlockRadar(); }, "block radar on",
       "block radar off"},
      {"mark excluded", 0, [](View& v) { v.toggleMarkExcluded(); },
       "marking excluded files in gray", "normal color for excluded files"},
  };
  KNConfig::setInt(ConfId::kUseContext, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both messages are collected before they are compared. If a switch starts on, its first call
    // says the "off" text and the pair is swapped; a switch that says the same text twice still
    // fails one of the two checks.
    std::string shown[2];
    for (std::string& text : shown) {
      if (c.command)
        view(0).onCommand(c.command, 0, 0);
      else
        c.call(view(0));
      text = message();
    }
    // Whatever the view's start value, the two calls show the two messages.
    if (shown[0] == c.off) std::swap(shown[0], shown[1]);
    EXPECT_EQ(shown[0], c.on);
    EXPECT_EQ(shown[1], c.off);
  }
}

// Without a filtered view the command has nothing to redraw and says so, yet showFileNames reads 1
// afterwards.
TEST_F(CommandDispatch, FilenameDisplayNeedsAFilteredView) {
  view(0).onCommand(CMD_TOGGLE_FILENAMES, 0, 0);
  EXPECT_EQ(message(), "no filtered view is active.");
  EXPECT_EQ(view(0).showFileNames, 1);
}

// The match pairs a view with the one to its right. The last of three views has no right
// neighbour, so its call falls back to the pair 0 and 1.
TEST_F(CommandDispatch, LineMatchPairsTheViewWithItsRightNeighbour) {
  makeViews(3);
  for (int i = 0; i < 3; ++i) view(i).store = &store;
  view(2).toggleLineMatch();
  EXPECT_TRUE(lineMatch.lineMatchOn);
  EXPECT_EQ(lineMatch.lineMatchLeft, 0);
  EXPECT_EQ(lineMatch.lineMatchRight, 1);
  // The match is one program-wide switch: the first call turns off what view 2 turned on, the
  // second turns it on again with view 1 and its neighbour 2 as the pair.
  view(1).toggleLineMatch();
  view(1).toggleLineMatch();
  EXPECT_EQ(lineMatch.lineMatchLeft, 1);
  EXPECT_EQ(lineMatch.lineMatchRight, 2);
  freshView();
  view(0).toggleLineMatch();  // one view: switched off silently
  EXPECT_FALSE(lineMatch.lineMatchOn);
}

// The group is the clipboard text folded for searching: letters in lower case, the comma and the
// exclamation mark turned into blanks, underscore and digit kept, and one blank added at both
// ends. So a word has blanks on both sides and can be looked up as a whole word.
TEST_F(CommandDispatch, ClipGroupMatchBuildsTheFoldedWordGroup) {
  ASSERT_EQ(clip.setText("Alpha, beta_2!", 0), 0);
  // The expected group is in folded form, so the view's first fold table is filled before the
  // command runs.
  buildFoldTable(view(0).foldTables[0], false, false, false);
  view(0).onCommand(CMD_CLIP_GROUP_MATCH, 0, 0);
  ASSERT_NE(view(0).clipWordGroup, nullptr);
  EXPECT_STREQ(view(0).clipWordGroup, " alpha  beta_2  ");
  EXPECT_EQ(message(), "Clipboard word group match on.");
  view(0).onCommand(CMD_CLIP_GROUP_MATCH, 0, 0);
  EXPECT_EQ(view(0).clipWordGroup, nullptr);
  EXPECT_EQ(message(), "Clipboard word group match off.");
}

// The third message names the state the view started in, because three steps close the ring;
// middle is therefore the value 1 checked at the end.
TEST_F(CommandDispatch, ResultFocusCycles) {
  const char* expected[] = {"bottom result focus", "top result focus", "middle result focus"};
  for (const char* text : expected) {
    view(0).cycleResultFocus();
    EXPECT_EQ(message(), text);
  }
  EXPECT_EQ(view(0).state.resultFocus, 1);
}

// Going one folder up cuts the mask at its last backslash or last star, whichever stands further
// right. In "src\lib*\x.c" the backslash at 8 beats the star at 7, in "src\lib\x*.c" the star at 9
// beats the backslash at 7. A mask with neither becomes empty, and the cursor goes to the new end.
TEST_F(CommandDispatch, PathMaskUpCutsAtTheLaterOfBackslashAndStar) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"src\\lib*\\x.c", "src\\lib*"},
      {"src\\lib\\x*.c", "src\\lib\\x"},
      {"main.c", ""},
      {"a\\b", "a"},
      {"*.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    std::strcpy(view(0).state.pathMask, c.before);
    view(0).pathMaskUp();
    EXPECT_STREQ(view(0).state.pathMask, c.after);
    EXPECT_EQ(view(0).state.pathCursor, static_cast<int32_t>(std::strlen(c.after)));
  }
}

// Only the text up to the first line end is inserted, and the cursor moves behind it: "ab" with
// the cursor at 1 becomes "aXYb" with the cursor at 3. The inserted part is also kept as the
// view's clip text.
TEST_F(CommandDispatch, InsertIntoMaskAtTheCursorOrRefuseTooLong) {
  setFindMask(view(0), "ab");
  view(0).state.findCursor = 1;
  view(0).insertIntoMask("XY\r\nrest");
  EXPECT_STREQ(view(0).state.findQuery.maskText, "aXYb");
  EXPECT_EQ(view(0).state.findCursor, 3);
  EXPECT_STREQ(view(0).state.clipText, "XY");
  // A text that is too long is refused as a whole and logged. It is not shortened to fit, and the
  // mask stays as it was.
  std::string longText(303, 'z');
  view(0).insertIntoMask(longText.c_str());
  EXPECT_STREQ(view(0).state.findQuery.maskText, "aXYb");
  EXPECT_EQ(logCount("insert text too long"), 1);
}

// Hiding the list also drops the selection, so no invisible row stays selected. The call with true
// acts on the bookmark font size instead and brings it from 3 to 0.
TEST_F(CommandDispatch, TextOverBookmarksHidesAndShowsTheList) {
  bookmarkTable.selected = 3;
  view(0).toggleTextOverBookmarks(false);
  EXPECT_EQ(bookmarkListVisibility.hidden, 1);
  EXPECT_EQ(bookmarkTable.selected, -1);
  view(0).toggleTextOverBookmarks(false);
  EXPECT_EQ(bookmarkListVisibility.hidden, 0);
  serviceSettings.fontSwitches.bookFontSize = 3;
  view(0).toggleTextOverBookmarks(true);
  EXPECT_EQ(serviceSettings.fontSwitches.bookFontSize, 0);
}

// Goto line: the number counts from the text's first line; too large goes to the last line,
// negative to the first.
TEST_F(CommandDispatch, GotoLineClampsToTheTextUnderTheMouse) {
  struct Case {
    const char* input;
    int contentLine;
  } cases[] = {{"2", 2}, {"1", 1}, {"3", 3}, {"5", 3}, {"99999999", 3}, {"-7", 1}};
  // The line under the mouse comes from a pointer move, here over the blank part of its row.
  View& v = view(0);
  // The view measures its cells from the program's fonts, as a new view window does.
  freshConfig();
  // The fonts have to exist before the view measures its cells. The sizes are then asserted to be
  // above 0, because the pointer positions below are multiples of them.
  createFonts();
  v.clientWidth = 800;
  v.clientHeight = 600;
  v.measureFont(nullptr, "goto");
  ASSERT_GT(v.lineHeight, 0);
  ASSERT_GT(v.charWidth, 0);
  // Takes the place of the fixture's helper of the same name in this test. It sends a real mouse
  // move, since the line under the mouse is worked out by the view when it handles that message;
  // writing mouseX and mouseY alone would leave mouseLine as it was.
  auto pointAt = [&](int64_t line, bool aboveText) {
    int row = static_cast<int>(line - v.state.topline);
    int32_t x = v.textLeft + 40 * v.charWidth;
    // Half a line height down is the middle of the row, away from rounding at its edges. Two
    // pixels above textTop is outside the text and gives line -1.
    int32_t y = aboveText ? v.textTop - 2 : v.textTop + row * v.lineHeight + v.lineHeight / 2;
    v.onMessage(v.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The jump of the row before has scrolled the view. The top line is set back because the
    // pointer's row is counted from it.
    v.state.topline = 0;
    pointAt(lineOf(1, 1), false);
    ASSERT_EQ(v.mouseLine, lineOf(1, 1));
    EXPECT_EQ(gotoLineFromInput(&v, c.input), 0);
    EXPECT_EQ(v.markedLine, lineOf(1, c.contentLine));
    // The top line goes to the focus offset above the line, at least to the first line.
    EXPECT_EQ(v.state.topline, std::max<int64_t>(0, lineOf(1, c.contentLine) - v.focusOffset()));
  }
  pointAt(0, true);
  EXPECT_EQ(v.mouseLine, -1);
  EXPECT_EQ(v.openGotoLine(), 1);
  EXPECT_EQ(message(), "place mouse within visible text first.");
  freeFonts();
}

// Finds a file name and line number in a line of text, as compilers print them. The name begins at
// the word under the pointer and runs to its end, with "/" turned into a backslash; a hyphen ends
// a word, so column 13 of the "gui-trial" row gives a name starting with "trial".
TEST_F(CommandDispatch, FileReferenceUnderAColumn) {
  // The column counts characters from 0. The number may follow a colon, an opening bracket or the
  // word "line"; digits that are part of another word, as in "abc120", do not count and give 0.
  struct Case {
    const char* text;
    int column;
    const char* name;
    long number;
  } cases[] = {
      {"src/util.c:42: warning", 0, "src\\util.c", 42},
      // The name starts at the word under the pointer: on "util" it is util.c.
      {"src/util.c:42: warning", 5, "util.c", 42},
      {"src/util.c:42: warning", 3, "src\\util.c", 42},
      {"/home/me/gui-trial/edit/sample.txt:5", 9, "gui-trial\\edit\\sample.txt", 5},
      {"/home/me/gui-trial/edit/sample.txt:5", 13, "trial\\edit\\sample.txt", 5},
      {"/home/me/proj/src/alpha.c:25: error", 1, "home\\me\\proj\\src\\alpha.c", 25},
      {"/home/me/proj/src/alpha.c:25: error", 0, "\\home\\me\\proj\\src\\alpha.c", 25},
      {"/home/me/proj/src/alpha.c:25: error", 19, "alpha.c", 25},
      // On the extension: the name it ends.
      {"see b.txt:3 here", 7, "b.txt", 3},
      {"src/util.c:42: warning", 9, "util.c", 42},
      {"x archive.tar.gz:7", 15, "archive.tar.gz", 7},
      {"see b.txt:3 here", 4, "b.txt", 3},
      {"./x.c:9", 3, "x.c", 9},
      {"main.c(120) x", 2, "main.c", 120},
      {"main.c line 120", 1, "main.c", 120},
      {"main.c abc120", 1, "main.c", 0},
      {"see src\\a.c:42: error", 5, "src\\a.c", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char name[501];
    int start = 0, end = 0;
    // Starts at -1 so that the 0 of a reference without a number is seen to be written by the
    // call.
    long number = -1;
    ASSERT_TRUE(fileReferenceAt(c.text, c.column, name, sizeof name, &start, &end, &number));
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(number, c.number);
  }
  char name[501];
  int start, end;
  long number;
  // A bare word without an extension is no file reference.
  EXPECT_FALSE(fileReferenceAt("abcd", 1, name, sizeof name, &start, &end, &number));
}

// The mask is not a printf format: the first %s is replaced by the name and everything else is
// copied as it stands, including a second %s, %n and %d. A mask without %s comes out unchanged, so
// the name does not appear at all.
TEST_F(CommandDispatch, JumpMaskIsSubstitutedLiterally) {
  struct Case {
    const char* mask;
    const char* expected;
  } cases[] = {
      {"src\\%s", "src\\util.c"},
      {"%s%s", "util.c%s"},
      {"%n%s", "%nutil.c"},
      {"%d-%s", "%d-util.c"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    char out[500];
    applyJumpMask(c.mask, "util.c", out, sizeof out);
    EXPECT_STREQ(out, c.expected);
  }
}

// Only a plain http or https address reaches the shell; anything else is refused there.
TEST_F(CommandDispatch, OnlyPrintableWebAddressesGoToTheShell) {
  struct Case {
    const char* target;
    bool safe;
  } cases[] = {
      {"http://example.org/a?b=1", true},
      {"https://example.org/", true},
      {"http://", false},
      {"ftp://example.org/", false},
      {"C:\\windows\\system32\\calc.exe", false},
      {"http://a b", false},
      {"http://a\tb", false},
      {"http://a\x7f", false},
      {"http://\xe4x.org", false},
      {"HTTP://example.org", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(isSafeWebAddress(c.target), c.safe);
    // Only the refused targets are passed to shellOpen, which answers 5 for them. Opening an
    // accepted one would start a browser on the machine that runs the test.
    if (!c.safe) { EXPECT_EQ(shellOpen(c.target), 5); }
  }
  EXPECT_FALSE(isSafeWebAddress(nullptr));
}

// The name is put in lower case and written back to front, with the trailing blank dropped. A
// limit smaller than the name keeps its tail: "abcdef" with 3 gives "fed".
TEST_F(CommandDispatch, ReversedLowerName) {
  // The limit passed is one less than the buffer, which leaves room for the closing zero.
  char out[40];
  reversedLowerName("Src\\Main.C ", out, 39);
  EXPECT_STREQ(out, "c.niam\\crs");
  reversedLowerName("", out, 39);
  EXPECT_STREQ(out, "");
  reversedLowerName("abcdef", out, 3);
  EXPECT_STREQ(out, "fed");
}

TEST_F(CommandDispatch, FindTextForJumpMatchesNamesAndTails) {
  // A copy, because the shared table is constant. The store is loaded again with the fifth text
  // and the view made anew on it.
  std::vector<TestText> texts = kTexts;
  texts.push_back({"D:/work/lib/util.c", {"util"}});  // a name written with "/"
  load(texts);
  freshView();
  // A name matches by whole path components from the end, whatever the case and the separator. So
  // "roj\src\a.c" fails in the middle of "proj", "readme.txt" does not take myreadme.txt, and a
  // path with more folders in front than the loaded one fails too. The extension may be left out,
  // as "myreadme" shows.
  struct Case {
    const char* name;
    const char* expected;  // none: no match
  } cases[] = {
      {"readme.txt", "C:\\proj\\doc\\readme.txt"},
      {"a.c", "C:\\proj\\src\\a.c"},
      {"src\\a.c", "C:\\proj\\src\\a.c"},
      {"A.C", "C:\\proj\\src\\a.c"},
      {"myreadme", "C:\\proj\\myreadme.txt"},
      {"b.c", nullptr},
      // A path, relative or absolute, with either separator: the text whose path ends with it.
      {"proj\\src\\a.c", "C:\\proj\\src\\a.c"},
      {"proj/src/A.c", "C:\\proj\\src\\a.c"},
      {"\\proj\\src\\a.c", "C:\\proj\\src\\a.c"},
      {"C:\\proj\\src\\a.c", "C:\\proj\\src\\a.c"},
      {"c:/proj/src/a.c", "C:\\proj\\src\\a.c"},
      {"home\\me\\proj\\src\\a.c", nullptr},
      {"\\home\\me\\proj\\src\\a.c", nullptr},
      {"roj\\src\\a.c", nullptr},
      {"lib\\util.c", "D:/work/lib/util.c"},
      {"work\\lib\\util.c", "D:/work/lib/util.c"},
      {"util.c", "D:/work/lib/util.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock* found = findTextForJump(&store, &view(0), c.name, 0, 0);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, c.expected);
  }
  // While a load runs the store is still changing, so the search gives nothing, even for a name
  // that was found above.
  busyKind = 1;
  EXPECT_EQ(findTextForJump(&store, &view(0), "a.c", 0, 0), nullptr);
  busyKind = 0;
}

TEST_F(CommandDispatch, FindFileInOtherViewPrefersMoreSharedComponents) {
  // Three texts end in x.c, so the plain name fits them all and the exact one has to win over the
  // two loaded before it. The row "domain.c" makes sure that main.c is not taken for a mere common
  // ending.
  load({{"a\\x.c", {"1"}}, {"b\\x.c", {"2"}}, {"x.c", {"3"}}, {"lib\\src\\main.c", {"4"}}});
  freshView();
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"x.c", "x.c"}, {"b\\x.c", "b\\x.c"}, {"src\\main.c", "lib\\src\\main.c"},
               {"domain.c", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to -1, so that the 0 checked below must have come from the call.
    int outside = -1;
    TextBlock* found = view(0).findFileInOtherView(&store, &view(0), c.name, 0, &outside);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, c.expected);
    EXPECT_EQ(outside, 0);
  }
}

// The pointer is over view 0, and the file named there is shown and marked in view 1. The results
// tell the cases apart: 0 for a jump, 5 when no loaded text fits the name, 9 when the pointer is
// outside the text.
TEST_F(CommandDispatch, CtrlGOverACompilerLineShowsTheFileInTheOtherView) {
  twoViews();
  int64_t line = lineOf(0, 2);  // "src\a.c:42: error"
  pointAt(view(0), line, 1);
  config.wordShowTime = 0;
  // The text has three lines: line 42 is beyond them and shows its last line.
  EXPECT_EQ(view(0).jumpToFileAtMouse(false), 0);
  EXPECT_EQ(view(1).markedLine, lineOf(1, 3));
  EXPECT_EQ(logCount("\"src\\a.c\" line 42"), 1);
  pointAt(view(0), lineOf(0, 1), 2);  // "compiling": no such file
  EXPECT_EQ(view(0).jumpToFileAtMouse(false), 5);
  EXPECT_EQ(message(), "no matching file: \"compiling\"");
  // The text begins at x = 10, so 2 lies in the margin.
  view(0).mouseX = 2;  // left of the text
  EXPECT_EQ(view(0).jumpToFileAtMouse(false), 9);
  EXPECT_EQ(message(), "place mouse within a text area first.");
}

TEST_F(CommandDispatch, GotoLineInTextMarksTheLine) {
  TextBlock* text = store.blockAt(2);
  EXPECT_EQ(view(0).gotoLineInText(text, 1), 0);
  EXPECT_EQ(view(0).markedLine, text->firstLine + 2);
  EXPECT_EQ(view(0).gotoLineInText(text, 900), 0);
  EXPECT_EQ(view(0).markedLine, text->firstLine + text->lineCount - 2);
  EXPECT_EQ(view(0).gotoLineInText(nullptr, 1), 9);
}

// Only the return to the foreground reloads (a held Shift skips it: the reload window test
// holds the key).
TEST_F(CommandDispatch, AutoReloadOnlyWhenTheApplicationComesBack) {
  // Set as after a finished start. The reload is put off by timer 4, 200 ms after the return to
  // the foreground, and not run inside the message.
  programStart.startupDone = true;
  KNConfig::setAutoReload(true);
  view(0).onMessage(nullptr, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(view(0).armedTimers[4], 200);
  // The timer is stopped by hand, so that the next check can tell a new arming from the old one.
  view(0).stopTimer(4);
  view(0).onMessage(nullptr, WM_ACTIVATEAPP, TRUE, 0);  // already active: nothing
  EXPECT_EQ(view(0).armedTimers[4], 0);
  view(0).onMessage(nullptr, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(view(0).armedTimers[4], 0);
  // The setting belongs to the program and not to the view, so it is switched off again for the
  // tests that follow.
  KNConfig::setAutoReload(false);
}

// With the automatic reset on, gaining activation marks the find mask as expired as well as making
// the view active. Losing activation is checked for the active flag alone.
TEST_F(CommandDispatch, ActivationExpiresTheFindMaskWithAutomaticReset) {
  findMaskReset.findMaskAutoReset = true;
  findMaskReset.findMaskResetInterval = 2000;
  view(0).onActivate(true, false);
  EXPECT_EQ(view(0).active, 1);
  EXPECT_EQ(view(0).findMaskExpired, 1);
  view(0).onActivate(false, false);
  EXPECT_EQ(view(0).active, 0);
}

}  // namespace

namespace {

// Two views stand side by side on one store, the left at its start and the right on the text
// right.txt. The tests compare lines of the first text with what lies near the right view's rows.
class LineMatch : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    // A filler text keeps the right view's nearby rows away from the left text.
    std::vector<std::string> filler(40, "filler");
    // The left lines are one case apiece: equal, equal but for outer blanks, without a
    // counterpart, blank, and with two counterparts on the right. The 40 filler lines are far more
    // than the 8 rows of a view.
    load({{"left.txt", {"same line", "  moved\t", "only left", "", "twice"}},
          {"filler.txt", filler},
          {"right.txt", {"same line", "moved", "twice", "twice"}}});
    charTables.separatorChars.init();
    charTables.wordChars.init();
    makeViews(2);
    for (int i = 0; i < 2; ++i) {
      view(i).store = &store;
      view(i).rows = 8;
      // Both views get a plain fold table, since the comparison ignores case and either view may
      // be the one that compares.
      buildFoldTable(view(i).foldTables[0], false, false, false);
    }
    view(1).state.topline = static_cast<int32_t>(lineOf(2, 1));
    lineMatch.lineMatchOn = false;
  }
  void TearDown() override {
    lineMatch.lineMatchOn = false;
    for (auto& v : views) {
      std::free(v->clipWordGroup);
      v->clipWordGroup = nullptr;
    }
    SearchViewFixture::TearDown();
  }
  // Gives the store line of a content line, counted from 1. The prefix line and the name come
  // first in a block, so n = 1 is firstLine + 2.
  int64_t lineOf(int text, int n) { return store.blockAt(text + 1)->firstLine + n + 1; }
};

// Blanks and tabs at the ends and the case of letters do not count, but a blank inside does. Two
// lines without visible text are not the same line, or every blank line would pair with any other.
TEST_F(LineMatch, SameLineLooseIgnoresOuterBlanksAndCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"moved", "  moved\t", true}, {"Moved", "moved", true}, {"mo ved", "moved", false},
      {"", "", false},              {"  ", "\t", false},      {"moved", "move", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "|" + c.b);
    EXPECT_EQ(view(0).sameLineLoose(c.a, c.b), c.same);
  }
}

// The call is true when the line needs no mark. With exactly one counterpart it also stores how
// many lines further down that one stands; a line without any returns false with code 29.
TEST_F(LineMatch, NearbyLinesWithOneOrMoreCounterparts) {
  char code = 0;
  int64_t distance = 0;
  EXPECT_TRUE(view(1).matchNearbyLine(lineOf(0, 1), &code, &distance));  // "same line"
  EXPECT_EQ(distance, lineOf(2, 1) - lineOf(0, 1));
  // Reset, so that the distance of the line before cannot pass for this one.
  distance = 0;
  EXPECT_TRUE(view(1).matchNearbyLine(lineOf(0, 2), &code, &distance));  // "  moved\t"
  EXPECT_EQ(distance, lineOf(2, 2) - lineOf(0, 2));
  EXPECT_FALSE(view(1).matchNearbyLine(lineOf(0, 3), &code, &distance));  // "only left"
  EXPECT_EQ(code, 29);
  EXPECT_TRUE(view(1).matchNearbyLine(lineOf(0, 4), &code, &distance));   // blank
  // With two counterparts there is no single distance to give. The value 77 shows that the call
  // leaves the caller's number alone and still reports a match.
  distance = 77;
  EXPECT_TRUE(view(1).matchNearbyLine(lineOf(0, 5), &code, &distance));   // "twice": several
  EXPECT_EQ(distance, 77);
}

// Follows the mark to the screen: composing the view colours "only left" with 0x1D, which is the
// 29 of the test above, while a line with a counterpart gets another code.
TEST_F(LineMatch, CompositionMarksLinesWithoutCounterpart) {
  view(0).toggleLineMatch();
  ASSERT_TRUE(lineMatch.lineMatchOn);
  view(0).recompose(0);
  int row = static_cast<int>(lineOf(0, 3) - view(0).state.topline);
  // The text of a screen row starts at index 1, so the colour is read at index 1 as well.
  std::string text = view(0).screenRows[row] + 1;
  ASSERT_EQ(text.substr(0, 9), "only left");
  EXPECT_EQ(view(0).colorRows[row][1], 0x1D);
  int matchedRow = static_cast<int>(lineOf(0, 1) - view(0).state.topline);
  EXPECT_NE(view(0).colorRows[matchedRow][1], 0x1D);
}

TEST_F(LineMatch, ClipWordsFoundAndMissing) {
  // Allocated with malloc because TearDown gives it back with free.
  view(0).clipWordGroup = static_cast<char*>(std::malloc(32));
  std::strcpy(view(0).clipWordGroup, " alpha  beta ");
  char codes[41];
  // Dots show which columns the call leaves untouched; the comma and the blanks between words must
  // keep theirs.
  std::memset(codes, '.', 40);
  codes[40] = 0;
  view(0).markClipWords("Alpha, gamma beta", codes, 40);
  // Code 0x1c marks a word that is in the group and 0x1d one that is not. "Alpha" fills columns 0
  // to 4, "gamma" 7 to 11 and "beta" 13 to 16, 17 columns in all; the upper case A does not
  // matter.
  EXPECT_EQ(std::string(codes, 17), std::string("\x1c\x1c\x1c\x1c\x1c..\x1d\x1d\x1d\x1d\x1d.\x1c\x1c\x1c\x1c", 17));
  // A word that reaches into the last 10 columns ends the scan.
  std::memset(codes, '.', 40);
  // With a width of 16 the marks have to end by column 6. "alpha" ends before it, but "beta"
  // covers 6 to 9 and stays unmarked.
  view(0).markClipWords("alpha beta", codes, 16);
  EXPECT_EQ(std::string(codes, 10), "\x1c\x1c\x1c\x1c\x1c.....");
}

}  // namespace

namespace {

// Takes the place of the message box: it records text and caption and answers OK, so no window
// waits for a user. The members are static because the hook is a plain function pointer that
// carries no object.
struct AskedBox {
  static inline std::string text, caption;
  static int answer(const char* t, const char* c, unsigned) {
    text = t ? t : "";
    caption = c ? c : "";
    return IDOK;
  }
};

// The target follows from the state: maskFocus chooses the find mask or the path mask, while the
// import is chosen by the argument 1 or by a clipboard text that begins with the bookmark header.
// For a mask, only the first line of the clipboard is used.
TEST_F(CommandDispatch, PasteGoesIntoTheFocusedMaskOrImportsBookmarks) {
  ASSERT_EQ(clip.setText("pasted words\r\nsecond line", 0), 0);
  view(0).pasteOrImportBookmarks(0);
  EXPECT_STREQ(view(0).state.findQuery.maskText, "pasted words");
  view(0).state.maskFocus = 1;
  view(0).pasteOrImportBookmarks(0);
  EXPECT_STREQ(view(0).state.pathMask, "pasted words");
  view(0).state.maskFocus = 0;
  setFindMask(view(0), "ab");
  view(0).state.findCursor = 2;
  // With this switch on, the text goes in at the cursor, so "ab" with the cursor at 2 becomes
  // "abpasted words".
  view(0).pasteIntoMask = 1;
  view(0).pasteOrImportBookmarks(0);
  EXPECT_STREQ(view(0).state.findQuery.maskText, "abpasted words");
  view(0).pasteIntoMask = 0;

  // The hook is shared by the whole program, so the old one is kept and put back below.
  auto saved = engineNotifications.messageBox;
  engineNotifications.messageBox = AskedBox::answer;
  view(0).pasteOrImportBookmarks(1);
  EXPECT_EQ(AskedBox::caption, "cannot import bookmarks");
  // The 36 characters are the fixed start of the message; what follows them is not checked.
  EXPECT_EQ(AskedBox::text.substr(0, 36), "no suitable text found in clipboard:");
  engineNotifications.messageBox = saved;

  // The argument is 0 here, so it is the header line that turns the paste into an import. The line
  // "entry" is too short for a bookmark and leads to the message about lost ones.
  ASSERT_EQ(clip.setText(":kavrin-bookmarks,1\r\nentry\r\n", 0), 0);
  view(0).pasteOrImportBookmarks(0);
  EXPECT_EQ(message(), "line(s) too short during import, some bookmarks lost. setup for details.");
}

// The result says how much changed: 3 for a pointer on a new text, 1 for a new position alone, 0
// for nothing. The new text's name becomes the view's current file name.
TEST_F(CommandDispatch, TextUnderThePointerNamesTheWindowTitle) {
  pointAt(view(0), lineOf(1, 1), 2);
  // pointAt had scrolled the line to the top. With the top line at 0 again a row number equals the
  // line number, so several texts can be reached by the pointer height alone.
  view(0).state.topline = 0;
  int row = static_cast<int>(lineOf(1, 1));
  int32_t y = view(0).textTop + row * view(0).lineHeight + 3;
  TextBlock* found = nullptr;
  EXPECT_EQ(view(0).trackTextUnderMouse(view(0).mouseX, y, &found), 3);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(view(0).currentFileName, "C:\\proj\\src\\a.c");
  // The same cell again: nothing changed.
  EXPECT_EQ(view(0).trackTextUnderMouse(view(0).mouseX, y + 1, nullptr), 0);
  // Another column of the same text: only the position.
  EXPECT_EQ(view(0).trackTextUnderMouse(view(0).mouseX + 8, y, nullptr), 1);
  // (Shift freezes the current file name: the reload window test holds the key.)
  int otherRow = static_cast<int>(lineOf(2, 1));
  // The pointer is back at the earlier column, which would count as a new position; during a load
  // it is not followed.
  busyKind = 1;
  EXPECT_EQ(view(0).trackTextUnderMouse(view(0).mouseX, y, nullptr), 0);
  busyKind = 0;
  // A plain pointer move over another text follows it too.
  view(0).setCurrentFileName("");
  (void)view(0).onMouseMove(nullptr, 0,
                            MAKELPARAM(view(0).mouseX, view(0).textTop + otherRow * view(0).lineHeight + 3));
  EXPECT_STRNE(view(0).currentFileName, "");
  EXPECT_STRNE(view(0).currentFileName, "C:\\proj\\src\\a.c");
  // The stream header in front of the first record belongs to a text without a name: the
  // position is remembered there, the file name stays.
  std::string named = view(0).currentFileName;
  EXPECT_EQ(view(0).trackTextUnderMouse(view(0).mouseX, view(0).textTop + 3, nullptr), 1);
  EXPECT_EQ(view(0).currentFileName, named);
}

}  // namespace

namespace {

// Asking to edit a configuration that is not on disk leaves one line in the log. The old path is
// copied to a string first and set again at the end, as the path is program-wide.
TEST_F(CommandDispatch, EditConfigWithoutAFileStartsNothing) {
  // The configuration's place is a file that does not exist, wherever the test runs.
  std::string kept = config.configPath;
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string missing = std::string(folder) + "kavrin-no-such-folder\\kavrin-config.txt";
  config.setConfigPath(missing.c_str());
  view(0).onCommand(CMD_EDIT_CONFIG, 0, 0);
  EXPECT_EQ(logCount("[error] no config file exists for editing."), 1);
  config.setConfigPath(kept.c_str());
}

// The spacer is a menu entry like any other and sends its id when chosen, so the view must come
// through with its mask and its position unchanged.
TEST_F(CommandDispatch, SpacerLineKeepsTheViewState) {
  setFindMask(view(0), "kept mask");
  view(0).state.topline = 3;
  view(0).onCommand(CMD_SPACER_LINE, 0, 0);
  EXPECT_STREQ(view(0).state.findQuery.maskText, "kept mask");
  EXPECT_EQ(view(0).state.topline, 3);
}

}  // namespace

namespace {

// The edit commands of the menu act on the texts with unsaved edits: Edit First Changed Text
// opens the first one again, Discard All Changes gives back the file's text, Save All writes
// the edit and ends editing, Save keeps the editor open.
TEST_F(CommandDispatch, EditCommandsActOnTheChangedTexts) {
  // The text lies in a real file in the temporary folder, because the commands are judged by what
  // they write to disk and not just by the store.
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "kv-dispatch-edit.txt";
  auto fileText = [&] { return readFile(path); };
  // Binary mode keeps the line ends as single line feeds, so the bytes can be compared with the
  // strings below.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("one\ntwo\n", f);
  std::fclose(f);
  store.clear();
  // The stream names the file by its full path, which is where a save writes. It is loaded by hand
  // in two steps, the text first and then finishLoad; the view is made afterwards.
  std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + path + "\none\ntwo\n\n";
  ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  View& v = freshView();
  TextBlock* block = store.blockAt(1);
  const int64_t firstRow = block->firstLine + 2;
  // Editing as a double click on the text starts it; the letter goes before "one".
  auto typeInto = [&](char letter) {
    // An editor that is still open is used again; otherwise one is started. An ASSERT inside a
    // lambda leaves the lambda alone, so the test goes on with its later checks after a failure
    // here.
    if (!v.editSession.active()) { ASSERT_EQ(v.toggleEdit(4, block, 0), 0); }
    ASSERT_NE(v.editSession.active(), nullptr);
    // Row 2 of the block is the first content line, behind the prefix line and the name.
    v.editSession.active()->placeCursor(2, 0, false, false);
    v.editSession.active()->typeChar(letter);
  };
  // The commands that ask a question take this preset answer and show no box. It is set back to 0
  // at the end, which leaves later tests without a preset.
  messageBoxSettings.answer = IDYES;

  typeInto('Z');
  v.commitEdit(1);  // the edit goes into the store, the editor is parked
  ASSERT_EQ(v.editSession.active(), nullptr);
  v.onCommand(CMD_EDIT_FIRST_CHANGED, 0, 0);  // Edit First Changed Text
  EXPECT_NE(v.editSession.active(), nullptr);

  v.onCommand(CMD_DISCARD_ALL_END_EDIT, 0, 0);  // Discard All Changes, answered with Yes
  EXPECT_EQ(v.editSession.active(), nullptr);
  // The Z was in the store but not in the file, so the file is unchanged and the store line reads
  // "one" again.
  EXPECT_EQ(fileText(), "one\ntwo\n");
  EXPECT_EQ(std::string(v.lineText(firstRow, 0)).substr(0, 3), "one");

  typeInto('Y');
  v.onCommand(CMD_SAVE_ALL_END_EDIT, 0, 0);  // Save All Changes
  EXPECT_EQ(v.editSession.active(), nullptr);
  EXPECT_EQ(fileText(), "Yone\ntwo\n");
  EXPECT_EQ(store.countEdited(), 0);

  // The earlier save has become the file's text, so the new letter goes in front of it: "Yone"
  // turns into "XYone".
  typeInto('X');
  v.onCommand(CMD_SAVE_ALL, 0, 0);  // Save: written, still editing
  EXPECT_EQ(fileText(), "XYone\ntwo\n");
  EXPECT_NE(v.editSession.active(), nullptr);

  messageBoxSettings.answer = 0;
  (void)v.dropTextEditors(block);
  DeleteFileA(path.c_str());
}

// The system clipboard's text as a later paste reads it.
std::string clipboardText() {
  // takeText hands over memory that the caller frees. No text, given as null, is returned as an
  // empty string, and the status is not looked at.
  int status = -1;
  char* text = clip.takeText(1, &status);
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

// Commands of the other subsystems reach their operations, each as the menu delivers it: a row
// puts in place what its command acts on, through the calls the program makes, and checks what
// the command changed in the view, the store or the log.
TEST_F(CommandDispatch, CommandsReachTheirSubsystems) {
  KNConfig::setInt(ConfId::kNetTextReceive, 0);  // network text off
  View& v = view(0);
  // The cache is a local object that the view merely points to. The pointer is taken back to null
  // after the loop, before the cache goes out of scope.
  DrawCache cache(&v);
  v.drawCache = &cache;
  int recomposed = 0;
  // The bookmark set 1 of a folder of the test's own.
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string bookmarkBase = std::string(folder) + "kv-dispatch-bookmarks";
  const std::string setFile = bookmarkSetFileName(bookmarkBase.c_str(), 1);
  // A file left by an earlier run would have a time already and make the "save bookmarks" row look
  // done before its command.
  DeleteFileA(setFile.c_str());
  (void)KNConfig::setBookmarkDir(bookmarkBase.c_str());
  messageBoxSettings.answer = IDYES;  // the question for a new bookmark path
  // The rows run in order on one view and one store and build on each other, as the two rows for
  // 2087 do: the first minimises, the second brings the views back. The steps are std::function
  // objects because they capture the view, the cache and other locals.
  struct Case {
    int id;
    // A null is a check too: the message line has to stay empty.
    const char* message;                 // the message line it shows; none: empty
    std::function<void()> arrange;       // what it acts on; none: nothing
    std::function<bool()> changed;       // what it changed; none: only the message
  } cases[] = {
      {2018, "Network text is disabled. Use Setup / General to enable.", nullptr, nullptr},
      {2022, "Network text is disabled. Use Setup / General to enable.", nullptr, nullptr},
      {2013, "no further file to edit.", nullptr, nullptr},
      {2014, "no active editor open.", nullptr, nullptr},
      {2015, "no active editor open.", nullptr, nullptr},
      // Export bookmarks: the list text, its header first, is on the system clipboard.
      {2084, "Bookmark list copied to clipboard.", [&] { ASSERT_EQ(clip.setText("other", 0), 0); },
       [&] { return clipboardText().rfind(":kavrin-bookmarks,1.0\r\n", 0) == 0; }},
      {2017, "none of 4 files changed.", nullptr, nullptr},
      // Stop file monitor: the monitor's file and timer are gone.
      {2016, nullptr, [&] { v.startFileMonitor("C:\\proj\\build.log", 300); },
       [&] { return v.fileMonitor.name[0] == 0 && v.armedTimers[16] == 0; }},
      // Clear network text: the view shows the text again.
      {2021, nullptr, [&] { recomposed = v.recomposeCount; },
       [&] { return v.recomposeCount > recomposed; }},
      // A font change: the cached line renderings are dropped.
      {2352, nullptr,
       [&] {
         // Values that a fresh cache would not hold, so that the -1 and the 1 checked next show
         // that the command dropped the renderings.
         cache.slots[0].lineKey = 3;  // as a paint leaves a rendered line
         cache.useCounter = 9;
       },
       [&] { return cache.slots[0].lineKey == -1 && cache.useCounter == 1; }},
      // Main help: the help text joins the store and the view shows its start.
      {2250, nullptr, nullptr,
       [&] {
         // No help block is in the store before the command, so the null makes the check false at
         // first, as the loop demands.
         TextBlock* help = findHelpBlock(&store);
         return help && v.state.topline == help->firstLine - 1;
       }},
      // The network text chapter of the help: its anchor four lines below the top.
      {2212, nullptr, [&] { v.state.topline = 0; },
       [&] {
         TextBlock* help = findHelpBlock(&store);
         int32_t anchor = findHelpAnchor("netlog");
         return help && anchor > 4 && v.state.topline == help->firstLine + anchor - 4;
       }},
      // Save bookmarks: a place bookmarked in the open set is written to its file.
      {2005, "bookmark changes saved.",
       [&] {
         // A bookmark goes into the open set, so set 1 is opened first. It is closed again with -1
         // after the loop, before its file is deleted.
         bookmarkTable.openSet = 1;
         v.state.topline = 2;
         std::strcpy(v.state.clipText, "src");
         ASSERT_EQ(v.addBookmark(2, 0), 0);
       },
       [&] { return getFileTime(setFile.c_str()) > 0 && bookmarkTable.changed == 0; }},
      // Spacer line: a search waiting for the delay another program asked for is dropped with
      // that delay.
      {2061, nullptr,
       [&] {
         v.onMessage(nullptr, 1280, 0, 2000);  // the next search waits 2 s
         v.onMessage(nullptr, WM_CHAR, 'l', 0);  // typed: the search waits
       },
       [&] { return searchTiming.searchDelayOverride == 0 && v.armedTimers[kSearchTimer] == 0; }},
      // Minimise all: the views count as minimised, and the second call brings them back.
      {2087, nullptr, nullptr, [&] { return viewsMinimized; }},
      {2087, nullptr, nullptr, [&] { return !viewsMinimized; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.arrange) c.arrange();
    // The same check must fail before the command and hold after it. This shows that the command
    // made the change and that it was not left over from an earlier row.
    if (c.changed) { EXPECT_FALSE(c.changed()) << "already so before the command"; }
    // Cleared after the arranging step, whose own calls may have shown a message.
    v.messageLine[0] = 0;
    v.chrome.infoBox = ViewChrome::InfoBox{};
    v.onCommand(c.id, 0, 0);
    EXPECT_EQ(message(), c.message ? c.message : "");
    // A command with an action must not be answered with a help text as well.
    EXPECT_STREQ(v.chrome.infoBox.text, "");
    if (c.changed) { EXPECT_TRUE(c.changed()); }
  }
  v.drawCache = nullptr;
  messageBoxSettings.answer = 0;
  (void)KNConfig::setBookmarkDir("");
  bookmarkTable.openSet = -1;
  DeleteFileA(setFile.c_str());
  int before = v.recomposeCount;
  v.onCommand(CMD_REFRESH, 7, 0);
  EXPECT_EQ(v.recomposeCount, before + 1);
  // The flag is compared with its value before the command, so the test does not depend on the
  // setting the view starts with.
  uint8_t caseFlag = v.state.findQuery.caseSensitive;
  v.onCommand(CMD_TOGGLE_CASE_SEARCH, 0, 0);
  EXPECT_NE(v.state.findQuery.caseSensitive, caseFlag);
}

}  // namespace

namespace {

// A known code page is named with its number and display name; one without a display name gets the
// "not supported" wording. The selected page is program-wide, so 1252 is selected again before the
// last part.
TEST_F(CommandDispatch, CodePageNoteNamesThePage) {
  char note[190];
  codePage.select(1252);
  codePageNote("cannot fold", note, sizeof note);
  EXPECT_EQ(std::string(note), std::string("cannot fold\nusing codepage 1252 (") +
                                   codePage.displayName + ")");
  codePage.select(932);
  codePageNote("cannot fold", note, sizeof note);
  // Whether page 932 has a display name can depend on the system, so its note is checked only
  // where there is none.
  if (!codePage.displayName) {
    EXPECT_STREQ(note, "cannot fold\nnot supported with your codepage (932)");
  }
  codePage.select(1252);
  std::string longText(300, 'x');
  codePageNote(longText.c_str(), note, sizeof note);
  // The buffer of 190 holds 189 characters and the closing zero, so the 300 letters are cut and
  // the note about the page has no room left.
  EXPECT_EQ(std::strlen(note), 189u);
  EXPECT_TRUE(isBlankString(" \t "));
  EXPECT_FALSE(isBlankString(" a "));
}

}  // namespace
