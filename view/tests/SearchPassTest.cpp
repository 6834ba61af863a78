// view/tests/SearchPassTest.cpp - mask typing, the adaptive delay, the delayed search on timer 1
// and the search pass of a view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "config/ConfIds.h"
#include "editor/TextEditor.h"
#include "editor/FindDialog.h"

namespace {

using SearchPass = SearchViewFixture;

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
// Codes above the range of a byte cannot be mistaken for a typed character; the mask test uses
// 1037 as another such key, which leaves the mask alone.
constexpr int kDelete = 1046;

// Three texts of four content lines: text k starts at line 1 + 7 (k - 1), its content at +2.
const std::vector<TestText> kThreeTexts = {
    {"one.txt", {"alpha needle", "beta", "gamma", "needle end"}},
    {"two.log", {"nothing", "here", "at", "all"}},
    {"three.txt", {"needle", "delta", "epsilon", "zeta"}},
};

// Two things shorten the base delay: several keys within the last second and a longer mask. With
// base 1200 two keys give 1200 * 0.9 = 1080, and a third character takes off another tenth, 972.
// With base 800 a single key gives 560 at four characters and 400 at six. A dash among the recent
// keys cancels the reduction for quick typing but not the one for length. The result does not fall
// below 10.
TEST_F(SearchPass, AdaptiveDelay) {
  struct Key {
    // The window of one second is open at its old end: a key of age 1000 no longer counts, and
    // without a counted key the delay is 10. A negative age counts as recent, so a clock that was
    // set back does not make the search start at once.
    int64_t age;  // ms before now; negative: stamped in the future
    int code;
  };
  struct Case {
    const char* name;
    int32_t base;
    std::vector<Key> keys;
    const char* findMask;
    const char* pathMask;  // non-null: keys go to the path mask
    int32_t expected;
  } cases[] = {
      {"single key on a one-character mask", 800, {{0, 'a'}}, "a", nullptr, 800},
      {"third key within a second", 800, {{0, 'c'}, {200, 'b'}, {400, 'a'}}, "abc", nullptr, 320},
      {"single key after a pause, six characters", 800, {{0, 'f'}, {1500, 'e'}, {2500, 'd'}},
       "abcdef", nullptr, 400},
      {"two keys, base 1200", 1200, {{0, 'b'}, {300, 'a'}}, "ab", nullptr, 1080},
      {"two keys, base 1200, three characters", 1200, {{0, 'c'}, {300, 'b'}}, "abc", nullptr, 972},
      {"four keys, base 1200, five characters", 1200, {{0, 'e'}, {1, 'd'}, {2, 'c'}, {3, 'b'}},
       "abcde", nullptr, 672},
      {"five and more keys, base 800", 800,
       {{0, 'f'}, {1, 'e'}, {2, 'd'}, {3, 'c'}, {4, 'b'}, {5, 'a'}}, "abcdef", nullptr, 200},
      {"four characters scale a single key", 800, {{0, 'd'}}, "abcd", nullptr, 560},
      {"searchdelay 10", 10, {{0, 'a'}}, "a", nullptr, 10},
      {"searchdelay 5", 5, {{0, 'a'}}, "a", nullptr, 10},
      {"no key within the last second", 800, {{1000, 'a'}}, "a", nullptr, 10},
      {"no key at all", 800, {}, "", nullptr, 10},
      {"a key stamped in the future counts", 800, {{-500, 'a'}}, "a", nullptr, 800},
      {"dash makes the full base", 800, {{0, 45}, {100, 'b'}, {200, 'a'}}, "ab", nullptr, 800},
      {"dash scaled by the mask length", 800, {{0, 'x'}, {100, 45}, {200, 'a'}}, "abcd", nullptr, 560},
      {"dash with base 1200 and three characters", 1200, {{0, 45}}, "abc", nullptr, 1080},
      {"the path mask length counts while it has the focus", 800, {{0, 'f'}}, "a", "abcdef", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    serviceSettings.searchDelayBase = c.base;
    // The clock stands still for the case, so searchDelay() sees exactly the listed ages: age 200
    // is stored as 49800. Index 0 holds the newest key.
    ScriptedClock::set(50000);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      v.keyTimes[i] = 50000 - c.keys[i].age;
      v.keyCodes[i] = c.keys[i].code;
    }
    setFindMask(v, c.findMask);
    if (c.pathMask) {
      std::strcpy(v.state.pathMask, c.pathMask);
      // With the focus on the path mask its length is the one that scales the delay: six
      // characters there give 400, while the one character of the find mask would have given 800.
      v.state.maskFocus = 1;
    }
    EXPECT_EQ(v.searchDelay(), c.expected);
  }
}

TEST_F(SearchPass, MouseOverBookmarksGivesItsOwnDelay) {
  View& v = freshView();
  // Item 0 is a real bookmark and -1 means that the mouse is on none. The configured delay needs
  // both a hovered item and the switch; if either is missing, the keystroke rule answers, and
  // without recorded keys that is 10.
  v.bookmarkSession.setHoveredItem(0);
  config.mouseBookDelay = 3000;
  EXPECT_EQ(v.searchDelay(), 10);  // the switch is off: the keystroke rule applies
  KNConfig::setInt(ConfId::kEnableMouseBookDelay, 1);
  EXPECT_EQ(v.searchDelay(), 3000);
  v.bookmarkSession.setHoveredItem(-1);
  EXPECT_EQ(v.searchDelay(), 10);
}

TEST_F(SearchPass, KeystrokesShiftThroughTen) {
  View& v = freshView();
  // Two keys more than the ten slots: keys 1 and 2 must drop out, and times and codes have to
  // shift together, or a code would be judged by the age of another key.
  for (int i = 1; i <= 12; ++i) {
    ScriptedClock::set(1000 * i);
    v.noteKeystroke(i);
  }
  std::string got;
  for (int i = 0; i < 10; ++i)
    got += std::to_string(v.keyCodes[i]) + "@" + std::to_string(v.keyTimes[i]) + " ";
  EXPECT_EQ(got, "12@12000 11@11000 10@10000 9@9000 8@8000 7@7000 6@6000 5@5000 4@4000 3@3000 ");
}

// Typing as the callers do it: the keystroke is recorded, then the mask is edited.
TEST_F(SearchPass, TypingArmsTheDelayedSearch) {
  struct Stroke {
    int64_t at;
    int key;
  };
  // The last stroke decides the delay, since the timer is armed again with each edit. After the
  // pause in the fourth case only 'f' is recent, so six characters give 400. The dash gives 800 *
  // 0.9 = 720, where three quick letters give 320.
  struct Case {
    const char* name;
    int32_t base;
    std::vector<Stroke> strokes;
    const char* mask;
    int32_t delay;  // timer 1 as the last stroke armed it
  } cases[] = {
      {"one key", 800, {{5000, 'a'}}, "a", 800},
      {"three quick keys", 800, {{5000, 'a'}, {5200, 'b'}, {5400, 'c'}}, "abc", 320},
      {"two quick keys, base 1200", 1200, {{5000, 'a'}, {5300, 'b'}}, "ab", 1080},
      {"a pause before the sixth key", 800,
       {{1000, 'a'}, {1100, 'b'}, {1200, 'c'}, {1300, 'd'}, {1400, 'e'}, {9000, 'f'}}, "abcdef", 400},
      {"a typed dash", 800, {{5000, 'a'}, {5100, 'b'}, {5200, '-'}}, "ab-", 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    serviceSettings.searchDelayBase = c.base;
    for (const Stroke& s : c.strokes) {
      ScriptedClock::set(s.at);
      // The order matters: editMask() arms the timer with a delay worked out from the recorded
      // keys. Edited first, a single 'a' would find no recent key and get 10 instead of 800.
      v.noteKeystroke(s.key);
      EXPECT_EQ(v.editMask(s.key), 0);
    }
    EXPECT_STREQ(v.state.findQuery.maskText, c.mask);
    EXPECT_EQ(v.armedTimers[kSearchTimer], c.delay);
    EXPECT_EQ(v.searchTimerArmed, 1);
    EXPECT_EQ(v.searchState, 1);
    EXPECT_EQ(v.lastEditTime, c.strokes.back().at);
    // The first stroke keeps its stamp through later edits, even over the long pause: 1000 is
    // still held when the last key comes at 9000.
    EXPECT_EQ(searchTiming.firstMaskKeystroke, c.strokes.front().at);
    EXPECT_STREQ(v.title, c.mask);
    // This stamp is shared by all views and freshView() is given no say in it here, so it is
    // cleared by hand; otherwise the next case would keep the first time of this one.
    searchTiming.firstMaskKeystroke = 0;
  }
}

// A search starts only when the text of the mask has changed. Keys that leave it alone, such as a
// backspace at the start, a delete at the end, Enter, Escape or a character for a full mask, must
// not arm the timer.
TEST_F(SearchPass, MaskEditing) {
  struct Case {
    const char* name;
    bool pathFocus;
    std::string mask;
    int cursor;
    int scroll;
    int key;
    bool shift;
    // An expired mask is still shown, but the next character replaces it: 'n' over "old" gives "n"
    // and not "oldn". Backspace and Enter keep the text and just end the expired state.
    bool expired;
    std::string maskAfter;
    int cursorAfter;
    int scrollAfter;
    bool searchStarted;
  } cases[] = {
      {"insert at the cursor", false, "ac", 1, 0, 'b', false, false, "abc", 2, 0, true},
      {"backspace", false, "abc", 2, 1, kBackspace, false, false, "ac", 1, 0, true},
      {"backspace at the start", false, "abc", 0, 0, kBackspace, false, false, "abc", 0, 0, false},
      {"delete at the cursor", false, "abc", 1, 0, kDelete, false, false, "ac", 1, 0, true},
      {"delete at the end", false, "abc", 3, 0, kDelete, false, false, "abc", 3, 0, false},
      {"enter", false, "abc", 3, 0, kEnter, false, false, "abc", 3, 0, false},
      {"escape", false, "abc", 3, 0, kEscape, false, false, "abc", 3, 0, false},
      {"a full find mask", false, std::string(304, 'x'), 304, 0, 'y', false, false,
       std::string(304, 'x'), 304, 0, false},
      {"no character code", false, "abc", 3, 0, 1037, false, false, "abc", 3, 0, false},
      {"shift+backspace clears", false, "abc", 3, 0, kBackspace, true, false, "", 0, 0, true},
      {"expired mask: a key starts a new one", false, "old", 3, 0, 'n', false, true, "n", 1, 0, true},
      {"expired mask: backspace keeps it", false, "old", 3, 0, kBackspace, false, true, "old", 3, 0, false},
      {"expired mask: enter keeps it", false, "old", 3, 0, kEnter, false, true, "old", 3, 0, false},
      {"path: insert", true, "ab", 2, 0, 'x', false, false, "abx", 3, 0, true},
      {"path: backspace", true, "abc", 3, 2, kBackspace, false, false, "ab", 2, 1, true},
      {"path: backspace at the start", true, "abc", 0, 0, kBackspace, false, false, "abc", 0, 0, false},
      {"path: delete at the cursor", true, "abc", 0, 0, kDelete, false, false, "bc", 0, 0, true},
      {"path: a full path mask", true, std::string(300, 'p'), 300, 0, 'q', false, false,
       std::string(300, 'p'), 300, 0, false},
      {"path: shift+backspace clears", true, "abc", 3, 0, kBackspace, true, false, "", 0, 0, true},
      {"path: enter", true, "abc", 3, 0, kEnter, false, false, "abc", 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    ScriptedShift::held = c.shift;
    v.state.maskFocus = c.pathFocus;
    // The same checks run on both masks through these pointers. The find mask is full at 304
    // characters and the path mask at 300; one more key must change neither the text nor the
    // cursor.
    char* text = c.pathFocus ? v.state.pathMask : v.state.findQuery.maskText;
    std::strcpy(text, c.mask.c_str());
    int32_t* cursor = c.pathFocus ? &v.state.pathCursor : &v.state.findCursor;
    int32_t* scroll = c.pathFocus ? &v.state.pathScroll : &v.state.findScroll;
    *cursor = c.cursor;
    *scroll = c.scroll;
    v.findMaskExpired = c.expired;
    // A number that no edit produces by itself: 4 still there means that the count was left alone,
    // and 255 marks it as not known.
    v.state.matchedFileCount = 4;
    int repaints = v.repaintCount;
    EXPECT_EQ(v.editMask(c.key), 0);
    EXPECT_EQ(std::string(text), c.maskAfter);
    EXPECT_EQ(*cursor, c.cursorAfter);
    EXPECT_EQ(*scroll, c.scrollAfter);
    EXPECT_EQ(v.armedTimers[kSearchTimer] != 0, c.searchStarted);
    EXPECT_EQ(v.searchState, c.searchStarted ? 1 : 0);
    EXPECT_EQ(v.findMaskExpired, 0);
    if (c.expired && !c.searchStarted) {
      // Without a search nothing else would redraw the mask, so ending the expired state has to
      // ask for a repaint itself.
      EXPECT_GT(v.repaintCount, repaints);
    }
    // A changed path mask must be counted again.
    if (c.pathFocus) {
      EXPECT_EQ(v.state.matchedFileCount, c.searchStarted ? 255 : 4);
    }
  }
}

TEST_F(SearchPass, MaskEditDuringALoadStartsNoSearch) {
  View& v = freshView();
  {
    // The inner block sets how long the view counts as busy. The character is taken into the mask
    // meanwhile, so no typing is lost, but neither timer nor search state may change.
    BusyScope busy(1, &v, 0);
    v.noteKeystroke('a');
    v.editMask('a');
  }
  EXPECT_STREQ(v.state.findQuery.maskText, "a");
  EXPECT_EQ(v.armedTimers[kSearchTimer], 0);
  EXPECT_EQ(v.searchTimerArmed, 0);
  EXPECT_EQ(v.searchState, 0);
  // The first key after the load arms the search, and by then the mask holds the letter typed
  // during the load as well.
  v.noteKeystroke('b');
  v.editMask('b');
  EXPECT_STREQ(v.state.findQuery.maskText, "ab");
  EXPECT_NE(v.armedTimers[kSearchTimer], 0);
}

// The override comes before the one-shot delay, which comes before the adaptive one. An override
// gives its full value to a typed start and 100 to another start, and leaves the one-shot value of
// 250 unused. A hovered bookmark with its switch on either blocks the search, for a delay of -1,
// or replaces the adaptive delay.
TEST_F(SearchPass, DelaySources) {
  struct Case {
    const char* name;
    int32_t override_;
    int32_t oneShot;
    int typed;
    int32_t hovered;
    int32_t bookDelay;  // "mousebookdelay" with its switch on; 0 switch off
    int32_t delay;      // 0: nothing armed
    int32_t oneShotAfter;
    const char* message;
  } cases[] = {
      {"override for a typed start", 700, 0, 1, -1, 0, 700, 0, ""},
      {"override gives 100 to another start", 700, 250, 0, -1, 0, 100, 250, ""},
      {"one-shot delay, used once", 0, 250, 0, -1, 0, 250, 0, ""},
      {"adaptive delay", 0, 0, 1, -1, 0, 10, 0, ""},
      {"mouse over bookmarks blocks", 0, 0, 1, 2, -1, 0, 0, "mouse on bookmarks, no search."},
      {"mouse over bookmarks waits", 0, 0, 1, 2, 3000, 3000, 0, "mouse on bookmarks, waiting."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    searchTiming.searchDelayOverride = c.override_;
    v.pendingSearch = c.oneShot;
    v.bookmarkSession.setHoveredItem(c.hovered);
    // The switch is on for a delay of -1 too, since that value means blocking and not switched
    // off.
    KNConfig::setInt(ConfId::kEnableMouseBookDelay, c.bookDelay != 0);
    config.mouseBookDelay = c.bookDelay;
    v.startSearch(c.typed);
    EXPECT_EQ(v.armedTimers[kSearchTimer], c.delay);
    EXPECT_EQ(v.searchTimerArmed, c.delay != 0);
    // The one-shot value is cleared once it has been used, so the start after that falls back to
    // the adaptive delay.
    EXPECT_EQ(v.pendingSearch, c.oneShotAfter);
    EXPECT_STREQ(v.messageLine, c.message);
  }
}

TEST_F(SearchPass, StartStopsTheArmedTimersAndStampsTheRequest) {
  findMaskReset.findMaskAutoReset = true;
  findMaskReset.findMaskResetInterval = 2000;
  View& v = freshView();
  setFindMask(v, "needle");
  // Counts left from an earlier search; the start has to clear them before the pass runs, or the
  // view would show old numbers for the new mask while it waits.
  v.state.hitCount = 9;
  v.state.linesSearched = 44;
  ScriptedClock::set(7000);
  v.startSearch(1);
  // No keystroke was recorded, so the adaptive delay is at its lowest value.
  EXPECT_EQ(v.armedTimers[kSearchTimer], 10);
  EXPECT_EQ(v.armedTimers[kFindMaskResetTimer], 2000);
  // A second start stops both and arms them afresh.
  v.armedTimers[kSearchTimer] = 77;
  // With 77 in both slots the values below can only come from timers armed anew by the second
  // start.
  v.armedTimers[kFindMaskResetTimer] = 77;
  v.startSearch(1);
  EXPECT_EQ(v.armedTimers[kSearchTimer], 10);
  EXPECT_EQ(v.armedTimers[kFindMaskResetTimer], 2000);
  EXPECT_EQ(v.searchStartMs, 7000);
  EXPECT_EQ(v.state.hitCount, 0u);
  EXPECT_EQ(v.state.linesSearched, 0);
  EXPECT_EQ(v.bookmarkSession.maskOriginKind(), 1);
  EXPECT_STREQ(v.state.findQuery.terms[0], "needle");  // the masks were parsed
}

// Without a Find dialog of the view nothing is sent, whatever the masks hold.
TEST_F(SearchPass, FindDialogRefreshWithoutADialog) {
  // The window procedure is a lambda turned into a plain function pointer, which cannot capture,
  // so the counter must have static storage.
  static int reloads = 0;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = [](HWND w, UINT message, WPARAM wp, LPARAM lp) -> LRESULT {
    if (message == 1285) ++reloads;
    return DefWindowProcA(w, message, wp, lp);
  };
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KavrinTestFindDialog";
  RegisterClassA(&windowClass);
  // A message-only window needs no display and still receives what is sent to it. It belongs to no
  // view, so the refresh must not find it just because it exists.
  HWND dialog = CreateWindowExA(0, "KavrinTestFindDialog", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
  ASSERT_NE(dialog, nullptr);
  FindDialogCopies copies;
  View& v = freshView();
  setFindMask(v, "foo");
  std::strcpy(v.state.pathMask, "src");
  EXPECT_FALSE(findDialogCopies(&v, &copies));
  EXPECT_EQ(copies.dialog, nullptr);
  // Cleared after the window was made, so that messages from its creation cannot be counted as a
  // refresh.
  reloads = 0;
  v.refreshFindDialog();
  EXPECT_EQ(reloads, 0);
  DestroyWindow(dialog);
}

// The pass, rendered: hits, result line, top line, cursor state, lines searched, density bar.
TEST_F(SearchPass, PassCountsMarksAndPositions) {
  struct Case {
    const char* name;
    const char* mask;
    const char* pathMask;
    int32_t firstMatchedLine;  // what the file selection map would know
    int32_t cursorBefore;
    const char* expected;
  } cases[] = {
      {"hits across texts", "needle", "", -1, 1,
       "hits=3 result=3 top=0 cursor=0 searched=21 bar=0001001000000000010000"},
      {"the first hit sets the top line", "delta", "", -1, 1,
       "hits=1 result=18 top=15 cursor=1 searched=21 bar=0000000000000000001000"},
      {"path selection limits the texts", "needle", "three", -1, 0,
       "hits=1 result=17 top=14 cursor=1 searched=7 bar=0000000000000000010000"},
      {"no hit", "nowhere", "", -1, 1, "hits=0 result=0 top=5 cursor=1 searched=21 bar=0000000000000000000000"},
      {"empty mask moves to the single selected file", "", "three", 15, 0,
       "hits=0 result=0 top=12 cursor=1 searched=0 bar=0000000000000000000000"},
      {"a name line is a line as any other", "two.log", "", -1, 1,
       "hits=1 result=9 top=6 cursor=1 searched=21 bar=0000000001000000000000"},
  };
  load(kThreeTexts);
  ASSERT_EQ(store.lineCount(), 22);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    setFindMask(v, c.mask);
    std::strcpy(v.state.pathMask, c.pathMask);
    v.pathSelection = c.pathMask[0] != 0;
    v.state.firstMatchedLine = c.firstMatchedLine;
    v.state.fewHitsCursor = c.cursorBefore;
    v.state.hitBarSize = 22;
    v.state.hitBarCells[5] = 1;  // cleared by the pass
    v.state.topline = 5;
    v.searchPass(false);
    // All results go into one string, so a failing case shows them side by side instead of just
    // the first wrong one.
    char got[200];
    std::snprintf(got, sizeof got, "hits=%u result=%u top=%d cursor=%d searched=%d bar=%s",
                  v.state.hitCount, v.state.resultLine, v.state.topline, v.state.fewHitsCursor,
                  v.state.linesSearched, densityBar(v).c_str());
    EXPECT_STREQ(got, c.expected);
    EXPECT_EQ(v.searchState, 0);
    EXPECT_EQ(v.searchStartMs, 0);
    EXPECT_GT(v.recomposeCount, 0);
  }
}

TEST_F(SearchPass, HighResultLineMarksTheResult) {
  load(kThreeTexts);
  View& v = freshView();
  setFindMask(v, "gamma");
  // With this on, the pass also marks the line it found: "gamma" is the third content line of the
  // first text, 1 + 2 + 2 = 5.
  v.highResultLine = 1;
  v.searchPass(false);
  EXPECT_EQ(v.state.resultLine, 5u);
  EXPECT_EQ(v.markedLine, 5);
  EXPECT_EQ(v.resultLineMoved, 1);
}

TEST_F(SearchPass, CursorLineStaysInsideTheLines) {
  load(kThreeTexts);
  struct Case {
    const char* name;
    int64_t line;
    uint32_t result;
  } cases[] = {
      {"inside", 21, 21}, {"past the end", 22, 7}, {"negative", -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    v.state.resultLine = 7;
    v.setCursorLine(c.line);
    EXPECT_EQ(v.state.resultLine, c.result);
    EXPECT_EQ(v.resultLineMoved, c.line == 21);
  }
}

TEST_F(SearchPass, JumpToSingleFile) {
  struct Case {
    const char* name;
    bool pathSelection;
    int32_t firstLine;
    int32_t topAfter;
  } cases[] = {
      {"below the margin", true, 2, 0},
      {"margin kept above", true, 15, 12},
      {"no path selection", false, 15, 40},
      {"first line not known", true, -1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    v.pathSelection = c.pathSelection;
    v.state.firstMatchedLine = c.firstLine;
    v.state.topline = 40;
    v.state.fewHitsCursor = 0;
    int recomposed = v.recomposeCount;
    v.jumpToSingleFile(true);
    EXPECT_EQ(v.state.topline, c.topAfter);
    // The start value 40 is no target of a jump, so it tells the cases without a move; these must
    // neither set the cursor nor cause a recompose.
    bool moved = c.topAfter != 40;
    EXPECT_EQ(v.state.fewHitsCursor, moved ? 1 : 0);
    EXPECT_EQ(v.recomposeCount > recomposed, moved);
  }
}

// 5,000 content lines; the lines at local 2040, 2050, 3070 and 3080 hold the word.
TEST_F(SearchPass, PassGivesWayToInput) {
  // The pass looks at the clock once per 1,024 lines, and the marks stand on both sides of two
  // such points, 2048 and 3072. Which marks reached the bar therefore shows where the pass
  // stopped.
  const int marks[] = {2040, 2050, 3070, 3080};
  TestText big{"big.txt", {}};
  for (int i = 0; i < 5000; ++i) {
    bool marked = false;
    for (int m : marks) marked = marked || i + 2 == m;
    big.lines.push_back(marked ? "line mark" : "line " + std::to_string(i));
  }
  load({big});
  const int32_t first = store.blockAt(1)->firstLine;
  struct Case {
    const char* name;
    // the pass's repaint (its stamp, the fade timer's look), deadline, start, then one per
    // 1,024 lines
    std::vector<int64_t> ticks;
    int64_t inputAt;
    bool noAbort;
    const char* marked;  // which of the four marks the pass reached
    // The input queue is read only when the deadline has passed, not at every look at the clock.
    // After each read without input the deadline moves on by 50 ms: ticks 60, 110 and 170 read it,
    // 80 does not, which makes 3.
    int queries;         // input queue reads
    bool aborted;
  } cases[] = {
      {"input after 10 ms: the first check after 50 ms gives way", {0, 0, 0, 0, 30, 60}, 10, false, "1000", 1, true},
      {"the deadline is reached later", {0, 0, 0, 0, 40, 49, 120}, 10, false, "1110", 1, true},
      {"no input: the pass ends", {0, 0, 0, 0, 30, 60}, -1, false, "1111", 1, false},
      {"the deadline moves on by 50 ms", {0, 0, 0, 0, 60, 80, 110, 170}, -1, false, "1111", 3, false},
      {"no-abort pass never looks", {0, 0, 0, 0, 30, 60}, 10, true, "1111", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    setFindMask(v, "mark");
    v.state.hitBarSize = 2000;
    ScriptedClock::script(c.ticks);
    ScriptedInput::arrivesAt = c.inputAt;
    ScriptedInput::queries = 0;
    v.searchPass(c.noAbort);
    std::string marked;
    for (int m : marks) {
      int64_t cell = static_cast<int64_t>(first + m) * 2000 / store.lineCount();
      marked += (v.state.hitBarCells[cell] & 1) ? '1' : '0';
    }
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(ScriptedInput::queries, c.queries);
    EXPECT_EQ(v.state.resultLine, static_cast<uint32_t>(first + marks[0]));
    // A pass that gave way leaves the search pending and the timer armed, so it is run again
    // later. Its first hit is already the result line, but the counts are checked just for a
    // finished pass.
    EXPECT_EQ(v.searchState, c.aborted ? 1 : 0);
    EXPECT_EQ(v.searchTimerArmed, c.aborted ? 1 : 0);
    if (!c.aborted) {
      EXPECT_EQ(v.state.hitCount, 4u);
      EXPECT_EQ(v.state.linesSearched, 5003);
    }
  }
}

// Timer 1: what runs and what is left behind, rendered.
TEST_F(SearchPass, SearchTimerRunsThePass) {
  // Static, so that the setup lambda can use its address without a capture and still be stored as
  // a function pointer.
  static TextEditor editorStandIn;  // an editor without a text
  struct Case {
    const char* name;
    void (*setup)(View&);
    const char* expected;
  } cases[] = {
      {"plain pass", [](View& v) { setFindMask(v, "needle"); },
       "mask=needle hits=3 top=0 state=0 armed=0 override=0 oneshot=0 reset=0"},
      {"a pending find mask is applied", [](View& v) { std::strcpy(v.pendingFindMask, "delta"); },
       "mask=delta hits=1 top=15 state=0 armed=0 override=0 oneshot=0 reset=0"},
      {"the automatic reset is armed again",
       [](View& v) {
         setFindMask(v, "needle");
         findMaskReset.findMaskAutoReset = true;
         findMaskReset.findMaskResetInterval = 3000;
       },
       "mask=needle hits=3 top=0 state=0 armed=0 override=0 oneshot=0 reset=3000"},
      {"nothing while editing",
       [](View& v) {
         setFindMask(v, "needle");
         // While an editor is active the timer is used up but the pass does not run: no hits, the
         // top line still at 40 and the search state still 1.
         v.editSession.setActive(&editorStandIn);
       },
       "mask=needle hits=0 top=40 state=1 armed=0 override=0 oneshot=0 reset=0"},
      {"automatic filter, one file: the view goes there",
       [](View& v) {
         v.autoFilter = 1;
         v.pathSelection = 1;
         std::strcpy(v.state.pathMask, "three");
         v.state.matchedFileCount = 1;
         // With an empty find mask there is nothing to filter, so the view goes to the single
         // selected text, 15 - 3 = 12, and no pass runs.
         v.state.firstMatchedLine = 15;
       },
       "mask= hits=0 top=12 state=1 armed=0 override=0 oneshot=0 reset=0"},
      {"automatic filter, no file: nothing runs",
       [](View& v) {
         v.autoFilter = 1;
         v.pathSelection = 1;
         std::strcpy(v.state.pathMask, "no such text");
       },
       "mask= hits=0 top=40 state=1 armed=0 override=0 oneshot=0 reset=0"},
  };
  load(kThreeTexts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    c.setup(v);
    // The start comes first because it uses the delay values itself. The one-shot and override
    // values are set after it, so the zeros expected in the result show that the timer cleared
    // them. The top line of 40 then tells whether something moved the view.
    v.startSearch(1);
    v.pendingSearch = 300;
    searchTiming.searchDelayOverride = 500;
    v.state.topline = 40;
    v.onTimer(kSearchTimer);
    char got[200];
    std::snprintf(got, sizeof got,
                  "mask=%s hits=%u top=%d state=%d armed=%d override=%d oneshot=%d reset=%d",
                  v.state.findQuery.maskText, v.state.hitCount, v.state.topline, v.searchState,
                  v.armedTimers[kSearchTimer], searchTiming.searchDelayOverride, v.pendingSearch,
                  v.armedTimers[kFindMaskResetTimer]);
    EXPECT_STREQ(got, c.expected);
    // The timer counts as used up in every case, even when nothing ran, so a later edit can arm it
    // again.
    EXPECT_EQ(v.searchTimerArmed, 0);
    v.editSession.setActive(nullptr);
    findMaskReset.findMaskAutoReset = false;
  }
}

// Top-level windows cannot be made without a display; the failure rule can be checked.
TEST_F(SearchPass, CursorInWindowWithoutARectangle) { EXPECT_TRUE(cursorInWindow(nullptr)); }

}  // namespace

namespace {

// The timer with the automatic filter over the real filtered view.
TEST_F(SearchPass, SearchTimerBuildsTheFilter) {
  load(kThreeTexts);
  View& v = freshView();
  v.autoFilter = 1;
  setFindMask(v, "needle");
  v.startSearch(1);
  v.onTimer(kSearchTimer);
  EXPECT_EQ(v.filterMode(false), 1);
  EXPECT_EQ(v.state.hitCount, 3u);
  EXPECT_STREQ(v.lineText(0, 0), "Filtered Result View. Click Any Line To Enter Text.");
  EXPECT_EQ(v.searchState, 0);
  // One hit with "exitfilteronsinglehit": the filter closes on the hit line.
  View& single = freshView();
  single.autoFilter = 1;
  setFindMask(single, "delta");
  single.startSearch(1);
  single.onTimer(kSearchTimer);
  // The single hit makes the filter close again, and the result line then counts in the unfiltered
  // text. The expected line ends in a blank, as lines come back from the store with one added.
  EXPECT_EQ(single.filterMode(false), 0);
  EXPECT_STREQ(single.messageLine, "straight match.");
  EXPECT_STREQ(single.lineText(single.state.resultLine, 0), "delta ");
}

}  // namespace
