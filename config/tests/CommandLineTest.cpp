// config/tests/CommandLineTest.cpp - the command line, the "KAVRIN_CONFIG" override, start
// modes by executable name, the configuration file search and the bookmark base name.
#include <functional>
#include <string>

#include "ConfigTestSupport.h"
#include "base/FileQueries.h"
#include "base/SpecialChars.h"
#include "base/ToolOptions.h"
#include "config/ConfIds.h"

namespace {

// Runs command lines, environment values and executable names through the configuration code and
// compares the global state they leave behind. Most tests are tables whose rows go through
// parse(), which writes a configuration file, points the configuration at it and hands back the
// result and the unread text. The state is global, so tables that parse or detect a mode call
// SetUp() again before each row. Message boxes are captured in a static string and log lines are
// checked through the fixture.
class CommandLineTest : public ConfigFixture {
protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    // The hook captures nothing, so it can reach only static data. It joins caption and text as
    // "caption: text", the form the tests compare, and answers 1.
    engineNotifications.messageBox = [](const char* text, const char* caption, unsigned) {
      box = std::string(caption) + ": " + text;
      return 1;
    };
    box.clear();
    specialChars = SpecialChars();
  }
  void TearDown() override {
    // The variable belongs to the process, so without this it would still apply to tests that run
    // later.
    SetEnvironmentVariableA("KAVRIN_CONFIG", nullptr);
    specialChars = SpecialChars();
    ConfigFixture::TearDown();
  }
  // Parses the line over a configuration file with the given text: the result; rest receives
  // the text at the cursor.
  int parse(const std::string& line, std::string* rest = nullptr,
            const std::string& file = "config-version 1\n") {
    std::string path = fixturePath("cmdline-config.txt");
    writeFile(path, file);
    // The path must be set before parsing, because the parse reads this file; tests pass their own
    // file text to see which source wins.
    config.setConfigPath(path.c_str());
    // The parser advances this pointer within line's own buffer, so where it stops shows how much
    // was consumed.
    const char* cursor = line.c_str();
    int result = config.parseCommandLine(&cursor);
    if (rest) *rest = cursor;
    return result;
  }
  static std::string box;
};
std::string CommandLineTest::box;

TEST_F(CommandLineTest, EarlyOptionsMustComeFirst) {
  std::string rest;
  // "-lean" is consumed first, which makes "-conf" too late: the result is 9 and the cursor stays
  // on the refused option.
  EXPECT_EQ(parse("-lean -conf x", &rest), 9);
  EXPECT_EQ(box, "error: -linux or -conf must be specified\nas the very first options");
  EXPECT_EQ(rest, "-conf x");
  box.clear();
  // A word that is not an option ends the parse, so the "-conf" behind it is plain text and raises
  // no message.
  EXPECT_EQ(parse("folder -conf x", &rest), 0);
  EXPECT_EQ(rest, "folder -conf x");
  EXPECT_EQ(box, "");
  std::string other = fixturePath("other-config.txt");
  writeFile(other, "config-version 1\nassist no\n");
  // "-trace" may stand before "-conf". The late "-linux" still gives 9, but by then the other file
  // has been read: assist is on by default and is off here.
  EXPECT_EQ(parse("-trace -conf " + other + "  -lean -linux x", &rest), 9);
  EXPECT_STREQ(config.configPath, other.c_str());
  EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
  EXPECT_TRUE(engine.traceMode);
}

