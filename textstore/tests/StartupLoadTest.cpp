// textstore/tests/StartupLoadTest.cpp - the start-up loads without a view: a text read line by
// line (with the auto-reload note of a snapfile), a missing text, a folder text loaded through
// the worker, and a folder text the file set refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "StoreTestSupport.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "fileset/FolderParams.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"

namespace {

// Checks the two start-up loads, readStartupText for a single text and loadStartupFolderText for a
// folder, with an empty LoadViewSink in place of a view. Message boxes are redirected to
// captureBox, so a test can read the caption of the last box and an empty caption means that none
// was shown. Return codes of failed loads are judged through startupLoadEnds and startupExitCode,
// not by their raw value.
std::string lastCaption;
int captureBox(const char*, const char* caption, unsigned) {
  lastCaption = caption;
  return IDOK;
}

class StartupLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    textStore.clear();
    lastCaption.clear();
    // Installed before any load, since a real box would wait for a user; TearDown takes it out
    // again.
    engineNotifications.messageBox = captureBox;
  }
  void TearDown() override {
    resetEngineNotifications();
    resetWalkInput();
    textStore.clear();
    std::remove(kFile);
    std::error_code ignored;
    std::filesystem::remove_all(kFolder, ignored);
  }
  static void write(const char* name, const char* bytes) {
    FILE* f = std::fopen(name, "wb");
    ASSERT_TRUE(f);
    // Writes up to the first NUL, so this helper suits plain text only; binary mode keeps the line
    // feeds as given.
    std::fputs(bytes, f);
    std::fclose(f);
  }
  static constexpr const char* kFile = "startup-text-test.snap";
  static constexpr const char* kFolder = "startup-folder-test";
};

TEST_F(StartupLoadTest, TextIsReadLineByLineAndASnapfileMayAskForItsReload) {
  struct Case {
    const char* name;
    const char* bytes;
    bool autoReloadOn;
    // Counts block 0 too: a snapfile with two records gives 3.
    int blocks;
    bool autoReload;
  } cases[] = {
      {"snapfile, reload off", ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\none\n\n:file:\nb.txt\ntwo\n\n", false, 3, false},
      {"snapfile, reload on", ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\none\n\n", true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    textStore.clear();
    clearMessageLog();
    KNConfig::setInt(ConfId::kSnapAutoReload, c.autoReloadOn ? 1 : 0);
    write(kFile, c.bytes);
    // Starts as the opposite of the expected value, so the check below passes only if the load
    // writes the flag in both cases.
    bool autoReload = !c.autoReload;
    EXPECT_EQ(readStartupText(LoadViewSink{}, nullptr, kFile, &autoReload), 0);
    EXPECT_EQ(textStore.blockCount(), c.blocks);
    EXPECT_EQ(std::string(textStore.blockAt(1)->line(1)), "a.txt ");
    EXPECT_EQ(autoReload, c.autoReload);
    EXPECT_EQ(logCount("[blue] snapfile auto reload."), c.autoReload ? 1 : 0);
    // The summary counts the snapfile's texts.
    std::string summary = "loaded " + std::to_string(c.blocks - 1) + " files, ";
    EXPECT_EQ(logCount(summary.c_str()), 1);
    EXPECT_EQ(lastCaption, "");
  }
}

TEST_F(StartupLoadTest, MissingTextEndsTheProgramAfterItsBox) {
  int rc = readStartupText(LoadViewSink{}, nullptr, "\"no-such-file.snap\"", nullptr);
  EXPECT_TRUE(startupLoadEnds(rc));
  // The program is to end, yet with exit code 0, so a missing text is not reported to the caller
  // as a failure.
  EXPECT_EQ(startupExitCode(rc), 0);
  EXPECT_EQ(lastCaption, "file not found");
  EXPECT_EQ(textStore.blockCount(), 0);
}

TEST_F(StartupLoadTest, FolderTextIsLoadedAndGivesItsRoot) {
  std::filesystem::create_directories(std::filesystem::path(kFolder) / "sub");
  // The literal paths repeat the value of kFolder and have to change with it, or TearDown would
  // leave the files behind.
  write("startup-folder-test/a.txt", "alpha\n");
  write("startup-folder-test/sub/b.txt", "beta\n");
  char root[600];
  EXPECT_EQ(loadStartupFolderText(LoadViewSink{}, kFolder, true, root, sizeof root), 0);
  EXPECT_NE(std::string(root).find(kFolder), std::string::npos);
  // Block 0, a.txt and sub/b.txt: the load goes down into subfolders.
  EXPECT_EQ(textStore.blockCount(), 3);
  EXPECT_EQ(lastCaption, "");
}

TEST_F(StartupLoadTest, RefusedFolderTextEndsTheProgramAfterItsBox) {
  char root[600];
  int rc = loadStartupFolderText(LoadViewSink{}, "-nosuchoption .", false, root, sizeof root);
  EXPECT_TRUE(startupLoadEnds(rc));
  EXPECT_EQ(startupExitCode(rc), 0);
  EXPECT_EQ(lastCaption, "Kavrin: wrong parameters");
  // The buffer was never initialised here, so a refused load must itself set it to an empty
  // string.
  EXPECT_STREQ(root, "");
}

}  // namespace
