// view/tests/StartupTest.cpp - the first-argument analysis and the choice of the initial load,
// the safe load limit, handler nesting, the pump's quit, and the view's line access.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "textstore/LoadThreads.h"
#include "textstore/StartupLoad.h"
#include "view/HandlerNesting.h"
#include "textstore/TextStore.h"
#include "vfs/FileCache.h"
#include "view/StartupSteps.h"
#include "view/WindowClasses.h"
#include "SearchTestSupport.h"

// Pins down how the command line is turned into a first load, along with the handler nesting,
// message pumping and line access around it. The string checks take their input straight from
// tables, while the StartupFiles test runs the whole choice on real paths, because there the
// content on disk matters. Several tests work on state shared by the process, such as the stop
// request, the thread's message queue, the message log and the global store, so they clear it
// before measuring and must not leave it set for the next test.
TEST(StartupChoice, ArgumentsAndTheirFirst) {
  struct Case {
    const char* name;
    const char* rest;
    // An empty string still counts as 1.
    int count;
    const char* first;
    bool isName;
  } cases[] = {
      {"nothing", "", 1, "", false},
      {"a folder", "docs", 1, "docs", true},
      {"trailing backslash", "docs\\", 1, "docs", true},
      {"trailing slashes", "docs//", 1, "docs", true},
      {"drive root keeps it", "C:\\", 1, "C:\\", true},
      {"URL keeps it", "http://host/dir/", 1, "http://host/dir/", true},
      {"quoted whole", "\"my docs\"", 1, "my docs", true},
      {"quoted with more", "\"my docs\" -file .txt", 3, "\"my docs\"", true},
      {"an option", "-dir a b", 3, "-dir", false},
      {"two names", "a.txt b.txt", 2, "a.txt", true},
  };
  // Trailing slashes go, both of them in "docs//", except where they carry meaning: "C:" without
  // its backslash would name the drive's current folder. Quotes come off when they enclose the
  // whole string; with more arguments behind them they stay in the first one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartArguments a;
    analyseArguments(c.rest, &a);
    EXPECT_EQ(a.count, c.count);
    EXPECT_STREQ(a.first, c.first);
    EXPECT_EQ(a.isName, c.isName);
  }
}

TEST(StartupChoice, TheInitialLoad) {
  struct Case {
    const char* name;
    const char* rest;
    bool countsAsName;
    int count;
    StartLoad load;
  } cases[] = {
      {"nothing", "", false, 1, StartLoad::kIntro},
      {"a snapfile alone", "dump.txt", false, 1, StartLoad::kSingle},
      {"a snapfile and more", "dump.txt x", false, 2, StartLoad::kFolder},
      {"a name", "docs", true, 1, StartLoad::kFolder},
      {"dir option", "-dir a", false, 2, StartLoad::kFolder},
      {"dir option alone", "-dir", false, 1, StartLoad::kFolder},
      {"the current folder", ".", false, 1, StartLoad::kFolder},
      {"another option", "-x", false, 1, StartLoad::kSingle},
  };
  // A second argument turns the snapfile row from kSingle into kFolder. "-dir" and "." give
  // kFolder even with a count of 1 and no name, unlike the option "-x".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseStartLoad(c.rest, c.countsAsName, c.count), c.load);
  }
}

TEST(StartupChoice, HelpSwitchesAndUrls) {
  for (const char* s : {"-help", "-h", "-?", "/?", "/h", "/help"}) EXPECT_TRUE(isHelpSwitch(s)) << s;
  // The switch must be the whole string and in lower case.
  for (const char* s : {"-h x", "", "-H", "help"}) EXPECT_FALSE(isHelpSwitch(s)) << s;
  EXPECT_TRUE(isNetUrl("http://a"));
  EXPECT_TRUE(isNetUrl("ftp://a"));
  EXPECT_FALSE(isNetUrl("HTTP://a"));
  EXPECT_FALSE(isNetUrl("https://a"));
}

