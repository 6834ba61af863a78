// fileset/tests/FolderParamsTest.cpp - folder texts into the file set: roots, layers, masks, the
// short format, parameter files and the parse errors.
#include <gtest/gtest.h>

#include <string>

#include "FilesetTestSupport.h"
#include "vfs/CoiTable.h"

namespace {
using FolderParams = FilesetTest;

TEST_F(FolderParams, FolderTexts) {
  struct Case {
    const char* name;
    const char* text;
    int flags;
    int answer;
    const char* set;       // fileSetText of the result
    const char* messages;
  } cases[] = {
      {"roots and extension masks", "-dir c:\\src -file .cpp .h", 1, 0, "root c:\\src>0 0 d[] f[.cpp\\,.h\\]", ""},
      {"two -dir make two layers", "-dir a -dir b -file .txt", 1, 0, "root a>0 root b>1 0 d[] f[*] 1 d[] f[.txt\\]", ""},
      {"a leading negative gets a star", "-dir a -file !.bak", 1, 0, "root a>0 0 d[] f[*,!.bak\\]", ""},
      {"a positive after a negative", "-dir a -file !.bak .txt", 1, 9, "root a>0 0 d[] f[*,!.bak\\]",
       "error: wrong sequence: negative file pattern already given, specify \".txt\\\" before this."},
      {"-file before -dir shares the layer", "-file .txt -dir a", 1, 0, "root a>0 0 d[] f[.txt\\]", ""},
      {"short format with a folder", "src .cpp", 1, 0, "root src>0 0 d[] f[.cpp\\]", ""},
      {"short and long format mixed", "src -file .cpp", 1, 9, "root src>0 0 d[] f[]",
       "error: mixing of short and long syntax not allowed. you may try -dir src -file ..."},
      {"-dir . with flags 3", "-dir .", 3, 0, "root .>0 0 d[] f[*]", ""},
      {"an empty text with flags 3", "", 3, 0, "root .>0 0 d[] f[*]", ""},
      {"a drive root keeps its backslash", "-dir x:\\", 1, 0, "root x:\\>0 0 d[] f[*]", ""},
      {"a folder loses its trailing backslash", "-dir x:\\a\\", 1, 0, "root x:\\a>0 0 d[] f[*]", ""},
      {"a quoted name with a blank", "-dir \"my src\" -file .c", 1, 0, "root my src>0 0 d[] f[.c\\]", ""},
      {"-pat without words", "-dir a -pat", 1, 9, "root a>0 0 d[] f[*]",
       "error: please supply some pattern words after option -pat."},
      {"-file without masks", "-dir a -file", 1, 9, "root a>0 0 d[] f[*]",
       "error: please supply some file extensions after option -file."},
      {"-dir without roots", "-file .txt -dir", 1, 9, "0 d[] f[.txt\\]",
       "error: please supply some directory names after option -dir."},
      {"a chain token", "-dir a +filter", 1, 9, "root a>0 0 d[] f[]", "error: unknown dir or file parameter: +filter"},
      {"an unknown option", "-dir a -nosuchoption", 1, 9, "root a>0 0 d[] f[]",
       "error: unknown dir or file parameter: -nosuchoption|note: try to specify -nosuchoption before -dir ... -file"},
      {"-all outside -file", "-dir a -all", 1, 9, "root a>0 0 d[] f[]",
       "error: wrong context for -all. use within -file."},
      {"folder masks after -sub", "-dir a -sub .svn !tmp -file .c", 1, 0, "root a>0 0 d[.svn\\,!tmp] f[.c\\]", ""},
      {"a wildcard name is a folder mask", "-dir *.git -file .c", 1, 0, "root .>0 0 d[*.git\\] f[.c\\]", ""},
      {"-sub before -dir", "-sub x", 1, 9, "0 d[] f[]", "error: -sub[dir] is allowed only after -dir"},
      {"-all twice", "-dir a -file -all *", 1, 9, "root a>0 0 d[] f[*]", "error: -all or * supplied multiple times."},
      {"a layer without a root", "-file .c -dir a -file .h", 1, 9, "root a>0 0 d[] f[.c\\] 1 d[] f[.h\\]",
       "error: wrong -dir and -file sequence (1)|note: specify -dir ... before -file|"
       "note: or type a single filename as first parameter."},
      {"options before the folders", "-hid -nosub -dir a", 1, 0, "root a>0 0 d[] f[*]", ""},
  };
  makeFolder("src");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    EXPECT_EQ(processFlatDirParms(nullptr, c.text, c.flags), c.answer);
    EXPECT_EQ(fileSetText(), c.set);
    EXPECT_EQ(takeMessages(), c.messages);
  }
}

TEST_F(FolderParams, ShortFormatOfFilesFillsTheFileList) {
  writeFile("a.txt", "a");
  writeFile("b.txt", "b");
  EXPECT_EQ(processFlatDirParms(nullptr, "a.txt b.txt", 3), 0);
  EXPECT_EQ(walkState.fileList.numberOfEntries(), 2);
  EXPECT_FALSE(fileSet.hasAnyRoot());
  EXPECT_FALSE(folderParams.allTokensAbsolute);
}

