// base/tests/EnvPathsTest.cpp - the program search along PATH, relative names, entry name
// safety, the memory limit, temporary files and the home folder.
#include <gtest/gtest.h>

#include <direct.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "EngineMessageTest.h"
#include "TestSupport.h"
#include "base/EnvPaths.h"
#include "base/FileQueries.h"
#include "base/RelativePaths.h"
#include "base/TempFile.h"

namespace {

// Sets an environment variable for the scope and restores it afterwards.
class EnvScope {
public:
  // The old value is copied before the variable is changed, because the pointer from getenv may no
  // longer be valid after _putenv_s. A null or empty value removes the variable, which is how the
  // tests below create a missing one.
  EnvScope(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    _putenv_s(name, value ? value : "");
  }
  // A variable that did not exist before is removed again, since _putenv_s with an empty value
  // deletes it.
  ~EnvScope() { _putenv_s(name_.c_str(), had_ ? old_.c_str() : ""); }
  // A copy would restore the variable a second time, possibly while the first scope still needs
  // its value.
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// Resolves the name against the current folder and does not check that it exists.
std::string fullPath(const char* name) {
  char buffer[MAX_PATH];
  GetFullPathNameA(name, sizeof buffer, buffer, nullptr);
  return buffer;
}

// Builds two folders below the current one, one with a batch file and one left empty, plus a file
// in the current folder itself. The names differ, so a hit shows where the search found it.
class FindInPath : public EngineMessageTest {
protected:
  void SetUp() override {
    EngineMessageTest::SetUp();
    _mkdir("pathtest-bin");
    _mkdir("pathtest-other");
    writeTestFile("pathtest-bin\\kvtool.bat", "@echo off\r\necho found\r\n");
    // Not a runnable program: the tests only look this name up and do not start it.
    writeTestFile("pathtest-cwd.exe", "MZ");
    bin_ = fullPath("pathtest-bin");
    other_ = fullPath("pathtest-other");
  }
  void TearDown() override {
    // Files go before folders, because _rmdir removes only an empty folder.
    std::remove("pathtest-bin\\kvtool.bat");
    std::remove("pathtest-cwd.exe");
    _rmdir("pathtest-bin");
    _rmdir("pathtest-other");
    EngineMessageTest::TearDown();
  }
  std::string bin_, other_;
};

TEST_F(FindInPath, FindsAProgramInAPathFolder) {
  // The empty folder comes first, so the search has to go on to the second entry.
  EnvScope path("PATH", (other_ + ";" + bin_ + "\\\\").c_str());  // trailing backslashes go
  const char* hit = findInPath("kvtool.bat", false);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(std::string(hit), bin_ + "\\kvtool.bat");
  // Comparing with a std::string compares the characters; two plain pointers would compare
  // addresses.
  EXPECT_EQ(findInPath("kvtool.bat", true), std::string(bin_ + "\\kvtool.bat"));
  EXPECT_EQ(findInPath("missing.exe", false), nullptr);
  // The found program really runs from there.
  FILE* pipe = _popen(hit, "r");
  ASSERT_NE(pipe, nullptr);
  char output[64] = "";
  std::fgets(output, sizeof output, pipe);
  _pclose(pipe);
  // echo adds a line end, so only the first five characters are compared.
  EXPECT_EQ(std::string(output).substr(0, 5), "found");
}

TEST_F(FindInPath, CurrentFolderFirstUnlessSkipped) {
  // PATH names only the folder with the batch file, so the program can be found through the
  // current folder alone. With true as the second argument that folder is skipped and the result
  // is null.
  EnvScope path("PATH", bin_.c_str());
  const char* hit = findInPath("pathtest-cwd.exe", false);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(std::string(hit), fullPath("pathtest-cwd.exe"));
  EXPECT_EQ(findInPath("pathtest-cwd.exe", true), nullptr);
  {
    // A "." entry is the current folder, ignored when that is skipped.
    EnvScope dot("PATH", (std::string(".;") + bin_).c_str());
    EXPECT_EQ(findInPath("pathtest-cwd.exe", true), nullptr);
  }
  {
    // Found in the current folder, PATH is not even read.
    EnvScope none("PATH", "");
    // This lookup succeeds without PATH and must leave no message. The next one needs PATH, so
    // exactly one error is expected for the two.
    EXPECT_NE(findInPath("pathtest-cwd.exe", false), nullptr);
    EXPECT_EQ(findInPath("kvtool.bat", false), nullptr);
    EXPECT_EQ(takeMessages(), "error: no PATH variable found.");
  }
}

class RelativePath : public EngineMessageTest {};

// The root must end at a folder border: "c:\dat" is a prefix of "c:\data\sub\x.txt" but not its
// parent, so the path comes back whole with a warning. A ".." is accepted while it stays below the
// root, as in "sub\..\x.txt". "a\..\..\x" goes down one and up two, leaves the root and gives an
// empty result, as does ".. " with a trailing blank.
TEST_F(RelativePath, BelowTheRoot) {
  struct Case {
    const char* root;
    const char* path;
    const char* result;
    const char* warning;  // the start of the warning, "" for none
  } cases[] = {
      {"c:\\data", "c:\\data\\sub\\x.txt", "sub\\x.txt", ""},
      {"c:\\data\\", "c:\\data\\sub\\x.txt", "sub\\x.txt", ""},
      {"C:\\DATA", "c:\\data\\x.txt", "x.txt", ""},
      {"c:\\dat", "c:\\data\\sub\\x.txt", "c:\\data\\sub\\x.txt", "warn: c:\\data\\sub\\x.txt not relative to \"c:\\dat\" (2) a"},
      {"c:\\other", "c:\\data\\x.txt", "c:\\data\\x.txt", "warn: c:\\data\\x.txt not relative to c:\\other (1)"},
      {"c:", "c:x.txt", "x.txt", ""},
      {"c:\\data", "c:\\data", "", ""},
      {"", "c:\\data\\x", "c:\\data\\x", ""},
      {".", "sub\\x", "sub\\x", ""},
      {"http://host/dir", "http://host/dir/x", "http://host/dir/x", ""},
      {"ftp://host/dir/", "ftp://host/dir/x/y", "x/y", ""},
      {"c:\\data", "c:\\data\\sub\\..\\x.txt", "sub\\..\\x.txt", ""},
      {"c:\\data", "c:\\data\\..\\windows\\x", "", "warn: c:\\data\\..\\windows\\x not relative to c:\\data (3)"},
      {"c:\\data", "c:\\data\\a\\..\\..\\x", "", "warn: c:\\data\\a\\..\\..\\x not relative to c:\\data (3)"},
      {"c:\\data", "c:\\data\\.. \\x", "", "warn: c:\\data\\.. \\x not relative to c:\\data (3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " | " + c.path);
    EXPECT_STREQ(relativePath(c.root, c.path), c.result);
    // Also proves that the rows with an empty warning stay silent, and empties the collected text
    // for the next row.
    EXPECT_EQ(takeMessages(), c.warning);
  }
}

// The names have to stay below the target folder on Windows. Refused are absolute paths, drives,
// stream names with a colon, parts made only of dots and blanks, and device names such as CON in
// any case, also with an extension. Names that merely resemble these pass: "console.txt", "com10",
// "a..b". Without subfolders any slash or backslash is refused too.
TEST(IsUnsafeRelPath, EntryNames) {
  struct Case {
    const char* name;
    bool subfolders;
    bool unsafe;
  } cases[] = {
      {"file.txt", false, false},
      {"a/b", true, false},
      {"a/b", false, true},
      {"a\\b", false, true},
      {"dir/", true, false},
      {"a/../b", true, true},
      {"../x", true, true},
      {"a/..", true, true},
      {"..\\x", true, true},
      {"..", true, true},
      {".", true, true},
      {"./", true, true},
      {"/abs", true, true},
      {"\\abs", true, true},
      {"", true, true},
      {"c:x", true, true},
      {"c:\\x", true, true},
      {"a:stream", true, true},
      {"dir/file.txt:hidden", true, true},
      {"...", true, true},
      {"a/.. /b", true, true},
      {"a/ /b", true, true},
      {"a/. ./b", true, true},
      {"CON", true, true},
      {"con.txt", true, true},
      {"dir/Nul", true, true},
      {"aux .log", true, true},
      {"LPT1", true, true},
      {"com9.x", true, true},
      {"conout$", true, true},
      {"console.txt", true, false},
      {"com10", true, false},
      {"lpt", true, false},
      {".hidden", true, false},
      {"a..b", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.subfolders ? " (subfolders)" : ""));
    EXPECT_EQ(isUnsafeRelPath(c.name, c.subfolders), c.unsafe);
  }
  // The length limit lies between these two: 512 characters pass and 513 do not.
  EXPECT_TRUE(isUnsafeRelPath(std::string(513, 'a').c_str(), true));
  EXPECT_FALSE(isUnsafeRelPath(std::string(512, 'a').c_str(), true));
}

TEST(PathParts, FileNamePartAndSlashForms) {
  struct Case {
    const char* path;
    const char* part;
  } cases[] = {{"c:\\dir\\file.txt", "file.txt"}, {"c:file.txt", "file.txt"}, {"file.txt", "file.txt"},
               {"c:\\dir\\", ""}};
  // The part begins after the last backslash or the drive colon; a path that ends in a backslash
  // has an empty one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(fileNamePart(c.path), c.part);
  }
  EXPECT_STREQ(toBackslashPath("a/b/c"), "a\\b\\c");
  EXPECT_STREQ(toSlashPath("a\\b\\c"), "a/b/c");
}

class MemLimit : public EngineMessageTest {};

// The rows depend on their order. A refused value leaves the limit as it was: the first row still
// sees 314572800 bytes (300 MB), and -5 keeps the 10485760 set by the row before it. 4096 MB is
// 4294967296 bytes, one more than 32 bits can hold.
TEST_F(MemLimit, MegabytesInSixtyFourBits) {
  MemoryLimit saved = memoryLimit;
  struct Case {
    int megabytes;
    int status;
    int64_t bytes;
    const char* messages;
  } cases[] = {
      {9, 9, 314572800, "error: ignoring memlimit, illegal value: 9"},
      {10, 0, 10485760, ""},
      {-5, 9, 10485760, "error: ignoring memlimit, illegal value: -5"},
      {4096, 0, 4294967296LL, ""},
      {100000, 0, 104857600000LL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.megabytes);
    EXPECT_EQ(setMemLimit(c.megabytes), c.status);
    EXPECT_EQ(memoryLimit.bytes, c.bytes);
    // A refused call does not clear the flag: in the row for -5 it is still set from the accepted
    // 10, whereas in the first row nothing has set it yet.
    EXPECT_EQ(memoryLimit.set, c.status == 0 || c.megabytes == -5);
    EXPECT_EQ(takeMessages(), c.messages);
  }
  // The limit is global, so the value from before the table goes back for later tests.
  memoryLimit = saved;
}

class TempFiles : public EngineMessageTest {
protected:
  void SetUp() override {
    EngineMessageTest::SetUp();
    _mkdir("tmptest");
    folder_ = fullPath("tmptest");
    setTempDir(folder_.c_str());
  }
  void TearDown() override {
    setTempDir(nullptr);
    // Covers every name the tests in this group may leave behind, also the files kept on purpose.
    // Removing one that is not there merely fails, and _rmdir then finds the folder empty.
    for (const char* n : {"007.txt", "008.txt", "009.txt"})
      std::remove((folder_ + "\\zz-tmp-zmt-" + n).c_str());
    _rmdir("tmptest");
    EngineMessageTest::TearDown();
  }
  std::string folder_;
};

// The id 7 is written with three digits, as 007, followed by the suffix.
TEST_F(TempFiles, NameWithIdAndSuffix) {
  std::string expected = folder_ + "\\zz-tmp-zmt-007.txt";
  {
    TempFile temp(".txt", false, 7);
    const char* name = temp.name();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), expected);
    // Compares the addresses: a second call returns the same string and does not create another
    // file.
    EXPECT_EQ(temp.name(), name);  // made once
    EXPECT_TRUE(fileExists(name, false));
  }
  EXPECT_FALSE(fileExists(expected.c_str(), false));  // deleted with its owner
}