TEST_F(CommandLineTest, Options) {
  struct Case {
    const char* line;
    // Runs after the parse and reads the globals, so a row can check several settings that one
    // line changes.
    std::function<bool()> check;
  } cases[] = {
      {"-lean", [] { return startSwitches.startLean && !startSwitches.masterFrameMode; }},
      {"-over", [] { return !startSwitches.masterFrameMode && !startSwitches.isolatedWindows; }},
      {"-iso -resize",
       [] { return !startSwitches.masterFrameMode && startSwitches.isolatedWindows; }},
      {"-nocache -nodict -fastload",
       [] { return !config.displayCache && config.noDictionary && config.fastLoad; }},
      {"-edit", [] { return startSwitches.instantEdit == 1; }},
      {"-e file", [] { return startSwitches.instantEdit == 1; }},
      {"-noshl -verbose -bulk",
       [] {
         return !startSwitches.syntaxHighlighting && startSwitches.verbose &&
                serviceSettings.zkxBulk == 1;
       }},
      {"-id two -code 1250",
       [] {
         // Two options on one line, each taking the next word as its value.
         return std::string(startSwitches.windowId) == "two" && startSwitches.utf8CodePage == 1250;
       }},
      {"-area 0:0:900:700",
       [] { return std::string(config.area) == "0:0:900:700" && !config.space[0]; }},
      {"-space m12", [] { return std::string(config.space) == "m12" && config.frameMargin == 12; }},
      {"-max", [] { return std::string(config.space) == "0"; }},
      {"-h x", [] { return config.showHelp == 1; }},
      {"-find \"a b\" -path src",
       [] {
         // The quotes keep the blank inside the mask and are not part of the stored value.
         return std::string(config.startFindMask) == "a b" && std::string(config.startPathMask) == "src";
       }},
      {"-sfind a\\x41\\tb", [] { return std::string(config.startFindMask) == "aA\tb"; }},
      {"-sfind a\\z", [] { return !config.startFindMask[0]; }},
      {"-browse C:\\work", [] { return std::string(startSwitches.browseFolder) == "C:\\work"; }},
      {"-browse work",
       [] {
         // A relative folder is logged as an error and not stored, yet the parse goes on and still
         // returns 0.
         return !startSwitches.browseFolder[0] &&
                logged("[error] error: -browse requires absolute path like C:\\mydir");
       }},
      {"-tab 5", [] { return startSwitches.fixedTabSize == 5; }},
      {"-book C:\\b\\set",
       [] {
         return std::string(KNConfig::bookmarkDir()) == "C:\\b\\set" && config.bookPathGiven &&
                logged("using -book \"C:\\b\\set\"");
       }},
      {"-clean -miles",
       [] {
         // "-clean" turns off both assist and scrollall, while "-noassist" below leaves scrollall
         // on.
         return !KNConfig::getBool(ConfId::kAssist) && !KNConfig::getBool(ConfId::kScrollAll) &&
                KNConfig::getBool(ConfId::kShowMiles);
       }},
      {"-noassist",
       [] { return !KNConfig::getBool(ConfId::kAssist) && KNConfig::getBool(ConfId::kScrollAll); }},
      {"-office",
       [] {
         return KNConfig::getBool(ConfId::kLoadOffice) && KNConfig::getBool(ConfId::kLoadPlainText);
       }},
      {"-justoffice",
       [] {
         // Plain text loading is on by default, so this row proves it is switched off, where
         // "-office" leaves it on.
         return KNConfig::getBool(ConfId::kLoadOffice) &&
                !KNConfig::getBool(ConfId::kLoadPlainText);
       }},
      {"-nonet", [] { return serviceSettings.netTextSettings.disabledByOption != 0; }},
      {"-net",
       [] {
         return serviceSettings.netTextSettings.openAtStart &&
                KNConfig::getBool(ConfId::kNetTextReceive);
       }},
      {"-net:30000,sip",
       [] {
         // One option updates two places: the receiver's settings and the configuration items that
         // mirror them. "sip" gives prefix mode 2, "ip" in the next row gives 1.
         return serviceSettings.netTextSettings.port == 30000 &&
                serviceSettings.netTextSettings.prefixMode == 2 &&
                std::string(KNConfig::getString(ConfId::kNetTextReceivePort)) == "30000" &&
                KNConfig::getBool(ConfId::kNetTextReceive);
       }},
      {"-net=ip,addlf",
       [] {
         // "=" works like ":" here. No port is named, so 21323 stays, and "addlf" sets both the
         // configuration item and the receiver's flag.
         return serviceSettings.netTextSettings.port == 21323 &&
                serviceSettings.netTextSettings.prefixMode == 1 &&
                KNConfig::getBool(ConfId::kNetRawAutoLf) &&
                serviceSettings.netTextSettings.autoLineFeed;
       }},
      {"-back pic.jpg",
       [] {
         // Building a std::string from a null pointer is undefined, so a missing picture is
         // compared as empty text.
         return std::string(config.backgroundPicture ? config.backgroundPicture : "") == "pic.jpg";
       }},
      {"-vdesk -safe", [] { return config.virtualDesktop && config.safeDisplay; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Resets the globals, since a switch set by one row would otherwise satisfy or spoil the check
    // of the next.
    SetUp();
    std::string rest;
    EXPECT_EQ(parse(c.line, &rest), 0);
    EXPECT_TRUE(c.check());
    // "-e" and "-h" leave the word after them unread; the other rows consume their whole line.
    EXPECT_EQ(rest, strBegins(c.line, "-e ") ? "file" : strBegins(c.line, "-h ") ? "x" : "");
  }
}

// Ports 1 and 65535 are accepted; 0, 65536 and -5 are refused and leave 21323 in both the receiver
// and the stored text. "abc" is not taken as a port at all, so it gets the error for an unknown
// item.
TEST_F(CommandLineTest, NetPortOutsideItsRangeIsRefused) {
  struct Case {
    const char* line;
    int port;          // the receiver's port afterwards
    const char* text;  // "netTextReceivePort" afterwards
    const char* error; // the line logged, empty for none
  } cases[] = {
      {"-net:65535", 65535, "65535", ""},
      {"-net:1,ip", 1, "1", ""},
      {"-net:99999999", 21323, "21323", "[error] error: invalid network text port \"99999999\" in -net (1..65535)"},
      {"-net:65536", 21323, "21323", "[error] error: invalid network text port \"65536\" in -net (1..65535)"},
      {"-net:0,sip", 21323, "21323", "[error] error: invalid network text port \"0\" in -net (1..65535)"},
      {"-net:-5", 21323, "21323", "[error] error: invalid network text port \"-5\" in -net (1..65535)"},
      {"-net:abc", 21323, "21323", "[error] error: unknown item \"abc\" in -net"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    // Rows without an error demand a log free of that word, so lines from before the parse must
    // not count.
    clearMessageLog();
    EXPECT_EQ(parse(c.line), 0);
    EXPECT_EQ(serviceSettings.netTextSettings.port, c.port);
    EXPECT_STREQ(KNConfig::getString(ConfId::kNetTextReceivePort), c.text);
    // A refused port does not cancel the option: the receiver is still marked to open at start.
    EXPECT_TRUE(serviceSettings.netTextSettings.openAtStart);
    if (c.error[0])
      EXPECT_TRUE(logged(c.error)) << lastLog();
    else
      EXPECT_EQ(lastLog().find("error"), std::string::npos) << lastLog();
  }
}

TEST_F(CommandLineTest, CentralBookDirDefault) {
  // Must come before the parse, which derives the default folder from the executable's own folder.
  setOwnExePath("C:\\apps\\kavrin.exe");
  EXPECT_EQ(parse(""), 0);
  EXPECT_STREQ(config.centralBookDir, "C:\\apps\\kavrinbook");
}

TEST_F(CommandLineTest, EnvironmentOverride) {
  // Commas separate the entries and a colon splits key from value. The font has too few fields, so
  // it is refused at "Arial" and its leftover "7" is then read as a keyword.
  SetEnvironmentVariableA("KAVRIN_CONFIG", "\"maxload:200,case:no,searchseq:no,bookfont:Arial,7,10\"");
  EXPECT_EQ(parse("", nullptr, "config-version 1\nmaxload 50\nsearchseq yes\n"), 0);
  EXPECT_EQ(config.safeLoadLimitMb, 200);  // after the file
  EXPECT_FALSE(KNConfig::getBool(ConfId::kSearchSeq));
  EXPECT_TRUE(logged("using KAVRIN_CONFIG"));
  EXPECT_TRUE(logged("key=case val=no"));
  EXPECT_TRUE(logged("[error] error: wrong font syntax: bookfont Arial"));
  EXPECT_TRUE(logged("[error] error: unknown config keyword: \"7\""));
  EXPECT_FALSE(logged("[error] error: unknown config keyword: \"case\""));

  // With all five fields present the commas belong to the font, and the next key is still
  // recognised after them.
  SetEnvironmentVariableA("KAVRIN_CONFIG", "mainfont:Arial,7,10,400,0,searchseq:no");
  EXPECT_EQ(parse(""), 0);
  EXPECT_STREQ(KNConfig::fontName(0), "Arial");
  // Index 2 is the third number after the name: 7, 10, 400.
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kMainFontParams, 2), 400);
  EXPECT_FALSE(KNConfig::getBool(ConfId::kSearchSeq));
}

TEST_F(CommandLineTest, EnvironmentLinuxSwitch) {
  struct Case {
    const char* value;
    // The last switch in the list wins: "linux,nolinux" ends at 0 and "nolinux,linux" at 1.
    int linux;
  } cases[] = {{"linux", 1}, {"nolinux", 0}, {"linux,nolinux", 0}, {"nolinux,linux", 1}, {"searchseq:no", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetUp();
    SetEnvironmentVariableA("KAVRIN_CONFIG", c.value);
    EXPECT_EQ(parse(""), 0);
    EXPECT_EQ(config.linuxMode, c.linux);
  }
  // Clears the variable first, so that linux mode below can come only from the command line
  // option.
  SetEnvironmentVariableA("KAVRIN_CONFIG", nullptr);
  SetUp();
  EXPECT_EQ(parse("-linux x"), 0);
  EXPECT_EQ(config.linuxMode, 1);
  EXPECT_EQ(specialChars.linuxSyntax, 2);
}

// Names are compared whole and by case: "knlx.exe" starts linux mode but "Knlx.exe" does not, and
// "ed.exe" starts editing but "bed.exe" does not. The path under /usr/bin also selects linux mode,
// without any extension.
TEST_F(CommandLineTest, StartModeByExecutableName) {
  struct Case {
    const char* path;
    int portable, linux, edit;
  } cases[] = {
      {"C:\\p\\KavrinPortable.exe", 1, 0, 0}, {"C:\\p\\knlx.exe", 0, 1, 0},
      {"C:\\p\\kavrin-linux.exe", 0, 1, 0},   {"Z:\\usr\\bin\\kavrin", 0, 1, 0},
      {"C:\\p\\Knlx.exe", 0, 0, 0},           {"C:\\p\\kavrin.exe", 0, 0, 0},
      {"C:\\p\\e.exe", 0, 0, 1},              {"C:\\p\\ed.exe", 0, 0, 1},
      {"C:\\p\\bed.exe", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SetUp();
    detectStartModeFor(c.path);
    EXPECT_EQ(startSwitches.portableMode, c.portable);
    EXPECT_EQ(config.linuxMode, c.linux);
    EXPECT_EQ(startSwitches.instantEdit, c.edit);
  }
}

TEST_F(CommandLineTest, LocateFile) {
  // Starts at a value that is neither 0 nor 1, so the check below proves the call wrote it.
  int exists = -1;
  config.setConfigPath("C:\\given\\x.txt");
  // With false, the path that was set is returned even though no such file exists; the calls with
  // true below search the folders instead.
  EXPECT_STREQ(config.locateFile(false, &exists), "C:\\given\\x.txt");
  EXPECT_EQ(exists, 0);

  // portable: the Data folder beside the executable, created when missing
  std::string exeFolder = fixturePath("portable");
  CreateDirectoryA(exeFolder.c_str(), nullptr);
  setOwnExePath((exeFolder + "\\KavrinPortable.exe").c_str());
  startSwitches.portableMode = 1;
  EXPECT_EQ(std::string(config.locateFile(true, &exists)), exeFolder + "\\Data\\kavrin-config.txt");
  // Only the Data folder is created; the file itself is not, so it is reported as missing.
  EXPECT_EQ(exists, 0);
  EXPECT_TRUE(isDir((exeFolder + "\\Data").c_str()));
  EXPECT_TRUE(logged("[note] created config data dir:"));
  // Left on, portable mode would keep answering with the Data folder in the searches that follow.
  startSwitches.portableMode = 0;

  // the executable's folder, unless under Program Files
  std::string beside = exeFolder + "\\kavrin-config.txt";
  writeFile(beside, "config-version 1\n");
  EXPECT_EQ(std::string(config.locateFile(true, &exists)), beside);
  EXPECT_EQ(exists, 1);
  // Static because the hook below captures nothing and still has to read it; the same holds for
  // documents.
  static std::string programFiles;
  programFiles = exeFolder;
  static std::string documents;
  documents = fixturePath("docs");
  CreateDirectoryA(documents.c_str(), nullptr);
  // The shell answers with these two folders (CSIDL_PERSONAL 5, CSIDL_PROGRAM_FILES 38).
  platformSeams.specialFolder = [](int folder, char* path, int size) {
    copyString(path, folder == 5 ? documents.c_str() : folder == 38 ? programFiles.c_str() : "", size);
    return 0;
  };
  // The file beside the executable still exists but now lies under Program Files, so it is passed
  // over. The documents hold no file yet, and the answer is the path where one would go.
  EXPECT_EQ(std::string(config.locateFile(true, &exists)), documents + "\\Kavrin\\kavrin-config.txt");
  EXPECT_EQ(exists, 0);
  writeFile(documents + "\\kavrin-config.txt", "config-version 1\n");
  EXPECT_EQ(std::string(config.locateFile(true, &exists)), documents + "\\kavrin-config.txt");
  EXPECT_EQ(exists, 1);
  // linux mode looks only in the documents
  programFiles.clear();
  // Program Files was emptied just before, so the file beside the executable would qualify again;
  // only linux mode explains the answer from the documents.
  config.linuxMode = 1;
  EXPECT_EQ(std::string(config.locateFile(true, &exists)), documents + "\\kavrin-config.txt");
}

TEST_F(CommandLineTest, BookmarkBaseFor) {
  std::string work = fixturePath("work");
  CreateDirectoryA(work.c_str(), nullptr);
  CreateDirectoryA((work + "\\src").c_str(), nullptr);
  CreateDirectoryA((work + "\\held").c_str(), nullptr);
  // A bookmark file already inside the folder makes the base stay in it, as the "held" rows
  // expect; other folders get a base beside them, named after the folder.
  writeFile(work + "\\held\\zz-bookmarks.1.knbm", "");
  std::string forward = work;  // the same folder spelled with forward slashes
  for (char& c : forward)
    if (c == '\\') c = '/';
  struct Case {
    const char* name;
    std::string path;
    const char* central;
    int use;
    // 9 is expected for a URL without a central folder, since there is no local folder to derive a
    // base from; the base is then empty.
    int result;
    std::string base;
  } cases[] = {
      {"folder", work + "\\src", "", 0, 0, work + "\\zz-src-bookmarks"},
      {"trailing backslash", work + "\\src\\", "", 0, 0, work + "\\zz-src-bookmarks"},
      {"forward slashes", forward + "/src", "", 0, 0, work + "\\zz-src-bookmarks"},
      {"forward trailing slash", forward + "/src/", "", 0, 0, work + "\\zz-src-bookmarks"},
      {"forward contained set", forward + "/held", "", 0, 0, work + "\\held\\zz-bookmarks"},
      {"mixed slashes", work + "/src", "", 0, 0, work + "\\zz-src-bookmarks"},
      {"drive root folder", "Z:/a", "", 0, 0, "Z:\\zz-a-bookmarks"},
      {"contained set", work + "\\held", "", 0, 0, work + "\\held\\zz-bookmarks"},
      {"drive", "C:notes", "", 0, 0, "C:zz-notes-bookmarks"},
      {"dot", ".", "", 0, 0, "zz-bookmarks"},
      {"plain", "notes", "", 0, 0, "zz-notes-bookmarks"},
      {"url without central folder", "http://h/x", "", 0, 9, ""},
      {"url", "http://host:8080/a/b?c=*d/", "C:\\cb", 0, 0, "C:\\cb\\zz-host-8080-a-b-c=-d"},
      {"always", "C:\\w\\x", "C:\\cb", 1, 0, "C:\\cb\\zz-C--w-x"},
  };
  // In central names, separators and characters unfit for a file name become "-": "C:\w\x" gives
  // "C--w-x". A URL also loses its scheme and its closing slash.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp() is not called between these rows, so each sets both central values itself or it
    // would inherit those of the row before.
    copyString(config.centralBookDir, c.central, sizeof config.centralBookDir);
    config.centralBookUse = static_cast<uint8_t>(c.use);
    EXPECT_EQ(setBookmarkBaseFor(c.path.c_str()), c.result);
    EXPECT_EQ(std::string(KNConfig::bookmarkDir()), c.base);
  }
  EXPECT_TRUE(logged(":using contained bookmarks:"));
  // a long URL stays within the bookmark path
  copyString(config.centralBookDir, "C:\\cb", sizeof config.centralBookDir);
  EXPECT_EQ(setBookmarkBaseFor(("ftp://h/" + std::string(900, 'x')).c_str()), 0);
  // Uncut, the name would have 911 characters: 9 for the folder and "zz-", 2 for "h-" and 900 for
  // the rest.
  EXPECT_EQ(std::string(KNConfig::bookmarkDir()).size(), 504u);
}

TEST_F(CommandLineTest, SmallHelpers) {
  // Three backslashes follow the letter, and one call removes them all.
  char text[] = "a\\\\\\";
  trimTrailingChar(text, '\\');
  EXPECT_STREQ(text, "a");
  // A match returns the text from its start, with the option still in front; a text shorter than
  // the option gives null.
  EXPECT_STREQ(startsWithOption("-tab 4", "-tab"), "-tab 4");
  EXPECT_EQ(startsWithOption("-ta", "-tab"), nullptr);
  EXPECT_NE(ownExePath(), nullptr);
  // A library that cannot be found answers with version 0 instead of failing.
  EXPECT_EQ(dllVersion("no-such-library.dll"), 0u);
}

}  // namespace
