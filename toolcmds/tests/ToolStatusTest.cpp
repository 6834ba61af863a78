// toolcmds/tests/ToolStatusTest.cpp - the console status lines that md5gento, the digest list
// check, find, filter's write back, detab, entab and run keep while they work.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "toolcmds/CommandFront.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

namespace {

// Runs commands, either through their exec functions or through runToolCommand with a whole
// command line, and reads afterwards what they left in the global consoleStatus. As that object
// keeps its last texts, the fixture and the tests blank it before a check, so that an old name
// cannot pass for a new one. The fixture also provides status.txt, whose one line "alpha" is what
// find and filter look for. Numbers that depend on timing are left out of the comparisons, which
// look at fixed parts of the text instead.
class ToolStatus : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    resetCommandState();
    FILE* f = std::fopen("status.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("alpha\r\n", f);
    std::fclose(f);
    consoleStatus.setStatus("", "", "", 1 | 4);
  }
  void TearDown() override {
    DeleteFileA("status.txt");
    consoleStatus.setStatus("", "", "", 1 | 4);
    currentToolOptions.reset();
    resetCommandState();
  }
  // The size is compared first: without that the subtraction would wrap around for a short text,
  // and compare would throw.
  static bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
};

TEST_F(ToolStatus, DigestsAndFindNameTheFileAndTheirCounts) {
  Coi file("status.txt");
  ASSERT_EQ(execMd5Gento(&file), 0);
  EXPECT_STREQ(consoleStatus.name(), "status.txt");
  std::string info = consoleStatus.info();
  EXPECT_NE(info.find(" files 0 mb "), std::string::npos) << info;
  EXPECT_TRUE(endsWith(info, " kbs")) << info;

  // Quiet: the status stays as it was.
  consoleStatus.setStatus("", "", "", 1 | 4);
  currentToolOptions.quiet = 1;
  ASSERT_EQ(execMd5Gento(&file), 0);
  EXPECT_STREQ(consoleStatus.name(), "");
  currentToolOptions.quiet = 0;

  std::string list = "d41d8cd98f00b204e9800998ecf8427e *status.txt\n";
  currentToolOptions.muteErrors = 1;
  (void)execMd5Check(list.c_str(), nullptr);
  EXPECT_STREQ(consoleStatus.name(), "status.txt");
  // The first 13 characters are exactly "1 files 0 mb "; what follows is not compared.
  EXPECT_EQ(std::string(consoleStatus.info()).substr(0, 13), "1 files 0 mb ");
  // The list is doubled so that with a step of 1 there is an entry to pass over; the status then
  // ends with the number skipped.
  toolRun.settings.md5SpotStep = 1;
  (void)execMd5Check((list + list).c_str(), nullptr);
  EXPECT_TRUE(endsWith(consoleStatus.info(), " skip 1")) << consoleStatus.info();

  ASSERT_EQ(execFind(&file), 0);
  EXPECT_STREQ(consoleStatus.name(), "status.txt");
  EXPECT_TRUE(endsWith(consoleStatus.info(), " files, 0 dirs")) << consoleStatus.info();
}

TEST_F(ToolStatus, FindCountsTheFoldersOfItsWalk) {
  ASSERT_TRUE(CreateDirectoryA("statusdir", nullptr));
  ASSERT_TRUE(CreateDirectoryA("statusdir\\sub", nullptr));
  ASSERT_TRUE(CopyFileA("status.txt", "statusdir\\sub\\a.txt", FALSE));
  ASSERT_TRUE(CopyFileA("status.txt", "statusdir\\z.txt", FALSE));
  const char* args[] = {"find", "-w=alpha", "statusdir"};
  int rc = runToolCommand(3, const_cast<char**>(args));
  std::string info = consoleStatus.info();
  // The status is copied and the folders are removed before the result is tested, so that a
  // failure leaves nothing on disk. Files go first, then sub, then its parent, because
  // RemoveDirectory takes only empty folders.
  DeleteFileA("statusdir\\sub\\a.txt");
  DeleteFileA("statusdir\\z.txt");
  RemoveDirectoryA("statusdir\\sub");
  RemoveDirectoryA("statusdir");
  ASSERT_EQ(rc, 0);
  // The sub-folder's step ran before the last file of the root.
  EXPECT_TRUE(endsWith(info, "1 files, 1 dirs")) << info;
}