TEST_F(TempFiles, ExistingNamesAreSkippedAndKept) {
  std::string taken = folder_ + "\\zz-tmp-zmt-007.txt";
  writeTestFile(taken.c_str(), "someone else's");
  {
    TempFile first(".txt", false, 7);
    // Both ask for id 7. That name is taken by the file written above, so the first moves on to
    // 008 and the second, finding 008 in use as well, to 009.
    TempFile second(".txt", false, 7);
    ASSERT_NE(first.name(), nullptr);
    ASSERT_NE(second.name(), nullptr);
    EXPECT_EQ(std::string(first.name()), folder_ + "\\zz-tmp-zmt-008.txt");
    EXPECT_EQ(std::string(second.name()), folder_ + "\\zz-tmp-zmt-009.txt");
  }
  EXPECT_TRUE(fileExists(taken.c_str(), false));  // not ours: never deleted
  EXPECT_FALSE(fileExists((folder_ + "\\zz-tmp-zmt-008.txt").c_str(), false));
  {
    // With true as the second argument the file outlives its owner. The name 008 is free again
    // because the scope above deleted it.
    TempFile kept(".txt", true, 8);
    ASSERT_NE(kept.name(), nullptr);
  }
  EXPECT_TRUE(fileExists((folder_ + "\\zz-tmp-zmt-008.txt").c_str(), false));
  {
    runOptions.keepTemp = true;
    TempFile keptByOption(".txt", false, 9);
    ASSERT_NE(keptByOption.name(), nullptr);
  }
  // Switched off only after the block has ended: the option has to be on while keptByOption is
  // destroyed, or its file would be deleted.
  runOptions.keepTemp = false;
  EXPECT_TRUE(fileExists((folder_ + "\\zz-tmp-zmt-009.txt").c_str(), false));
}

