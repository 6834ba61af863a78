// bookmarks/tests/ControlEntriesTest.cpp - control entries in set files, and the parameters of
// control scripts.
#include "BookmarkTestSupport.h"

#include "bookmarks/BookmarkRecords.h"
#include "bookmarks/ControlScripts.h"
#include "config/UserControl.h"

namespace {

// Tests how user controls stand in a bookmark set and how their scripts are split and run. A
// control lives in configuration variables, while its list entry holds only a "// control N" mask,
// so writing and reading a set has to join the two again. The fixture defines controls through
// those variables and empties them afterwards.
class ControlEntries : public BookmarkFixture {
protected:
  void TearDown() override {
    // The base class leaves the configuration variables alone, so the control fields are emptied
    // here. Script slots are not covered, and a test that fills one has to empty it itself.
    for (int slot = 0; slot < UserControl::kSlots; ++slot)
      for (int f = 0; f < UserControl::kFields; ++f) (void)KNConfig::setvar(UserControl::varId(slot, f), "");
    BookmarkFixture::TearDown();
  }
  static void defineControl(int slot, const char* title) {
    (void)KNConfig::setvar(UserControl::varId(slot, UserControl::kType), "4");
    (void)KNConfig::setvar(UserControl::varId(slot, UserControl::kTitle), title);
  }
};

TEST_F(ControlEntries, ControlEntriesComeBackAtTheirPlace) {
  load({{"C:\\d\\a.txt", numbered("a", 40)}, {"C:\\d\\b.txt", numbered("b", 40)}});
  defineControl(3, "run tests");
  defineControl(7, "deploy");
  addPlace(lineOf("a-1"), "a-1");
  addPlace(lineOf("a-2"), "a-2");
  addPlace(lineOf("a-3"), "a-3");
  // The list: a-1, the two controls, a-2, a-3.
  ViewState keep[5];
  // The bookmarks were added as entries 0 to 2; moving the last two to 3 and 4 opens a gap at 1
  // and 2 for the controls.
  keep[0] = bookmarkTable.entries[0];
  keep[3] = bookmarkTable.entries[1];
  keep[4] = bookmarkTable.entries[2];
  for (int i : {1, 2}) {
    // Cleared bytewise, so clipText stays empty and the title can come only from the control's
    // variables.
    std::memset(static_cast<void*>(&keep[i]), 0, sizeof keep[i]);
    keep[i].valid = keep[i].rem = 1;
  }
  std::snprintf(keep[1].pathMask, sizeof keep[1].pathMask, "// control 3");
  std::snprintf(keep[2].pathMask, sizeof keep[2].pathMask, "// control 7");
  for (int i = 0; i < 5; ++i) bookmarkTable.entries[i] = keep[i];
  std::string bytes = encoded();
  size_t pos = 8;
  TaggedSection header;
  // The header record is read from offset 8 of the encoded bytes.
  ASSERT_EQ(readTaggedRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pos, "hde0", &header), 0);
  int32_t count = 0, firstControl = 0;
  EXPECT_TRUE(findTagInt(header, "nbm1", &count));
  EXPECT_TRUE(findTagInt(header, "sbi1", &firstControl));
  // Five entries are listed but the header counts 3, the place bookmarks without the controls; the
  // first control value 1 equals its index in the list.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(firstControl, 1);
  // The table still holds the five entries, so a count of five afterwards shows that reading
  // replaces the list and does not add to it.
  ASSERT_EQ(read(bytes), 0);
  ASSERT_EQ(listedBookmarkCount(), 5);
  const char* titles[] = {"a-1", "run tests", "deploy", "a-2", "a-3"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(bookmarkTable.entries[i].clipText, titles[i]) << i;
  int slot = -1;
  // The slot comes back as the control number 7, not as the list index 2.
  EXPECT_TRUE(isControlEntry(bookmarkTable.entries[2], &slot));
  EXPECT_EQ(slot, 7);
  for (int i = 0; i < MessageLog::kSlots; ++i) EXPECT_EQ(std::strstr(messageLogLine(i), "conf.wrong.id"), nullptr);
}

TEST_F(ControlEntries, ScriptParameters) {
  struct Case {
    const char* name;
    const char* text;
    int result;
    std::vector<std::string> parameters;
  } cases[] = {
      {"blanks, tabs and line ends separate", "a  b\tc\r\nd", 0, {"a", "b", "c", "d"}},
      {"quoted with a blank", "one \"two words\" three", 0, {"one", "two words", "three"}},
      {"unclosed quote", "one \"two", 9, {}},
      {"at most ten", "1 2 3 4 5 6 7 8 9 10 11 12", 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitScriptParameters(view.get(), c.text), c.result);
    // A refused text has no parameters to compare.
    if (c.result != 0) continue;
    ASSERT_EQ(view->scriptSession.parameterCount(), static_cast<int>(c.parameters.size()));
    // Parameters are numbered from 1, hence the + 1 against the vector index.
    for (size_t i = 0; i < c.parameters.size(); ++i)
      EXPECT_EQ(view->scriptSession.parameter(static_cast<int>(i) + 1), c.parameters[i]);
    // The whole text is kept as given, even where only the first ten of twelve words became
    // parameters.
    EXPECT_STREQ(view->scriptSession.parameterText(), c.text);
  }
}

// A control that ran becomes the recent record of its type, and every type but hotkeys also the
// record of any type; the script dialog's id lists are renewed on the way.
TEST_F(ControlEntries, RunscriptKeepsTheRecentRecords) {
  struct Case {
    const char* type;
    int ownRecord;  // -1 none
    bool anyRecord;
  } cases[] = {{"0", -1, true}, {"1", 1, true}, {"3", 3, false}, {"4", 4, true}};
  (void)KNConfig::setvar(ScriptSlot::varId(0, ScriptSlot::kId), "1300");
  (void)KNConfig::setvar(ScriptSlot::varId(0, ScriptSlot::kCode), "echo x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The records are process-wide; without this a record set by the previous case would count as
    // this one's.
    for (RecentControl& r : controlRuns.recent) r = RecentControl{};
    // Emptied so that the text found after the run must have been written by it.
    scriptIdLists[0] = 0;
    (void)KNConfig::setvar(UserControl::varId(5, UserControl::kType), c.type);
    (void)KNConfig::setvar(UserControl::varId(5, UserControl::kScript), "1300");
    (void)KNConfig::setvar(UserControl::varId(5, UserControl::kTitle), "ran");
    EXPECT_EQ(runscript(view.get(), 5, nullptr, nullptr), 1);
    // Records 1 to 4 are indexed by type number and 0 serves any type, so type "0" has no record
    // of its own. Type "3" fills record 3 but leaves record 0 unused.
    for (int k = 1; k < 5; ++k) EXPECT_EQ(controlRuns.recent[k].used, k == c.ownRecord ? 1 : 0) << k;
    EXPECT_EQ(controlRuns.recent[0].used, c.anyRecord ? 1 : 0);
    if (c.anyRecord) {
      EXPECT_STREQ(controlRuns.recent[0].type, c.type);
    }
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(scriptIdLists).rfind("Used script IDs: 1300", 0), 0u) << scriptIdLists;
  }
  (void)KNConfig::setvar(ScriptSlot::varId(0, ScriptSlot::kId), "");
  (void)KNConfig::setvar(ScriptSlot::varId(0, ScriptSlot::kCode), "");
}

