// textstore/tests/LoadHooksTest.cpp - the load hooks over a store: header rules, cut lines, the
// load limit question, the tab guess, the load-show excerpt, and the texts a load hands the
// engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "base/EngineNotifications.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"

namespace {

int boxes = 0;
int boxButton = IDNO;
int countBox(const char*, const char*, unsigned) {
  ++boxes;
  return boxButton;
}

// The installed hooks work with the addresses of both members, so they are removed before the
// fixture goes away.
class LoadHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    store.clear();
    store.loadBegin();
    installLoadHooks(&load, &store, false);
    // State 1 is a fresh load: a stream that starts without a header gets the default one. The
    // append test switches to 2, where the stream's own header is dropped.
    load.snapHeaderState = 1;
    boxes = 0;
    boxButton = IDNO;
    engineNotifications.messageBox = countBox;
  }
  void TearDown() override {
    removeLoadHooks(&load);
    engine.stopRequest.store(0);
    resetEngineNotifications();
    store.clear();
  }
  static std::string logLine(int slot) { return messageLogLine(slot); }
  // A fatal failure here only leaves feed(), not the calling test; the printed line tells which
  // call failed.
  void feed(const char* line) { ASSERT_EQ(onSnapLine(&load, line, 0, true), 0) << line; }

  TextStore store;
  StoreLoad load;
};

TEST_F(LoadHooksTest, StreamWithoutHeaderGetsTheDefaultOne) {
  feed(":file:");
  feed("a.txt");
  feed("one");
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.blockCount(), 2);
  EXPECT_EQ(std::string(store.blockAt(0)->line(0)), std::string(kDefaultSnapHeader) + " ");
  EXPECT_EQ(std::string(store.blockAt(1)->line(1)), "a.txt ");
}

TEST_F(LoadHooksTest, AppendDropsTheStreamHeaderAndTheEmptyLinesAfterIt) {
  feed(":file:");
  feed("a.txt");
  ASSERT_EQ(store.finishLoad(), 0);
  load.snapHeaderState = 2;
  feed(":snapfile zmt,1.0.7,lprefix=:file:,memory");
  feed("");
  // A line of blanks counts as empty here. If one of these lines were kept, it would show up in
  // the stored blocks.
  feed("   ");
  feed(":file:");
  feed("b.txt");
  ASSERT_EQ(store.finishLoad(), 0);
  ASSERT_EQ(store.blockCount(), 3);
  EXPECT_EQ(std::string(store.blockAt(2)->line(1)), "b.txt ");
}

TEST_F(LoadHooksTest, LongLineIsCutAt4096CharactersPlusTheBlank) {
  feed(":file:");
  feed("long.txt");
  std::string line(5000, 'x');
  feed(line.c_str());
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(std::string(store.blockAt(1)->line(2)), std::string(4096, 'x') + " ");
}

TEST_F(LoadHooksTest, LineEndsBecomeOneBlank) {
  struct Case {
    const char* name;
    const char* text;
    bool lineEnd;
    const char* stored;
  } cases[] = {
      {"final CR", "abc\r", true, "abc \n"},
      {"final LF", "abc\n", false, "abc \n"},
      {"plain", "abc", true, "abc \n"},
      {"no line end asked", "abc", false, "abc "},
  };
  feed(":file:");
  feed("x.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(onSnapLine(&load, c.text, 0, c.lineEnd), 0);
    EXPECT_EQ(std::string(load.counters.messageText), c.stored);
  }
}

TEST_F(LoadHooksTest, HookWithoutTargetReportsAndStops) {
  load.loadTarget = nullptr;
  EXPECT_EQ(onSnapLine(&load, "text", 0, true), kLoadStopped);
  EXPECT_EQ(logLine(0), "[error] error: missing load target");
}

TEST_F(LoadHooksTest, StopRequestStopsEveryHook) {
  engine.stopRequest.store(1);
  EXPECT_EQ(onSnapLine(&load, "text", 0, true), kLoadStopped);
  EXPECT_EQ(onLoadLine(&load, "text", 4), kLoadStopped);
  EXPECT_EQ(onLoadProgress(&load, nullptr, 1, 1, 0, 0, ""), kLoadStopped);
  // Not even the default header is stored once a stop is requested.
  EXPECT_EQ(store.blockCount(), 0);
}

TEST_F(LoadHooksTest, FileCounterHoldsMoreThan255Files) {
  EXPECT_EQ(onLoadProgress(&load, nullptr, 300, 5000, 0, 0, ""), 0);
  // In an 8-bit counter 300 would wrap to 44.
  EXPECT_EQ(load.counters.files, 300u);
}

TEST_F(LoadHooksTest, LoadLimitAsksOnceAndYesGoesOn) {
  config.safeLoadLimitMb = 128;
  boxButton = IDYES;
  EXPECT_EQ(checkLoadLimit(&load, 127), 0);
  EXPECT_EQ(boxes, 0);
  // The limit itself already asks: 127 passes silently, 128 brings the box, and after a yes 300
  // passes without a second one.
  EXPECT_EQ(checkLoadLimit(&load, 128), 0);
  EXPECT_EQ(checkLoadLimit(&load, 300), 0);
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(engine.stopRequest.load());
}

