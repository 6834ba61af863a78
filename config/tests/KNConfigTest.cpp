// config/tests/KNConfigTest.cpp - the accessors by id, the readers, applyKey, cstore, the
// digest of a row range and the reset of the Explorer boxes and font radios.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "base/KeyMap.h"
#include "config/ConfIds.h"
#include "config/NetOptions.h"
#include "config/ServiceSettings.h"

namespace {

using KNConfigTest = ConfigFixture;

TEST_F(KNConfigTest, WrongIdsAndKindsYieldFallbacksAndReports) {
  // Each call turns its result into a string so that one table can hold all return types. A wrong
  // id or kind gives 0, -1 or an empty string from most readers and 9 from the setters.
  // getArrayItem is the exception among the readers: on a row that is no array it returns 9, which
  // looks like an ordinary item.
  struct Case {
    const char* name;
    std::function<std::string()> call;
    std::string result;
    std::string log;
  } cases[] = {
      {"index of a bad id", [] { return std::to_string(KNConfig::indexOf(100)); }, "-1",
       "[error] error: conf.wrong.id 100"},
      {"type of a bad id", [] { return std::to_string(int(KNConfig::typeOf(408))); }, "0",
       "[error] error: conf.wrong.id 408"},
      {"string of a bool",
       [] { return std::string(KNConfig::getString(ConfId::kAddBookmarksAtBottom)); }, "",
       "[error] error: conf.no.string 126"},
      {"string of a bad id", [] { return std::string(KNConfig::getString(5)); }, "",
       "[error] error: conf.wrong.id 5"},
      {"int of a string", [] { return std::to_string(KNConfig::getInt(ConfId::kFileMask)); }, "0",
       "[error] error: int. #21120902 146 1"},
      {"set int of a string", [] { return std::to_string(KNConfig::setInt(ConfId::kFileMask, 7)); },
       "9", "[error] error: int. #21120901 146 7"},
      {"set string of an int",
       [] { return std::to_string(KNConfig::setString(ConfId::kDragSpeed, "x")); }, "9",
       "[error] error: conf.no.string 178"},
      {"array item of a string",
       [] { return std::to_string(KNConfig::getArrayItem(ConfId::kFileMask, 2)); }, "9",
       "[error] error: int. #2112703 146 2"},
      {"set array item of a bool",
       [] { return std::to_string(KNConfig::setArrayItem(ConfId::kAddBookmarksAtBottom, 0, 1)); },
       "9", "[error] error: int. #2112702"},
      {"array list of an int",
       [] { return std::to_string(KNConfig::setArrayFromList(ConfId::kDragSpeed, "1")); }, "9",
       "[error] error: int. #2112701"},
      {"digest over a bad id", [] { return std::to_string(KNConfig::digestRange(100, 110)); }, "0",
       "[error] error: int. #21121101"},
      {"font number 5", [] { return std::string(KNConfig::fontName(5)); }, "",
       "[error] error: wrong fnum 5"},
      {"set font number -1", [] { return std::to_string(KNConfig::setFontName(-1, "Arial")); }, "9",
       "[error] error: wrong fnum -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied so that the message checked below must come from this call.
    clearMessageLog();
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(lastLog(), c.log);
  }
  clearMessageLog();
  // With true as second argument the lookup still fails with -1 but reports nothing, for callers
  // that only want to probe an id.
  EXPECT_EQ(KNConfig::indexOf(99, true), -1);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KNConfigTest, StringLongerThanCapacityIsRefusedAndKept) {
  ASSERT_EQ(KNConfig::setString(ConfId::kFileMask, ".h .c"), 0);
  // One character too many refuses the whole string; it is not shortened, and the former value
  // stays.
  EXPECT_EQ(KNConfig::setString(ConfId::kFileMask, std::string(513, 'x').c_str()), 9);
  EXPECT_EQ(lastLog(), "[error] error: string too long for id=146");
  EXPECT_STREQ(KNConfig::getString(ConfId::kFileMask), ".h .c");
  // The capacity of 512 counts characters without the terminator, so a string of exactly 512 still
  // fits.
  EXPECT_EQ(KNConfig::setString(ConfId::kFileMask, std::string(512, 'y').c_str()), 0);
  EXPECT_EQ(std::strlen(KNConfig::getString(ConfId::kFileMask)), 512u);
  int capacity = 0;
  EXPECT_NE(KNConfig::stringBuffer(ConfId::kFileMask, &capacity), nullptr);
  EXPECT_EQ(capacity, 512);
  EXPECT_EQ(KNConfig::stringBuffer(ConfId::kAddBookmarksAtBottom, &capacity), nullptr);
  // On a row that is no string the capacity is set to 0 along with the null result, so the 512
  // from the call before does not linger.
  EXPECT_EQ(capacity, 0);
}

TEST_F(KNConfigTest, SettersTouchOnlyStoredRows) {
  EXPECT_EQ(KNConfig::setInt(ConfId::kAddBookmarksAtBottom, 1), 0);
  EXPECT_EQ(config.isTouched(ConfId::kAddBookmarksAtBottom), 1);
  EXPECT_EQ(KNConfig::setInt(ConfId::kMainFontSpacing, 3), 0);  // line spacing: no key
  EXPECT_EQ(config.isTouched(ConfId::kMainFontSpacing), 0);
  // The result 1 stands for a row that exists but is not stored, 9 for an id outside the table.
  EXPECT_EQ(KNConfig::touchIfStored(ConfId::kRegisterExplorer), 1);
  EXPECT_EQ(KNConfig::touchIfStored(600), 9);
  // toggle returns the new value and not a status: the row was set to 1 above, so the first call
  // gives 0 and the second 1.
  EXPECT_EQ(KNConfig::toggle(ConfId::kAddBookmarksAtBottom), 0);
  EXPECT_EQ(KNConfig::toggle(ConfId::kAddBookmarksAtBottom), 1);
  // The gap size is a string row, so the number is kept as decimal text, sign included.
  EXPECT_EQ(KNConfig::setNumberString(ConfId::kGapSize, -42), 0);
  EXPECT_STREQ(KNConfig::getString(ConfId::kGapSize), "-42");
}

TEST_F(KNConfigTest, ResetTouchesNothingButDefaultFontsDoes) {
  // SetUp has already run a reset and other setup steps, so the flags are cleared to make the loop
  // below judge this reset alone.
  config.clearTouched();
  KNConfig::resetToDefaults();
  // Ids 101 to 407 span the item table; 100 and 408 are reported as wrong ids. This loop has to
  // come before defaultFonts(), which marks the name row of each font group.
  for (int id = 101; id <= 407; ++id) EXPECT_EQ(config.isTouched(id), 0) << id;
  KNConfig::defaultFonts();
  for (int n = 0; n < kFontGroups; ++n) EXPECT_EQ(config.isTouched(fontNameId(n)), 1) << n;
}

TEST_F(KNConfigTest, ResetKeepsOrdinaryStringsAndRestoresPatterns) {
  KNConfig::setString(ConfId::kFileMask, ".java");
  KNConfig::setString(ConfId::kContextMatch1, "/other/");
  KNConfig::setString(ConfId::kContextPath9, "x");
  KNConfig::setInt(ConfId::kAutoReload, 1);
  // The reset treats rows by kind. The file mask, an ordinary string, keeps its value, the context
  // patterns return to the text in their item row (empty for kContextPath9), and the integer
  // switch goes back to 0.
  KNConfig::resetToDefaults();
  EXPECT_STREQ(KNConfig::getString(ConfId::kFileMask), ".java");
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextMatch1),
               KNConfig::item(ConfId::kContextMatch1)->text);
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath9), "");
  EXPECT_EQ(KNConfig::getInt(ConfId::kAutoReload), 0);
}