TEST(StartupChoice, WideNameModesTakeTheArgumentsFromTheWideCommandLine) {
  bool utf8 = false;
  EXPECT_TRUE(hasWideNameSwitch("-uname x", &utf8));
  EXPECT_TRUE(utf8);
  // utf8 is still true from the call before, so the check below proves that -tname writes false
  // rather than leaving the flag alone.
  EXPECT_TRUE(hasWideNameSwitch("x  -tname", &utf8));
  EXPECT_FALSE(utf8);
  // A switch needs a blank or the string's end on both sides: "-uname-x" fails behind the word,
  // "x-tname" in front of it.
  for (const char* s : {"", "x -unamex", "-uname-x", "x-tname", "-UNAME"}) EXPECT_FALSE(hasWideNameSwitch(s, &utf8)) << s;

  // The test runs under code page 1252, which holds the e acute but no Cyrillic letter.
  const wchar_t* line = L"\"C:\\k\\kavrin.exe\" -trace -uname Z:\\t\\\x0444\x00E9.txt  ";
  // The narrow rest has a question mark where the Cyrillic letter was. wideNameRest matches it
  // against the end of the wide line, not counting the two trailing blanks, and takes the real
  // characters from there.
  struct Case {
    const char* name;
    const char* rest;
    // True gives UTF-8, so U+0444 becomes D1 84 and U+00E9 becomes C3 A9. False keeps the byte E9
    // and spells the Cyrillic letter as <0444>.
    bool utf8;
    // The escaped result has 23 characters and a terminator, so a size of 20 is refused rather
    // than filled with a cut name.
    int size;
    bool ok;
    const char* out;
  } cases[] = {
      {"utf-8", "-uname Z:\\t\\?\xE9.txt", true, 100, true, "-uname Z:\\t\\\xD1\x84\xC3\xA9.txt"},
      {"escaped", "-uname Z:\\t\\?\xE9.txt", false, 100, true, "-uname Z:\\t\\<0444>\xE9.txt"},
      {"shorter tail", "Z:\\t\\?\xE9.txt", false, 100, true, "Z:\\t\\<0444>\xE9.txt"},
      {"not a tail", "-uname Z:\\u\\?\xE9.txt", true, 100, false, ""},
      {"does not fit", "-uname Z:\\t\\?\xE9.txt", false, 20, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[100] = {};
    EXPECT_EQ(wideNameRest(line, c.rest, c.utf8, out, c.size), c.ok);
    if (c.ok) {
      EXPECT_STREQ(out, c.out);
    }
  }
  EXPECT_TRUE(commandLineLostCharacters(line));
  EXPECT_FALSE(commandLineLostCharacters(L"kavrin.exe Z:\\t\\\x00E9.txt"));
}

TEST(StartupChoice, SafeLoadLimitFromAvailableMemory) {
  struct Case {
    uint64_t bytes;
    int32_t mb;
  } cases[] = {
      {100ull * 1000 * 1000, 128},
      {3ull * 1000 * 1000 * 1000, 1000},
      {1000ull * 1000 * 1000, 500},
      {257ull * 1000 * 1000 - 1, 128},
      {0, 128},
  };
  // The rows fit half of the available memory in millions of bytes, held between 128 and 1000:
  // 1000 gives 500, 3000 would give 1500 and is capped, 100 would give 50 and is raised.
  for (const Case& c : cases) EXPECT_EQ(safeLoadLimitMb(c.bytes), c.mb) << c.bytes;
}

TEST(HandlerNesting, CountsPerViewAndRefusesAStrayLeave) {
  clearMessageLog();
  resetHandlerNesting();
  // These addresses serve as keys and point at no view, so the nesting code must not read through
  // them.
  View* a = reinterpret_cast<View*>(0x1000);
  View* b = reinterpret_cast<View*>(0x2000);
  {
    HandlerScope outer(a);
    HandlerScope inner(a);
    HandlerScope other(b);
    EXPECT_EQ(handlerNestingDepth(a), 2);
    // Entries count views, not scopes: three scopes are open here, two of them on the same view.
    EXPECT_EQ(handlerNestingEntries(), 2);
  }
  EXPECT_EQ(handlerNestingEntries(), 0);
  // A leave without an enter is logged and must not push the count below zero.
  leaveHandler(a);
  EXPECT_STREQ(messageLogLine(0), "[error] error: int. #2156606");
  EXPECT_EQ(handlerNestingEntries(), 0);
}

TEST(PumpMessages, AQuitMetWhilePumpingIsKeptAndStops) {
  engine.stopRequest = 0;
  PostQuitMessage(7);
  pumpMessages();
  EXPECT_EQ(engine.stopRequest, 1);
  MSG message;
  // The pump has to put the quit back after noting it, or the program's main loop would not see it
  // and the exit code 7 would be lost.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
  engine.stopRequest = 0;
}

TEST(PumpMessages, NothingIsDispatchedWhileALoaderWorkerRuns) {
  MSG message;
  // Messages left by earlier tests are drained first, so the peeks below can meet just the one
  // posted here.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 77, 0, 0);
  // The flag alone stands in for a running worker. It is reset before the assertion, so a failure
  // there can't leave the pump blocked for later tests.
  loaderWorker.dirWalkRunning.store(true);
  pumpMessages();
  loaderWorker.dirWalkRunning.store(false);
  // Still being in the queue proves the pump left the message alone; PM_NOREMOVE keeps it there
  // for the second half.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 77, WM_USER + 77, PM_NOREMOVE));
  // The loader's own wait loop still dispatches.
  loaderWorker.dirWalkRunning.store(true);
  dispatchPendingMessages();
  loaderWorker.dirWalkRunning.store(false);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 77, WM_USER + 77, PM_NOREMOVE));
}

