// config/tests/OnStatementsTest.cpp - "on key" statements: the check, the listing and the
// take-over into hotkey controls and scripts.
#include <string>

#include "ConfigTestSupport.h"
#include "base/StringTable.h"

namespace {

using OnStatementsTest = ConfigFixture;

// Modifiers must stand in alphabetical order, so "alt+ctrl+shift+f12" passes and "shift+ctrl+q"
// does not. Key names are case-sensitive, as "F5" shows, and a key with a modifier needs a command
// after it.
TEST_F(OnStatementsTest, ParseOnKey) {
  const std::string longWord = "key " + std::string(82, 'a') + " x";
  struct Case {
    const char* statement;
    bool valid;
    int flags;
    const char* log;
  } cases[] = {
      {"key ctrl+q run x", true, 0, ""},
      {"key q", true, 0, ""},
      {"key alt+ctrl+shift+f12 x", true, 0, ""},
      {"key num5down x", true, 1, ""},
      {"key xbutton9up\r\n  x", true, 0, ""},
      {"key shift+ctrl+q x", false, 0, "[note] ... use ctrl+shift instead (alphabetical)."},
      {"key ctrl+home x", false, 0, "[note] unsupported key: \"key ctrl+home\""},
      {"key F5 x", false, 0, "[note] unsupported key: \"key F5\""},
      {"key ctrl+q", false, 0, "[error] error: wrong command syntax: key ctrl+q"},
      {"key ctrl+", false, 0, "[error] error: wrong command syntax: key ctrl+"},
      {"key win+q x", false, 0, "[note] ... use ctrl or shift."},
      {"mouse q x", false, 0, "[blue] use on key instead"},
      {"time 00:00 background first", true, 0, ""},  // the timed statements' scan checks it
      {"key", false, 0, "[error] error: wrong command syntax: key"},
      {longWord.c_str(), false, 0, "[error] error: wrong command syntax: key aaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // lastLog() must show a message of this row, not one left by the row before.
    clearMessageLog();
    int flags = 0;
    EXPECT_EQ(config.parseOnKey(c.statement, &flags), c.valid);
    EXPECT_EQ(flags, c.flags);
    // An empty log text means that the messages are not checked, not that there must be none.
    if (c.log[0]) {
      // Only the beginning is compared, since the messages may go on with the statement, as for
      // the word of 82 letters.
      EXPECT_TRUE(strBegins(lastLog().c_str(), c.log)) << lastLog();
    }
  }
  clearMessageLog();
  // Two messages come from this statement. The table above sees only the last one, the hint, so
  // the error logged before it is looked up here. The flags pointer may be null.
  config.parseOnKey("key shift+ctrl+q x", nullptr);
  EXPECT_TRUE(logged("[error] error: wrong modifier sequence: shift+ctrl"));
}

TEST_F(OnStatementsTest, ListOnKeyCommands) {
  config.listOnKeyCommands();
  EXPECT_EQ(lastLog(), "[note] no on key commands found.");
  // Entries are stored without the leading "on"; the listing puts it back and turns each run of
  // blanks and tabs into one blank.
  ASSERT_EQ(config.onStatements->addEntry("key q  run\tthis"), 0);
  clearMessageLog();
  config.listOnKeyCommands();
  EXPECT_TRUE(logged("[note] list of on key commands:"));
  EXPECT_TRUE(logged("[blue] on key q run this"));
}

// Control i has its fields from 1000 + 5 * i, script j from 1265 + 3 * j. With control 0 taken,
// the first statement goes to control 1 (1005 to 1009) and script 0 (1265, 1266), the second to
// control 2, whose key is 1014, and script 1, whose text is 1269.
TEST_F(OnStatementsTest, TakeOver) {
  ASSERT_EQ(config.onStatements->addEntry("key ctrl+q\r\n   run a\r\n     run b"), 0);
  ASSERT_EQ(config.onStatements->addEntry("key f5 run c"), 0);
  config.setvar(1000, "1");  // control 0 is in use
  EXPECT_EQ(config.takeOverAllOnKeys(), 2);
  EXPECT_TRUE(logged("[blue] taking over \"on key\" scripts:"));
  EXPECT_TRUE(logged("[blue] 1 (1/0)"));
  EXPECT_STREQ(config.getvar(1005), "3");
  // The control calls its script by id, so this value must equal the one in 1265.
  EXPECT_STREQ(config.getvar(1008), "1");
  EXPECT_STREQ(config.getvar(1009), "ctrl+q");
  EXPECT_STREQ(config.getvar(1265), "1");
  // The indent of the first line, three blanks, is taken off the whole body: "run b" had five and
  // keeps two.
  EXPECT_STREQ(config.getvar(1266),
               "// script was copied from \"on key ctrl+q\" in the config file.\r\n"
               "// please remove or out-comment \"on key ctrl+q\" in the config.\r\n"
               "run a\r\n  run b");
  EXPECT_STREQ(config.getvar(1014), "f5");
  EXPECT_STREQ(config.getvar(1269), "// script was copied from \"on key f5\" in the config file.\r\n"
                                    "// please remove or out-comment \"on key f5\" in the config.\r\n"
                                    "run c");
  // taken over before
  EXPECT_EQ(config.takeOverOnKey("key ctrl+q run a"), 1);
  EXPECT_EQ(config.takeOverOnKey("mouse q"), 9);
  EXPECT_EQ(config.takeOverOnKey(("key " + std::string(191, 'k')).c_str()), 10);
}

TEST_F(OnStatementsTest, TakeOverNeedsAControlAndAScript) {
  for (int i = 0; i < Config::kControls; ++i) config.setvar(1000 + 5 * i, "1");
  EXPECT_EQ(config.takeOverOnKey("key q run"), 2);
  // The search for a control failed with 2, and no script slot was filled.
  EXPECT_STREQ(config.getvar(1265), "");
  config.setvar(1000, "");
  // Every script slot holds a script that a control calls (the last two slots share an id).
  for (int j = 0; j < Config::kScripts; ++j) {
    // Each slot needs an id that some control calls, or it would count as free. Control 0 stays
    // empty, which leaves one control fewer to call them, so the ids start again at 1 at the end.
    std::string id = std::to_string(j < Config::kControls - 1 ? j + 1 : 1);
    config.setvar(1265 + 3 * j, id.c_str());
    if (j < Config::kControls - 1) config.setvar(1000 + 5 * (j + 1) + 3, id.c_str());
  }
  EXPECT_EQ(config.takeOverOnKey("key q run"), 3);
  // Control 0 was free but must stay empty when no script slot is found, or it would hold a key
  // without a script.
  EXPECT_STREQ(config.getvar(1000), "");
}

}  // namespace
