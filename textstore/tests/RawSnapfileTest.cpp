// textstore/tests/RawSnapfileTest.cpp - the fast load of a snapfile written in raw form (records
// taken by size into blocks, a snapfile not written raw refused) and the cached-file walk
// callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "StoreTestSupport.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadRawSnapfile.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"

namespace {

class RawSnapfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    textStore.clear();
  }
  void TearDown() override {
    textStore.clear();
    std::remove(kFile);
  }
  static std::string logLine(int slot) { return messageLogLine(slot); }
  static constexpr const char* kFile = "raw-snapfile-test.snap";
};

TEST_F(RawSnapfileTest, RawSnapfileRecordsBecomeBlocks) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  // Record contents are taken by size, so a content line that looks like a record stays text.
  std::fputs(":snapfile zmt,1.0.7,raw,lprefix=:file:\n:file: size=15\na.txt\none\n:file: two\n"
             ":file: size=5\nb.txt\nthree", f);
  std::fclose(f);
  ASSERT_EQ(fastLoadRawSnapfile(&textStore, kFile, LoadViewSink{}), 0);
  ASSERT_EQ(textStore.blockCount(), 3);
  // The prefix lines' attributes are taken into the blocks and blanked.
  EXPECT_EQ(blockText(*textStore.blockAt(1)).substr(15), "|a.txt |one |:file: two ");
  EXPECT_EQ(blockText(*textStore.blockAt(2)).substr(14), "|b.txt |three ");
  EXPECT_EQ(textStore.blockAt(2)->size, 5);
}

TEST_F(RawSnapfileTest, FastLoadRefusesSnapfilesNotWrittenRaw) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  std::fputs(":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\n", f);
  std::fclose(f);
  EXPECT_EQ(fastLoadRawSnapfile(&textStore, kFile, LoadViewSink{}), 9);
  EXPECT_EQ(logLine(0), "[note] please use zmt snapto with -raw option.");
  EXPECT_EQ(logLine(1), "[error] error: cannot fast load non raw snapfiles.");
  EXPECT_EQ(textStore.blockCount(), 0);
}

TEST_F(RawSnapfileTest, CachedFilesAreListedThenDeletedAndCountedInTheContext) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  std::fputs("cached", f);
  std::fclose(f);
  CachedFileWalk walk;
  Coi listed(kFile);
  EXPECT_EQ(removeCachedFile(&walk, &listed), 0);
  EXPECT_EQ(logLine(0), std::string("[blue] ") + kFile + " (0 MB)");
  EXPECT_EQ(walk.files, 1);
  EXPECT_EQ(walk.bytes, 6);
  walk.remove = true;
  Coi deleted(kFile);
  EXPECT_EQ(removeCachedFile(&walk, &deleted), 0);
  EXPECT_EQ(logLine(0), std::string("[blue] deleted: ") + kFile);
  EXPECT_EQ(walk.files, 2);
  EXPECT_EQ(walk.bytes, 12);
  EXPECT_EQ(std::fopen(kFile, "rb"), nullptr);
}

}  // namespace
