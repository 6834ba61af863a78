// config/tests/ConfigTest.cpp - the configuration object: touched flags, variables, control
// flags and digests, special settings as written lines, the key-line map and its defaults.
#include <cstring>
#include <string>

#include "ConfigTestSupport.h"
#include "base/KeyMap.h"

namespace {

using ConfigTest = ConfigFixture;

// Each control owns five consecutive variable ids: offset 0 holds the type, 1 the parms, 3 the
// script and 4 the title, while offset 2 is left unset here. Control 2 therefore starts at
// kFirstVariableId + 10. A failed ASSERT returns only from this helper, so the calling test runs
// on.
void setControl(int index, const char* type, const char* title, const char* parms = "",
                const char* script = "") {
  int first = Config::kFirstVariableId + 5 * index;
  ASSERT_EQ(config.setvar(first, type), 0);
  ASSERT_EQ(config.setvar(first + 1, parms), 0);
  ASSERT_EQ(config.setvar(first + 3, script), 0);
  ASSERT_EQ(config.setvar(first + 4, title), 0);
}

TEST_F(ConfigTest, TouchOnlyIdsUpTo999) {
  struct Case {
    int id;
    int result;
    const char* log;
  } cases[] = {{0, 9, "[error] error: wrong id=0 for conf.touch"},
               {1000, 9, "[error] error: wrong id=1000 for conf.touch"},
               {1, 0, ""},
               {999, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Without this, the cases for ids 1 and 999 would still see the message left by id 1000 and
    // could not prove that they log nothing.
    clearMessageLog();
    EXPECT_EQ(config.touch(c.id), c.result);
    EXPECT_EQ(lastLog(), c.log);
  }
  int touchedCount = 0;
  // Scanning the whole array shows that the two refused ids left no mark anywhere; only 1 and 999
  // count.
  for (int v : config.touched) touchedCount += v != 0;
  EXPECT_EQ(touchedCount, 2);
  EXPECT_EQ(config.isTouched(999), 1);
  // The answer for a wrong id is 9, neither 0 nor 1, so a plain truth test on the result would
  // read it as touched.
  EXPECT_EQ(config.isTouched(1000), 9);
  EXPECT_EQ(lastLog(), "[error] error: wrong id=1000 for conf.istouched");
  config.clearTouched();
  EXPECT_EQ(config.isTouched(1), 0);
}

TEST_F(ConfigTest, SetFlagAndTouchOnlyOnChange) {
  // Storing the value that the flag already has leaves the id untouched; the step from 0 to 1
  // below is what marks it.
  config.setFlagAndTouch(&config.clip.addSeparator, 0, kSpecialClipAddSeparator);
  EXPECT_EQ(config.isTouched(kSpecialClipAddSeparator), 0);
  config.setFlagAndTouch(&config.clip.addSeparator, 1, kSpecialClipAddSeparator);
  EXPECT_EQ(config.clip.addSeparator, 1);
  EXPECT_EQ(config.isTouched(kSpecialClipAddSeparator), 1);
}

TEST_F(ConfigTest, VariablesAtTheirEdges) {
  // The messages below count from 1000, so id 1517 is index 517, the last one in a table of 518.
  EXPECT_EQ(config.setvar(1517, "last"), 0);
  EXPECT_STREQ(config.getvar(1517), "last");
  EXPECT_EQ(config.variablesChanged, 1);
  EXPECT_EQ(config.setvar(1518, "x"), 9);
  EXPECT_EQ(lastLog(), "[error] error: illegal set index: 518 ");
  // A refused read gives an empty string and not null, the same text as a variable that was never
  // set, such as 1000 below. Only the log tells the two apart.
  EXPECT_STREQ(config.getvar(1518), "");
  EXPECT_EQ(lastLog(), "[error] error: wrong var index 518 tline=21021 size=518 ");
  EXPECT_STREQ(config.getvar(1000), "");
  // A local object is used so that the global config keeps its variables. After destroy() even the
  // first id is refused by setvar, while getvar still returns an empty string. The destructor of
  // bare runs as well at the end of the scope, after the explicit destroy().
  Config bare;
  bare.destroy();
  EXPECT_EQ(bare.setvar(1000, "a text longer than twenty"), 9);
  // The message quotes just the first 20 characters of the refused value.
  EXPECT_EQ(lastLog(), "[error] error: wrong setvar 1000 a text longer than t");
  EXPECT_STREQ(bare.getvar(1000), "");
}

TEST_F(ConfigTest, DuplicateControls) {
  setControl(0, "3", "ctrl+q");
  setControl(1, "1", "ctrl+q");
  setControl(2, "3", "ctrl+q");
  setControl(3, "", "ctrl+q");
  setControl(4, "", "ctrl+q");
  setControl(5, "4", "");
  setControl(6, "4", "");
  config.markDuplicateControls();
  // Controls 0 and 2 share type 3 and a title, and 5 and 6 share type 4 and an empty title, so
  // both pairs are marked. Control 1 has the same title under another type, 3 and 4 have no type,
  // and 7 was never set: none of these count.
  const bool expected[] = {true, false, true, false, false, true, true, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(config.isDuplicateControl(i), expected[i]) << i;
  // An index outside the table answers true, not false. For the script size the same holds from 50
  // on, while 49 is still an ordinary index.
  EXPECT_TRUE(config.isDuplicateControl(-1));
  EXPECT_TRUE(config.isDuplicateControl(50));
  EXPECT_FALSE(config.isScriptTooLarge(49));
  EXPECT_TRUE(config.isScriptTooLarge(50));
}

TEST_F(ConfigTest, BookScriptDigestCoversBookmarkScriptsOnly) {
  const uint32_t empty = config.bookScriptDigest();
  EXPECT_EQ(empty, 0xD41D8CD9u);  // MD5 of nothing
  setControl(0, "1", "action", "p", "s");
  // A control of type 1 leaves the digest at its empty value although its title, parms and script
  // are all filled; type 4 below does count.
  EXPECT_EQ(config.bookScriptDigest(), empty);
  setControl(1, "4", "ab", "c", "");
  const uint32_t one = config.bookScriptDigest();
  EXPECT_NE(one, empty);
  // Title and parms are fed in that order with no mark between them: "ab" + "c" and "a" + "bc"
  // both give "abc". A separator or another order would change the digest of existing settings.
  setControl(1, "4", "a", "bc", "");  // same bytes in the same order
  EXPECT_EQ(config.bookScriptDigest(), one);
  setControl(1, "4", "a", "bc", "9");
  EXPECT_NE(config.bookScriptDigest(), one);
}

TEST_F(ConfigTest, SpecialSettingsAsLines) {
  std::strcpy(config.area, "10:20:800:600");
  std::strcpy(config.space, "4:4");
  config.clip.addSeparator = 1;
  config.wordShowDelay = 300;
  // The find masks count from 0 and the keys from 1, so findMasks[1] comes out as view2clipfind,
  // id 7.
  std::strcpy(config.clip.findMasks[1], "class *$clipline");
  struct Case {
    int id;
    std::string line;
  } cases[] = {
      {1, "area 10:20:800:600\r\n"},
      {2, "space 4:4\r\n"},
      {3, "framemode master\r\n"},
      {4, "startbmset 1\r\n"},
      {5, "view1clipfind $clipline\r\n"},
      {6, "view1clippath \r\n"},
      {7, "view2clipfind class *$clipline\r\n"},
      {11, "clipaddsep on\r\n"},
      {12, "separatorline ===============================================================-=-=-=-=-\r\n"},
      {13, "wordshowdelay 300\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // written() returns only the file text, so the return code is carried out through the capture.
    // Starting at -1 means that a 0 can only come from saveItem.
    int result = -1;
    // The null first argument puts no empty line before these special settings, unlike the table
    // rows in SaveItemOfTableRowsAndOtherIds. An empty value, as for view1clippath, still writes
    // the key and its blank.
    EXPECT_EQ(written([&](FILE* f) { result = config.saveItem(nullptr, f, c.id); }), c.line);
    EXPECT_EQ(result, 0);
  }
  config.clip.addSeparator = 0;
  EXPECT_EQ(written([](FILE* f) { config.saveItem(nullptr, f, 11); }), "clipaddsep off\r\n");
}

TEST_F(ConfigTest, FrameModeAndBookmarkSetFromTheirOwners) {
  // The steps build on each other. The line is derived from the start switches: the master flag
  // wins while it is set, then isolatedWindows gives "isolated", and with both off "overscan"
  // remains.
  startSwitches.masterFrameMode = false;
  EXPECT_EQ(written([](FILE* f) { config.saveItem(nullptr, f, 3); }), "framemode isolated\r\n");
  startSwitches.isolatedWindows = false;
  EXPECT_EQ(written([](FILE* f) { config.saveItem(nullptr, f, 3); }), "framemode overscan\r\n");
  // The number written for id 4 is taken from serviceSettings, not from config.startBookmarkSet,
  // and keeps its sign.
  serviceSettings.openBookmarkSet = -1;
  EXPECT_EQ(written([](FILE* f) { config.saveItem(nullptr, f, 4); }), "startbmset -1\r\n");
}

TEST_F(ConfigTest, AreaAndSpaceNeedAColon) {
  // A value without a colon is refused before anything reaches the file: the text stays empty, the
  // result is 9 and the log names the setting.
  std::strcpy(config.area, "800x600");
  std::strcpy(config.space, "4");
  int result = -1;
  EXPECT_EQ(written([&](FILE* f) { result = config.saveItem(nullptr, f, 1); }), "");
  EXPECT_EQ(result, 9);
  EXPECT_EQ(lastLog(), "[error] error: conf.save: wrong area content");
  EXPECT_EQ(written([&](FILE* f) { result = config.saveItem(nullptr, f, 2); }), "");
  EXPECT_EQ(result, 9);
  EXPECT_EQ(lastLog(), "[error] error: conf.save: wrong space content");
  // while space is touched, area is kept as a remark
  std::strcpy(config.area, "1:2:3:4");
  // Id 2 is the space setting, yet touching it changes how id 1 is written. The remark still
  // counts as success.
  config.touch(2);
  EXPECT_EQ(written([&](FILE* f) { result = config.saveItem(nullptr, f, 1); }),
            "// area 1:2:3:4\r\n");
  EXPECT_EQ(result, 0);
}

TEST_F(ConfigTest, SaveItemOfTableRowsAndOtherIds) {
  // A non-null inPlace gives the bare line, null puts a line break in front of it. The value comes
  // from the item table and not from the old line, so "yes" in the old text becomes "no". A result
  // of 0 does not promise output: the section key writes nothing silently, and the row without a
  // key writes nothing but logs.
  struct Case {
    const char* name;
    const char* inPlace;
    int id;
    int result;
    std::string text;
    const char* log;
  } cases[] = {
      {"table row in place", "usemainfont2 yes", 198, 0, "usemainfont2 no\r\n", ""},
      {"table row appended", nullptr, 198, 0, "\r\nusemainfont2 no\r\n", ""},
      {"section key", nullptr, 331, 0, "", ""},
      {"row without key", nullptr, 112, 0, "", "[error] error: missing cstore key for 112"},
      {"unused id", nullptr, 50, 9, "", "[error] error: conf.save: cannot use id=50"},
      {"id 0", nullptr, 0, 9, "", "[error] error: int. #21112301"},
      {"id 1000", nullptr, 1000, 9, "", "[error] error: int. #21112301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    int result = -1;
    EXPECT_EQ(written([&](FILE* f) { result = config.saveItem(c.inPlace, f, c.id); }), c.text);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(lastLog(), c.log);
  }
}

TEST_F(ConfigTest, SpecialSettingKeys) {
  // Keys exist for ids 1 to 13. On either side the answer is null, so a caller has to check it
  // before using it as a string.
  EXPECT_EQ(specialSettingKey(0), nullptr);
  EXPECT_STREQ(specialSettingKey(1), "area");
  EXPECT_STREQ(specialSettingKey(10), "view3clippath");
  EXPECT_STREQ(specialSettingKey(13), "wordshowdelay");
  EXPECT_EQ(specialSettingKey(14), nullptr);
}

TEST_F(ConfigTest, MapKeyLine) {
  char text[] = "config-version 170\n\nfilemask .h\nlast";
  config.lineToId = nullptr;
  // With no lineToId map to fill, the call returns 1, which is distinct from both success (0) and
  // a failed lookup (9).
  EXPECT_EQ(config.mapKeyLine(146, text + 20), 1);
  config.workingText = text;
  config.workingTextLength = static_cast<int64_t>(std::strlen(text));
  config.lineToId = new KeyMap;
  config.lineEnds = new KeyMap;
  // The keys are the offsets of the line breaks and the values the line numbers. "config-version
  // 170" is 18 characters long, so its break is at 18; the empty line ends at 19 and "filemask
  // .h", which starts at 20, ends at 31.
  ASSERT_EQ(config.lineEnds->putNum(18, reinterpret_cast<void*>(intptr_t(1))), 0);
  ASSERT_EQ(config.lineEnds->putNum(19, reinterpret_cast<void*>(intptr_t(2))), 0);
  ASSERT_EQ(config.lineEnds->putNum(31, reinterpret_cast<void*>(intptr_t(3))), 0);
  struct Case {
    const char* name;
    int offset;
    int result;
    int line;
  } cases[] = {{"first line", 0, 0, 1}, {"third line", 20, 0, 3}, {"at a line end", 19, 0, 2},
               {"after the last line end", 32, 9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(config.mapKeyLine(146, text + c.offset), c.result);
    if (c.line) {
      EXPECT_EQ(reinterpret_cast<intptr_t>(config.lineToId->getNum(c.line)), 146);
    }
  }
  EXPECT_EQ(lastLog(), "[error] error: conf: cannot map pkey to line");
  int before = config.lineToId->size();
  // A key that does not lie inside workingText has no line. That is accepted with 0 and adds no
  // entry.
  EXPECT_EQ(config.mapKeyLine(146, "elsewhere"), 0);
  EXPECT_EQ(config.lineToId->size(), before);
  // The global config outlives this test and its destructor runs in the next SetUp, so it must not
  // keep a pointer to the local array.
  config.workingText = nullptr;
}

TEST_F(ConfigTest, Defaults) {
  EXPECT_EQ(config.syntaxColour(1), 0xD00000u);  // 0000D0 with red in the low byte
  EXPECT_EQ(config.syntaxColour(6), 0x0060F0u);
  EXPECT_EQ(config.syntaxColour(10), 0xCCCCFFu);
  // Colours are numbered 1 to 10; the numbers just outside give 0 (black).
  EXPECT_EQ(config.syntaxColour(0), 0u);
  EXPECT_EQ(config.syntaxColour(11), 0u);
  EXPECT_STREQ(config.configName, "default");
  EXPECT_EQ(config.optionsActive, 1);
  EXPECT_EQ(config.startBookmarkSet, 1u);
  EXPECT_EQ(config.safeLoadLimitMb, 500);
  EXPECT_EQ(config.reloadScanLimitMs, 15000);
  EXPECT_EQ(config.mouseBookDelay, 5000);
  EXPECT_EQ(config.expandWeight, 200);
  EXPECT_STREQ(config.clip.configuredFindMasks[1], "class *$clipline NOT ;");
  EXPECT_STREQ(config.clip.findMasks[2], "::$clipline");
  EXPECT_EQ(config.clip.minLines, 1u);
}

// The read delays are timer periods in milliseconds; the documented maximum is 500.
TEST_F(ConfigTest, ClipboardReadDelaysKeepMilliseconds) {
  EXPECT_EQ(config.clip.readDelays[0], 0u);
  EXPECT_EQ(config.clip.readDelays[1], 200u);
  EXPECT_EQ(config.clip.readDelays[2], 500u);
  // 65600 does not fit in 16 bits and would come back as 64, and 500 does not fit in a byte and
  // would come back as 244. Values above 500 are stored as they are.
  const uint32_t configured[3] = {500, 1000, 65600};
  for (int i = 0; i < 3; ++i) config.clip.readDelays[i] = configured[i];
  config.clip.readDelay = config.clip.readDelays[0];
  EXPECT_EQ(config.clip.readDelay, 500u);
  EXPECT_EQ(config.clip.readDelays[1], 1000u);
  EXPECT_EQ(config.clip.readDelays[2], 65600u);
}

TEST_F(ConfigTest, CopyFromTakesTheTextParts) {
  char working[] = "config-version 1\nwebproxy x";
  working[16] = 0;  // cut into lines as the reader does
  // These pointers stay in config after the test ends, so they have to be heap memory and not the
  // local array.
  config.workingText = static_cast<char*>(std::malloc(sizeof working));
  std::memcpy(config.workingText, working, sizeof working);
  config.workingTextLength = static_cast<int64_t>(sizeof working - 1);
  config.environmentText = strdup("usectx:no");
  config.backgroundPicture = "back.jpg";
  // A leftover in the target, which must not survive the copy.
  previousConfig.area[0] = 'x';
  ASSERT_EQ(previousConfig.copyFrom(config), 0);
  EXPECT_EQ(previousConfig.area[0], 0);
  EXPECT_EQ(previousConfig.workingTextLength, config.workingTextLength);
  // The zero at offset 16 makes strlen see 16 characters where the text has 27, so the copy has to
  // go by workingTextLength. The 28 bytes compared include the final terminator.
  EXPECT_EQ(std::memcmp(previousConfig.workingText, working, sizeof working), 0);
  EXPECT_STREQ(previousConfig.environmentText, "usectx:no");
  EXPECT_STREQ(previousConfig.backgroundPicture, "back.jpg");
  EXPECT_NE(previousConfig.environmentText, config.environmentText);
  // SetUp rebuilds config but not previousConfig, so the copies are released here. The pointer
  // check above shows that this leaves config's own text alone.
  previousConfig.destroy();
}

TEST_F(ConfigTest, SetStatusLogsTheText) {
  config.setStatus(11, "cannot write config file %d", 5);
  EXPECT_STREQ(config.statusText, "cannot write config file 5");
  EXPECT_EQ(config.statusCode, 11);
  EXPECT_EQ(lastLog(), "[error] error: cannot write config file 5 (status 11)");
  // An overlong text is cut to 989 characters instead of being refused, and status 0 stores its
  // text like any other.
  config.setStatus(0, "%s", std::string(1200, 's').c_str());
  EXPECT_EQ(std::strlen(config.statusText), 989u);
  EXPECT_EQ(config.statusCode, 0);
}

TEST_F(ConfigTest, LogCollapsed) {
  // The blank collapsing comes before the cut, and the prefix does not count towards the 40
  // characters. In the last case "a", 78 blanks and "b" use up the 80 characters read, so "c" is
  // never seen.
  struct Case {
    const char* name;
    std::string text;
    std::string logged;
  } cases[] = {
      {"controls and runs of blanks", "key  ctrl+q\t\r\n  run x", "[blue] on key ctrl+q run x"},
      {"cut at 40", std::string(50, 'a'), "[blue] on " + std::string(40, 'a')},
      {"reads at most 80", "a" + std::string(78, ' ') + "bc", "[blue] on a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logCollapsed(c.text.c_str(), "[blue] on ");
    EXPECT_EQ(lastLog(), c.logged);
  }
}

}  // namespace
