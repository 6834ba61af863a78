// config/tests/ConfItemsTest.cpp - the item table: kinds, keys, flags and the defaults every
// item answers with after start-up.
#include <cstring>
#include <map>
#include <string>

#include "config/ConfIds.h"

#include "ConfigTestSupport.h"

namespace {

// Compares the configuration item table with expected data written out here, then asks the
// accessors for the defaults. Ids tie the parts together: the key list and the computed pattern
// ids merge into one map, while booleans and plain strings are looked up by key. The first tests
// read the table's rows directly; the later ones go through the accessors and depend on the reset
// state the fixture leaves. The last test pins the id and slot ranges.
struct KeyRow {
  int id;
  const char* key;
};

// Every key of the table with its id, except the block-context pattern pairs (built below).
const KeyRow kKeys[] = {
    {126, "addbmbottom"}, {138, "linux"},
    {144, "usefilemask"}, {146, "filemask"}, {147, "usedirmask"}, {149, "dirmask"},
    {150, "startuploadfilter"}, {151, "loadoffice"}, {152, "loadplaintext"}, {153, "loadsub"},
    {154, "loadzips"}, {155, "loadxzips"}, {156, "utf8decode"}, {157, "appenddragdrop"},
    {158, "loadwchar"}, {159, "loadhidden"}, {160, "loadbin"}, {161, "autoreload"},
    {162, "f5reloadscurrent"}, {163, "limitautoreload"}, {165, "autoreloadmask"},
    {166, "reloaddelayonsize"}, {167, "reloaddelaysizemb"},
    {173, "softscrollenable"}, {174, "noassistuserblank"}, {175, "enableHorizontalSurf"},
    {177, "scrollfactor"}, {178, "dragspeed"}, {179, "motionfilter"}, {191, "mainfont"},
    {198, "usemainfont2"}, {200, "mainfont2"}, {209, "bookfont"}, {216, "usebookfont2"},
    {218, "bookfont2"}, {227, "menufont"},
    {241, "autofilter"}, {242, "casesearch"}, {243, "searchseq"}, {244, "markcase"},
    {245, "accentsearch"}, {246, "allowops"}, {247, "punctsearch"}, {248, "oneclicksearch"},
    {249, "highresultline"}, {250, "markexcluded"}, {252, "oneclickedit"},
    {253, "doubleclicksave"}, {254, "hieditres"}, {255, "autoinsert"}, {256, "blanktabs"},
    {257, "autoindent"}, {258, "freecursor"}, {259, "popupexteditor"},
    {264, "saveConfigOnExit"}, {265, "saveConfigOnCtrlS"}, {266, "assist"}, {267, "scrollall"},
    {268, "esccloseapp"}, {269, "appexitask"}, {270, "textoverbook"}, {271, "bookmarktabsize"},
    {272, "autosuggest"}, {273, "savesuggest"}, {274, "globaldict"}, {275, "snapautoreload"},
    {276, "oneclickresize"}, {277, "loadrelnames"}, {278, "localhighlight"}, {279, "showspeed"},
    {280, "showmiles"}, {281, "clipLoadTop"}, {282, "clipLoadBottom"},
    {283, "clipAppendUseSeparator"}, {284, "enableMouseBookDelay"}, {285, "scrollnobook"},
    {286, "enableClipAutomation"}, {289, "historymaxsteps"}, {291, "trimoncopy"},
    {292, "trimkeepfirst"}, {293, "loadshow"}, {294, "loadshowfull"}, {295, "showsidebar"},
    {296, "sidebarpermanent"}, {297, "usegaps"}, {298, "gapsize"}, {301, "netTextReceive"},
    {302, "netTextReceivePort"}, {304, "netTextLines"}, {306, "netTextCharsPerLine"},
    {308, "netRawAutoLF"},
    {314, "webproxy"}, {316, "webtimeout"}, {318, "webdllimit"},
    {322, "usectx"}, {326, "usectxlines"},
};

// Slot s (1..30): the path id and its key; the match row follows it.
int patternPathId(int s) {
  // Slots come in three blocks of ten with gaps between: paths start at 330, 358 and 386 and step
  // by 2, because each match row takes the id in between. Slot 12 gives 358 + 2 = 360, with its
  // match at 361.
  if (s <= 10) return 330 + 2 * (s - 1);
  if (s <= 20) return 358 + 2 * (s - 11);
  return 386 + 2 * (s - 21);
}

std::map<int, std::string> allKeys() {
  std::map<int, std::string> keys;
  for (const KeyRow& k : kKeys) keys[k.id] = k.key;
  for (int s = 1; s <= 30; ++s) {
    keys[patternPathId(s)] = "ctxv" + std::to_string(s) + "path";
    // The first match key is spelled differently from the rest, "ctx1vmatch" against "ctxv2match",
    // and the table must carry exactly that spelling.
    keys[patternPathId(s) + 1] = s == 1 ? "ctx1vmatch" : "ctxv" + std::to_string(s) + "match";
  }
  return keys;
}

// A boolean whose key is missing here is expected to be off, so a new item that defaults to on
// must be added.
const char* const kBoolsOn[] = {
    "loadplaintext", "loadsub", "utf8decode", "softscrollenable", "noassistuserblank",
    "enableHorizontalSurf", "autofilter", "searchseq", "accentsearch", "allowops", "punctsearch",
    "hieditres", "saveConfigOnExit", "saveConfigOnCtrlS", "assist", "scrollall", "esccloseapp",
    "bookmarktabsize", "autosuggest", "savesuggest", "oneclickresize", "loadrelnames",
    "showspeed", "clipLoadTop", "trimoncopy", "trimkeepfirst", "loadshow", "showsidebar",
    "usectx",
};

// Keyed strings with a fixed default. Keys not listed fall back to the pattern defaults or to the
// row's own text.
const std::map<std::string, std::string> kStringDefaults = {
    {"filemask", ".cpp .hpp .txt"}, {"dirmask", "!\\tmp"},
    {"autoreloadmask", "mywork\\core mywork\\gui"}, {"reloaddelaysizemb", "0"},
    {"scrollfactor", "1"}, {"historymaxsteps", "15"}, {"gapsize", "30"},
    {"netTextReceivePort", "21323"}, {"netTextLines", "3000"}, {"netTextCharsPerLine", "1000"},
    {"webproxy", ""}, {"webtimeout", "500"}, {"webdllimit", "10"}, {"usectxlines", "1000"},
    {"mainfont", "Fixedsys"}, {"mainfont2", "Courier New"}, {"bookfont", "Arial"},
    {"bookfont2", "Courier New"}, {"menufont", "Arial"},
};

struct PatternDefault {
  int slot;
  const char* path;
  const char* match;
};
// Slots without a row, such as 9, 10 and 12 to 30, are expected to have an empty path and an empty
// match.
const PatternDefault kPatterns[] = {
    {1, ".cpp .cxx",
     "/[1.100 chars of a-z0-9_][0.10 white]*::[.100 bytes]([.500 bytes not {])[.300 bytes not "
     ";}]{/[all]/"},
    {2, ".c*", "/[1.100 chars of a-z0-9_][1 byte of \\r\\n \\t][1.100 bytes of a-z0-9_\\r\\n\\t *](**)/"},
    {3, ".h .c", "/struct [1.30 chars of a-z]**{/"},
    {4, ".hpp .cpp .cxx", "/class [ortext]struct [1.30 chars of a-z]**{/"},
    {5, ".js", "/[white]* = function*/[parts 2-4]/"},
    {6, ".java",
     "/[white][1.30 chars of a-z][white][1.30 chars of a-z]([0.300 bytes of a-z0-9., "
     "\\r\\n\\t\\0])[0.100 bytes of a-z0-9 \\r\\n\\t\\0]{/"},
    {7, ".php", "/class[white][1.500 bytes]{/"},
    {8, ".php", "/function[white][1.500 bytes]{/"},
    {11, "\"// help\"", "/chapter *:*/"},
};

using ConfItems = ConfigFixture;

TEST_F(ConfItems, RowsByKind) {
  std::map<ConfItemType, int> counts;
  for (int i = 0; i < confItems.count; ++i) {
    SCOPED_TRACE(confItems.rows[i].id);
    // Ids run without gaps from 101, so 307 rows end at 407, the bound the loops below use. Adding
    // a row shifts the ids after it.
    EXPECT_EQ(confItems.rows[i].id, 101 + i);
    ++counts[confItems.rows[i].type];
  }
  EXPECT_EQ(confItems.count, 307);
  // The six counts add up to the 307 rows, so no row has a kind outside this list.
  EXPECT_EQ(counts[ConfItemType::Label], 23);
  EXPECT_EQ(counts[ConfItemType::String], 151);
  EXPECT_EQ(counts[ConfItemType::Bool], 84);
  EXPECT_EQ(counts[ConfItemType::Int], 7);
  EXPECT_EQ(counts[ConfItemType::Button], 36);
  EXPECT_EQ(counts[ConfItemType::IntArray], 6);
}

TEST_F(ConfItems, EveryKeyAtItsIdAndStoredFlagOnlyThere) {
  std::map<int, std::string> keys = allKeys();
  // 96 listed keys and 60 pattern keys. An id entered twice would collapse in the map and show up
  // here as a smaller number.
  EXPECT_EQ(keys.size(), 156u);
  for (int id = 101; id <= 407; ++id) {
    SCOPED_TRACE(id);
    const ConfItem* row = KNConfig::item(id);
    auto it = keys.find(id);
    // Checks both directions: an id absent from the map must have an empty key, and on the next
    // line no stored flag.
    EXPECT_EQ(row->key, it == keys.end() ? std::string() : it->second);
    EXPECT_EQ((row->flags & kConfItemStored) != 0, it != keys.end());
  }
}

TEST_F(ConfItems, PageButtonsInfoAreasAndDisabledRows) {
  const char* captions[] = {"config", "work", "scroll/font", "find/edit", "general 1",
                            "2", "ctx 1", "2", "3"};
  // The page buttons have consecutive ids, and the captions follow that order; "2" appears twice,
  // so position and not text tells them apart.
  for (int i = 0; i < 9; ++i) {
    const ConfItem* row = KNConfig::item(ConfId::kFirstPageButton + i);
    EXPECT_EQ(row->page, 0);
    EXPECT_EQ(row->type, ConfItemType::Button);
    EXPECT_STREQ(row->text, captions[i]);
  }
  // In page order: the first belongs to page 1 and the last to page 9.
  const int infoAreas[] = {140, 171, 239, 262, 311, 320, 351, 379, 407};
  int page = 1;
  for (int id : infoAreas) {
    SCOPED_TRACE(id);
    EXPECT_EQ(KNConfig::item(id)->flags & kConfItemInfoArea, kConfItemInfoArea);
    // The macro evaluates its arguments once, so page moves on by exactly one for each area.
    EXPECT_EQ(KNConfig::item(id)->page, page++);
  }
  int infoCount = 0, disabled = 0;
  for (int i = 0; i < confItems.count; ++i) {
    // The comparison adds 0 or 1. A total of nine shows that no row besides the listed ones
    // carries the flag.
    infoCount += (confItems.rows[i].flags & kConfItemInfoArea) != 0;
    disabled += (confItems.rows[i].flags & kConfItemDisabled) != 0;
  }
  EXPECT_EQ(infoCount, 9);
  EXPECT_EQ(disabled, 5);  // 130..134 after a reset without registration
  for (int id = 130; id <= 134; ++id) EXPECT_TRUE(KNConfig::item(id)->flags & kConfItemDisabled);
}

// After init and reset every item answers with its default through the accessors.
TEST_F(ConfItems, EveryItemAnswersWithItsDefault) {
  std::map<std::string, bool> on;
  for (const char* key : kBoolsOn) on[key] = true;
  std::map<int, std::string> patternDefaults;
  for (const PatternDefault& p : kPatterns) {
    patternDefaults[patternPathId(p.slot)] = p.path;
    patternDefaults[patternPathId(p.slot) + 1] = p.match;
  }
  for (int id = 101; id <= 407; ++id) {
    SCOPED_TRACE(id);
    const ConfItem* row = KNConfig::item(id);
    std::string key = row->key;
    switch (row->type) {
      case ConfItemType::Bool: {
        int expected = on.count(key) ? 1 : 0;
        // Neither id has a key, so kBoolsOn cannot name them.
        if (id == 189 || id == 207) expected = 1;  // first fonts chosen
        EXPECT_EQ(KNConfig::getInt(id), expected);
        break;
      }
      case ConfItemType::Int:
        // Compares with the row itself, which proves the reset applied the default but not which
        // number it is; the two literal checks after the loop pin drag speed and motion filter.
        EXPECT_EQ(KNConfig::getInt(id), row->intDefault);
        break;
      case ConfItemType::String:
        if (kStringDefaults.count(key)) {
          // at() is needed because the map is const, and operator[] would have to insert.
          EXPECT_EQ(KNConfig::getString(id), kStringDefaults.at(key));
        } else if (isContextPatternId(id)) {
          // The empty text for slots without a default is checked too, not skipped.
          EXPECT_EQ(KNConfig::getString(id), patternDefaults.count(id) ? patternDefaults[id] : "");
        } else {
          EXPECT_STREQ(KNConfig::getString(id), row->text);
        }
        if (!key.empty()) {
          // Applies to keyed strings only: 512 for each of them, and 2048 for the reload mask.
          EXPECT_EQ(row->size, key == "autoreloadmask" ? 2048 : 512);
        }
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 100);
  EXPECT_EQ(KNConfig::getInt(ConfId::kMotionFilter), 1);
  // Reading every item must not log anything, so an accessor that complains about an id or its
  // kind fails here.
  EXPECT_TRUE(logLines().empty()) << lastLog();
}

TEST_F(ConfItems, FontDefaults) {
  struct Case {
    int font;
    bool linux;
    const char* name;
    int params[4];
  } cases[] = {
      {0, false, "Fixedsys", {8, 12, 400, 0}},   {0, true, "Courier New", {8, 18, 600, -1}},
      {1, false, "Courier New", {0, 19, 700, 0}}, {2, false, "Arial", {7, 10, 500, -1}},
      {3, false, "Courier New", {0, 13, 500, 0}}, {4, false, "Arial", {8, 18, 800, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.font) + (c.linux ? " linux" : ""));
    // Must be set before the reset, which chooses the defaults by it: font 0 becomes "Fixedsys"
    // without linux mode and "Courier New" with it.
    config.linuxMode = c.linux;
    KNConfig::resetToDefaults();
    int nameId = fontNameId(c.font);
    EXPECT_STREQ(KNConfig::fontName(c.font), c.name);
    // The parameters sit in the item right after the name. Four are given by the table, and the
    // remaining ones must be zero.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(KNConfig::getArrayItem(nameId + 1, i), c.params[i]);
    for (int i = 4; i < kFontParams; ++i) EXPECT_EQ(KNConfig::getArrayItem(nameId + 1, i), 0);
    if (c.font < 4) {
      // For the first four fonts, a separate item three ids after the name repeats the fourth
      // parameter, for example -1 for font 2. Font 4 is left out of this check.
      EXPECT_EQ(KNConfig::getInt(nameId + 3), c.params[3]);
    }
  }
}

TEST_F(ConfItems, ContextPatternIdsAndSlots) {
  int ids = 0, slots = 0;
  // The range reaches well past the pattern ids on both sides, so a stray match would raise the
  // total above 60, which is 30 slots with a path and a match each.
  for (int id = 0; id < 500; ++id) ids += isContextPatternId(id);
  for (int slot = -2; slot < 45; ++slot) slots += isContextSlot(slot);
  EXPECT_EQ(ids, 60);
  EXPECT_EQ(slots, 30);
  // Slot numbers here count pairs of ids from 330, gaps included: 358 is slot 14 and 386 is slot
  // 28. So 10 to 13 and 24 to 27 are unused, and 37 is the last.
  struct Case {
    int slot;
    bool used;
  } cases[] = {{0, true}, {9, true}, {10, false}, {13, false}, {14, true},
               {23, true}, {24, false}, {28, true}, {37, true}, {38, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(isContextSlot(c.slot), c.used);
  }
  EXPECT_TRUE(isControlId(1000));
  EXPECT_TRUE(isControlId(1255));
  // Just past the last control id. The script range, 1265 to 1418, is tested at both ends and one
  // step outside each.
  EXPECT_FALSE(isControlId(1256));
  EXPECT_TRUE(isScriptId(1265));
  EXPECT_TRUE(isScriptId(1418));
  EXPECT_FALSE(isScriptId(1264));
  EXPECT_FALSE(isScriptId(1419));
}

}  // namespace
