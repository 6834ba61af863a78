// base/tests/EngineGlobalsTest.cpp - the user agent, option spellings, the trace callback and
// the engine shutdown's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineMessageTest.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/SpecialChars.h"
#include "base/StringTable.h"

namespace {

// Tests the process-wide settings behind the engine: the user agent text, option matching, the
// switch queries and the trace callback. The functions under test read or change globals such as
// currentToolOptions, specialChars and engine, so the tests set a known state first and put it
// back at the end. The user agent test also shows that a name set by AgentNameScope lasts only as
// long as the scope object.
TEST(EngineGlobals, UserAgent) {
  setUserAgent(nullptr);
  EXPECT_STREQ(getUserAgent(), "Zamtool/1.9.5 (windows)");
  {
    AgentNameScope scope("filter");
    EXPECT_STREQ(getUserAgent(), "Zamtool/1.9.5 (zmt filter, windows)");
  }
  EXPECT_STREQ(getUserAgent(), "Zamtool/1.9.5 (windows)");
  std::string longName(60, 'n');
  {
    AgentNameScope scope(longName.c_str());
    EXPECT_LE(std::strlen(getUserAgent()), 89u);
    EXPECT_NE(std::strstr(getUserAgent(), std::string(39, 'n').c_str()), nullptr);
  }
  const char* agent = "Kavrin/1.7.3 (Windows)";
  setUserAgent(agent);
  EXPECT_EQ(getUserAgent(), agent);  // the override itself, unchanged
  setUserAgent(nullptr);
}

// An exact option matches, as does one followed by "=" and a value. An extra s at either end also
// matches and turns slash escapes on, and a leading u turns linux syntax on. Matching therefore
// has side effects, which the two extra columns check. An option without a dash never matches in
// this table.
TEST(EngineGlobals, IsOptionSpellings) {
  struct Case {
    const char* argument;
    const char* option;
    bool result;
    bool slashes;  // slash escapes switched on
    bool linux;    // linux syntax switched on
  } cases[] = {
      {"-where", "-where", true, false, false},
      {"-where=x", "-where", true, false, false},
      {"-wheres", "-where", true, true, false},
      {"-swhere", "-where", true, true, false},
      {"-uwhere", "-where", true, false, true},
      {"-wher", "-where", false, false, false},
      {"-where", "where", false, false, false},
      {"where", "where", false, false, false},
      {"-other", "-where", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + " " + c.option);
    currentToolOptions.reset();
    // isOption may switch linux syntax on in this global, so it is saved and put back for the next
    // row.
    SpecialChars saved = specialChars;
    EXPECT_EQ(isOption(c.argument, c.option), c.result);
    EXPECT_EQ(currentToolOptions.slashPatterns != 0, c.slashes);
    EXPECT_EQ(specialChars.linuxSyntax == 1, c.linux);
    specialChars = saved;
  }
  currentToolOptions.reset();
}

TEST(EngineGlobals, SwitchQueries) {
  currentToolOptions.reset();
  EXPECT_TRUE(infoEnabled());
  currentToolOptions.noInfo = 1;
  EXPECT_FALSE(infoEnabled());
  currentToolOptions.noInfo = 0;
  currentToolOptions.quiet = 2;
  EXPECT_FALSE(infoEnabled());
  EXPECT_EQ(getQuietLevel(), 2);
  currentToolOptions.fastMode = 1;
  EXPECT_EQ(getZkxReadMode(), 1);
  currentToolOptions.bytesDone = 12345;
  EXPECT_EQ(getBytesDone(), 12345u);
  resetBytesDone();
  EXPECT_EQ(getBytesDone(), 0u);
  currentToolOptions.reset();
}

// The callback is a plain function pointer without a context argument, so the texts have to be
// collected in a variable at file level.
std::vector<std::string> traced;
void recordTrace(const char* text) { traced.push_back(text); }

TEST(EngineGlobals, TraceCallbackGetsFormattedText) {
  traced.clear();
  // No callback is set yet, so this call must be dropped without a trace: the count below is 2,
  // not 3.
  notifyTraceCallback("no callback %d", 1);
  engine.traceCallback = recordTrace;
  notifyTraceCallback("step %d of %s", 2, "three");
  // Longer than the formatting room: of 2000 characters 1024 arrive.
  std::string longText(2000, 'x');
  notifyTraceCallback("%s", longText.c_str());
  engine.traceCallback = nullptr;
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0], "step 2 of three");
  EXPECT_EQ(traced[1].size(), 1024u);
}

}  // namespace