using LineAccess = SearchViewFixture;

TEST_F(LineAccess, StoreLinesAndFilterRows) {
  load({{"a.txt", {"one", "two"}}});
  View& v = view(0);
  int64_t lines = v.lineCount(0);
  // The store holds more lines than the two of the text, so the count is read and not assumed.
  ASSERT_GT(lines, 2);
  // An end may equal the line count, as it lies behind the last line; clampLine below stops one
  // earlier.
  EXPECT_EQ(v.clampLineEnd(lines + 5), lines);
  EXPECT_EQ(v.clampLineEnd(-3), 0);
  EXPECT_EQ(v.clampLine(lines + 5), lines - 1);
  ASSERT_EQ(v.openFilter(1, true), 0);
  FilterView* f = v.filter;
  // The row is written into the filter by hand, which keeps the test independent of any search.
  f->rows[0] = "first row";
  f->flags[0] = 0x0412;
  f->rowCount = 1;
  // With 0 as its argument the count is that of the open filter, with 1 that of the store beneath
  // it.
  EXPECT_EQ(v.lineCount(0), 1);
  EXPECT_EQ(v.lineCount(1), lines);
  EXPECT_STREQ(v.lineText(0, 0), "first row");
  // A row beyond the filter gives a marker text instead of a null pointer.
  EXPECT_STREQ(v.lineText(1, 0), "[null5]");
  int length = -1;
  EXPECT_STREQ(v.rawLineText(1, &length, false), "[null6]");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(*v.lineFlags(0, 0), 0x0412);
  // Every row beyond the filter gives the same spare word.
  EXPECT_EQ(v.lineFlags(1, 0), v.lineFlags(50, 0));
  EXPECT_EQ(v.lineSignature(3, false), &v.spareFlags[1]);
  // The raw bit reads the store by global number.
  std::string stored = v.lineText(lines - 2, 1);
  EXPECT_EQ(stored, store.lineText(static_cast<int32_t>(lines - 2)));
  EXPECT_EQ(v.displayLine(lines - 2, 1), std::string(stored));
  // The addresses are compared, not the values: the caller gets the store's own attribute word, so
  // a write through it changes the store.
  EXPECT_EQ(v.lineFlags(lines - 2, 1),
            reinterpret_cast<const uint16_t*>(&store.lineAttr(static_cast<int32_t>(lines - 2))));
  v.closeFilter(true);
}

TEST_F(LineAccess, EmptyStore) {
  View& v = view(0);
  for (int64_t line : {-5, 0, 7}) {
    EXPECT_EQ(v.clampLine(line), 0);
    EXPECT_EQ(v.clampLineEnd(line), 0);
  }
}

namespace {

// Files of the choice test in a fresh folder under the temporary folder.
class StartupFiles : public ::testing::Test {
protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    root = std::string(temp) + "kv-startup-choice";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\docs").c_str(), nullptr);
    // Both files end in .txt; the head line in dump.txt is what sets the snapfile apart.
    write("plain.txt", "just text\r\n");
    write("dump.txt", ":snapfile zmt,1.0.7,lprefix=:file:\r\n\r\n:file:\r\nx\r\n");
    textStore.clear();
  }
  void TearDown() override {
    // The cache is cleared before the files are deleted, as Windows can refuse to delete a file
    // that is still open.
    fileCache.clear("test");
    textStore.clear();
    for (const char* name : {"plain.txt", "dump.txt"}) DeleteFileA((root + "\\" + name).c_str());
    // The inner folder goes first, because RemoveDirectory fails on a folder that isn't empty.
    RemoveDirectoryA((root + "\\docs").c_str());
    RemoveDirectoryA(root.c_str());
  }
  void write(const char* name, const char* text) {
    FILE* file = std::fopen((root + "\\" + name).c_str(), "wb");
    // A failed assertion leaves this helper, not SetUp, which goes on with its next step.
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  }
  std::string root;
};

}  // namespace

