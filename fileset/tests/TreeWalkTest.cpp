// fileset/tests/TreeWalkTest.cpp - the walk over fixture trees: roots, hidden entries, folder
// masks, the size, time and reference-folder selection, stops and folder links.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FilesetTestSupport.h"
#include "base/Clock.h"
#include "base/FileQueries.h"
#include "vfs/Coi.h"

namespace {
using TreeWalk = FilesetTest;

// Each case is a whole command text, run against the same tree, and the stored record names are
// compared as one string joined by bars. The two folder-mask cases differ in kind: a negative mask
// prunes the folder, while a positive one still lets the walk pass through sub to reach deep.
TEST_F(TreeWalk, RootsAndFolders) {
  writeFile("a.txt", "a\n");
  writeFile("sub/b.txt", "b\n");
  writeFile("sub/deep/c.txt", "c\n");
  makeFolder("empty");
  struct Case {
    const char* name;
    const char* text;
    const char* records;
  } cases[] = {
      {"a root that names a file", "-dir a.txt", "a.txt"},
      {"a folder and its sub-folders", "-dir sub", "sub\\b.txt|sub\\deep\\c.txt"},
      {"without recursion", "-dir sub -nosub", "sub\\b.txt"},
      {"an empty folder", "-dir empty", ""},
      {"a negative folder mask keeps the walk out", "-dir . -sub !\\deep\\ -file .txt", "a.txt|sub\\b.txt"},
      {"a positive folder mask selects files only", "-dir . -sub \\deep\\ -file .txt", "sub\\deep\\c.txt"},
      {"single files before the trees", "a.txt sub\\b.txt", "a.txt|sub\\b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options, the walk state and the stored records are shared, so without this a case would
    // still see what the one before it left.
    resetEngineState();
    EXPECT_EQ(snapFolder(c.text), 0);
    EXPECT_EQ(recordNames(), c.records);
    // No case may leave a message, not even the empty folder, which gives result 0 and no records.
    EXPECT_EQ(takeMessages(), "");
  }
}

TEST_F(TreeWalk, HiddenEntriesAreSkippedAndCounted) {
  writeFile("seen.txt", "s\n");
  writeFile("hid/inside.txt", "i\n");
  writeFile("secret.txt", "x\n");
  // Only the folder carries the attribute, not inside.txt. That file is missing from the records
  // because the walk does not enter hid.
  ASSERT_TRUE(SetFileAttributesA(path("hid").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(path("secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(snapFolder("-dir ."), 0);
  EXPECT_EQ(recordNames(), "seen.txt");
  EXPECT_EQ(currentToolOptions.hiddenDirsSkipped, 1);
  // Only secret.txt counts here. inside.txt is not added, since a skipped folder counts as one
  // folder and its content is never looked at.
  EXPECT_EQ(currentToolOptions.hiddenFilesSkipped, 1);
  resetEngineState();
  EXPECT_EQ(snapFolder("-dir . -hid"), 0);
  EXPECT_NE(recordNames().find("hid\\inside.txt"), std::string::npos);
  EXPECT_NE(recordNames().find("secret.txt"), std::string::npos);
  EXPECT_EQ(currentToolOptions.hiddenDirsSkipped, 0);
}

TEST_F(TreeWalk, SizeAndTimeWindows) {
  // The number in each name is the size in bytes with the line end: 8 letters and "\n" make 9. The
  // limit of 10 in the cases therefore has one file below it, one on it and one above, and s10.txt
  // passes both -minsize=10 and -maxsize=10, so both bounds are inclusive.
  writeFile("s9.txt", std::string(8, 'a') + "\n");
  writeFile("s10.txt", std::string(9, 'a') + "\n");
  writeFile("s11.txt", std::string(10, 'a') + "\n");
  // Only s9.txt gets an old time. The other two keep the time they were just written, so a window
  // of two days separates them.
  ASSERT_EQ(setFileTime(path("s9.txt").c_str(), 1000000000), 0);
  struct Case {
    const char* text;
    const char* records;
  } cases[] = {
      {"-dir . -minsize=10", "s10.txt|s11.txt"},
      {"-dir . -maxsize=10", "s10.txt|s9.txt"},
      {"-dir . -since 2d", "s10.txt|s11.txt"},
      {"-dir . -before 2d", "s9.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetEngineState();
    EXPECT_EQ(snapFolder(c.text), 0);
    EXPECT_EQ(recordNames(), c.records);
  }
}

// Each file stands for one relation to the reference folder: added.txt is missing there,
// touched.txt has the same text but another time, changed.txt has another text and time, and
// equal.txt matches in both. No case may select equal.txt.
TEST_F(TreeWalk, ReferenceFolderSelection) {
  const int64_t old = 1000000000;
  writeFile("src/added.txt", "new\n");
  writeFile("src/touched.txt", "same\n");
  writeFile("ref/touched.txt", "same\n");
  // Both versions are 5 bytes long, so with -ignoretime the size cannot tell them apart and only
  // the content shows the change.
  writeFile("src/changed.txt", "abcd\n");
  writeFile("ref/changed.txt", "wxyz\n");
  writeFile("src/equal.txt", "eq\n");
  writeFile("ref/equal.txt", "eq\n");
  ASSERT_EQ(setFileTime(path("ref/touched.txt").c_str(), old), 0);
  ASSERT_EQ(setFileTime(path("ref/changed.txt").c_str(), old), 0);
  // Both copies of equal.txt need the same time. Left as written, the src copy would be newer than
  // its reference and -sincedir would select it as it does touched.txt.
  ASSERT_EQ(setFileTime(path("src/equal.txt").c_str(), old), 0);
  ASSERT_EQ(setFileTime(path("ref/equal.txt").c_str(), old), 0);
  struct Case {
    const char* text;
    const char* records;
    int addedExcluded;
  } cases[] = {
      {"-sincedir ref -dir src", "src\\added.txt|src\\changed.txt|src\\touched.txt", 0},
      {"-sinceadd ref -dir src", "src\\added.txt", 0},
      {"-sincedif ref -dir src", "src\\changed.txt", 1},
      {"-sincedir ref -ignoretime -dir src", "src\\added.txt|src\\changed.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetEngineState();
    EXPECT_EQ(snapFolder(c.text), 0);
    EXPECT_EQ(recordNames(), c.records);
    // Only -sincedif counts an added file as excluded: added.txt has no counterpart to differ
    // from, so it is left out and the counter becomes 1.
    EXPECT_EQ(currentToolOptions.addedFilesExcluded, c.addedExcluded);
  }
  resetEngineState();
  // A single file gives no folder to set against the reference, so the text is refused with 9
  // while it is parsed, before a walk.
  EXPECT_EQ(processFlatDirParms(nullptr, "-sincedir ref a.txt", 1), 9);
  EXPECT_EQ(takeMessages(), "error: -sincedir/add/diff requires two directories.");
}

TEST_F(TreeWalk, AResultAtTheStopLevelRefusesLaterWalks) {
  writeFile("a.txt", "a\n");
  writeFile("b.txt", "b\n");
  // The hook is a lambda without captures, so it can only reach a static counter. The separate
  // assignment sets it back when the test runs again in one process.
  static int calls;
  calls = 0;
  sink().file = [](void*, Coi*) { return ++calls == 1 ? 25 : 0; };
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir .", 1), 0);
  // The hook's 25 is above the default stop level of 19. The walk ends after that first call and
  // answers 9, not 25.
  EXPECT_EQ(walk(walkcmd::kFileHook), 9);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(walkState.walkRefused, 1);
  EXPECT_EQ(worstResult, 9);
  // The refusal outlasts the walk that caused it: this one returns 9 without calling the hook, so
  // calls stays 1.
  EXPECT_EQ(walk(walkcmd::kFileHook), 9);
  EXPECT_EQ(calls, 1);
  // Once the flag is cleared the walk runs in full, and its three calls bring the count from 1 to
  // 4.
  walkState.walkRefused = 0;
  // Both files, then the root's folder step.
  EXPECT_EQ(walk(walkcmd::kFileHook), 0);
  EXPECT_EQ(calls, 4);
}

TEST_F(TreeWalk, LowerResultsOnlyRaiseTheWorstResult) {
  writeFile("a.txt", "a\n");
  writeFile("b.txt", "b\n");
  sink().file = [](void*, Coi*) { return 9; };
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir .", 1), 0);
  // 9 is below the stop level of 19, so the walk goes on, returns 0 and leaves worstResult at 0.
  // With -stoponerr the same 9 ends the walk and is recorded.
  EXPECT_EQ(walk(walkcmd::kFileHook), 0);
  EXPECT_EQ(worstResult, 0);
  resetEngineState();
  sink().file = [](void*, Coi*) { return 9; };
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir . -stoponerr", 1), 0);
  EXPECT_EQ(walk(walkcmd::kFileHook), 9);
  EXPECT_EQ(worstResult, 9);
}

TEST_F(TreeWalk, ToolCommandStepsReachTheSinkWithItsContext) {
  writeFile("a.txt", "a\n");
  writeFile("sub/b.txt", "b\n");
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir .", 1), 0);
  std::vector<std::string> steps;
  // The sink hands this pointer back to both functions as their first argument, which is how
  // lambdas without captures reach the vector.
  sink().context = &steps;
  sink().fileCommand = [](void* context, Coi* file, const char*, int, WalkCounters&) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::string("file ") + file->fileName());
    return 0;
  };
  sink().folderCommand = [](void* context, Coi*, int, WalkCounters&, SortedFileList*) {
    static_cast<std::vector<std::string>*>(context)->push_back("folder");
    return 0;
  };
  // A command type of the tool commands with a folder step.
  EXPECT_EQ(walk(8), 0);
  // Sorting takes the order of the steps out of the comparison. What counts is one step for each
  // file and one for each folder, the root included.
  std::sort(steps.begin(), steps.end());
  std::string all;
  for (const std::string& step : steps) all += step + "|";
  EXPECT_EQ(all, "file a.txt|file b.txt|folder|folder|");
}

TEST_F(TreeWalk, CountersAndTheStopRequest) {
  writeFile("a.txt", "a\n");
  writeFile("sub/b.txt", "b\n");
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir .", 1), 0);
  sink().snapOutput = collect;
  WalkCounters counters;
  EXPECT_EQ(walk(walkcmd::kSnapshot, &counters), 0);
  EXPECT_EQ(counters.files, 2);
  // The root counts as a folder too, so the root and sub make 2.
  EXPECT_EQ(counters.folders, 2);
  static int reports;
  reports = 0;
  sink().progress = [](void*, Coi* file, uint32_t, uint32_t, uint32_t, uint32_t, const char*) {
    // A progress call without a file is the only kind counted. The stopped walk still makes
    // exactly one of these.
    if (!file) ++reports;
    return 0;
  };
  // The first walk filled the snapshot text. It is emptied so that the later check sees only what
  // the stopped walk adds.
  snap().clear();
  engine.stopRequest = 1;
  // A stop request is not an error: the walk returns 0 but reads no file.
  EXPECT_EQ(walk(walkcmd::kSnapshot), 0);
  EXPECT_EQ(snap(), "");
  EXPECT_EQ(reports, 1);
}

// A folder link back to a folder of the walked path would be walked again and again.
TEST_F(TreeWalk, LinksIntoTheWalkedPathAreNotEntered) {
  writeFile("top/a.txt", "a\n");
  makeFolder("top/sub");
  // Some systems answer success without making the link; the probe checks cover them.
  if (!CreateSymbolicLinkA(path("top/sub/up").c_str(), path("top").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      GetFileAttributesA(path("top/sub/up").c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "folder links cannot be made here";
  }
  writeFile("other/o.txt", "o\n");
  // This link leads out of the walked tree, so it is followed. As other is not below top, o.txt
  // can get into the records only through the link, which shows that links are refused for leading
  // back and not for being links.
  ASSERT_TRUE(CreateSymbolicLinkA(path("top/sub/side").c_str(), path("other").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY));
  EXPECT_EQ(snapFolder("-dir top"), 0);
  EXPECT_EQ(recordNames(), "top\\a.txt|top\\sub\\side\\o.txt");
  EXPECT_EQ(takeMessages(), "note: folder link leads back into the walked path, not entered: top\\sub\\up");
}
}  // namespace

namespace {
TEST_F(TreeWalk, FileExpressionValues) {
  char out[kExpressionValueSize];
  int length = sizeof out;
  // Without a current file there is nothing to take a name from, so the call fails with 9 and
  // leaves a message.
  EXPECT_EQ(fileExpressionValue("file.name", out, &length), 9);
  EXPECT_EQ(takeMessages(), "error: missing filename data for expression output function");
  // No such file is written, as the values come from the name alone. The two dots show that only
  // the last one splits: the base is util.tar and the extension gz.
  Coi file("src\\lib\\util.tar.gz");
  walkState.setCurrentFile(&file);
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {{"file.name", "src\\lib\\util.tar.gz"}, {"file.relname", "util.tar.gz"},
               {"file.path", "src\\lib"},              {"file.base", "util.tar"},
               {"file.ext", "gz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The length is passed by pointer along with the buffer, so it is set to the full size again
    // before each call.
    length = sizeof out;
    EXPECT_EQ(fileExpressionValue(c.name, out, &length), 0);
    EXPECT_STREQ(out, c.value);
  }
  EXPECT_EQ(fileExpressionValue("file.name", out, nullptr), 9);
  // walkState was given the address of a local object, so it must let go of it before the test
  // returns.
  walkState.clearCurrentFile();
  takeMessages();
}
}  // namespace