TEST_F(TempFiles, FailuresAreReported) {
  // Without a folder of its own the engine falls back to TEMP and TMP, which are both removed here
  // to reach the first error.
  setTempDir(nullptr);
  {
    EnvScope temp("TEMP", "");
    EnvScope tmp("TMP", "");
    TempFile none(".txt", false, 7);
    EXPECT_EQ(none.name(), nullptr);
    EXPECT_EQ(takeMessages(), "error: cannot create temporary file: no TEMP or TMP environment variable found.");
  }
  // A folder that does not exist is not created: name() returns null and reports an error.
  setTempDir("no-such-folder-here");
  TempFile missing(".txt", false, 7);
  EXPECT_EQ(missing.name(), nullptr);
  EXPECT_EQ(takeMessages(), "error: cannot create temporary file.");
}

TEST_F(TempFiles, CanCreateFileNeverTouchesAnExistingFile) {
  std::string existing = folder_ + "\\zz-tmp-zmt-007.txt";
  writeTestFile(existing.c_str(), "keep me");
  EXPECT_FALSE(canCreateFile(existing.c_str()));
  // "keep me" has 7 characters, so the size shows that the check did not truncate the file.
  EXPECT_EQ(getFileSize(existing.c_str()), 7);
  std::string fresh = folder_ + "\\zz-tmp-zmt-008.txt";
  EXPECT_TRUE(canCreateFile(fresh.c_str()));
  // The check leaves no trial file behind when the name can be created.
  EXPECT_FALSE(fileExists(fresh.c_str(), false));
}