TEST_F(StartupFiles, TheFirstArgumentChoosesTheLoad) {
  struct Case {
    const char* name;
    std::string rest;
    StartLoad load;
    bool folder;
    bool help;
  } cases[] = {
      {"nothing", "", StartLoad::kIntro, false, false},
      {"help switch", "-help", StartLoad::kIntro, false, true},
      {"a folder", root + "\\docs\\", StartLoad::kFolder, true, false},
      {"a plain file", root + "\\plain.txt", StartLoad::kFolder, false, false},
      {"a snapfile", root + "\\dump.txt", StartLoad::kSingle, false, false},
      {"a snapfile and more", root + "\\dump.txt -file .txt", StartLoad::kFolder, false, false},
      {"a missing file", root + "\\missing.txt", StartLoad::kSingle, false, false},
      {"a missing mask", root + "\\*.cpp", StartLoad::kFolder, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An intro text left by the row before would spoil the check for it below.
    textStore.clear();
    // The buffer is writable because the choice may edit it: the help row expects it emptied.
    char rest[1200] = {};
    std::strcpy(rest, c.rest.c_str());
    LoadChoice choice;
    ASSERT_EQ(chooseInitialLoad(rest, sizeof rest, &choice), 0);
    EXPECT_EQ(choice.load, c.load);
    EXPECT_EQ(choice.argumentIsFolder, c.folder);
    EXPECT_EQ(choice.helpAsked, c.help);
    bool intro = textStore.blockCount() == 2 && textStore.blockAt(1)->name &&
                 std::strcmp(textStore.blockAt(1)->name, "// intro") == 0;
    // This holds in both directions: an intro load has already filled the store when the choice
    // returns, and the other loads have not put the intro there.
    EXPECT_EQ(intro, c.load == StartLoad::kIntro);
    if (c.help) {
      EXPECT_STREQ(rest, "");
    }
  }
}

TEST(CloseOrExit, WhileBusyOnlyTheStopRequestIsSet) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  engine.stopRequest = 0;
  {
    // The scope ends before the checks, and leaving it must not post the quit that was held back.
    BusyScope load(1, nullptr, 0);
    requestCloseOrExit(nullptr);
  }
  EXPECT_EQ(engine.stopRequest, 1);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  engine.stopRequest = 0;
  // Without a busy scope the same call also posts the quit, with exit code 0.
  requestCloseOrExit(nullptr);
  EXPECT_EQ(engine.stopRequest, 1);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
  engine.stopRequest = 0;
}

TEST(StartupChoice, FileSetTraceKinds) {
  struct Case {
    int kind;
    const char* logged;  // none: nothing is logged
  } cases[] = {
      {0, "plain"}, {1, "[blue] plain"}, {3, "[blue] plain"}, {5, "[blue] plain"},
      {2, "[note] plain"}, {4, "[note] plain"}, {6, "[note] plain"}, {7, nullptr}, {-1, nullptr},
  };
  // Odd kinds up to 5 are logged as blue and even ones from 2 to 6 as notes; 7 and -1 lie outside
  // and log nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    clearMessageLog();
    fileSetTraceCallback(c.kind, "plain");
    EXPECT_STREQ(messageLogLine(0), c.logged ? c.logged : "");
  }
}

TEST(WindowClasses, MessageNamesBothWays) {
  EXPECT_STREQ(windowMessageName(WM_NULL), "WM_NULL");
  EXPECT_STREQ(windowMessageName(WM_SIZE), "WM_SIZE");
  EXPECT_STREQ(windowMessageName(0x7fff), "?");
  EXPECT_EQ(windowMessageNumber("WM_ACTIVATE"), WM_ACTIVATE);
  // Unknown names give -1, since 0 is the number of WM_NULL.
  EXPECT_EQ(windowMessageNumber("WM_NOPE"), -1);
  setViewClassName("test");
  EXPECT_STREQ(programModule.viewClassName, "Kavrin_test");
  // An empty name drops the suffix, which also puts the shared class name back for later tests.
  setViewClassName("");
  EXPECT_STREQ(programModule.viewClassName, "Kavrin");
}
