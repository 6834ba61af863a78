// bookmarks/tests/BookmarkTableTest.cpp - table operations, titles, the history ring and the
// bookmark list as text.
#include "BookmarkTestSupport.h"

#include "base/EngineGlobals.h"
#include "bookmarks/BookmarkListText.h"
#include "bookmarks/HistoryRing.h"
#include "config/ConfIds.h"
#include "resources/CommandIds.h"
#include "view/StartupSteps.h"

namespace {

using BookmarkTableOps = BookmarkFixture;
using History = BookmarkFixture;
using BookmarkList = BookmarkFixture;

TEST_F(BookmarkTableOps, FullTableRefusesAnInsertion) {
  load({{"C:\\d\\a.txt", numbered("a", 120)}, {"C:\\d\\b.txt", numbered("b", 2)}});
  for (int i = 0; i < 95; ++i) addPlace(lineOf(("a-" + std::to_string(i)).c_str()), "p");
  EXPECT_EQ(view->addBookmark(lineOf("a-100"), 0), 1);  // appending: only 95 entries
  // A bookmark script needs an entry of its own: the script dialog does not open.
  view->messageLine[0] = 0;
  EXPECT_EQ(view->addControl(true, false), 9);
  EXPECT_EQ(programStart.scriptDialogWindow, nullptr);
  EXPECT_STREQ(view->messageLine, "no space left in bookmark entries");
  // Insertions behind a selected entry fill the list up to 100 entries, then refuse.
  for (int i = 0; i < 5; ++i) {
    bookmarkTable.selected = 0;
    EXPECT_EQ(view->addBookmark(lineOf("a-101"), 0), 0);
  }
  EXPECT_EQ(listedBookmarkCount(), 100);
  std::string last = bookmarkTable.entries[99].lineText;
  bookmarkTable.selected = 0;
  EXPECT_EQ(view->addBookmark(lineOf("a-102"), 0), 1);
  EXPECT_STREQ(view->messageLine, "no space left in bookmark entries");
  EXPECT_EQ(bookmarkTable.entries[99].lineText, last);
}

TEST_F(BookmarkTableOps, DeleteAndMove) {
  load({{"C:\\d\\a.txt", numbered("a", 20)}, {"C:\\d\\b.txt", numbered("b", 2)}});
  addPlace(lineOf("a-1"), "one");
  addPlace(lineOf("a-2"), "two");
  addPlace(lineOf("a-3"), "three");
  bookmarkTable.selected = 2;
  view->moveBookmark('u', false);
  EXPECT_STREQ(bookmarkTable.entries[1].clipText, "three");
  EXPECT_EQ(bookmarkTable.selected, 1);
  view->moveBookmark('d', true);
  EXPECT_EQ(bookmarkTable.selected, 2);
  view->deleteBookmark(2, true);
  EXPECT_EQ(listedBookmarkCount(), 2);
  EXPECT_EQ(bookmarkTable.selected, 1);
  view->deleteBookmark(0, true);
  view->deleteBookmark(0, true);
  EXPECT_EQ(bookmarkTable.selected, -1);
  EXPECT_FALSE(bookmarksPresent(view.get(), false));
}

TEST_F(BookmarkTableOps, IndentRunFollowsTheHeading) {
  const char* before[] = {"head", " a", "  b", " c", "d"};
  for (int i = 0; i < 5; ++i) {
    bookmarkTable.entries[i].valid = 1;
    bookmarkTable.entries[i].rem = 1;
    std::strcpy(bookmarkTable.entries[i].clipText, before[i]);
  }
  bookmarkTable.selected = 0;
  view->moveBookmark('r', false);
  const char* after[] = {" head", "  a", "   b", " c", "d"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(bookmarkTable.entries[i].clipText, after[i]) << i;
}

TEST_F(BookmarkTableOps, TitlesAndNameSkip) {
  load({{"C:\\data\\a.txt", {"first", "second"}}, {"C:\\data\\b.txt", {"x"}}});
  EXPECT_EQ(view->bookmarkNameSkip(), 8);
  ViewState e;
  std::memset(static_cast<void*>(&e), 0, sizeof e);
  e.valid = 1;
  std::strcpy(e.clipText, "mark");
  e.spotline = lineOf("first");
  EXPECT_STREQ(view->bookmarkTitle(&e, 8), "mark [ line 1 in a.txt ]");
  e.rem = 1;
  EXPECT_STREQ(view->bookmarkTitle(&e, 8), "mark [ remark ]");
  // A single named text beside an unnamed one loses only its leading '\'.
  load({{"\\x.txt", {"first"}}, {"", {"second"}}});
  EXPECT_EQ(view->bookmarkNameSkip(), 1);
}

// A spacer line is an empty remark; the view's masks stay. (The remark line, which asks its
// text in the remark dialog, is tested with the dialog on a display.)
TEST_F(BookmarkTableOps, SpacerLineKeepsTheMasks) {
  load({{"C:\\d\\a.txt", numbered("a", 20)}, {"C:\\d\\b.txt", numbered("b", 2)}});
  std::strcpy(view->state.findQuery.maskText, "Part one");
  view->onCommand(CMD_SPACER_LINE, 0, 0);  // "Create spacer line"
  ASSERT_EQ(listedBookmarkCount(), 1);
  EXPECT_STREQ(bookmarkTable.entries[0].clipText, "");
  EXPECT_TRUE(bookmarkTable.entries[0].rem);
  EXPECT_STREQ(view->state.findQuery.maskText, "Part one");
  EXPECT_EQ(view->state.contextOff, 0);
}

TEST_F(History, RingSizeFromTheSetting) {
  struct Case {
    const char* setting;
    int size;
  } cases[] = {{"1", 3}, {"0", 0}, {"-4", 0}, {"40", 16}, {"7", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    (void)KNConfig::setString(ConfId::kHistoryMaxSteps, c.setting);
    EXPECT_EQ(KNConfig::historyMaxSteps(), c.size);
  }
}

TEST_F(History, BackRestoresMasksAndPlaceAndForwardReturns) {
  load({{"C:\\d\\a.txt", numbered("a", 300)}, {"C:\\d\\b.txt", numbered("b", 5)}});
  view->state.topline = 10;
  std::strcpy(view->state.findQuery.maskText, "first");
  undoSet(view.get(), "test");
  undoSet(view.get(), "test");  // the same place: no second step
  view->state.topline = 200;
  std::strcpy(view->state.findQuery.maskText, "second");
  EXPECT_TRUE(view->canStepBack());
  EXPECT_FALSE(view->canStepForward());
  EXPECT_EQ(undoUse(view.get(), false), 1);
  EXPECT_EQ(view->state.topline, 10);
  EXPECT_STREQ(view->state.findQuery.maskText, "first");
  EXPECT_EQ(view->maskOrigin(), 2);
  EXPECT_EQ(undoUse(view.get(), false), 0);
  EXPECT_STREQ(view->messageLine, "no further history steps.");
  EXPECT_EQ(view->stepForward(false), 1);
  EXPECT_EQ(view->state.topline, 200);
  EXPECT_STREQ(view->state.findQuery.maskText, "second");
}

TEST_F(History, StepsOnTheStreamHeaderKeepTheirLine) {
  // Lines in front of the first record belong to the header text; a step there returns there.
  store.clear();
  std::string stream = std::string(kDefaultSnapHeader) + "\n";
  for (int i = 0; i < 40; ++i) stream += "preamble-" + std::to_string(i) + "\n";
  stream += ":file:\nC:\\d\\a.txt\n";
  for (const std::string& line : numbered("a", 300)) stream += line + "\n";
  ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  ASSERT_GT(store.blockAt(0)->lineCount, 20);
  view->state.topline = 12;
  undoSet(view.get(), "test");
  view->state.topline = 200;
  EXPECT_EQ(undoUse(view.get(), false), 1);
  EXPECT_EQ(view->state.topline, 12);
}

TEST_F(History, SmallRingKeepsTwoSteps) {
  (void)KNConfig::setString(ConfId::kHistoryMaxSteps, "1");
  load({{"C:\\d\\a.txt", numbered("a", 300)}, {"C:\\d\\b.txt", numbered("b", 5)}});
  for (int top : {10, 20, 30, 40}) {
    view->state.topline = top;
    undoSet(view.get(), "test");
  }
  view->state.topline = 50;
  EXPECT_EQ(undoUse(view.get(), false), 1);
  EXPECT_EQ(view->state.topline, 40);
  EXPECT_EQ(undoUse(view.get(), false), 0);
}

TEST_F(History, NewStepAfterGoingBackDropsTheStepsAhead) {
  load({{"C:\\d\\a.txt", numbered("a", 300)}, {"C:\\d\\b.txt", numbered("b", 5)}});
  for (int top : {10, 20, 30}) {
    view->state.topline = top;
    undoSet(view.get(), "test");
  }
  EXPECT_EQ(undoUse(view.get(), false), 1);
  EXPECT_EQ(undoUse(view.get(), false), 1);
  view->state.topline = 150;
  undoSet(view.get(), "jump");
  EXPECT_EQ(view->stepForward(false), 0);
  EXPECT_STREQ(view->messageLine, "no further history steps.");
}

TEST_F(BookmarkList, ExportThenImportGivesTheSameList) {
  load({{"C:\\d\\a.txt", numbered("a", 50)}, {"C:\\d\\b.txt", numbered("b", 50)}});
  // Titles are found again in their lines: an imported list carries no line texts.
  addPlace(lineOf("a-12"), "a-12");
  addPlace(lineOf("b-40"), "b-4");
  std::strcpy(view->state.findQuery.maskText, "Chapter [2]");
  ASSERT_EQ(view->addBookmark(lineOf("a-1"), 1), 0);
  std::string text;
  bookmarkListText(view.get(), text);
  EXPECT_EQ(text,
            ":kavrin-bookmarks,1.0\r\n"
            "a-12 [ line 13 in a.txt ]\r\n"
            "b-4 [ line 41 in b.txt ]\r\n"
            "Chapter [2] [ remark ]\r\n");
  bookmarkTable.selected = 2;
  clearMessageLog();
  engine.traceMode = true;
  EXPECT_EQ(view->importBookmarks(text.c_str()), 0);
  engine.traceMode = false;
  EXPECT_EQ(bookmarkTable.selected, -1);  // the table was cleared, its selection too
  // The trace names each bookmark on a line and its title in quotes on the next.
  std::string trace;
  for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot) {
    std::string line = messageLogLine(slot);
    if (line.rfind("imported bookmark #", 0) == 0 || (!line.empty() && line[0] == '"')) trace += line + "|";
  }
  EXPECT_EQ(trace, "imported bookmark #0:|\"a-12\"|imported bookmark #1:|\"b-4\"|imported bookmark #2:|\"Chapter [2]\"|");
  ASSERT_EQ(listedBookmarkCount(), 3);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, lineOf("a-12"));
  EXPECT_EQ(bookmarkTable.entries[1].spotline, lineOf("b-40"));
  EXPECT_STREQ(bookmarkTable.entries[2].clipText, "Chapter [2]");
  EXPECT_TRUE(bookmarkTable.entries[2].rem);
  std::string again;
  bookmarkListText(view.get(), again);
  EXPECT_EQ(again, text);
}

TEST_F(BookmarkList, ImportFaults) {
  load({{"C:\\d\\a.txt", numbered("a", 50)}, {"C:\\d\\b.txt", numbered("b", 50)}});
  struct Case {
    const char* name;
    std::string text;
    int result;
    int listed;
  } cases[] = {
      {"no line end", ":kavrin-bookmarks,1.0", 9, 0},
      {"line feeds only", ":kavrin-bookmarks,1.0\nalpha [ line 13 in a.txt ]\n", 32, 0},
      {"short line", ":kavrin-bookmarks,1.0\r\nab\r\n", 16, 0},
      {"unknown file", ":kavrin-bookmarks,1.0\r\nx [ line 3 in zz.txt ]\r\n", 64, 1},
      {"last line without line end", ":kavrin-bookmarks,1.0\r\nChapter [ remark ]", 0, 0},
      {"overlong line is cut", ":kavrin-bookmarks,1.0\r\n" + std::string(9000, 'x') + " [ remark ]\r\n", 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view->importBookmarks(c.text.c_str()), c.result);
    EXPECT_EQ(listedBookmarkCount(), c.listed);
  }
}

TEST_F(BookmarkList, ImportTakesTheFirstHundredLines) {
  std::string text = ":kavrin-bookmarks,1.0\r\n";
  for (int i = 0; i < 120; ++i) text += "heading " + std::to_string(i) + " [ remark ]\r\n";
  EXPECT_EQ(view->importBookmarks(text.c_str()), 0);
  EXPECT_EQ(listedBookmarkCount(), 100);
  EXPECT_STREQ(bookmarkTable.entries[99].clipText, "heading 99");
}

}  // namespace

