// fileset/tests/MaskMatchTest.cpp - masks against wrapped names, and the file and folder masks of
// a layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilesetTestSupport.h"
#include "fileset/MaskMatch.h"

namespace {
using MaskMatch = FilesetTest;

TEST_F(MaskMatch, MasksAgainstWrappedNames) {
  std::string longSegment(499, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::string mask;
    int answer;
  } cases[] = {
      {"extension rule with a closing backslash", "\\main.cpp\\", ".cpp\\", 1},
      {"extension rule before the closing backslash", "\\main.cpp\\", ".cpp", 1},
      {"extension rule at the name's end only", "\\main.cpp.bak\\", ".cpp\\", 0},
      {"a leading wildcard searches", "\\main.cpp\\", "*.cpp", 1},
      {"found anywhere", "\\main.cpp.old\\", "*.cpp", 1},
      {"extension rule on the rest after an inner wildcard", "\\main.cpp.old\\", "m*.cpp", 0},
      {"a piece of a name anywhere", "\\src\\util\\", "util", 1},
      {"backslashes pin a name", "\\src\\util\\", "\\util\\", 1},
      {"a pinned name is whole", "\\src\\utility\\", "\\util\\", 0},
      {"segments in order", "\\readme.txt\\", "read*me", 1},
      {"segments out of order", "\\readme.txt\\", "me*read", 0},
      {"a negated mask inverts", "\\a.txt\\", "!*.txt", 0},
      {"a negated miss matches", "\\a.doc\\", "!*.txt", 1},
      {"a star matches everything", "\\a.txt\\", "*", 1},
      {"case is ignored", "\\README.TXT\\", "readme", 1},
      {"a question mark is one character", "\\a1.txt\\", "a?.", 1},
      {"an overlong segment never matches", "\\" + longSegment + "\\", longSegment, 0},
      {"an overlong negated segment never matches", "\\x\\", "!" + longSegment, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchMask(c.text.c_str(), c.mask.c_str()), c.answer);
  }
}

TEST_F(MaskMatch, FileMasksGradeTheirAnswer) {
  // The engine's walk: its file set, state and options.
  WalkRun run(sink(), fileSet, walkState, currentToolOptions, commandChain);
  struct Case {
    const char* name;
    std::vector<const char*> masks;
    const char* file;
    int grade;
  } cases[] = {
      {"star and a negative: kept", {"*", "!.bak"}, "a.txt", 1},
      {"star and a negative: excluded", {"*", "!.bak"}, "a.bak", 0},
      {"the later plain mask wins", {".txt", "readme"}, "readme.txt", 2},
      {"an extension mask", {".txt", "readme"}, "b.txt", 3},
      {"no positive mask matches", {".txt", "readme"}, "c.doc", 0},
      {"a wildcard mask leaves the grade", {"*.txt"}, "c.txt", 1},
      {"no masks include everything", {}, "x.bin", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    ASSERT_EQ(fileSet.newLayer(false), 0);
    for (const char* mask : c.masks) ASSERT_EQ(fileSet.addFileMask(mask), 0);
    EXPECT_EQ(matchFileMasks(run, c.file, c.file, 2), c.grade);
  }
  resetEngineState();
  ASSERT_EQ(fileSet.newLayer(false), 0);
  ASSERT_EQ(fileSet.addFileMask(".txt"), 0);
  ASSERT_EQ(fileSet.addFileMask("read*"), 0);
  currentToolOptions.allFileMasks = 1;
  EXPECT_EQ(matchFileMasks(run, "b.txt", "b.txt", 2), 0);
  EXPECT_EQ(matchFileMasks(run, "readme.txt", "readme.txt", 2), 3);
}

TEST_F(MaskMatch, FolderMasks) {
  // The engine's walk: its file set, state and options.
  WalkRun run(sink(), fileSet, walkState, currentToolOptions, commandChain);
  struct Case {
    const char* name;
    std::vector<const char*> masks;
    const char* path;
    bool isFolder;
    bool positiveNeeded;
    int answer;
  } cases[] = {
      {"a negative excludes the file's folder", {"!\\tmp\\"}, "c:\\src\\tmp\\x.c", false, true, 0},
      {"positives do not count for descending", {"\\docs\\"}, "c:\\src\\tmp\\x.c", false, false, 1},
      {"a positive must match to take a file", {"\\docs\\"}, "c:\\src\\tmp\\x.c", false, true, 0},
      {"a matching positive takes it", {"\\tmp\\"}, "c:\\src\\tmp\\x.c", false, true, 1},
      {"only the folder part counts", {"x.c"}, "c:\\src\\tmp\\x.c", false, true, 0},
      {"a folder itself", {"!.svn\\"}, "c:\\src\\.svn", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    ASSERT_EQ(fileSet.newLayer(false), 0);
    for (const char* mask : c.masks) ASSERT_EQ(fileSet.addDirMask(mask), 0);
    EXPECT_EQ(matchDirMasks(run, c.path, c.isFolder, c.positiveNeeded, 100), c.answer);
  }
}

TEST_F(MaskMatch, PadWithChar) {
  char text[12] = "ab";
  padWithChar(text, sizeof text, '.', 5);
  EXPECT_STREQ(text, "ab...");
  padWithChar(text, sizeof text, '.', 3);
  EXPECT_STREQ(text, "ab...");
  padWithChar(text, sizeof text, '.', 12);
  EXPECT_STREQ(text, "ab...");
}
}  // namespace
