// config/tests/OptionKeywordsTest.cpp - option keywords: value numbers, ranges and their
// messages, colours, prefix keywords, special settings and the services they reach.
#include <climits>
#include <functional>
#include <cstring>
#include <string>

#include "ConfigTestSupport.h"
#include "config/NetOptions.h"
#include "config/OptionKeywords.h"

namespace {

using OptionKeywordsTest = ConfigFixture;

// The words are case-sensitive: "Yes" is no known word and has no digits, so it gives 0. Digits
// count up to the first other character, "12ab" giving 12, and values beyond 32 bits stop at the
// limits instead of wrapping.
TEST_F(OptionKeywordsTest, ValueNumbers) {
  struct Case {
    const char* value;
    int32_t number;
  } cases[] = {{"yes", 1},  {"true", 1},       {"on", 1},          {"no", 0},
               {"off", 0},  {"Yes", 0},        {"0x1F", 31},       {"0x", 0},
               {"12ab", 12}, {"default", 0},   {"-40", -40},       {"", 0},
               {"99999999999", INT32_MAX},     {"-99999999999", INT32_MIN},
               {"0xFFFFFFFFFF", INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(optionNumber(c.value), c.number);
  }
}

// Each row: a key and value, the log line expected (empty: none), and a field read afterwards.
struct RangeCase {
  const char* key;
  const char* value;
  const char* log;
  // A function and not a value, because the field must be read after the option was applied.
  std::function<int64_t()> field;
  // 64 bits wide because a limit given in seconds is kept in milliseconds: 9999999 becomes
  // 9999999000, more than 32 bits hold.
  int64_t expected;
};

// Values out of range are treated in different ways, depending on the key. wordshowtime is moved
// to the nearest limit (50 becomes 100, 20000 becomes 10000), sidebartrans 86 is refused with a
// note and leaves 50, and mousebookdelay 40 silently gives 5000.
TEST_F(OptionKeywordsTest, RangesAndTheirMessages) {
  Config& c = config;
  // Some rows check two fields in one number: border "4,7" gives 4 * 100 + 7 = 407, and maxload
  // 300 gives the limit plus the flag, 301. Others show a conversion: sidebartrans 20 is 20
  // percent of 255 = 51, and expandweight 30 is kept as 300.
  const RangeCase cases[] = {
      {"cursorblinkspeed", "999", "[error] error: cursorblinkspeed must be 1000 ... 5000", [&] { return c.cursorBlinkMs; }, 1000},
      {"cursorblinkspeed", "5000", "", [&] { return c.cursorBlinkMs; }, 5000},
      {"maxload", "10", "[error] error: wrong maxload value, specify at least 20", [&] { return c.loadLimitGiven; }, 0},
      {"maxload", "300", "safe load limit = 300 mbytes", [&] { return c.safeLoadLimitMb + c.loadLimitGiven; }, 301},
      {"maxload", "default", "", [&] { return c.safeLoadLimitMb; }, 500},
      {"mousebookdelay", "40", "", [&] { return c.mouseBookDelay; }, 5000},
      {"mousebookdelay", "-3", "mouse over book blocks search", [&] { return c.mouseBookDelay; }, -1},
      {"mousebookdelay", "3000", "", [&] { return c.mouseBookDelay; }, 3000},
      {"mousebookdelay", "700", "mouse over book search delay = 700 msec", [&] { return c.mouseBookDelay; }, 700},
      {"wordshowtime", "50", "mouseword show time = 100 msec", [&] { return c.wordShowTime; }, 100},
      {"wordshowtime", "20000", "mouseword show time = 10000 msec", [&] { return c.wordShowTime; }, 10000},
      {"wordshowtime", "0", "mouseword highlight off", [&] { return c.wordShowTime; }, 0},
      {"wordshowdelay", "100", "", [&] { return c.wordShowDelay; }, 100},
      {"sidebartrans", "86", "[note] invalid sidebar transparency, use 0 to 85", [&] { return c.sidebarAlpha; }, 50},
      {"sidebartrans", "20", "sidebar transparency 20%", [&] { return c.sidebarAlpha; }, 51},
      {"vsurfsensitivity", "0", "[note] invalid vsurfsensitivity, use 1 to 50", [&] { return c.vSurfSensitivity; }, 3},
      {"hsurfsensitivity", "50", "hsurf sensitivity = 50", [&] { return c.hSurfSensitivity; }, 50},
      {"expandweight", "60", "[note] invalid expandweight, use 10 to 50", [&] { return c.expandWeight; }, 200},
      {"expandweight", "30", "double click expand = 30%", [&] { return c.expandWeight; }, 300},
      {"reload-scan-max-time", "3", "reload scan max time = 3 sec", [&] { return c.reloadScanLimitMs; }, 3000},
      {"reload-scan-max-time", "9999999", "reload scan max time = 9999999 sec", [&] { return c.reloadScanLimitMs; }, 9999999000LL},
      {"oneclicksearchdelay", "300", "", [&] { return c.oneClickSearchDelay; }, 300},
      {"autoresetfind", "2000", "autoresetfind = 2000 msec", [&] { return c.autoResetFindMs; }, 2000},
      {"startbmset", "3", "start bookmark set = 3", [&] { return c.startBookmarkSet; }, 3},
      {"startbmset", "12", "", [&] { return c.startBookmarkSet; }, 1},
      {"searchdelay", "800", "", [] { return serviceSettings.searchDelayBase; }, 800},
      {"searchdelay", "5", "", [] { return serviceSettings.searchDelayBase; }, 800},
      {"searchdelay", "400", "search delay = 400 msec", [] { return serviceSettings.searchDelayBase; }, 400},
      {"border", "4,7", "borderwidth = 4", [&] { return c.borderWidth * 100 + c.borderHeight; }, 407},
      {"autoloadconfig", "no", "autoloadconfig = off", [&] { return c.autoReloadConfig + c.autoReloadConfigured; }, 0},
      {"userkeys", "off", "user keys = off", [&] { return c.userKeys; }, 0},
      {"tabsize", "4", "fixed tab size = 4", [] { return startSwitches.fixedTabSize; }, 4},
      {"tabsize", "default", "", [] { return startSwitches.fixedTabSize; }, 0},
      {"linux", "on", "linux mode = on", [&] { return c.linuxMode; }, 1},
      {"linux", "default", "", [&] { return c.linuxMode; }, 0},
      {"fastload", "yes", "[blue] fastload = on", [&] { return c.fastLoad; }, 1},
      {"startlean", "yes", "start lean = 1", [] { return startSwitches.startLean ? 1 : 0; }, 1},
      {"clipwritedelay", "0", "clipwritedelay = off", [] { return serviceSettings.clipWriteDelay; }, 0},
      {"proxy", "cache.example:3128", "[note] proxy = cache.example port 3128", [] { return proxyPort(); }, 3128},
      {"proxy", "cache.example", "[note] proxy = cache.example port 80", [] { return proxyPort(); }, 80},
      {"cachetodisk", "ask", "cache to disk = read and ask on save.", [] { return serviceSettings.diskCacheSettings.askOnSave; }, 1},
      {"cachetodisk", "yes", "cache to disk = on", [] { return serviceSettings.diskCacheSettings.askOnSave; }, 0},
      {"centralbookuse", "sometimes", "centralbookuse = forurls", [&] { return c.centralBookUse; }, 0},
      {"centralbookuse", "always", "centralbookuse = always", [&] { return c.centralBookUse; }, 1},
  };
  for (const RangeCase& rc : cases) {
    SCOPED_TRACE(std::string(rc.key) + " " + rc.value);
    // googletest calls SetUp once per test, so it is run again for each row. Otherwise the
    // messages of the row before would break the rows that expect an empty log.
    SetUp();
    // The result is 0 for refused values too; they show only in the log and in the field.
    EXPECT_EQ(config.applyOption(rc.key, rc.value), 0);
    // A given text may stand anywhere in the log, but an empty one demands that nothing at all was
    // logged.
    if (rc.log[0])
      EXPECT_TRUE(logged(rc.log)) << lastLog();
    else
      EXPECT_EQ(lastLog(), "");
    EXPECT_EQ(rc.field(), rc.expected);
  }
}

TEST_F(OptionKeywordsTest, UnknownKeysAndAcceptedKeys) {
  EXPECT_EQ(config.applyOption("nosuchkey", "1"), 9);
  EXPECT_EQ(lastLog(), "[error] error: unknown config keyword: \"nosuchkey\"");
  // These keys only have to be known. Other messages about the value "default" are allowed, so
  // just the one error is ruled out.
  for (const char* key : {"runeditor", "usectx", "displaycache", "case", "shifthighlight", "MainFont2"}) {
    SCOPED_TRACE(key);
    clearMessageLog();
    EXPECT_EQ(config.applyOption(key, "default"), 0);
    EXPECT_FALSE(logged(std::string("[error] error: unknown config keyword: \"") + key + "\""));
  }
  // With optionsActive at 0 even an unknown key gives 0, so the 9 above depends on this flag.
  config.optionsActive = 0;
  EXPECT_EQ(config.applyOption("nosuchkey", "1"), 0);
}

TEST_F(OptionKeywordsTest, PrefixKeywords) {
  // The key is compared only as far as the known keyword reaches, so the "xyz" after it does no
  // harm.
  EXPECT_EQ(config.applyOption("clipaddsepxyz", "yes"), 0);
  EXPECT_EQ(config.clip.addSeparator, 1);
  // Applying the option also marks its setting as touched.
  EXPECT_EQ(config.isTouched(kSpecialClipAddSeparator), 1);
  EXPECT_EQ(config.applyOption("clipreloadtop", "default"), 0);
  EXPECT_EQ(config.clip.jumpToStart, 1);
  EXPECT_EQ(config.applyOption("clipautodelay1", "10,300"), 0);
  EXPECT_EQ(config.clip.readDelays[0], 10u);
  EXPECT_EQ(config.clip.readDelays[1], 300u);
  // Only two of the three delays were given; the missing one becomes 0 and is logged as such. The
  // first also becomes readDelay.
  EXPECT_EQ(config.clip.readDelays[2], 0u);
  EXPECT_EQ(config.clip.readDelay, 10u);
  EXPECT_EQ(lastLog(), "clipautodelay = 10,300,0");
}

TEST_F(OptionKeywordsTest, Colours) {
  struct Case {
    const char* value;
    const char* log;
    // The value is written as red, green, blue but kept with red in the lowest byte, as in a
    // Windows COLORREF: 0x0000FF becomes 0xFF0000. 00FF00 reads the same both ways. 0xD00000 is
    // the colour that stays when the value is refused.
    uint32_t keys1;
  } cases[] = {
      {"shl-keys1 00FF00", "", 0x00FF00},
      {"shl-keys1\t0x0000FF", "", 0xFF0000},
      {"shl-keys1 0F0", "[error] supply an RGB expression like 55AAFF", 0xD00000},
      {"shl-keys1 0x", "[error] error: missing color value: shl-keys1 0x", 0xD00000},
      {"shl-keys1", "[error] error: color: missing color name", 0xD00000},
      {"shl-keyz 00FF00", "[error] error: unknown color name: shl-keyz", 0xD00000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Brings back the first colours; without it the refused rows would find the colour set by an
    // earlier row.
    SetUp();
    EXPECT_EQ(config.applyOption("color", c.value), 0);
    EXPECT_EQ(lastLog(), c.log);
    EXPECT_EQ(config.syntaxColour(1), c.keys1);
  }
  std::string longName = "color " + std::string(90, 'n') + " 00FF00";
  // Skips the six characters of "color ", since applyOption takes the key and the value
  // separately.
  EXPECT_EQ(config.applyOption("color", longName.c_str() + 6), 0);
  EXPECT_TRUE(strBegins(lastLog().c_str(), "[error] error: illegal color name: nnn"));
  EXPECT_EQ(config.setSyntaxColour("group-miss", 0x123456), 0);
  // The outer bytes change places: 0x123456 is kept as 0x563412.
  EXPECT_EQ(config.syntaxColour(10), 0x563412u);
  // Colour names are case-sensitive, and an unknown one gives 1.
  EXPECT_EQ(config.setSyntaxColour("Group-miss", 1), 1);
}

TEST_F(OptionKeywordsTest, SpecialSettingsRecordTheirLines) {
  struct Case {
    const char* key;
    const char* value;
    int id;
    // The line that saveItem writes for this id. It comes from the setting in force and not from
    // the text given: wordshowdelay 50 is raised to 100 and written as 100.
    const char* written;
  } cases[] = {
      {"area", "10:20:300:400", kSpecialArea, "area 10:20:300:400\r\n"},
      {"framemode", "overscan", kSpecialFrameMode, "framemode overscan\r\n"},
      {"view2clippath", "*.cpp", 8, "view2clippath *.cpp\r\n"},
      {"separatorline", "-----x", kSpecialSeparatorLine, "separatorline -----x\r\n"},
      {"wordshowdelay", "50", kSpecialWordShowDelay, "wordshowdelay 100\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Removes the marks of earlier rows, so that isTouched below answers for this key.
    config.clearTouched();
    EXPECT_EQ(config.applyOption(c.key, c.value), 0);
    EXPECT_EQ(config.isTouched(c.id), 1);
    EXPECT_EQ(written([&](FILE* f) { config.saveItem("", f, c.id); }), c.written);
  }
  // The mask of "view2clippath" has index 1, counted from 0. It is still there after the rows that
  // follow it, because clearTouched removes only the marks.
  EXPECT_STREQ(config.clip.configuredPathMasks[1], "*.cpp");
  config.clearTouched();
  config.applyOption("framemode", "other");
  EXPECT_EQ(lastLog(), "[error] error: invalid framemode, ignoring. ");
  // A refused value must not mark the setting as touched.
  EXPECT_EQ(config.isTouched(kSpecialFrameMode), 0);
  // While the lock is set, even a valid framemode has no effect.
  config.frameModeLocked = 1;
  config.applyOption("framemode", "master");
  EXPECT_FALSE(startSwitches.masterFrameMode);
}

TEST_F(OptionKeywordsTest, CentralBookDir) {
  // The placeholder stands for the folder of this path, C:\tools, without a backslash at its end.
  setOwnExePath("C:\\tools\\kavrin.exe");
  struct Case {
    const char* text;
    // The placeholder is replaced anywhere in the text, not just at its start. The third row also
    // loses its final backslash, while the second, without a placeholder, is kept as given.
    const char* folder;
  } cases[] = {{"$kavrinhome\\books", "C:\\tools\\books"},
               {"D:\\b\\", "D:\\b\\"},
               {"x$kavrinhome\\", "xC:\\tools"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(config.setCentralBookDir(c.text), 0);
    EXPECT_STREQ(config.centralBookDir, c.folder);
  }
  config.applyOption("centralbookdir", "$kavrinhome\\kb");
  EXPECT_EQ(lastLog(), "centralbookdir = \"C:\\tools\\kb\"");
}

TEST_F(OptionKeywordsTest, AskSaveDownloads) {
  // Static, so that the lambda can write to it without a capture.
  static std::string asked;
  engineNotifications.messageBox = [](const char* text, const char* caption, unsigned type) {
    asked = std::string(caption) + "|" + text;
    // Answers yes only to a plain yes/no box. Any other type gets IDOK, so the true result below
    // also proves which box was asked for.
    return type == MB_YESNO ? IDYES : IDOK;
  };
  config.applyOption("cachepath", "C:\\cache");
  EXPECT_TRUE(askSaveDownloads());
  // Caption and text are joined with "|" to check both at once. Only the beginning is compared, up
  // to the blank line after the configured path.
  EXPECT_TRUE(strBegins(asked.c_str(), "Save downloads to disk cache?|Save downloaded files to this path?\n\nC:\\cache\n\n"));
}

TEST_F(OptionKeywordsTest, FontSpec) {
  // Spacing starts at 5, so the -1 below can only come from the text.
  int32_t width = 0, height = 0, weight = 0, spacing = 5;
  // The fields after the name are width, height, weight and spacing, in this order. The first
  // argument serves as the prefix of the log line, "main.lspace".
  EXPECT_STREQ(parseFontSpec("main", "Arial,7,0,600,-1", &width, &height, &weight, &spacing), "Arial");
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(weight, 600);
  EXPECT_EQ(spacing, -1);
  EXPECT_EQ(lastLog(), "main.lspace = -1");
}

}  // namespace