// pack and unpak name the file they read, show its byte bar, and as their action the
// megabytes pack and unpak have read in this run.
TEST_F(ToolStatus, PackAndUnpakShowTheFileTheBarAndTheMegabytesRead) {
  std::string text;
  // About 2.5 million bytes are enough for the whole megabytes shown to rise by at least 2.
  for (int i = 0; text.size() < 2500000; ++i) text += "line " + std::to_string(i) + " of the packed text\r\n";
  FILE* f = std::fopen("status-big.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  // atoi stops at the "m" and gives 0 for an empty action, so this also works before the first
  // pack.
  auto megabytesRead = [] { return std::atoi(consoleStatus.action()); };
  const char* pack[] = {"pack", "-yes", "status-big.txt"};
  // The total belongs to the run and not to one command, so the test compares differences instead
  // of fixed values.
  int before = megabytesRead();
  ASSERT_EQ(runToolCommand(3, const_cast<char**>(pack)), 0);
  std::string action = consoleStatus.action();
  EXPECT_EQ(action.size(), 5u) << action;  // four digits and "m"
  EXPECT_EQ(action.back(), 'm');
  EXPECT_GE(megabytesRead() - before, 2) << action;
  EXPECT_STREQ(consoleStatus.name(), "status-big.txt");
  EXPECT_STREQ(consoleStatus.percent(), "100% ");
  int afterPack = megabytesRead();
  // The source is removed so that unpak has to create it again from the .gz file.
  DeleteFileA("status-big.txt");
  const char* unpak[] = {"unpak", "-yes", "status-big.txt.gz"};
  ASSERT_EQ(runToolCommand(3, const_cast<char**>(unpak)), 0);
  EXPECT_STREQ(consoleStatus.name(), "status-big.txt.gz");
  EXPECT_STREQ(consoleStatus.percent(), "100% ");
  EXPECT_GE(megabytesRead(), afterPack);  // the run's total goes on growing
  DeleteFileA("status-big.txt.gz");
  DeleteFileA("status-big.txt");
}

// The words are taken by value: the command gets writable, terminated strings that stay alive
// until it returns, and the caller's list remains unchanged for the quiet run.
int runCommand(std::vector<std::string> words) {
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(&w[0]);
  return runToolCommand(static_cast<int>(args.size()), args.data());
}

void writeText(const char* name, const char* text) {
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

// The status after each command: action, name and info; under -quiet it stays as it was.
TEST_F(ToolStatus, WriteBackDetabEntabAndRunNameTheirWork) {
  writeText("status-tabs.txt", "a\tb\t\n");
  writeText("status-blanks.txt", "a   b\n");
  // The counts follow from the texts: "a\tb\t" holds 2 tabs, and with a tab size of 4 the three
  // blanks after "a" reach column 4 and become 1 tab. The filter case runs with -sim, so
  // status.txt keeps its "alpha" for the cases after it.
  struct Case {
    const char* name;
    std::vector<std::string> words;
    const char* action;
    const char* file;
    const char* info;
  } cases[] = {
      {"filter -write -sim", {"filter", "-write", "-sim", "-rep", "/alpha/beta/", "status.txt"},
       "write", "status.txt", "    1 changes"},
      {"detab", {"detab", "-tab=4", "status-tabs.txt"}, "detab", "status-tabs.txt", "    2 tabs"},
      {"entab", {"entab", "-tab=4", "status-blanks.txt"}, "entab", "status-blanks.txt", "    1 tabs"},
      {"run without capture", {"run", "cmd /c rem #file", "status.txt"}, "run", "status.txt", ""},
      {"run into a target", {"run", "cmd /c type #file", "-to", "status-out.txt", "status.txt"}, "run",
       "cmd /c type \"status.txt\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    consoleStatus.setStatus("", "", "", 1 | 4);
    EXPECT_EQ(runCommand(c.words), 0);
    EXPECT_STREQ(consoleStatus.action(), c.action);
    EXPECT_STREQ(consoleStatus.name(), c.file);
    EXPECT_STREQ(consoleStatus.info(), c.info);
    consoleStatus.setStatus("", "", "", 1 | 4);
    std::vector<std::string> quiet = c.words;
    // The switch goes in at position 1, since word 0 is the command name. This second run works on
    // files the first has already converted, so only its result and the blank status are checked.
    quiet.insert(quiet.begin() + 1, "-quiet");
    EXPECT_EQ(runCommand(quiet), 0);
    EXPECT_STREQ(consoleStatus.name(), "") << "quiet";
  }
  DeleteFileA("status-tabs.txt");
  DeleteFileA("status-blanks.txt");
  DeleteFileA("status-out.txt");
}

// The callback is a plain function without a context argument, so what it collects has to live
// outside the test. Kind 2 is the one under which the unreadable file is reported.
std::vector<std::string> warnings;
int collectWarnings(int kind, const char* text) {
  if (kind == 2) warnings.push_back(text);
  return 0;
}

// A file that exists but cannot be read is skipped with a warning (result 5).
TEST_F(ToolStatus, DetabWarnsOfAFileItCannotRead) {
  // A share mode of 0 refuses any other open while this handle lasts: the file exists, but
  // execDetab cannot read it.
  HANDLE locked = CreateFileA("status.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  warnings.clear();
  engine.MessageCallback = collectWarnings;
  toolRun.settings.tabSize = 4;
  int rc = execDetab("status.txt", nullptr);
  // The callback is removed and the handle closed before the checks, because a failed ASSERT
  // leaves the test at once, and TearDown could not delete a file still held open.
  engine.MessageCallback = nullptr;
  CloseHandle(locked);
  EXPECT_EQ(rc, 5);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "cannot read: status.txt");
}

}  // namespace
