// toolcmds/tests/ShutdownStepsTest.cpp - the engine shutdown releases every library's state in
// its fixed order, traces each step, and a second shutdown does no harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../base/tests/EngineMessageTest.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "base/ToolOptions.h"
#include "toolcmds/ContextRing.h"
#include "toolcmds/EngineShutdown.h"
#include "toolcmds/ListCommands.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {

// Engine messages are caught only after catchMessages(); before that they reach the log.
class EngineShutdown : public EngineMessageTest {
protected:
  // The base class sets up first, then its callback is taken out again so that messages land in
  // the log, which loggedLines() reads. Clearing the log keeps lines of earlier tests out of the
  // comparison.
  void SetUp() override {
    EngineMessageTest::SetUp();
    engine.MessageCallback = nullptr;
    engine.traceMode = false;
    clearMessageLog();
  }
  // traceMode and createdDirs are global, so a test that ends early must not leave them set for
  // the next one.
  void TearDown() override {
    EngineMessageTest::TearDown();
    engine.traceMode = false;
    createdDirs.resetEntries();
  }
  // Walks from the highest slot down to 0, because the oldest line sits in the highest slot: the
  // trace test expects shutdown.1 first. Empty slots are skipped, and "|" goes only between lines.
  static std::string loggedLines() {
    std::string all;
    for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot) {
      const char* line = messageLogLine(slot);
      if (line[0]) all += std::string(all.empty() ? "" : "|") + line;
    }
    return all;
  }
};

TEST_F(EngineShutdown, ReleasesEveryLibrarysStateAndRunsTwiceWithoutHarm) {
  contextRing.slots[3] = new char[ContextRing::kSlotSize];
  contextRing.used[3] = true;
  contextRing.writeIndex = 4;
  engine.numberText = static_cast<char*>(std::malloc(16));
  ASSERT_EQ(createdDirs.addEntry("c:\\made\\here"), 0);
  unsigned char digest[16];
  (void)md5OfFileUnbuffered("ShutdownStepsTest.missing", digest, false);  // may reserve the block
  // The context dump's composition buffer and the sorted list output.
  char before[32768] = "one\ntwo\n";
  currentToolOptions.justResultCode = 1;
  // The text is 8 characters long and "hit" is 3. The call is made for its side effect: it leaves
  // a work buffer behind, which the size check below confirms before the shutdown has to release
  // it.
  EXPECT_EQ(dumpcontext(before, 8, 8, "hit", 3, nullptr, nullptr, nullptr, false, false, false), 0);
  currentToolOptions.justResultCode = 0;
  EXPECT_GT(contextWorkBufferSize(), 0);
  Coi listed("listed.txt");
  ASSERT_EQ(toolRun.listOutput.addSorted(listed, 'N', false), 0);
  ASSERT_EQ(archiveFindings.lines.addEntry("a collected line"), 0);
  ASSERT_EQ(archiveFindings.staleArchives.addEntry("stale.zip"), 0);
  shutdownEngine();
  EXPECT_EQ(contextWorkBufferSize(), 0);
  EXPECT_EQ(toolRun.listOutput.numberOfEntries(), 0);
  EXPECT_EQ(archiveFindings.lines.numberOfEntries(), 0);
  EXPECT_EQ(archiveFindings.staleArchives.numberOfEntries(), 0);
  EXPECT_EQ(contextRing.slots[3], nullptr);
  EXPECT_FALSE(contextRing.used[3]);
  EXPECT_EQ(contextRing.writeIndex, 0);
  EXPECT_EQ(engine.numberText, nullptr);
  EXPECT_EQ(createdDirs.numberOfEntries(), 0);
  // The second run meets null pointers, empty tables and a write index of 0. A step that kept a
  // stale pointer would free it twice here.
  shutdownEngine();
  EXPECT_EQ(contextRing.slots[3], nullptr);
  EXPECT_EQ(engine.numberText, nullptr);
}

TEST_F(EngineShutdown, TraceModeLogsEachStep) {
  engine.traceMode = true;
  shutdownEngine();
  EXPECT_EQ(loggedLines(),
            "[blue] shutdown.1 lists|[blue] shutdown.2 contextdump|[blue] shutdown.3 fileset|"
            "[blue] shutdown.4 redirects|[blue] shutdown.5 cache|[blue] shutdown.6 connections|"
            "[blue] shutdown.7 parmtokens|[blue] shutdown.8 buffers|[blue] shutdown.9 chain|"
            "[blue] shutdown.10 contextring|[blue] shutdown.11 strings|[blue] shutdown.12 vars|"
            "[blue] shutdown.13 createddirs|[blue] shutdown.14 unbuffered|[blue] shutdown.15 sockets");
}

TEST_F(EngineShutdown, CreatedDirsWarnOnlyWithVerbose) {
  struct Case {
    const char* name;
    bool entries;
    int verbose;
    const char* messages;
  } cases[] = {
      {"empty table is silent", false, 1, "note: cache cleared."},
      {"entries at verbose 0 are emptied silently", true, 0, "note: cache cleared."},
      {"entries at verbose 1 warn", true, 1,
       "note: cache cleared.|warn: createddirs list has remaining entries:"},
  };
  catchMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shutdown of the case before has emptied the table, so a case starts with exactly the
    // entry it adds itself.
    if (c.entries) {
      ASSERT_EQ(createdDirs.addEntry("c:\\made\\here"), 0);
    }
    currentToolOptions.verbose = c.verbose;
    testing::internal::CaptureStdout();
    shutdownEngine();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(takeMessages(), c.messages);
    // The message carries only the heading; the path itself goes to stdout. It must appear there
    // just when there is an entry and verbose is at least 1, so the case with verbose 0 prints
    // nothing although its entry is dropped.
    EXPECT_EQ(printed.find("c:\\made\\here") != std::string::npos, c.entries && c.verbose >= 1);
    EXPECT_EQ(createdDirs.numberOfEntries(), 0);
  }
}

}  // namespace