TEST_F(KNConfigTest, NumbersOfStringRows) {
  // Zero counts as "not set": "0", an empty string and plain words all yield the fallback.
  // Negative numbers are accepted, and digits are read up to the first other character, so "7mb"
  // gives 7.
  struct Case {
    const char* text;
    int32_t fallback;
    int32_t number;
  } cases[] = {{"12", 3, 12}, {"0", 3, 3}, {"", 3, 3}, {"abc", 3, 3},
               {"-2", 3, -2}, {"7mb", 0, 7}, {"0", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KNConfig::setString(ConfId::kGapSize, c.text);
    EXPECT_EQ(KNConfig::getNumber(ConfId::kGapSize, c.fallback), c.number);
  }
  // Integer rows follow the same rule, so a stored 0 yields the fallback of 100.
  KNConfig::setInt(ConfId::kDragSpeed, 0);
  EXPECT_EQ(KNConfig::getNumber(ConfId::kDragSpeed, 100), 100);
}

TEST_F(KNConfigTest, Readers) {
  struct Case {
    const char* text;
    int value;
  };
  // Positive entries end up between 3 and 16: 1 and 2 are raised to 3, 15 already gives 16, and 40
  // is cut to 16. Zero and negative entries switch the history off.
  const Case history[] = {{"1", 3}, {"2", 3}, {"15", 16}, {"16", 16}, {"40", 16}, {"0", 0}, {"-3", 0}};
  for (const Case& c : history) {
    SCOPED_TRACE(std::string("historymaxsteps ") + c.text);
    KNConfig::setString(ConfId::kHistoryMaxSteps, c.text);
    EXPECT_EQ(KNConfig::historyMaxSteps(), c.value);
    EXPECT_EQ(KNConfig::historyEnabled(), c.value > 1);
  }
  // A number outside 100 to 10000 is replaced by the default 1000 and not moved to the nearer
  // limit: 99 gives 1000, not 100.
  const Case lines[] = {{"99", 1000}, {"10001", 1000}, {"100", 100}, {"10000", 10000}, {"", 1000}};
  for (const Case& c : lines) {
    SCOPED_TRACE(std::string("usectxlines ") + c.text);
    KNConfig::setString(ConfId::kContextLines, c.text);
    EXPECT_EQ(KNConfig::blockContextLines(), c.value);
  }
  // Here the limits do apply: -2 becomes 1 and 9 becomes 5. Zero, empty and unreadable text give
  // the default 3 instead. The soft scroll takes four steps per unit, so factor 5 means 20 steps.
  const Case factors[] = {{"0", 3}, {"", 3}, {"fast", 3}, {"-2", 1}, {"9", 5}, {"2", 2}};
  for (const Case& c : factors) {
    SCOPED_TRACE(std::string("scrollfactor ") + c.text);
    KNConfig::setString(ConfId::kScrollFactor, c.text);
    EXPECT_EQ(KNConfig::scrollFactor(), c.value);
    EXPECT_EQ(KNConfig::softScrollSteps(), 4 * c.value);
  }
  KNConfig::setString(ConfId::kScrollFactor, "4");
  EXPECT_DOUBLE_EQ(KNConfig::scrollAcceleration(), 1.15);
  // The row is a percentage and the result a factor held between 0.2 and 2.0: 150 gives 1.5, 10 is
  // raised from 0.1 to 0.2 and 500 is cut from 5.0 to 2.0. Zero means normal speed, 1.0.
  const int32_t speeds[] = {0, 10, 150, 500};
  const double dragged[] = {1.0, 0.2, 1.5, 2.0};
  for (int i = 0; i < 4; ++i) {
    KNConfig::setInt(ConfId::kDragSpeed, speeds[i]);
    EXPECT_DOUBLE_EQ(KNConfig::dragSpeed(), dragged[i]) << speeds[i];
  }
  // The size takes effect only with its switch on. Until then the reader answers 0, although the
  // stored text already says 25.
  KNConfig::setString(ConfId::kReloadDelaySizeMb, "25");
  EXPECT_EQ(KNConfig::reloadDelaySizeMb(), 0);
  KNConfig::setInt(ConfId::kReloadDelayOnSize, 1);
  EXPECT_EQ(KNConfig::reloadDelaySizeMb(), 25);
  EXPECT_FALSE(KNConfig::fileMaskActive());
  KNConfig::setInt(ConfId::kUseFileMask, 1);
  EXPECT_TRUE(KNConfig::fileMaskActive());
  // The switch alone is not enough: a mask of nothing but blanks and tabs counts as no mask.
  KNConfig::setString(ConfId::kFileMask, " \t ");
  EXPECT_FALSE(KNConfig::fileMaskActive());
  KNConfig::setInt(ConfId::kUseDirMask, 1);
  EXPECT_TRUE(KNConfig::dirMaskActive());
  KNConfig::setInt(ConfId::kLimitAutoReload, 1);
  EXPECT_TRUE(KNConfig::reloadLimitActive());
  EXPECT_STREQ(KNConfig::reloadLimitMask(), "mywork\\core mywork\\gui");
  EXPECT_TRUE(KNConfig::blockContextOn());
}

TEST_F(KNConfigTest, IntArrays) {
  // The list takes signs and blanks after a comma; items beyond the end of the list read as 0.
  EXPECT_EQ(KNConfig::setArrayFromList(ConfId::kScrollSpareArray, "1,-2, 3"), 0);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 1), -2);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 2), 3);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 3), 0);
  // On an array row an index outside 0 to 7 reads as 0 without a difference from an empty item.
  // Writing there returns 1, which sets it apart from the 9 given for a row of the wrong kind.
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 8), 0);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, -1), 0);
  EXPECT_EQ(KNConfig::setArrayItem(ConfId::kScrollSpareArray, 8, 5), 1);
  EXPECT_EQ(KNConfig::setArrayFromList(ConfId::kScrollSpareArray, "1,2,3,4,5,6,7,8,"),
            0);  // a trailing comma adds nothing
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 7), 8);
  // Nine numbers for eight places return 9 and log the id and the size. The first eight equal
  // those already stored, so the check of item 7 holds whether they were written again or kept.
  EXPECT_EQ(KNConfig::setArrayFromList(ConfId::kScrollSpareArray, "1,2,3,4,5,6,7,8,9"), 9);
  EXPECT_EQ(lastLog(), "[error] error: config overflow 184 8");
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 7), 8);
  // A shorter list does not leave the tail of the former one behind: item 1 drops from 2 to 0.
  EXPECT_EQ(KNConfig::setArrayFromList(ConfId::kScrollSpareArray, "4"), 0);  // cleared first
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kScrollSpareArray, 1), 0);
}