namespace {

using BookmarkDump = BookmarkFixture;

// The dump becomes a new text of its own; clearing the bookmarks also empties the word pick.
TEST_F(BookmarkDump, DumpAddsATextAndClearEmptiesTheWordPick) {
  load({{"C:\\d\\a.txt", numbered("a", 20)}, {"C:\\d\\b.txt", numbered("b", 2)}});
  addPlace(lineOf("a-7"), "seven");
  const int before = store.blockCount();
  ASSERT_EQ(view->dumpBookmarks(), 0);
  ASSERT_EQ(store.blockCount(), before + 1);
  TextBlock* dump = store.blockAt(before);
  ASSERT_NE(dump->name, nullptr);
  EXPECT_STREQ(dump->name, "knbm.1.txt");
  EXPECT_STREQ(view->messageLine, "Bookmarks dumped.");  // shown, not logged
  EXPECT_GE(lineOf("===== 0: ====="), dump->firstLine);
  EXPECT_GE(lineOf("  text.clip : seven"), dump->firstLine);
  EXPECT_GE(lineOf("  valid=0 rem=0 lost=0 pad=0"), dump->firstLine);  // the free entry 1
  ASSERT_EQ(view->dumpBookmarks(), 0);
  EXPECT_STREQ(store.blockAt(before + 1)->name, "knbm.2.txt");

  std::strcpy(view->selectedWord, "picked");
  std::strcpy(view->mouseText, "under");
  clearErrorDetails();
  clearMessageLog();
  clearBookmarks();
  EXPECT_EQ(listedBookmarkCount(), 0);
  // The details list starts with an empty message, logged like every detail.
  EXPECT_EQ(errorDetailCount(), 1);
  EXPECT_STREQ(errorDetailAt(0), "");
  EXPECT_STREQ(messageLogLine(0), "[blue] ");
  EXPECT_STREQ(view->selectedWord, "");
  EXPECT_STREQ(view->mouseText, "");
}

}  // namespace

namespace {

using BookmarkApply = BookmarkFixture;

// A bookmark whose place lies beyond the loaded lines (the texts shrank, or the set file said
// so) puts the view on the last line, not past it; one below 0 on the first.
TEST_F(BookmarkApply, PlacesOutsideTheStoreAreClamped) {
  load({{"C:\\d\\a.txt", numbered("a", 20)}, {"C:\\d\\b.txt", numbered("b", 2)}});
  addPlace(lineOf("a-7"), "far");
  addPlace(lineOf("a-3"), "below");
  bookmarkTable.entries[0].topline = bookmarkTable.entries[0].spotline = 0x7fffff00;
  bookmarkTable.entries[1].topline = -50;
  bookmarkTable.entries[1].spotline = -40;
  ASSERT_EQ(view->applyState(0, false, false), 0);
  EXPECT_EQ(view->state.topline, store.lineCount() - 1);
  EXPECT_EQ(view->state.spotline, store.lineCount() - 1);
  ASSERT_EQ(view->applyState(1, false, false), 0);
  EXPECT_EQ(view->state.topline, 0);
  EXPECT_EQ(view->state.spotline, 0);
}

}  // namespace
