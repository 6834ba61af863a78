// toolcmds/tests/ShutdownStepsTest.cpp - the engine shutdown releases this library's state once
// its steps are installed, and a second shutdown does no harm.
#include <gtest/gtest.h>

#include "base/EngineShutdown.h"
#include "toolcmds/ContextRing.h"
#include "toolcmds/ToolCommands.h"

namespace {

TEST(ToolCommandShutdown, ReleasesTheContextRingTwiceWithoutHarm) {
  EngineShutdownHooks saved = engineShutdownHooks;
  installToolCommandShutdown();
  EXPECT_NE(engineShutdownHooks.releaseContextRing, nullptr);
  EXPECT_EQ(engineShutdownHooks.freeAllVars, &freeAllVars);
  EXPECT_EQ(engineShutdownHooks.releaseUnbufferedBlock, &releaseUnbufferedBlock);

  contextRing.slots[3] = new char[ContextRing::kSlotSize];
  contextRing.used[3] = true;
  contextRing.writeIndex = 4;
  unsigned char digest[16];
  (void)md5OfFileUnbuffered("ShutdownStepsTest.missing", digest, false);  // may reserve the block
  shutdownEngine();
  EXPECT_EQ(contextRing.slots[3], nullptr);
  EXPECT_FALSE(contextRing.used[3]);
  EXPECT_EQ(contextRing.writeIndex, 0);
  shutdownEngine();
  EXPECT_EQ(contextRing.slots[3], nullptr);
  engineShutdownHooks = saved;
}

}  // namespace