TEST_F(KNConfigTest, FontParamsRoundTrip) {
  LOGFONTA font = {};
  font.lfWidth = 9;
  // GDI takes a negative height as the character height. The row stores it as a positive 14, and
  // fontParams puts the minus back.
  font.lfHeight = -14;
  font.lfWeight = 700;
  font.lfPitchAndFamily = 49;
  font.lfQuality = 5;
  font.lfOutPrecision = 3;
  font.lfCharSet = 238;
  ASSERT_EQ(KNConfig::setFontParams(2, &font, 4), 0);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kBookFontParams, 1), 14);
  // The line spacing has no place in LOGFONTA, so it is passed separately and kept in a row of its
  // own beside the parameter array.
  EXPECT_EQ(KNConfig::getInt(ConfId::kBookFontSpacing), 4);
  LOGFONTA back;
  // The filler makes fields that fontParams leaves alone visible: lfItalic comes back as 0 and not
  // 0x55, so the structure is cleared before it is filled.
  std::memset(&back, 0x55, sizeof back);
  int32_t spacing = 0;
  ASSERT_EQ(KNConfig::fontParams(2, &back, &spacing), 0);
  EXPECT_EQ(back.lfWidth, 9);
  EXPECT_EQ(back.lfHeight, -14);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfPitchAndFamily, 49);
  EXPECT_EQ(back.lfQuality, 5);
  EXPECT_EQ(back.lfOutPrecision, 3);
  EXPECT_EQ(back.lfCharSet, 238);
  EXPECT_EQ(back.lfItalic, 0);
  EXPECT_EQ(spacing, 4);
  EXPECT_EQ(KNConfig::fontParams(7, &back, &spacing), 9);
}

