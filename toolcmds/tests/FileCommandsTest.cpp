// toolcmds/tests/FileCommandsTest.cpp - what delete refuses, and the in-place edge cases of the
// file commands that the command front cannot reach.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"

namespace {

// Runs execDeleteFile and execDeleteDir against a small folder tree on disk, with delroot
// registered as the selected root. One test passes paths that have to survive and checks result
// codes, disk and counters; the other deletes below the root, first simulated, then for real.
// Options, walk input and command state are globals, so they are reset before and after each test.
class DeleteRefusal : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    resetCommandState();
    CreateDirectoryA("delroot", nullptr);
    CreateDirectoryA("delroot\\inner", nullptr);
    CreateDirectoryA("outside", nullptr);
    for (const char* name : {"delroot\\inner\\a.txt", "outside\\b.txt"}) {
      FILE* f = std::fopen(name, "wb");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
    resetWalkInput();
    // The root must be registered before a delete runs, because the tests depend on what lies
    // inside or outside it. The check below shows the name is kept as typed, still relative.
    ASSERT_EQ(processFlatDirParms(nullptr, "-dir delroot", 1), 0);
    ASSERT_STREQ(fileSet.selectRoot(0), "delroot");
    currentToolOptions.muteErrors = 1;
    currentToolOptions.quiet = 1;
  }
  void TearDown() override {
    // RemoveDirectoryA takes only empty folders, so files go first and inner before delroot. Calls
    // for entries a test has already deleted just fail, and their results are ignored.
    DeleteFileA("delroot\\inner\\a.txt");
    DeleteFileA("outside\\b.txt");
    RemoveDirectoryA("delroot\\inner");
    RemoveDirectoryA("delroot");
    RemoveDirectoryA("outside");
    resetWalkInput();
    currentToolOptions.reset();
    resetCommandState();
  }
  static bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }
};

TEST_F(DeleteRefusal, PathsOutsideTheRootDrivesAndParentsStay) {
  // The second path begins with the root's name yet resolves to outside\b.txt, so comparing
  // prefixes alone would not be enough to refuse it.
  struct Case {
    const char* name;
    const char* path;
    bool folder;
    int rc;
  } cases[] = {
      {"a file outside the root", "outside\\b.txt", false, 9},
      {"a file reached through ..", "delroot\\..\\outside\\b.txt", false, 9},
      {"the root itself, kept without an error", "delroot", true, 0},
      {"a drive", "C:\\", true, 9},
      {"the current folder", ".", true, 9},
      {"a parent of the current folder", "..", true, 9},
  };
  // "-force" removes a folder that is not empty: only the refusals keep these.
  currentToolOptions.withDirs = 1;
  currentToolOptions.force = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = c.folder ? execDeleteDir(c.path, 0, nullptr, nullptr, nullptr, nullptr)
                      : execDeleteFile(c.path);
    EXPECT_EQ(rc, c.rc);
  }
  EXPECT_TRUE(exists("outside\\b.txt"));
  EXPECT_TRUE(exists("delroot"));
  // The root case returns 0 like a successful delete; only the untouched folder and these counters
  // show that nothing was removed.
  EXPECT_EQ(toolRun.counters.filesDeleted + toolRun.counters.foldersDeleted, 0);
}

TEST_F(DeleteRefusal, FilesInsideTheRootGoAndSimulationOnlyCounts) {
  currentToolOptions.simulate = 1;
  EXPECT_EQ(execDeleteFile("delroot\\inner\\a.txt"), 0);
  EXPECT_TRUE(exists("delroot\\inner\\a.txt"));
  // A simulated delete still counts, so the counter reads 1 while the file remains on disk.
  EXPECT_EQ(toolRun.counters.filesDeleted, 1);
  currentToolOptions.simulate = 0;
  EXPECT_EQ(execDeleteFile("delroot\\inner\\a.txt"), 0);
  EXPECT_FALSE(exists("delroot\\inner\\a.txt"));
  currentToolOptions.withDirs = 1;
  // The real delete above emptied inner, so withDirs is enough here and force stays unset.
  EXPECT_EQ(execDeleteDir("delroot\\inner", 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(exists("delroot\\inner"));
}

}  // namespace
