// base/tests/EngineGlobalsTest.cpp - the user agent, option spellings, the trace callback and
// the engine shutdown's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineMessageTest.h"
#include "base/EngineGlobals.h"
#include "base/EngineShutdown.h"
#include "base/MessageLog.h"
#include "base/SpecialChars.h"
#include "base/StringTable.h"

namespace {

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

std::vector<std::string> traced;
void recordTrace(const char* text) { traced.push_back(text); }

TEST(EngineGlobals, TraceCallbackGetsFormattedText) {
  traced.clear();
  notifyTraceCallback("no callback %d", 1);
  engine.traceCallback = recordTrace;
  notifyTraceCallback("step %d of %s", 2, "three");
  std::string longText(2000, 'x');
  notifyTraceCallback("%s", longText.c_str());
  engine.traceCallback = nullptr;
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0], "step 2 of three");
  EXPECT_EQ(traced[1].size(), 1024u);
}

// Records which hooked step ran, in order.
std::string ran;
void step(const char* name) { ran += std::string(ran.empty() ? "" : " ") + name; }

class EngineShutdown : public EngineMessageTest {
protected:
  void SetUp() override {
    EngineMessageTest::SetUp();
    saved_ = engineShutdownHooks;
    ran.clear();
    clearMessageLog();
  }
  void TearDown() override {
    engineShutdownHooks = saved_;
    traceMode = false;
    createdDirs.resetEntries();
    EngineMessageTest::TearDown();
  }
  static void installRecorders() {
    EngineShutdownHooks& h = engineShutdownHooks;
    h.freeEngineLists = [] { step("lists"); };
    h.freeContextDump = [] { step("contextdump"); };
    h.freeFileSet = [] { step("fileset"); };
    h.resetRedirectMap = [] { step("redirects"); };
    h.clearFileCache = [](const char* reason) { step((std::string("cache:") + reason).c_str()); };
    h.closeConnections = [](const char* reason) { step((std::string("connections:") + reason).c_str()); };
    h.deleteParameterTokens = [] { step("parmtokens"); };
    h.freeCommandBuffers = [] { step("buffers"); };
    h.freeCommandChain = [] { step("chain"); };
    h.releaseContextRing = [] { step("contextring"); };
    h.emptyStringTable = [] { step("strings"); };
    h.freeAllVars = [] { step("vars"); };
    h.releaseUnbufferedBlock = [] { step("unbuffered"); };
    h.clearTcpSysInit = [] { step("tcpsysinit"); };
    h.cleanupSockets = [] { step("sockets"); };
  }
  static std::string loggedSteps() {
    std::string all;
    for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot) {
      const char* line = messageLogLine(slot);
      if (line[0]) all += std::string(all.empty() ? "" : "|") + line;
    }
    return all;
  }

private:
  EngineShutdownHooks saved_;
};

TEST_F(EngineShutdown, StepsRunInOrderAndTwiceWithoutHarm) {
  installRecorders();
  engine.numberText = static_cast<char*>(std::malloc(16));
  shutdownEngine();
  EXPECT_EQ(engine.numberText, nullptr);
  const char* order =
      "lists contextdump fileset redirects cache:sd connections:sd parmtokens buffers chain "
      "contextring strings vars unbuffered tcpsysinit sockets";
  EXPECT_EQ(ran, order);
  ran.clear();
  shutdownEngine();
  EXPECT_EQ(ran, order);
  EXPECT_EQ(engine.numberText, nullptr);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(EngineShutdown, WithoutHooksNothingRuns) {
  engineShutdownHooks = EngineShutdownHooks{};
  shutdownEngine();
  shutdownEngine();
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(EngineShutdown, TraceModeLogsEachStep) {
  engineShutdownHooks = EngineShutdownHooks{};
  traceMode = true;
  shutdownEngine();
  EXPECT_EQ(loggedSteps(),
            "[blue] shutdown.1 lists|[blue] shutdown.2 contextdump|[blue] shutdown.3 fileset|"
            "[blue] shutdown.4 redirects|[blue] shutdown.5 cache|[blue] shutdown.6 connections|"
            "[blue] shutdown.7 parmtokens|[blue] shutdown.8 buffers|[blue] shutdown.9 chain|"
            "[blue] shutdown.10 contextring|[blue] shutdown.11 strings|[blue] shutdown.12 vars|"
            "[blue] shutdown.13 createddirs|[blue] shutdown.14 unbuffered|[blue] shutdown.15 sockets");
}

TEST_F(EngineShutdown, CreatedDirsWarnOnlyWithVerbose) {
  engineShutdownHooks = EngineShutdownHooks{};
  struct Case {
    const char* name;
    bool entries;
    int verbose;
    const char* messages;
  } cases[] = {
      {"empty table is silent", false, 1, ""},
      {"entries at verbose 0 are emptied silently", true, 0, ""},
      {"entries at verbose 1 warn", true, 1, "warn: createddirs list has remaining entries:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.entries) {
      ASSERT_EQ(createdDirs.addEntry("c:\\made\\here"), 0);
    }
    currentToolOptions.verbose = c.verbose;
    testing::internal::CaptureStdout();
    shutdownEngine();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(takeMessages(), c.messages);
    EXPECT_EQ(printed.find("c:\\made\\here") != std::string::npos, c.entries && c.verbose >= 1);
    EXPECT_EQ(createdDirs.numberOfEntries(), 0);
  }
}

TEST_F(EngineShutdown, ClearCacheGoesToTheInstalledStep) {
  clearCache(0, "xl2");  // nothing installed: nothing happens
  engineShutdownHooks.clearFileCache = [](const char* reason) { step(reason); };
  clearCache(0, "lr");
  EXPECT_EQ(ran, "lr");
}

}  // namespace
