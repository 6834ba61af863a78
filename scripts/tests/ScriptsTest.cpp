// scripts/tests/ScriptsTest.cpp - clipboard automation switches, the command-running count,
// script id allocation and external commands.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/MessageLog.h"
#include "controls/MessageBox.h"
#include "scripts/BusyGuard.h"
#include "config/ClipControl.h"
#include "config/UserControl.h"
#include "view/View.h"

namespace {

TEST(ClipControl, AnyActive) {
  struct Case {
    const char* name;
    void (*set)(ClipControl&);
    bool active;
  } cases[] = {
      {"defaults", [](ClipControl&) {}, false},
      {"auto reload", [](ClipControl& c) { c.autoReload = 1; }, true},
      {"auto append", [](ClipControl& c) { c.autoAppend = 1; }, true},
      {"file name monitoring", [](ClipControl& c) { c.fileNameMonitoring = 2; }, true},
      {"search in view 3", [](ClipControl& c) { c.searchInView[2] = 1; }, true},
      {"other switches do not count",
       [](ClipControl& c) {
         c.viewOnTop = 1;
         c.addSeparator = 1;
         c.allowDuplicates = 1;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = std::make_unique<ClipControl>();
    c.set(*control);
    EXPECT_EQ(control->anyActive(), c.active);
    control->clear();
    EXPECT_FALSE(control->anyActive());
  }
}

TEST(ClipControl, Defaults) {
  ClipControl control;
  EXPECT_STREQ(control.findMasks[1], "class *$clipline NOT ;");
  EXPECT_STREQ(control.configuredFindMasks[2], "::$clipline");
  EXPECT_STREQ(control.pathMasks[0], "");
  EXPECT_EQ(control.minLines, 1u);
  EXPECT_EQ(control.jumpToStart, 1);
}

TEST(BusyGuard, CountsRunningCommands) {
  EXPECT_EQ(userCommandsRunning, 0);
  {
    BusyGuard outer;
    BusyGuard inner;
    EXPECT_EQ(userCommandsRunning, 2);
  }
  EXPECT_EQ(userCommandsRunning, 0);
}

// The configuration's control and script strings for the allocation tests.
std::map<int, std::string>& vars() {
  static std::map<int, std::string> v;
  return v;
}

class ScriptIds : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    vars().clear();
    controlVariables.get = [](int id) { return vars()[id].c_str(); };
    controlVariables.set = [](int id, const char* text) { vars()[id] = text; };
  }
  void TearDown() override { controlVariables = saved_; }
  ControlVariables saved_ = controlVariables;
  static void script(int slot, const char* id, const char* code, const char* cnt) {
    vars()[ScriptSlot::varId(slot, ScriptSlot::kId)] = id;
    vars()[ScriptSlot::varId(slot, ScriptSlot::kCode)] = code;
    vars()[ScriptSlot::varId(slot, ScriptSlot::kCnt)] = cnt;
  }
  static void control(int slot, const char* type, const char* scriptId) {
    vars()[UserControl::varId(slot, UserControl::kType)] = type;
    vars()[UserControl::varId(slot, UserControl::kScript)] = scriptId;
  }
  static std::string scriptVar(int slot, int field) { return vars()[ScriptSlot::varId(slot, field)]; }
};

TEST_F(ScriptIds, FindsTheWantedId) {
  script(0, "5", "code5", "1");
  script(1, "7", "code7", "2");
  control(0, "1", "7");
  int slot = -1;
  EXPECT_STREQ(allocScriptId("7", &slot, false, "test"), "7");
  EXPECT_EQ(slot, 1);
  EXPECT_STREQ(scriptIdLists, "Used script IDs: 7 \nUnused script IDs: 5 ");
  slot = -1;
  EXPECT_STREQ(allocScriptId("9", &slot, false, "test"), "");
  EXPECT_EQ(slot, -1);
}

TEST_F(ScriptIds, AnEmptyWantedIdNeverMatchesAFreeSlot) {
  script(1, "3", "x", "0");
  int slot = -1;
  EXPECT_STREQ(allocScriptId("", &slot, false, "init"), "");
  EXPECT_EQ(slot, -1);
}

TEST_F(ScriptIds, NewScriptTakesTheFirstFreeSlot) {
  script(0, "4", "a", "1");
  script(2, "9", "b", "1");
  control(0, "3", "4");
  control(1, "1", "9");
  int slot = -1;
  EXPECT_STREQ(allocScriptId("", &slot, true, "init"), "10");
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(scriptVar(1, ScriptSlot::kId), "10");
  EXPECT_STREQ(scriptIdLists, "Used script IDs: 4 9 ");
}

TEST_F(ScriptIds, SixUnusedScriptsReuseTheLowestCount) {
  const char* cnts[] = {"5", "3", "8", "2", "2", "9"};
  for (int j = 0; j < 6; ++j) script(j, std::to_string(j + 1).c_str(), "old code", cnts[j]);
  int slot = -1;
  EXPECT_STREQ(allocScriptId("", &slot, true, "init"), "7");
  EXPECT_EQ(slot, 3);  // the first of the two lowest counts
  EXPECT_EQ(scriptVar(3, ScriptSlot::kId), "7");
  EXPECT_EQ(scriptVar(3, ScriptSlot::kCode), "");
  EXPECT_EQ(scriptVar(4, ScriptSlot::kCode), "old code");
}

TEST_F(ScriptIds, FullTableOfUsedScripts) {
  for (int j = 0; j < ScriptSlot::kSlots; ++j) {
    std::string id = std::to_string(j + 1);
    script(j, id.c_str(), "c", "1");
    control(j, "1", vars()[ScriptSlot::varId(j, ScriptSlot::kId)].c_str());
  }
  int slot = -1;
  EXPECT_STREQ(allocScriptId("", &slot, true, "init"), "");
  EXPECT_EQ(slot, 0);
  EXPECT_STREQ(messageLogLine(0), "[error] no free script slots left, using first");
}

TEST_F(ScriptIds, ReferencesCountOnlyControlsInUse) {
  control(0, "", "5");
  EXPECT_FALSE(isScriptReferenced("5"));
  control(1, "2", "5");
  EXPECT_TRUE(isScriptReferenced("5"));
  EXPECT_FALSE(isScriptReferenced(""));
}

TEST(RunCommandLine, ProgramsStartAndReportTheirExit) {
  auto view = std::make_unique<View>();
  int code = 0;
  EXPECT_TRUE(view->runCommandLine("cmd /c exit 3", &code, true, true));
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(view->runCommandLine("-min cmd /c exit 4", &code, true, true));
  EXPECT_EQ(code, 4);
  EXPECT_TRUE(view->runCommandLine("cmd /c exit 5", &code, false, true));
  EXPECT_EQ(code, -1);
}

TEST(RunCommandLine, AProgramThatCannotStart) {
  auto view = std::make_unique<View>();
  messageBoxSettings = MessageBoxSettings{};
  messageBoxSettings.answer = IDOK;
  int code = 7;
  EXPECT_FALSE(view->runCommandLine("no-such-program-kv.exe x", &code, false, true));
  EXPECT_EQ(messageBoxSettings.boxesAsked, 0);  // quiet shows nothing
  EXPECT_FALSE(view->runCommandLine("\"no-such-program-kv.exe\" x", &code, false, false));
  EXPECT_EQ(messageBoxSettings.boxesAsked, 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "cannot run this command:");
  std::string text = messageBoxSettings.lastText;
  EXPECT_EQ(text.rfind("\"no-such-program-kv.exe\" x\n\nMake sure that application name", 0), 0u);
  EXPECT_NE(text.find("\n\nPATH="), std::string::npos);
  EXPECT_EQ(code, 7);
  messageBoxSettings = MessageBoxSettings{};
}

}  // namespace