TEST_F(KNConfigTest, WorkspaceAndBookmarkPaths) {
  EXPECT_FALSE(KNConfig::hasWorkspacePath());
  // With true as second argument the bookmark folder follows the workspace path, as the check two
  // lines below shows.
  EXPECT_EQ(KNConfig::setWorkspacePath("c:/work/a", true), 0);
  EXPECT_STREQ(KNConfig::workspacePath(), "c:/work/a");
  EXPECT_STREQ(KNConfig::bookmarkDir(), "c:/work/a");
  // Only the slashes become dashes, the colon stays, and the stored bookmark folder itself is
  // changed.
  EXPECT_EQ(KNConfig::dashBookmarkDir(), 0);
  EXPECT_STREQ(KNConfig::bookmarkDir(), "c:-work-a");
  std::string tooLong(600, 'p');
  // Unlike setString, which keeps the former value, a path that is too long is refused and also
  // clears the old one.
  EXPECT_EQ(KNConfig::setWorkspacePath(tooLong.c_str(), false), 9);
  EXPECT_FALSE(KNConfig::hasWorkspacePath());
  EXPECT_EQ(KNConfig::setBookmarkDir(tooLong.c_str()), 9);
  // After a refused path bookmarkDir still names a folder, the fixed fallback, so hasBookmarkDir
  // is the way to learn whether one was set.
  EXPECT_STREQ(KNConfig::bookmarkDir(), "zz-bookmarks");
  KNConfig::setBookmarkDir("");
  EXPECT_FALSE(KNConfig::hasBookmarkDir());
  // With no folder set there is nothing to convert, and the call returns 9.
  EXPECT_EQ(KNConfig::dashBookmarkDir(), 9);
}

TEST_F(KNConfigTest, DialogStateOfRows) {
  KNConfig::enableItem(ConfId::kRegisterZip);
  EXPECT_FALSE(KNConfig::item(ConfId::kRegisterZip)->flags & kConfItemDisabled);
  KNConfig::setDisabled(ConfId::kRegisterZip, true);
  EXPECT_TRUE(KNConfig::item(ConfId::kRegisterZip)->flags & kConfItemDisabled);
  // The help text is remembered and put back below, as is the button label, so that the changed
  // rows do not show up in tests that run later.
  const char* help = KNConfig::item(ConfId::kScrollFactor)->help;
  KNConfig::setHelpText(ConfId::kScrollFactor, "faster");
  EXPECT_STREQ(KNConfig::item(ConfId::kScrollFactor)->help, "faster");
  KNConfig::setHelpText(ConfId::kScrollFactor, help);
  KNConfig::setLabelText(ConfId::kConfigFileButton, "create");
  EXPECT_STREQ(KNConfig::item(ConfId::kConfigFileButton)->text, "create");
  KNConfig::setLabelText(ConfId::kConfigFileButton, "edit");
}