class HomeDirTest : public EngineMessageTest {};

// ZMT_HOME is taken as it stands, while LOCALAPPDATA is only the parent, to which ".zmthome" is
// added. Removing ZMT_HOME is needed to reach the second choice, and removing both gives a missing
// home folder.
TEST_F(HomeDirTest, FromTheEnvironment) {
  {
    EnvScope home("ZMT_HOME", "c:\\zhome");
    HomeDir dir;
    EXPECT_FALSE(dir.isMissing());
    EXPECT_STREQ(dir.filePath("x.txt"), "c:\\zhome\\x.txt");
  }
  {
    EnvScope home("ZMT_HOME", "");
    EnvScope local("LOCALAPPDATA", "c:\\local");
    HomeDir dir;
    EXPECT_STREQ(dir.folder(), "c:\\local\\.zmthome");
  }
  EnvScope home("ZMT_HOME", "");
  EnvScope local("LOCALAPPDATA", "");
  HomeDir dir;
  EXPECT_TRUE(dir.isMissing());
  // Asked twice on purpose: together with makePath below, the three lines of advice must still
  // appear only once.
  EXPECT_TRUE(dir.isMissing());
  EXPECT_EQ(dir.makePath("x", true), nullptr);
  EXPECT_EQ(takeMessages(),
            "warn: no ZMT Home Dir exists to store or read data.|"
            "note: you may SET \"ZMT_HOME=anyfolder\" to define it directly.|"
            "note: you may SET \"LOCALAPPDATA=anyfolder\" to define it's parent folder.");
}

// With true the last part of the path is cut off, so a file path gives its folder; with false the
// path is kept whole.
TEST(OpenDialogFolder, PathOrWorkingFolder) {
  setOpenDialogFolder("c:\\dir\\file.txt", true);
  EXPECT_STREQ(openDialogFolder(), "c:\\dir");
  setOpenDialogFolder("c:\\dir\\file.txt", false);
  EXPECT_STREQ(openDialogFolder(), "c:\\dir\\file.txt");
  setOpenDialogFolder(std::string(600, 'x').c_str(), false);
  EXPECT_STREQ(openDialogFolder(), "c:\\dir\\file.txt");  // too long: unchanged
  // A path in another form than the dialogs take is made full: the folder browser of the
  // dialogs faults on "/dir/x" as given on a command line.
  struct Case {
    const char* path;
    bool cut;
    const char* expected;
  } cases[] = {{"/dir/sub/x.txt", true, "\\dir\\sub"}, {"/dir/sub", false, "\\dir\\sub"},
               {"c:/dir/x.txt", true, "c:\\dir"}};
  for (const Case& c : cases) {
    setOpenDialogFolder(c.path, c.cut);
    // The drive is the current one: compare from the first backslash on.
    const char* got = openDialogFolder();
    // Steps over the drive for paths given without one. If there is no backslash the whole text is
    // kept, since a null pointer must not reach the comparison.
    if (c.expected[0] == '\\') got = std::strchr(got, '\\') ? std::strchr(got, '\\') : got;
    EXPECT_STREQ(got, c.expected) << c.path;
    // Looks at the full result, including the drive that the comparison above leaves out.
    EXPECT_EQ(std::strchr(openDialogFolder(), '/'), nullptr) << c.path;
  }
  // Null drops the stored folder, and the current working folder is returned in its place.
  setOpenDialogFolder(nullptr, false);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_STREQ(openDialogFolder(), cwd);
}

}  // namespace
