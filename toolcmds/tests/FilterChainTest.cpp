// toolcmds/tests/FilterChainTest.cpp - the filter's "-hitfiles" hand-off of matching files to a
// chain that collects file names, and the "-test" tables of its conditions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "base/ConsoleStatus.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "toolcmds/FilterCommand.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {

// Exercises the filter in two steps, as a command would: scan() parses the option words into
// toolRun.filter.settings, then filter() runs execFilter on one file with those settings. The
// tests read the outcome from shared globals: the chain's collected files, the console status and
// the filter's test tables. A chain therefore has to be initialised and told that it takes files
// before the filter runs, and TearDown clears chain, filter and options for the next test.
class FilterChain : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    currentToolOptions.quiet = 1;
    toolRun.filter.reset();
    write("hit.txt", "alpha\r\nbeta\r\ngamma alpha\r\n");
    write("miss.txt", "nothing\r\nhere\r\n");
  }
  void TearDown() override {
    DeleteFileA("hit.txt");
    DeleteFileA("miss.txt");
    commandChain.reset();
    commandChain.freeAll();
    toolRun.filter.reset();
    currentToolOptions.reset();
  }
  static void write(const char* name, const char* text) {
    FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  // Scans the filter arguments as the command front does.
  void scan(std::vector<std::string> words) {
    args_ = std::move(words);
    pointers_.clear();
    // The pointers lead into the strings of args_. Both vectors are members, so the pointers
    // outlive scan() and stay valid during later filter() calls, until the next scan() replaces
    // them.
    for (std::string& w : args_) pointers_.push_back(&w[0]);
    int filterCount = 0, folderIndex = 0, chainPosition = -1;
    const char* input = nullptr;
    // A failed ASSERT here leaves only scan(), not the calling test, which would then go on with
    // half-set options.
    ASSERT_EQ(scanFilterOptions(pointers_.data(), static_cast<int>(pointers_.size()), 0,
                                &filterCount, toolRun.filter.settings, &input, &folderIndex,
                                &chainPosition),
              0);
  }
  int filter(const char* name) {
    Coi file(name);
    return execFilter(&file, nullptr, nullptr, -1, nullptr);
  }
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
};

TEST_F(FilterChain, HitFilesGoToTheChainInsteadOfTheirLines) {
  ASSERT_EQ(commandChain.init(), 0);
  commandChain.nextGetsFiles = 1;
  scan({"-+alpha", "-hitfiles"});
  EXPECT_EQ(filter("hit.txt"), 0);
  EXPECT_EQ(filter("miss.txt"), 0);
  ASSERT_EQ(commandChain.filesOut->numberOfEntries(), 1);  // once, at the first hit
  EXPECT_STREQ(commandChain.filesOut->getEntry(0, 0)->name(), "hit.txt");
  EXPECT_TRUE(toolRun.filter.settings.outputSeen);
}

TEST_F(FilterChain, VerboseRunsNameTheScannedFileInTheStatus) {
  consoleStatus.setStatus("", "", "", 1 | 4);
  scan({"-+alpha"});
  currentToolOptions.justResultCode = 1;
  EXPECT_EQ(filter("miss.txt"), 0);
  // The name is still empty after a run without verbose, so the name found below must come from
  // the verbose run.
  EXPECT_STREQ(consoleStatus.name(), "");
  currentToolOptions.verbose = 1;
  EXPECT_EQ(filter("hit.txt"), 0);
  EXPECT_STREQ(consoleStatus.name(), "hit.txt");
  // TearDown does not touch consoleStatus, so the test clears the name itself.
  consoleStatus.setStatus("", "", "", 1 | 4);
}

TEST_F(FilterChain, HitFilesWithoutAFileIsTheWrongChainingMode) {
  ASSERT_EQ(commandChain.init(), 0);
  commandChain.nextGetsFiles = 1;
  scan({"-+alpha", "-hitfiles"});
  currentToolOptions.muteErrors = 1;
  // The stream's content would match, but with no Coi there is no file to hand to the chain: the
  // run returns 9 and filesOut stays empty.
  FILE* in = std::fopen("hit.txt", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(execFilter(nullptr, in, nullptr, -1, nullptr), 9);
  std::fclose(in);
  EXPECT_EQ(commandChain.filesOut->numberOfEntries(), 0);
}

TEST_F(FilterChain, TestModeRecordsConditionsAndTheirMatches) {
  struct Case {
    const char* name;
    bool testMode;
    int count;
    // Both match tables are indexed by the condition's position: alpha is 0, beta 1, gamma 2. In
    // hit.txt alpha is in two lines, beta and gamma in one each, giving 2, 1, 1. The count for
    // -!beta is thus of lines that contain beta, not of the two that lack it.
    int plusAlpha, notBeta, plusGamma;
  } cases[] = {
      {"with -test", true, 3, 2, 1, 1},
      {"without it nothing is kept", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolRun.filter.reset();
    currentToolOptions.testMode = c.testMode ? 1 : 0;
    scan({"-+alpha", "-!beta", "-+gamma"});
    currentToolOptions.justResultCode = 1;
    EXPECT_EQ(filter("hit.txt"), 0);
    currentToolOptions.justResultCode = 0;
    const FilterTestTables& t = toolRun.filter.tests;
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.plusMatches[0], c.plusAlpha);
    EXPECT_EQ(t.notMatches[1], c.notBeta);
    EXPECT_EQ(t.plusMatches[2], c.plusGamma);
    if (c.testMode) {
      EXPECT_STREQ(t.texts[0], "-+alpha");
      EXPECT_STREQ(t.texts[1], "-!beta");
    }
  }
}

}  // namespace