TEST_F(KNConfigTest, ApplyKeyStoresByKind) {
  // applyKey gets the value both as text and as a number already read by the caller: for
  // "casesearch yes" the caller passes 1. String and font rows use the text, switches and integers
  // the number. Keys match regardless of case.
  struct Case {
    const char* key;
    const char* value;
    int32_t number;
    int id;
    std::string stored;
  } cases[] = {
      {"filemask", ".java .jsp", 0, 146, ".java .jsp"},
      {"FileMask", ".c", 0, 146, ".c"},
      {"casesearch", "yes", 1, 242, "1"},
      {"dragspeed", "150", 150, 178, "150"},
      {"MainFont", "Courier New,9,16,700,2", 0, 191, "Courier New"},
      {"menufont", "Tahoma,8,18,800,0,34,5,0,1", 0, 227, "Tahoma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KNConfig::applyKey(c.key, c.value, c.number), 1);
    // The kind of the row decides which getter may be used, since the wrong one would only log and
    // return its fallback.
    ConfItemType type = KNConfig::typeOf(c.id);
    std::string stored = type == ConfItemType::String ? KNConfig::getString(c.id)
                                                      : std::to_string(KNConfig::getInt(c.id));
    EXPECT_EQ(stored, c.stored);
  }
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kMainFontParams, 1), 16);
  // The fourth number after the font name is the line spacing and goes to its own row:
  // "9,16,700,2" gives 2.
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFontSpacing), 2);
  // The position in the list is the index in the array, so the eighth number after the name lands
  // in item 7.
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kMenuFontParams, 7), 1);
  // 0 means that no row has this key, and an empty key is answered likewise instead of matching
  // the rows without one.
  EXPECT_EQ(KNConfig::applyKey("nosuchkey", "1", 1), 0);
  EXPECT_EQ(KNConfig::applyKey("", "1", 1), 0);
}

