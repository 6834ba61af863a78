// config/tests/UserControlTest.cpp - the choice of script ids over the configuration's control
// and script strings.
#include <cstring>
#include <string>

#include "ConfigTestSupport.h"
#include "config/UserControl.h"

namespace {

// The configuration's control and script strings, fresh for each test.
class ScriptIds : public ConfigFixture {
protected:
  // Stores one script slot's id, code and count, each as text. A failed ASSERT returns only from
  // this helper, so the calling test would carry on with a half-filled slot.
  static void script(int slot, const char* id, const char* code, const char* cnt) {
    ASSERT_EQ(config.setvar(ScriptSlot::varId(slot, ScriptSlot::kId), id), 0);
    ASSERT_EQ(config.setvar(ScriptSlot::varId(slot, ScriptSlot::kCode), code), 0);
    ASSERT_EQ(config.setvar(ScriptSlot::varId(slot, ScriptSlot::kCnt), cnt), 0);
  }
  static void control(int slot, const char* type, const char* scriptId) {
    ASSERT_EQ(config.setvar(UserControl::varId(slot, UserControl::kType), type), 0);
    ASSERT_EQ(config.setvar(UserControl::varId(slot, UserControl::kScript), scriptId), 0);
  }
  static std::string scriptVar(int slot, int field) { return config.getvar(ScriptSlot::varId(slot, field)); }
};

TEST_F(ScriptIds, FindsTheWantedId) {
  script(0, "5", "code5", "1");
  script(1, "7", "code7", "2");
  // This reference alone puts 7 in the used list; script 5 has a slot but no control naming it, so
  // it is listed as unused.
  control(0, "1", "7");
  int slot = -1;
  EXPECT_STREQ(allocScriptId("7", &slot, false, "test"), "7");
  EXPECT_EQ(slot, 1);
  EXPECT_STREQ(scriptIdLists, "Used script IDs: 7 \nUnused script IDs: 5 ");
  // Reset so that the check below shows a failed search leaves the caller's slot untouched.
  slot = -1;
  EXPECT_STREQ(allocScriptId("9", &slot, false, "test"), "");
  EXPECT_EQ(slot, -1);
  // The plain lookup finds the same slots and leaves the dialog's lists as they were.
  std::strcpy(scriptIdLists, "kept");
  EXPECT_EQ(findScriptSlot("7"), 1);
  EXPECT_EQ(findScriptSlot("5"), 0);
  EXPECT_EQ(findScriptSlot("9"), -1);
  EXPECT_EQ(findScriptSlot(""), -1);
  EXPECT_STREQ(scriptIdLists, "kept");
}

TEST_F(ScriptIds, AnEmptyWantedIdNeverMatchesAFreeSlot) {
  script(1, "3", "x", "0");
  int slot = -1;
  // With the third argument false, the empty id of slot 0 must not count as a match for the empty
  // wanted id.
  EXPECT_STREQ(allocScriptId("", &slot, false, "init"), "");
  EXPECT_EQ(slot, -1);
}

TEST_F(ScriptIds, NewScriptTakesTheFirstFreeSlot) {
  script(0, "4", "a", "1");
  script(2, "9", "b", "1");
  control(0, "3", "4");
  control(1, "1", "9");
  int slot = -1;
  // The new id is one above the highest present: 4 and 9 give 10. It goes into slot 1, the gap
  // between the two filled slots.
  EXPECT_STREQ(allocScriptId("", &slot, true, "init"), "10");
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(scriptVar(1, ScriptSlot::kId), "10");
  EXPECT_STREQ(scriptIdLists, "Used script IDs: 4 9 ");
}

TEST_F(ScriptIds, SixUnusedScriptsReuseTheLowestCount) {
  const char* cnts[] = {"5", "3", "8", "2", "2", "9"};
  // Slots 0 to 5 get ids 1 to 6, and no control refers to them, so all six may be reused.
  for (int j = 0; j < 6; ++j) script(j, std::to_string(j + 1).c_str(), "old code", cnts[j]);
  int slot = -1;
  EXPECT_STREQ(allocScriptId("", &slot, true, "init"), "7");
  EXPECT_EQ(slot, 3);  // the first of the two lowest counts
  EXPECT_EQ(scriptVar(3, ScriptSlot::kId), "7");
  // Reuse clears the old code along with replacing the id; slot 4, which ties at count 2, stays as
  // it was.
  EXPECT_EQ(scriptVar(3, ScriptSlot::kCode), "");
  EXPECT_EQ(scriptVar(4, ScriptSlot::kCode), "old code");
}

TEST_F(ScriptIds, FullTableOfUsedScripts) {
  for (int j = 0; j < ScriptSlot::kSlots; ++j) {
    std::string id = std::to_string(j + 1);
    script(j, id.c_str(), "c", "1");
    // A control for each script leaves none unused, so no slot can be reclaimed.
    control(j, "1", id.c_str());
  }
  int slot = -1;
  // Here the empty id signals the failure, since slot is still set to 0, unlike after a failed
  // lookup.
  EXPECT_STREQ(allocScriptId("", &slot, true, "init"), "");
  EXPECT_EQ(slot, 0);
  EXPECT_STREQ(messageLogLine(0), "[error] no free script slots left, using first");
}

TEST_F(ScriptIds, ReferencesCountOnlyControlsInUse) {
  // An empty type marks the control as not in use, so its leftover script id does not count.
  control(0, "", "5");
  EXPECT_FALSE(isScriptReferenced("5"));
  control(1, "2", "5");
  EXPECT_TRUE(isScriptReferenced("5"));
  EXPECT_FALSE(isScriptReferenced(""));
}

}  // namespace
