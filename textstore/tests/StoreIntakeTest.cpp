// textstore/tests/StoreIntakeTest.cpp - the store intake thread of a folder load: the store it fills
// is the one the direct path fills, a full store and a stop end the load within one block and
// keep what was stored, and appends keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/LoadHooks.h"

namespace {

constexpr int kSmallBlock = 9000;  // a hand-over every few lines

class StoreIntakeTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    store.clear();
    begin(false);
  }
  void TearDown() override {
    (void)stopStoreIntake(&load);
    setStoreIntakeBlockBytes(&load, 0);
    removeLoadHooks(&load);
    engine.stopRequest.store(0);
    currentToolOptions.snapLines = 0;
    store.clear();
  }
  void begin(bool append) {
    store.loadBegin();
    load.snapHeaderState = append ? 2 : 1;
    installLoadHooks(&load, &store, append);
  }
  // One record: header, name, the content lines and the empty closing line, as the walk gives
  // them. The first result that is not 0.
  int record(const std::string& name, const std::vector<std::string>& lines) {
    int rc = onSnapLine(&load, ":file:", 0, true);
    if (rc == 0) rc = onSnapLine(&load, name.c_str(), 0, true);
    for (const std::string& line : lines) {
      if (rc == 0) rc = onSnapLine(&load, (line + "\n").c_str(), 0, false);
    }
    if (rc == 0) rc = onSnapLine(&load, "", 0, true);
    return rc;
  }
  // The names of the store's texts, in store order.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 1; i < store.blockCount(); ++i) out.push_back(store.blockAt(i)->name ? store.blockAt(i)->name : "");
    return out;
  }
  TextStore store;
  StoreLoad load;
};

std::vector<std::string> contentOf(int i) {
  std::vector<std::string> lines;
  for (int k = 0; k < i % 7; ++k) lines.push_back("line " + std::to_string(k) + " of " + std::to_string(i));
  if (i % 5 == 0) lines.push_back(std::string(5000, 'x'));  // cut at 4096
  if (i % 3 == 0) lines.push_back("crlf end\r");
  return lines;
}

TEST_F(StoreIntakeTest, StoreIsTheOneTheDirectPathFills) {
  // A fresh load and an append, once straight into the store and once through the intake with
  // blocks of the usual size and small ones: the same lines in the same order.
  auto loadTwice = [&](bool intake, int blockBytes) {
    store.clear();
    setStoreIntakeBlockBytes(&load, blockBytes);
    for (int pass = 0; pass < 2; ++pass) {
      begin(pass == 1);
      if (intake) {
        EXPECT_TRUE(startStoreIntake(&load));
      }
      if (pass == 1) {
        EXPECT_EQ(onSnapLine(&load, kDefaultSnapHeader, 0, true), 0);
      }
      for (int i = 0; i < 60; ++i) EXPECT_EQ(record("p" + std::to_string(pass) + "-" + std::to_string(i), contentOf(i)), 0);
      EXPECT_EQ(stopStoreIntake(&load), 0);
      EXPECT_EQ(store.finishLoad(), 0);
    }
    return storeText(store);
  };
  std::string direct = loadTwice(false, 0);
  EXPECT_NE(direct.find("p1-59"), std::string::npos);
  EXPECT_LT(direct.find("p0-59"), direct.find("p1-0"));
  for (int blockBytes : {0, kSmallBlock, 50000}) {
    SCOPED_TRACE(blockBytes);
    EXPECT_EQ(loadTwice(true, blockBytes), direct);
  }
}

TEST_F(StoreIntakeTest, FullStoreEndsTheLoadWithinOneBlockAndSaysItOnce) {
  setStoreIntakeBlockBytes(&load, kSmallBlock);
  ASSERT_TRUE(startStoreIntake(&load));
  int given = 0;
  int rc = 0;
  for (; given < 600 && rc == 0; ++given) {
    currentToolOptions.snapLines = given;
    rc = record("f" + std::to_string(given), {"text"});
  }
  EXPECT_EQ(rc, kLoadStopped);
  // 251 texts fit; the walk learns of it at its next line, at most the blocks in flight (four
  // of records of 4 lines and at least 70 bytes) later.
  EXPECT_LE(given, 251 + 4 * kSmallBlock / 70 + 1);
  EXPECT_TRUE(load.counters.loadStopped);
  EXPECT_EQ(engine.stopRequest.load(), 1);
  EXPECT_EQ(onSnapLine(&load, "more", 0, true), kLoadStopped);
  EXPECT_EQ(stopStoreIntake(&load), kLoadStopped);
  // The counts are those of the record that found the store full, whatever the walk reports.
  EXPECT_EQ(load.counters.lines, 251u);
  EXPECT_EQ(onLoadProgress(&load, nullptr, 900, 900, 0, 0, ""), kLoadStopped);
  EXPECT_EQ(engine.stopRequest.load(), 1);
  ASSERT_EQ(store.finishLoad(), 0);
  std::vector<std::string> kept = names();
  ASSERT_EQ(kept.size(), 251u);
  EXPECT_EQ(kept.front(), "f0");
  EXPECT_EQ(kept.back(), "f250");
  EXPECT_EQ(logCount("the text store is full: 251 texts kept"), 1);
}

TEST_F(StoreIntakeTest, StopKeepsEveryLineGivenBeforeIt) {
  setStoreIntakeBlockBytes(&load, kSmallBlock);
  ASSERT_TRUE(startStoreIntake(&load));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(record("s" + std::to_string(i), contentOf(i)), 0);
  engine.stopRequest.store(1);
  EXPECT_EQ(record("late", {"never"}), kLoadStopped);
  EXPECT_EQ(stopStoreIntake(&load), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  std::vector<std::string> kept = names();
  ASSERT_EQ(kept.size(), 40u);
  EXPECT_EQ(kept.back(), "s39");
  EXPECT_EQ(store.blockAt(40)->lineCount, static_cast<uint32_t>(3 + contentOf(39).size()));
}

TEST_F(StoreIntakeTest, NoIntakeInFastLoadOrWithoutATarget) {
  config.fastLoad = 1;
  EXPECT_FALSE(startStoreIntake(&load));
  config.fastLoad = 0;
  EXPECT_FALSE(startStoreIntake(nullptr));
  load.loadTarget = nullptr;
  EXPECT_FALSE(startStoreIntake(&load));
  EXPECT_EQ(drainStoreIntake(&load), 0);
  EXPECT_EQ(stopStoreIntake(&load), 0);
}

}  // namespace