TEST_F(KNConfigTest, ApplyKeyFontValues) {
  // A null value asks for a built name, a null font expects that built name to be stored, and a
  // null log expects the "too long" message. 190 characters are the longest name accepted; a
  // refused value leaves the former font in place.
  struct Case {
    const char* name;
    const char* value;
    int result;
    const char* font;
    const char* log;
  } cases[] = {
      {"default keeps the font", "default", 1, "Fixedsys", ""},
      {"no comma", "Consolas", 0, "Fixedsys", "[error] error: wrong font syntax: mainfont Consolas"},
      {"name of 191 characters", nullptr, 0, "Fixedsys", nullptr},
      {"name of 190 characters", nullptr, 1, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::resetToDefaults();
    clearMessageLog();
    std::string value = c.value ? c.value : "";
    std::string name;
    if (!c.value) {
      // The length follows from the expected result, 190 when the name must pass and 191 when it
      // must not.
      name = std::string(c.result ? 190 : 191, 'n');
      value = name + ",8,12,400,0";
    }
    EXPECT_EQ(KNConfig::applyKey("mainfont", value.c_str(), 0), c.result);
    EXPECT_STREQ(KNConfig::fontName(0), c.font ? c.font : name.c_str());
    std::string expectedLog = c.log ? c.log : "[error] error: font name too long: mainfont " + value;
    if (expectedLog.size() > MessageLog::kMaxLine)  // the log keeps the tail of a long line
      expectedLog = expectedLog.substr(expectedLog.size() - MessageLog::kMaxLine);
    EXPECT_EQ(lastLog(), expectedLog);
  }
}

TEST_F(KNConfigTest, OneClickSearchAndEditExcludeEachOther) {
  EXPECT_EQ(KNConfig::applyKey("oneclickedit", "yes", 1), 1);
  // The option that comes second loses. The key still counts as handled, so the result is 1 and
  // only the log and the unchanged switch show the refusal.
  EXPECT_EQ(KNConfig::applyKey("oneclicksearch", "yes", 1), 1);
  EXPECT_EQ(lastLog(), "config: oneclickedit excludes oneclicksearch");
  EXPECT_FALSE(KNConfig::getBool(ConfId::kOneClickSearch));
  EXPECT_EQ(KNConfig::applyKey("oneclicksearch", "no", 0), 1);  // switching off is allowed
  // Setting the row directly clears the other option, after which the same key is accepted. From
  // here on the roles are swapped.
  KNConfig::setInt(ConfId::kOneClickEdit, 0);
  EXPECT_EQ(KNConfig::applyKey("oneclicksearch", "on", 1), 1);
  EXPECT_TRUE(KNConfig::getBool(ConfId::kOneClickSearch));
  clearMessageLog();
  EXPECT_EQ(KNConfig::applyKey("oneclickedit", "yes", 1), 1);
  EXPECT_EQ(lastLog(), "config: oneclicksearch excludes oneclickedit");
  EXPECT_FALSE(KNConfig::getBool(ConfId::kOneClickEdit));
}

// Applied in order: each step shows the engine's current option record afterwards.
TEST_F(KNConfigTest, ApplyKeyPassesLoadSwitchesToTheEngine) {
  // The field is a function and not a value because it has to be read after applyKey has run. The
  // steps share the option records: the last "loadplaintext no" gives officeOnly 1 only because
  // "loadoffice yes" came just before it, while the same key two steps earlier gave 0.
  struct Step {
    const char* key;
    const char* value;
    int32_t number;
    std::function<int()> field;
    int expected;
  } steps[] = {
      {"loadsub", "no", 0, [] { return int(currentToolOptions.recursive); }, 0},
      {"loadsub", "yes", 1, [] { return int(globalToolOptions.recursive); }, 1},
      {"loadhidden", "yes", 1, [] { return int(currentToolOptions.includeHidden); }, 1},
      {"loadbin", "yes", 1, [] { return int(currentToolOptions.includeAllBinaries); }, 1},
      {"loadwchar", "yes", 1, [] { return int(currentToolOptions.utf16Detect); }, 1},
      {"loadzips", "yes", 1, [] { return int(currentToolOptions.archives); }, 1},
      {"loadzips", "no", 0, [] { return int(currentToolOptions.archives); }, 0},
      {"loadxzips", "yes", 1, [] { return int(currentToolOptions.probeArchives); }, 1},
      // plain-text loading stays on while office loading is off
      {"loadplaintext", "no", 0, [] { return int(currentToolOptions.officeOnly); }, 0},
      {"loadoffice", "yes", 1, [] { return int(currentToolOptions.archiveLevel); }, 1},
      {"loadplaintext", "no", 0, [] { return int(currentToolOptions.officeOnly); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " " + step.value);
    EXPECT_EQ(KNConfig::applyKey(step.key, step.value, step.number), 1);
    EXPECT_EQ(step.field(), step.expected);
  }
}

TEST_F(KNConfigTest, ApplyKeyPassesWebSettingsToTheNetwork) {
  // The value is split at the colon into host and port.
  KNConfig::applyKey("webproxy", "proxy:8080", 0);
  KNConfig::applyKey("webtimeout", "900", 900);
  KNConfig::applyKey("webdllimit", "20", 20);
  EXPECT_STREQ(proxyHost(), "proxy");
  EXPECT_EQ(proxyPort(), 8080);
  EXPECT_EQ(currentToolOptions.webTimeout, 900);
  // The timeout has to reach both option records, the current and the global one.
  EXPECT_EQ(globalToolOptions.webTimeout, 900);
  // The limit is multiplied by a million on its way to the engine: 20 becomes 20000000.
  EXPECT_EQ(currentToolOptions.webLimit, 20000000);
}

TEST_F(KNConfigTest, SecondFontSwitchesFollowTheKeysBothWays) {
  KNConfig::applyKey("usemainfont2", "yes", 1);
  EXPECT_EQ(serviceSettings.fontSwitches.mainFont2Selected, 1);
  // The two rows act as a radio pair, so each change has to set one and clear the other.
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont1Chosen), 0);
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseMainFont2), 1);
  // a reload keeps the switch through the reset; the file then switches it off again
  KNConfig::resetToDefaults();
  // The reset takes this pair from serviceSettings.fontSwitches and not from a fixed default,
  // which is why the choice survives it.
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseMainFont2), 1);
  KNConfig::applyKey("usemainfont2", "no", 0);
  EXPECT_EQ(serviceSettings.fontSwitches.mainFont2Selected, 0);
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont1Chosen), 1);
  KNConfig::applyKey("usebookfont2", "on", 1);
  // The choice of the second book font is the bit of value 2 within bookFontSize, so it is tested
  // with a mask and not by comparing the whole field.
  EXPECT_EQ(serviceSettings.fontSwitches.bookFontSize & 2, 2);
  EXPECT_EQ(KNConfig::getInt(ConfId::kBookFont1Chosen), 0);
  KNConfig::applyKey("usebookfont2", "off", 0);
  EXPECT_EQ(KNConfig::getInt(ConfId::kBookFont1Chosen), 1);
}