TEST_F(FolderParams, OptionsReachTheCurrentRecord) {
  EXPECT_EQ(processFlatDirParms(nullptr, "-dir a -file .txt -hid -minsize=10 -wrap=90", 1), 0);
  EXPECT_EQ(currentToolOptions.includeHidden, 1);
  EXPECT_EQ(currentToolOptions.minSize, 10);
  EXPECT_EQ(currentToolOptions.wrapWidth, 90);
}

TEST_F(FolderParams, ParameterFiles) {
  writeFile("set.txt", "# the sources\n-dir src\n; and their masks\n-file .cpp .h\n");
  makeFolder("src");
  EXPECT_EQ(processFlatDirParms(nullptr, "-from=set.txt", 1), 0);
  EXPECT_EQ(fileSetText(), "root src>0 0 d[] f[.cpp\\,.h\\]");
  resetEngineState();
  EXPECT_EQ(processFlatDirParms(nullptr, "-fileset set.txt", 1), 0);
  EXPECT_EQ(fileSetText(), "root src>0 0 d[] f[.cpp\\,.h\\]");
  resetEngineState();
  EXPECT_EQ(processFlatDirParms(nullptr, "-view", 1), 9);
  EXPECT_EQ(takeMessages(), "error: missing filename after -view");
}

// A parameter file that names itself would be read until the stack runs out.
TEST_F(FolderParams, ParameterFileNestingIsLimited) {
  writeFile("self.txt", "-from=self.txt\n");
  EXPECT_EQ(processFlatDirParms(nullptr, "-from=self.txt", 1), 9);
  EXPECT_EQ(takeMessages(), "error: parameter files nested too deeply (more than 8 levels): self.txt");
}

// A folder text or a mask that does not fit is refused, never cut into another one.
TEST_F(FolderParams, OverlongTextsAreRefused) {
  std::string text = "-dir " + std::string(4092, 'a');
  EXPECT_EQ(processFlatDirParms(nullptr, text.c_str(), 1), 9);
  EXPECT_NE(takeMessages().find("error: folder text too long (4097 characters, at most 4096)"), std::string::npos);
  EXPECT_FALSE(fileSet.hasAnyRoot());

  std::string mask(4086, 'm');
  EXPECT_EQ(fileSet.addFileMask(mask.c_str()), 0);
  std::string dotted = "." + std::string(4085, 'x');  // would get a '\' appended
  EXPECT_EQ(fileSet.addFileMask(dotted.c_str()), 9);
  EXPECT_NE(takeMessages().find("error: file mask too long"), std::string::npos);
  int errors = 0;
  std::string container = std::string(95, 'c') + ".docx";
  EXPECT_EQ(addConvPathMask(container.c_str(), &errors, 2), 9);
  EXPECT_NE(takeMessages().find("error: path mask too long"), std::string::npos);
}

TEST_F(FolderParams, RelativeToRootUsesTheFileSetRoot) {
  EXPECT_STREQ(relativeToRoot("c:\\r\\x", "c:\\r"), "x");
  EXPECT_STREQ(relativeToRoot("c:\\r\\x", nullptr), "c:\\r\\x");  // no file set root
  makeFolder("tree");
  ASSERT_EQ(setSingleRootDir("tree"), 0);
  fileSet.selectRoot(0);
  EXPECT_STREQ(relativeToRoot("tree\\x", nullptr), "x");
  EXPECT_STREQ(relativeToRoot("tree\\x", "c:\\r"), "tree\\x");
  takeMessages();
}

TEST_F(FolderParams, SingleRootAndTexts) {
  makeFolder("tree");
  EXPECT_EQ(setSingleRootDir("tree"), 0);
  EXPECT_EQ(fileSetText(), "root tree>0 0 d[] f[*]");
  EXPECT_EQ(setSingleRootDir("missing"), 9);
  EXPECT_EQ(takeMessages(), "error: directory not found: missing");

  resetEngineState();
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir a -sub .svn -file .c *.h", 1), 0);
  fileSet.selectRoot(0);
  EXPECT_STREQ(fileSet.layerText(1), "a");
  EXPECT_STREQ(fileSet.layerText(2), ".svn\\ ");
  EXPECT_STREQ(fileSet.layerText(3), ".c\\ *.h ");
  EXPECT_TRUE(fileSet.hasFileFilter());
  EXPECT_STREQ(fileSet.firstFileMask(), ".c\\");
  static std::string info;
  info.clear();
  fileSet.info([](int code, const char* text) { info += std::to_string(code) + ":" + text + "|"; });
  EXPECT_EQ(info, "1:directory tree 1:|2:a|3:... uses 1 dir masks:|4:.svn\\|5:... uses 2 file masks:|6:.c\\ *.h|");
}

TEST_F(FolderParams, SmallTests) {
  EXPECT_TRUE(isDirParmKeyword("-dir"));
  EXPECT_TRUE(isDirParmKeyword("-from=x"));
  EXPECT_FALSE(isDirParmKeyword("-dirx"));
  EXPECT_TRUE(hasWildcard("a?b"));
  EXPECT_FALSE(hasWildcard("ab"));
  EXPECT_TRUE(endsWithBackslash("a\\"));
  EXPECT_FALSE(endsWithBackslash(""));
  char text[] = "a\\\\\\";
  stripTrailingBackslashes(text);
  EXPECT_STREQ(text, "a");
  EXPECT_TRUE(isHttpUrl("https://x"));
  EXPECT_STREQ(skipBlanksAndComments("  # remark\n ; more\n\tword"), "word");
}
}  // namespace