TEST_F(LoadHooksTest, LoadLimitNoStopsAndTimesTheSummaryToTheStop) {
  config.safeLoadLimitMb = 128;
  EXPECT_EQ(checkLoadLimit(&load, 130), kLoadStopped);
  EXPECT_EQ(boxes, 1);
  // The no also raises the global stop request, which the other hooks obey.
  EXPECT_TRUE(engine.stopRequest.load());
  EXPECT_TRUE(load.counters.loadStopped);
  EXPECT_NE(load.counters.stopTick, 0u);
}

TEST_F(LoadHooksTest, EveryLoadAsksAgain) {
  config.safeLoadLimitMb = 128;
  boxButton = IDYES;
  EXPECT_EQ(checkLoadLimit(&load, 200), 0);
  // The given answer is forgotten with the counters, so a load that skipped this reset would not
  // ask again.
  resetLoadCounters(load.counters, 0);
  EXPECT_EQ(checkLoadLimit(&load, 200), 0);
  EXPECT_EQ(boxes, 2);
}

TEST(TabGuess, ResultFromIndentation) {
  struct Case {
    const char* name;
    std::vector<int> indents;
    int result;
  } cases[] = {
      {"4, 8 and 12 blanks", {4, 8, 12}, 4},
      {"7 and 14 blanks", {7, 14}, 3},
      {"no indentation", {0, 0, 0}, 3},
      {"a later divisor needs a higher count", {6, 6}, 3},
      {"8 blanks", {8, 8, 16}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines add up inside a guess, so every case needs a new one.
    TabGuess guess;
    for (int n : c.indents) guess.addLine((std::string(static_cast<size_t>(n), ' ') + "x").c_str());
    EXPECT_EQ(guess.result(), c.result);
    EXPECT_EQ(guess.lineCount(), c.indents.size());
  }
}

// A fixed tab size ("-tab ") wins before and after a load; otherwise a view starts with 3 and
// takes the guess of the loaded lines.
TEST(TabGuess, ViewTabSizeBeforeAndAfterLoad) {
  struct Case {
    const char* name;
    int fixed;
    int before;
    int after;  // a view that showed 5 before the load
  } cases[] = {
      {"no fixed size", 0, 3, 4},
      {"fixed size 6", 6, 6, 5},
  };
  // There is no fixture here, so the globals are saved and restored by hand.
  TabGuess saved = loadRunState.tabGuess;
  int32_t savedFixed = startSwitches.fixedTabSize;
  loadRunState.tabGuess = TabGuess();
  for (int n : {4, 8, 4}) loadRunState.tabGuess.addLine((std::string(static_cast<size_t>(n), ' ') + "x").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startSwitches.fixedTabSize = c.fixed;
    EXPECT_EQ(initialTabSize(), c.before);
    EXPECT_EQ(tabSizeAfterLoad(5), c.after);
  }
  startSwitches.fixedTabSize = savedFixed;
  loadRunState.tabGuess = saved;
}

TEST(LoadShow, WhiteSpaceRunsBecomeOneBlank) {
  auto show = std::make_unique<LoadShow>();
  show->add("two\twords", -1);
  // Other unprintable characters are dropped.
  show->add("\r\n  next\x01one", -1);
  // 9 characters from the first call, one blank for the CR, LF and two blanks, then 7 letters: 17
  // in all.
  EXPECT_EQ(std::string(show->text, static_cast<size_t>(show->fillPos)), "two words nextone");
  // A skipped add uses up one count and leaves the fill position alone.
  show->skipLines = 1;
  show->add("skipped", -1);
  EXPECT_EQ(show->skipLines, 0);
  EXPECT_EQ(show->fillPos, 17);
  // A row beyond the excerpt is set back to 0 in the caller's variable. Row 3 of width 80 starts
  // at 3 * 80 = 240, although only 17 characters are filled.
  int row = 2000;
  EXPECT_EQ(show->rowText(80, &row), show->text);
  EXPECT_EQ(row, 0);
  row = 3;
  EXPECT_EQ(show->rowText(80, &row), show->text + 240);
}

TEST(EngineTexts, FolderMask) {
  struct Case {
    const char* name;
    const char* mask;
    int size;
    int rc;
    const char* out;
  } cases[] = {
      {"negation kept", "tmp !save", 100, 0, "*tmp !save"},
      {"blanks joined", "  a   b ", 100, 0, "*a *b"},
      {"too long", "abcdefgh", 15, 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[100];
    EXPECT_EQ(toEngineDirMask(c.mask, out, c.size), c.rc);
    if (c.rc == 0) {
      EXPECT_STREQ(out, c.out);
    }
  }
}

TEST(EngineTexts, FolderTextKeepsThePathOneQuotedToken) {
  char out[2000];
  EXPECT_EQ(buildFolderText("C:\\my dir", "*tmp", ".txt", out, sizeof out), 0);
  EXPECT_STREQ(out, "-dir \"C:\\my dir\" *tmp -file .txt");
  EXPECT_EQ(buildFolderText("", "", "", out, sizeof out), 0);
  // An empty path becomes the current folder; empty mask and file parts leave only their
  // separating blanks, without "-file".
  EXPECT_STREQ(out, "-dir \".\"   ");
  // A quote inside the path would end the token and let the rest become options.
  EXPECT_EQ(buildFolderText("a\" -from=x \"b", "", "", out, sizeof out), 9);
  EXPECT_STREQ(out, "");
  std::string longPath(2100, 'p');
  // A path longer than the buffer is an error, not a cut path that would name another folder.
  EXPECT_EQ(buildFolderText(longPath.c_str(), "", "", out, sizeof out), 9);
}

}  // namespace
