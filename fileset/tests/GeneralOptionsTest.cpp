// fileset/tests/GeneralOptionsTest.cpp - the general option parser: matching, parameters, record
// selection and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FilesetTestSupport.h"
#include "base/CodePageMap.h"
#include "base/Clock.h"

namespace {
class GeneralOptions : public FilesetTest {
protected:
  // Parses tokens[0]; the answer and the index it leaves.
  static int parse(std::vector<const char*> tokens, int* index, bool global = false, bool local = false) {
    *index = 0;
    return parseGeneralOption(tokens.data(), static_cast<int>(tokens.size()), index, global, local);
  }
};

TEST_F(GeneralOptions, SpellingsAndTheirEffects) {
  using Check = bool (*)();
  struct Case {
    const char* name;
    std::vector<const char*> tokens;
    int answer;
    int index;      // where the index stands afterwards
    Check check;    // the record as the option leaves it
    const char* messages;
  } cases[] = {
      {"prefix -hid takes -hidden", {"-hidden"}, 1, 0, [] { return currentToolOptions.includeHidden == 1; }, ""},
      {"prefix -nosub takes -nosubfolders", {"-nosubfolders"}, 1, 0,
       [] { return currentToolOptions.recursive == 0 && currentToolOptions.noSubDirs == 0; }, ""},
      {"-nosub2 before -nosub", {"-nosub2"}, 1, 0, [] { return currentToolOptions.noSubDirs == 1; }, ""},
      {"-textfile acts as -text", {"-textfile"}, 1, 0, [] { return currentToolOptions.textFilesOnly == 1; }, ""},
      {"-textandbin before -text", {"-textandbin"}, 1, 0, [] { return currentToolOptions.textFilesOnly == 0; }, ""},
      {"-binallchars before -bin", {"-binallchars"}, 1, 0,
       [] { return currentToolOptions.binAllChars == 1 && currentToolOptions.binaryFilesOnly == 0; }, ""},
      {"-wrap=0 leaves the width", {"-wrap=0"}, 1, 0,
       [] { return currentToolOptions.wrapWidth == 0 && currentToolOptions.wrapLimit == 80; }, ""},
      {"-wrap=100 sets width and limit", {"-wrap=100"}, 1, 0,
       [] { return currentToolOptions.wrapWidth == 100 && currentToolOptions.wrapLimit == 100; }, ""},
      {"-rewrap= also re-flows", {"-rewrap=90"}, 1, 0,
       [] { return currentToolOptions.rewrap == 1 && currentToolOptions.wrapWidth == 90; }, ""},
      {"-weblimit=50", {"-weblimit=50"}, 1, 0, [] { return currentToolOptions.webLimit == 50000000; }, ""},
      {"-weblimit=5000 in 64 bits", {"-weblimit=5000"}, 1, 0,
       [] { return currentToolOptions.webLimit == INT64_C(5000000000); }, ""},
      {"-minsize= with a unit", {"-minsize=10k"}, 1, 0, [] { return currentToolOptions.minSize == 10000; }, ""},
      {"-stoponerr", {"-stoponerr"}, 1, 0, [] { return currentToolOptions.stopLevel == 9; }, ""},
      {"-verbose=3", {"-verbose=3"}, 1, 0, [] { return currentToolOptions.verbose == 3; }, ""},
      {"-since takes the next token", {"-since", "2d", "x"}, 1, 1,
       [] { return currentToolOptions.sinceTime > 0; }, ""},
      {"-pw takes the next token", {"-pw", "secret"}, 1, 1,
       [] { return std::strcmp(currentToolOptions.webPassword, "secret") == 0; }, ""},
      {"-user= keeps the text after =", {"-user=bob"}, 1, 0,
       [] { return std::strcmp(currentToolOptions.webUser, "bob") == 0; }, ""},
      {"-tomake of an extension", {"-tomake", ".bak"}, 1, 1,
       [] { return std::strcmp(currentToolOptions.makeMask, "$path\\$base.bak") == 0; }, ""},
      {"-tomake with a backslash unchanged", {"-tomake", "out\\x.txt"}, 1, 1,
       [] { return std::strcmp(currentToolOptions.makeMask, "out\\x.txt") == 0; }, ""},
      {"-tomake with a placeholder unchanged", {"-tomake", "$base.old"}, 1, 1,
       [] { return std::strcmp(currentToolOptions.makeMask, "$base.old") == 0; }, ""},
      {"-to takes its token", {"-to", "out.txt"}, 1, 1,
       [] { return std::strcmp(currentToolOptions.outMask, "out.txt") == 0 && currentToolOptions.toFile == 0; }, ""},
      {"-i is no option here", {"-i"}, 0, 0, [] { return true; }, ""},
      {"a plain name is no option", {"readme.txt"}, 0, 0, [] { return true; }, ""},
      {"-since as the last token", {"-since"}, 9, 0, [] { return currentToolOptions.sinceTime == 0; },
       "error: missing parameter after -since"},
      {"-before not later than -since", {"-before", "3d"}, 9, 0, [] { return true; },
       "error: -since greater or equal than -before was specified."},
      {"a bad size refuses", {"-maxsize=12q"}, 9, 0, [] { return currentToolOptions.maxSize == 0; }, "*"},
      {"a size with text after its digits refuses", {"-minsize=1x2"}, 9, 0,
       [] { return currentToolOptions.minSize == 0; }, "*"},
      {"-sincedir needs a folder, no option", {"-sincedir", "-x"}, 9, 0, [] { return walkState.referenceDir() == nullptr; },
       "error: need directory name, no option allowed after -sincedir"},
      {"-tomake longer than its buffer", {"-tomake", "$base.0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"},
       9, 0, [] { return currentToolOptions.makeMask[0] == '\0'; },
       "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    if (std::strcmp(c.name, "-before not later than -since") == 0) currentToolOptions.sinceTime = getTimeNow();
    int index = -1;
    EXPECT_EQ(parse(c.tokens, &index), c.answer);
    EXPECT_EQ(index, c.index);
    EXPECT_TRUE(c.check());
    std::string got = takeMessages();
    if (std::strcmp(c.messages, "*") == 0) {
      EXPECT_FALSE(got.empty());
    } else {
      EXPECT_EQ(got, c.messages);
    }
  }
}

// Option texts that other options begin with match only themselves, so that "-today",
// "-tofile", "-sincedir" and "-useragent=" keep their own meaning.
TEST_F(GeneralOptions, OpenSpellingsMatchExactly) {
  struct Case {
    const char* token;
    const char* param;
  } cases[] = {{"-today", nullptr}, {"-toiso", nullptr}, {"-useragent=x", nullptr},
               {"-pwx", nullptr},  {"-flx", nullptr},   {"-beforex", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    resetEngineState();
    std::vector<const char*> tokens = {c.token, "next"};
    int index = 0;
    (void)parseGeneralOption(tokens.data(), 2, &index, false, false);
    EXPECT_EQ(index, 0) << "the next token was taken";
    EXPECT_EQ(currentToolOptions.outMask, nullptr);
    EXPECT_EQ(currentToolOptions.webUser, nullptr);
    EXPECT_EQ(currentToolOptions.webPassword, nullptr);
    EXPECT_EQ(currentToolOptions.beforeTime, 0);
    EXPECT_EQ(currentToolOptions.fileListGiven, 0);
    takeMessages();
  }
  std::vector<const char*> today = {"-today"};
  int index = 0;
  EXPECT_EQ(parseGeneralOption(today.data(), 1, &index, false, false), 1);
  EXPECT_GT(currentToolOptions.sinceTime, 0);
}

TEST_F(GeneralOptions, RecordSelection) {
  int index = 0;
  EXPECT_EQ(parse({"-hid"}, &index, true, false), 1);
  EXPECT_EQ(globalToolOptions.includeHidden, 1);
  EXPECT_EQ(currentToolOptions.includeHidden, 0);
  EXPECT_EQ(parse({"-hid"}, &index, true, true), 1);
  EXPECT_EQ(localToolOptions.includeHidden, 1);
  // Options of the chain front end are consumed with their parameter and change nothing locally.
  EXPECT_EQ(parse({"-to", "x.txt", "more"}, &index, false, true), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(currentToolOptions.outMask, nullptr);
  EXPECT_EQ(localToolOptions.outMask, nullptr);
  EXPECT_EQ(parse({"-cweb"}, &index, false, false), 1);
  EXPECT_EQ(globalToolOptions.chainWeb, 1);
  EXPECT_EQ(parse({"-nocweb"}, &index, false, false), 1);
  EXPECT_EQ(globalToolOptions.chainWeb, 0);
}

TEST_F(GeneralOptions, CodePages) {
  int index = 0;
  unsigned ansi = codePageMaps.engineCodePageMap.ansiPage(), oem = codePageMaps.engineCodePageMap.oemPage();
  EXPECT_EQ(parse({"-codepage=1250-852"}, &index), 1);
  EXPECT_EQ(codePageMaps.engineCodePageMap.ansiPage(), 1250u);
  EXPECT_EQ(codePageMaps.engineCodePageMap.oemPage(), 852u);
  EXPECT_EQ(parse({"-codepage=99999"}, &index), 0);
  EXPECT_EQ(takeMessages(), "error: unsupported ansi codepage: 99999");
  EXPECT_EQ(codePageMaps.engineCodePageMap.ansiPage(), 1250u);
  codePageMaps.engineCodePageMap.setAnsiPage(ansi);
  (void)codePageMaps.engineCodePageMap.setOemPage(oem);
}

TEST_F(GeneralOptions, FileListReadsOneNamePerLine) {
  writeFile("names.lst", "a.txt\r\nsub\\b.txt\n\nc.txt");
  int index = 0;
  EXPECT_EQ(parse({"-fl", "names.lst"}, &index), 1);
  EXPECT_EQ(walkState.fileList.numberOfEntries(), 3);
  EXPECT_EQ(currentToolOptions.fileListGiven, 1);
  EXPECT_EQ(parse({"-fl", "missing.lst"}, &index), 9);
  EXPECT_EQ(takeMessages(), "error: cannot read filename list file: missing.lst");
}

TEST(TokenForTrace, SecretsPrintAsStars) {
  struct Case {
    std::vector<const char*> tokens;
    int index;
    const char* shown;
  } cases[] = {
      {{"-pw", "secret"}, 1, "***"},
      {{"-pw=secret"}, 0, "-pw=***"},
      {{"http://bob:secret@host/dir/"}, 0, "http://***@host/dir/"},
      {{"ftp://anon@files.example/x"}, 0, "ftp://***@files.example/x"},
      {{"http://host/a@b"}, 0, "http://host/a@b"},
      {{"-user", "bob"}, 1, "bob"},
      {{"c:\\plain"}, 0, "c:\\plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_STREQ(tokenForTrace(c.tokens.data(), c.index), c.shown);
  }
}
}  // namespace
