// scripts/tests/ScriptsTest.cpp - clipboard automation switches, the command-running count,
// script id allocation and external commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/MessageLog.h"
#include "controls/MessageBox.h"
#include "scripts/BusyGuard.h"
#include "config/ClipControl.h"
#include "view/View.h"

namespace {

// Exercises ClipControl's switches and defaults, the running count kept by BusyGuard, and
// View::runCommandLine with real child processes started through cmd. The count and the message
// box settings are globals, so the tests that touch them bring them back: guards by leaving their
// scope, the settings by assigning a default-constructed value. The command tests read results
// through the exit code variable, the return value and the recorded message box.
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
    // A fresh object per row keeps one row's switch from leaking into the next.
    auto control = std::make_unique<ClipControl>();
    c.set(*control);
    EXPECT_EQ(control->anyActive(), c.active);
    // Clearing the object the row has just changed shows that its switch no longer counts
    // afterwards.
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
  EXPECT_EQ(userCommandRuns.running, 0);
  {
    // Two guards in one scope must give 2, so this is a count and not a flag; the closing brace
    // destroys both and brings it back to 0.
    BusyGuard outer;
    BusyGuard inner;
    EXPECT_EQ(userCommandRuns.running, 2);
  }
  EXPECT_EQ(userCommandRuns.running, 0);
}

TEST(RunCommandLine, ProgramsStartAndReportTheirExit) {
  auto view = std::make_unique<View>();
  int code = 0;
  EXPECT_TRUE(view->runCommandLine("cmd /c exit 3", &code, true, true));
  EXPECT_EQ(code, 3);
  // The leading -min is not taken as the program name: cmd still runs and its 4 comes back.
  EXPECT_TRUE(view->runCommandLine("-min cmd /c exit 4", &code, true, true));
  EXPECT_EQ(code, 4);
  // With the third argument false the start still succeeds, but code becomes -1 instead of 5.
  EXPECT_TRUE(view->runCommandLine("cmd /c exit 5", &code, false, true));
  EXPECT_EQ(code, -1);
}

TEST(RunCommandLine, AProgramThatCannotStart) {
  auto view = std::make_unique<View>();
  messageBoxSettings = MessageBoxSettings{};
  messageBoxSettings.answer = IDOK;
  // 7 is a marker: a failed start must leave it alone, unlike the -1 above.
  int code = 7;
  EXPECT_FALSE(view->runCommandLine("no-such-program-kv.exe x", &code, false, true));
  EXPECT_EQ(messageBoxSettings.boxesAsked, 0);  // quiet shows nothing
  EXPECT_FALSE(view->runCommandLine("\"no-such-program-kv.exe\" x", &code, false, false));
  EXPECT_EQ(messageBoxSettings.boxesAsked, 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "cannot run this command:");
  std::string text = messageBoxSettings.lastText;
  // rfind with position 0 tests for a prefix, so the message has to open with the command line as
  // given, quotes included.
  EXPECT_EQ(text.rfind("\"no-such-program-kv.exe\" x\n\nMake sure that application name", 0), 0u);
  EXPECT_NE(text.find("\n\nPATH="), std::string::npos);
  EXPECT_EQ(code, 7);
  messageBoxSettings = MessageBoxSettings{};
}

}  // namespace