TEST_F(KNConfigTest, ApplyKeyRecordsTheKeyLine) {
  char text[] = "config-version 170\nfilemask .txt\nmainfont default\n";
  config.workingText = text;
  config.workingTextLength = static_cast<int64_t>(std::strlen(text));
  config.lineToId = new KeyMap;
  config.lineEnds = new KeyMap;
  int line = 1;
  for (int i = 0; text[i]; ++i) {
    if (text[i] == '\n') {
      ASSERT_EQ(config.lineEnds->putNum(i, reinterpret_cast<void*>(intptr_t(line++))), 0);
    }
  }
  // Offsets 27 and 41 are the blanks after "filemask", which starts at 19, and after "mainfont",
  // which starts at 33.
  text[27] = text[41] = 0;  // the reader cuts the key off its value
  KNConfig::applyKey(text + 19, ".txt", 0);
  KNConfig::applyKey(text + 33, "default", 0);
  KNConfig::applyKey("filemask", ".h", 0);  // from the environment: no line
  // The third call applied its value but added no entry, as its key lies outside the text.
  EXPECT_EQ(config.lineToId->size(), 2);
  EXPECT_EQ(reinterpret_cast<intptr_t>(config.lineToId->getNum(2)), 146);
  EXPECT_EQ(reinterpret_cast<intptr_t>(config.lineToId->getNum(3)), 191);
  // The array is local, and config would otherwise carry a dangling pointer into the next SetUp.
  config.workingText = nullptr;
}

TEST_F(KNConfigTest, CstoreLines) {
  // The result 1 means that the row was dealt with, even if nothing was written, as for the
  // context patterns. 0 means that the id is not in the table and is left to the caller, and 9
  // that the row has no key. saveItem differs here: for such a row, 112, it logs the same kind of
  // message but returns 0.
  struct Case {
    const char* name;
    int id;
    bool inPlace;
    int result;
    std::string text;
  } cases[] = {
      {"main font", 191, true, 1, "mainfont Fixedsys,8,12,400,0,0,0,0,0\r\n"},
      {"bool appended", 198, false, 1, "\r\nusemainfont2 no\r\n"},
      {"bool in place", 241, true, 1, "autofilter yes\r\n"},
      {"string", 146, true, 1, "filemask .cpp .hpp .txt\r\n"},
      {"int", 178, true, 1, "dragspeed 100\r\n"},
      {"context pattern", 334, true, 1, ""},
      {"context match of slot 1", 331, true, 1, ""},
      {"no key", 128, true, 9, ""},
      {"special id", 3, true, 0, ""},
      {"beyond the table", 500, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = -1;
    EXPECT_EQ(written([&](FILE* f) { result = cstore(c.inPlace, f, c.id); }), c.text);
    EXPECT_EQ(result, c.result);
  }
  // The whole log is searched, not just its newest line, because further cases ran after the one
  // for 128.
  EXPECT_TRUE(logged("[error] error: missing cstore key for 128"));
  KNConfig::setInt(ConfId::kUseMainFont2, 1);
  EXPECT_EQ(written([](FILE* f) { cstore(true, f, ConfId::kUseMainFont2); }),
            "usemainfont2 yes\r\n");
}

TEST_F(KNConfigTest, DigestRangeSeesEveryKindOfTheFontRows) {
  // The base value that the steps below are compared with. Each step changes one row, expects
  // another digest and puts the old value back, so that the next step again differs in one row
  // only.
  const uint64_t base =
      KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton);
  EXPECT_EQ(KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton), base);
  KNConfig::setInt(ConfId::kUseMainFont2, 1);  // the second main font switched on
  uint64_t switched =
      KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton);
  EXPECT_NE(switched, base);
  KNConfig::setInt(ConfId::kUseMainFont2, 0);
  // setInt has touched the row by now, yet the digest is the old one: it depends on the values and
  // not on the touched flags.
  EXPECT_EQ(KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton), base);
  KNConfig::setArrayItem(ConfId::kMainFontParams, 1, 13);
  EXPECT_NE(KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton), base);
  // 12 is the height from the defaults, as in "Fixedsys,8,12,400". Any other number would spoil
  // the comparison for the font name.
  KNConfig::setArrayItem(ConfId::kMainFontParams, 1, 12);
  KNConfig::setFontName(4, "Tahoma");
  EXPECT_NE(KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton), base);
  KNConfig::setFontName(4, "Arial");
  EXPECT_EQ(KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kMenuFontChangeButton), base);
  // A range whose first id is after its last gives 0.
  EXPECT_EQ(KNConfig::digestRange(ConfId::kMenuFontChangeButton, ConfId::kMainFont1Chosen), 0u);
}