// Each refusal returns 9 and logs its own reason. The cases follow the order type, script call,
// script id: type "7" is reported although script "1" does not exist either.
TEST_F(ControlEntries, RunscriptRefusals) {
  struct Case {
    const char* name;
    int slot;
    const char* type;
    const char* script;
    const char* logged;
  } cases[] = {
      {"undefined control", 4, "", "", "undefined control 4"},
      {"wrong type", 4, "7", "1", "wrong control type \"7\""},
      {"no script call", 4, "1", "", "missing script call in control 4"},
      {"unknown script", 4, "1", "42", "invalid action id \"42\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)KNConfig::setvar(UserControl::varId(c.slot, UserControl::kType), c.type);
    (void)KNConfig::setvar(UserControl::varId(c.slot, UserControl::kScript), c.script);
    clearMessageLog();
    EXPECT_EQ(runscript(view.get(), c.slot, nullptr, nullptr), 9);
    EXPECT_NE(std::strstr(messageLogLine(0), c.logged), nullptr) << messageLogLine(0);
  }
  clearMessageLog();
  // Slot -1 names no control, so the script text is passed directly; blanks alone count as empty.
  EXPECT_EQ(runscript(view.get(), -1, "  ", ""), 9);
  EXPECT_NE(std::strstr(messageLogLine(0), "empty script"), nullptr);
}

}  // namespace
