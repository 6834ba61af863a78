// view/tests/StartupLoadTest.cpp - the start-up single-text load: a stream read line by line
// into the store, and the box and exit of a text that cannot be opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/EngineNotifications.h"
#include "config/KNConfig.h"
#include "view/LoadHooks.h"
#include "view/StartupLoad.h"

namespace {

std::string lastCaption;
int captureBox(const char*, const char* caption, unsigned) {
  lastCaption = caption;
  return IDOK;
}

class StartupLoadTest : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    textStore.clear();
    lastCaption.clear();
    engineNotifications.messageBox = captureBox;
    makeViews(1);
    view(0).store = &textStore;
  }
  void TearDown() override {
    resetEngineNotifications();
    textStore.clear();
    std::remove(kFile);
    ViewListFixture::TearDown();
  }
  static constexpr const char* kFile = "startup-load-test.snap";
};

TEST_F(StartupLoadTest, SnapfileIsReadLineByLine) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  std::fputs(":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\n    one\n    two\n\n:file:\nb.txt\nthree\n\n", f);
  std::fclose(f);
  EXPECT_EQ(loadStartupText(&view(0), nullptr, kFile), 0);
  EXPECT_EQ(textStore.blockCount(), 3);
  EXPECT_EQ(std::string(textStore.blockAt(2)->line(1)), "b.txt ");
  EXPECT_EQ(loadCounters.lines, 10u);
  EXPECT_EQ(view(0).multiText, 1);
  EXPECT_EQ(lastCaption, "");
}

TEST_F(StartupLoadTest, MissingTextEndsTheProgramAfterItsBox) {
  int rc = loadStartupText(&view(0), nullptr, "\"no-such-file.snap\"");
  EXPECT_TRUE(startupLoadEnds(rc));
  EXPECT_EQ(startupExitCode(rc), 0);
  EXPECT_EQ(lastCaption, "file not found");
  EXPECT_EQ(textStore.blockCount(), 0);
}

TEST_F(StartupLoadTest, RawSnapfileRecordsBecomeBlocks) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  // Record contents are taken by size, so a content line that looks like a record stays text.
  std::fputs(":snapfile zmt,1.0.7,raw,lprefix=:file:\n:file: size=15\na.txt\none\n:file: two\n"
             ":file: size=5\nb.txt\nthree", f);
  std::fclose(f);
  ASSERT_EQ(view(0).fastLoadRawSnapfile(kFile, 0), 0);
  ASSERT_EQ(textStore.blockCount(), 3);
  // The prefix lines' attributes are taken into the blocks and blanked.
  EXPECT_EQ(blockText(*textStore.blockAt(1)).substr(15), "|a.txt |one |:file: two ");
  EXPECT_EQ(blockText(*textStore.blockAt(2)).substr(14), "|b.txt |three ");
  EXPECT_EQ(textStore.blockAt(2)->size, 5);
}

TEST_F(StartupLoadTest, FastLoadRefusesSnapfilesNotWrittenRaw) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  std::fputs(":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\n", f);
  std::fclose(f);
  EXPECT_EQ(view(0).fastLoadRawSnapfile(kFile, 0), 9);
  EXPECT_EQ(logLine(0), "[note] please use zmt snapto with -raw option.");
  EXPECT_EQ(logLine(1), "[error] error: cannot fast load non raw snapfiles.");
  EXPECT_EQ(textStore.blockCount(), 0);
}

}  // namespace