// Registers the archive type in the registry with ".zip" and ".xpi" bound to it (the extensions
// through their backup value), and takes back what it added when it ends.
class ArchiveRegistration {
public:
  // Parents are made before their subkeys, and each slot of created_ remembers whether the key is
  // new, so that keys which existed before are not deleted at the end.
  ArchiveRegistration() {
    created_[0] = create("KavrinArchive");
    created_[1] = create("KavrinArchive\\shell");
    created_[2] = create("KavrinArchive\\shell\\open");
    created_[3] = bind(".zip");
    created_[4] = bind(".xpi");
  }
  ~ArchiveRegistration() {
    for (const char* extension : {".zip", ".xpi"}) {
      // The backup value is removed whether or not the extension key was made here, since bind
      // writes it in both cases.
      HKEY key;
      if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "KavrinBackupEntry");
        RegCloseKey(key);
      }
    }
    // The reverse order of creation matters: RegDeleteKeyA refuses a key that still has subkeys,
    // so "open" goes before "shell" and that before "KavrinArchive".
    if (created_[4]) RegDeleteKeyA(HKEY_CLASSES_ROOT, ".xpi");
    if (created_[3]) RegDeleteKeyA(HKEY_CLASSES_ROOT, ".zip");
    if (created_[2]) RegDeleteKeyA(HKEY_CLASSES_ROOT, "KavrinArchive\\shell\\open");
    if (created_[1]) RegDeleteKeyA(HKEY_CLASSES_ROOT, "KavrinArchive\\shell");
    if (created_[0]) RegDeleteKeyA(HKEY_CLASSES_ROOT, "KavrinArchive");
  }

private:
  // True when the key was made here.
  static bool create(const char* name, HKEY* opened = nullptr) {
    HKEY key;
    DWORD disposition = 0;
    // The call also succeeds on a key that already exists and then merely opens it; the
    // disposition tells the two apart. A failure returns false as well, so the destructor will not
    // try to delete such a key.
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
      return false;
    // A caller that asks for the handle has to close it; otherwise it is closed here.
    if (opened)
      *opened = key;
    else
      RegCloseKey(key);
    return disposition == REG_CREATED_NEW_KEY;
  }
  static bool bind(const char* extension) {
    // create leaves the handle alone when it fails, so it starts as null and the check below skips
    // the write.
    HKEY key = nullptr;
    bool made = create(extension, &key);
    if (key) {
      static const char kType[] = "KavrinArchive";
      // For REG_SZ the size has to include the terminating zero, which sizeof of the array does.
      RegSetValueExA(key, "KavrinBackupEntry", 0, REG_SZ, reinterpret_cast<const BYTE*>(kType),
                     sizeof kType);
      RegCloseKey(key);
    }
    return made;
  }
  bool created_[5] = {};
};

TEST_F(KNConfigTest, ResetFollowsTheExplorerRegistration) {
  // Held by pointer so that the registration can be taken back in the middle of the test, between
  // the two resets.
  auto registration = std::make_unique<ArchiveRegistration>();
  KNConfig::resetToDefaults();
  // Only the boxes at offsets 1 and 4, for the two extensions bound above, come out as set; the
  // others are enabled but off.
  const int expected[] = {0, 1, 0, 0, 1};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(130 + i);
    EXPECT_FALSE(KNConfig::item(ConfId::kRegisterAll + i)->flags & kConfItemDisabled);
    EXPECT_EQ(KNConfig::getInt(ConfId::kRegisterAll + i), expected[i]);
  }
  EXPECT_EQ(KNConfig::getInt(ConfId::kRegisterExplorer), 1);
  registration.reset();
  // The boxes follow the registry only when a reset reads it again, so the second half needs this
  // call after the keys are gone.
  KNConfig::resetToDefaults();
  EXPECT_EQ(KNConfig::getInt(ConfId::kRegisterExplorer), 0);
  // Without the archive type the five boxes are disabled, not just cleared.
  for (int id = 130; id <= 134; ++id) EXPECT_TRUE(KNConfig::item(id)->flags & kConfItemDisabled);
}

TEST_F(KNConfigTest, ResetSetsTheFontRadiosFromTheSwitches) {
  // Only the bit for the second book font is added, so the book pair must flip while the main pair
  // stays on its first font.
  serviceSettings.fontSwitches.bookFontSize |= 2;
  KNConfig::resetToDefaults();
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont1Chosen), 1);
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseMainFont2), 0);
  EXPECT_EQ(KNConfig::getInt(ConfId::kBookFont1Chosen), 0);
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseBookFont2), 1);
}

TEST_F(KNConfigTest, Variables) {
  EXPECT_EQ(KNConfig::setvar(1004, "my title"), 0);
  EXPECT_STREQ(KNConfig::getvar(1004), "my title");
  char buffer[4];
  // The copy is cut to fit: four bytes hold "my " and the terminator.
  EXPECT_STREQ(KNConfig::copyVar(1004, buffer, sizeof buffer), "my ");
  EXPECT_STREQ(KNConfig::getvar(1005), "");
}

}  // namespace
