// toolcmds/tests/ListOutputTest.cpp - where list lines go: the sorted table with its info texts,
// a chain that collects file names, a chain that takes text, and the quoted names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "base/ChainOutput.h"
#include "base/StringPipe.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/FolderParams.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkSink.h"
#include "toolcmds/CommandFront.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ListCommands.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {

// Lists three small files through execList and checks where the lines end up: in the sorted table,
// in a chain that collects files, or in a chain that takes text. The settings in toolRun and the
// flags of the two chain globals choose the destination, so a test sets them first, then calls
// listAll, then reads the result or prints the table. A separate test walks a nested folder tree
// twice and compares the folder counts of the list and stat commands.
struct Fixture {
  const char* name;
  int size;
};
// The files are in neither name nor size order, so a table that was not sorted cannot pass by
// chance.
constexpr Fixture kFiles[] = {{"lo-b.txt", 30}, {"lo-a.txt", 10}, {"lo-c.txt", 20}};

class ListOutput : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    resetCommandState();
    releaseListOutput();
    toolRun.settings.listColumns = 1;  // size and name
    toolRun.settings.sizeWidth = 3;
    for (const Fixture& f : kFiles) {
      FILE* out = std::fopen(f.name, "wb");
      ASSERT_NE(out, nullptr);
      std::fputs(std::string(static_cast<size_t>(f.size), 'x').c_str(), out);
      std::fclose(out);
    }
  }
  void TearDown() override {
    for (const Fixture& f : kFiles) DeleteFileA(f.name);
    releaseListOutput();
    // The text flag and the chain are global; left set, they would redirect the output of later
    // tests.
    chainOutput.nextGetsText = 0;
    commandChain.reset();
    commandChain.freeAll();
    resetCommandState();
    currentToolOptions.reset();
  }
  static void listAll() {
    for (const Fixture& f : kFiles) {
      Coi file(f.name);
      // The totals start anew for each file and are dropped; the tests look at toolRun instead.
      int32_t files = 0;
      int64_t bytes = 0, newest = 0;
      ASSERT_EQ(execList(&file, 0, &files, nullptr, &bytes, 0, &newest, 0), 0);
    }
  }
};

TEST_F(ListOutput, SortedTableKeepsColumnsAndNameInOrder) {
  struct Case {
    // Capital S sorts by rising size, small s by falling size, and N by name.
    char key;
    bool quote;
    std::vector<std::string> infos;
  } cases[] = {
      {'S', false, {"00004  10 lo-a.txt", "00004  20 lo-c.txt", "00004  30 lo-b.txt"}},
      {'s', false, {"00004  30 lo-b.txt", "00004  20 lo-c.txt", "00004  10 lo-a.txt"}},
      {'N', true, {"00004  10 \"lo-a.txt\"", "00004  30 \"lo-b.txt\"", "00004  20 \"lo-c.txt\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Empties the table left by the previous row, so the three entries counted below belong to
    // this row alone.
    releaseListOutput();
    toolRun.settings.listSortKey = c.key;
    toolRun.settings.listQuote = c.quote;
    currentToolOptions.quiet = 1;
    listAll();
    ASSERT_EQ(toolRun.listOutput.numberOfEntries(), 3);
    EXPECT_EQ(toolRun.listedFiles, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(toolRun.listOutput.getEntry(i, 0)->infoText(), c.infos[static_cast<size_t>(i)]);
  }
}

TEST_F(ListOutput, AChainTakesTheFilesOrTheLines) {
  ASSERT_EQ(commandChain.init(), 0);
  commandChain.nextGetsFiles = 1;
  listAll();
  ASSERT_EQ(commandChain.filesOut->numberOfEntries(), 3);
  // Without a sort key the chain keeps the order of the calls, so entry 1 is the second file
  // listed, lo-a.txt with 10 bytes.
  EXPECT_STREQ(commandChain.filesOut->getEntry(1, 0)->name(), "lo-a.txt");
  EXPECT_EQ(commandChain.filesOut->getEntry(1, 0)->getSize(), 10);
  EXPECT_EQ(toolRun.listedFiles, 3u);

  // The sorted table, printed as text into a chain that takes text.
  commandChain.nextGetsFiles = 0;
  chainOutput.nextGetsText = 1;
  toolRun.settings.listSortKey = 's';
  // The table has to be emptied and the sort key set before the files are listed again, since
  // printListOutput prints what listAll collected.
  releaseListOutput();
  listAll();
  EXPECT_EQ(printListOutput(), 3);
  ASSERT_NE(chainOutput.textOut, nullptr);
  std::vector<std::string> lines;
  for (int i = 0; i < chainOutput.textOut->lineCount(); ++i)
    lines.emplace_back(chainOutput.textOut->getEntry(i, 0));
  // The printed lines are the info texts without their first six characters: "00004  30 lo-b.txt"
  // is printed as " 30 lo-b.txt", the size padded to three places.
  EXPECT_EQ(lines, (std::vector<std::string>{" 30 lo-b.txt", " 20 lo-c.txt", " 10 lo-a.txt"}));
}

// The walk counts every folder once; the list's folder step must not count it again. Stat's
// folder step counts nothing of its own: both walks give the same folder count.
TEST(ListFolders, EachFolderCountsOnce) {
  CreateDirectoryA("lf", nullptr);
  CreateDirectoryA("lf\\a", nullptr);
  CreateDirectoryA("lf\\a\\b", nullptr);
  FILE* f = std::fopen("lf\\a\\b\\x.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Each call sets up options, input and a new WalkRun, so the second walk does not carry on the
  // first one's count. Any failure returns -1.
  auto foldersOf = [](int type) {
    currentToolOptions.reset();
    resetCommandState();
    currentToolOptions.quiet = 1;
    resetWalkInput();
    if (processFlatDirParms(nullptr, "-dir lf", 1) != 0) return -1;
    WalkRun run(toolCommandSink(), fileSet, walkState, currentToolOptions, commandChain);
    if (walkFileSet(run, type) != 0) return -1;
    return static_cast<int>(run.counters.folders);
  };
  int byStat = foldersOf(9);
  int byList = foldersOf(8);
  // Cleanup runs before the checks, from the deepest entry upwards, because only empty folders can
  // be removed.
  DeleteFileA("lf\\a\\b\\x.txt");
  RemoveDirectoryA("lf\\a\\b");
  RemoveDirectoryA("lf\\a");
  RemoveDirectoryA("lf");
  resetWalkInput();
  currentToolOptions.reset();
  resetCommandState();
  // Two failed walks would both give -1 and compare equal; this check rules that out.
  EXPECT_GT(byStat, 0);
  EXPECT_EQ(byList, byStat);
}

}  // namespace
