// view/tests/ReloadViewTest.cpp - a view around the reload: its top line kept inside its text when
// texts before it grow, the reload of one text failing with the old text kept, and
// the file monitor poll that reloads a growing file and stops when it stays quiet, and that
// shows its text unfiltered when the view was filtered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ViewTestViews.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/FolderParams.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"
#include "view/ViewFilter.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kFolder = "reload-view-folder";

void write(const std::string& name, const std::string& bytes, const char* mode) {
  FILE* f = std::fopen(name.c_str(), mode);
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void touch(const std::string& name, int seconds) {
  fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(seconds));
}

int logged(const char* text) {
  int n = 0;
  for (int i = 0; i < 100; ++i)
    if (std::strstr(messageLogLine(i), text)) ++n;
  return n;
}

std::string storeLines() {
  std::string out;
  for (int32_t i = 0; i < textStore.lineCount(); ++i) out += std::string(textStore.lineText(i)) + "|";
  return out;
}

class ReloadViewTest : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    textStore.clear();
    std::error_code ignored;
    fs::remove_all(kFolder, ignored);
    fs::create_directories(kFolder);
    write(path("a.txt"), "alpha 1\n", "wb");
    write(path("b.txt"), "beta 1\nbeta 2\nbeta 3\nbeta 4\n", "wb");
    char root[600];
    ASSERT_EQ(loadStartupFolderText(LoadViewSink{}, kFolder, true, root, sizeof root), 0);
    ASSERT_EQ(textStore.blockCount(), 3);
    makeViews(1);
    view(0).store = &textStore;
    view(0).rows = 10;
  }
  void TearDown() override {
    resetWalkInput();
    textStore.clear();
    std::error_code ignored;
    fs::remove_all(kFolder, ignored);
    ViewListFixture::TearDown();
  }
  static std::string path(const char* name) { return std::string(kFolder) + "/" + name; }
  static TextBlock* text(int i) { return textStore.blockAt(i); }
};

TEST_F(ReloadViewTest, TopLineStaysInsideItsTextWhenTextsBeforeItGrow) {
  TextBlock* b = text(2);
  view(0).state.topline = b->firstLine + 3;  // on "beta 2"
  write(path("a.txt"), "alpha 2\nalpha 3\nalpha 4\n", "ab");
  touch(path("a.txt"), 5);
  EXPECT_EQ(view(0).reloadTexts(1, nullptr, nullptr, 0, false), 1);
  EXPECT_EQ(view(0).state.topline, b->firstLine + 3);
  EXPECT_STREQ(textStore.lineText(view(0).state.topline), "beta 2 ");
  EXPECT_EQ(view(0).topLineBlock, 0) << "the remembered pair is cleared";
  EXPECT_EQ(logged("[info] 1 files reloaded."), 1);
}

TEST_F(ReloadViewTest, ReloadOfOneTextKeepsTheOldTextOnFailure) {
  TextBlock* b = text(2);
  std::string before = storeLines();
  std::remove(path("b.txt").c_str());
  EXPECT_EQ(view(0).reloadText(b), 0);
  EXPECT_EQ(storeLines(), before);
  EXPECT_EQ(logged("failed to reload: "), 1);

  write(path("b.txt"), "beta new\n", "wb");
  EXPECT_EQ(view(0).reloadText(b), 1);
  EXPECT_STREQ(b->line(2), "beta new ");
  EXPECT_EQ(logged("reloaded: "), 1);
}

TEST_F(ReloadViewTest, FileMonitorReloadsAGrowingFileAndStopsWhenQuiet) {
  TextBlock* b = text(2);
  std::string name = b->name;
  view(0).startFileMonitor(name.c_str(), 300);
  config.fileMonitorMaxWait = 60000;
  write(path("b.txt"), "beta 5\n", "ab");  // only the size tells: the time may stay
  view(0).fileMonitorTick();
  EXPECT_STREQ(b->line(6), "beta 5 ");
  EXPECT_EQ(logged("filemon: running"), 1);
  EXPECT_EQ(view(0).state.topline, view(0).clampLine(b->firstLine - 5));
  EXPECT_TRUE(view(0).isMonitoring());

  // Nothing changed and the quiet period is over: one last reload, then the monitor is off.
  config.fileMonitorMaxWait = 0;
  view(0).fileMonitorTick();
  EXPECT_EQ(logged("file monitor stops, no changes for 0 msec."), 1);
  EXPECT_FALSE(view(0).isMonitoring());

  // A monitored name that no text has turns the monitor off.
  view(0).startFileMonitor("no-such-text.txt", 300);
  view(0).fileMonitorTick();
  EXPECT_EQ(logged("filemon: no matching file: "), 1);
  EXPECT_FALSE(view(0).isMonitoring());
}

TEST_F(ReloadViewTest, FileMonitorClosesTheFilterAndStandsOnItsText) {
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "alpha more\n";
  write(path("a.txt"), lines, "ab");
  touch(path("a.txt"), 5);
  ASSERT_EQ(view(0).reloadTexts(1, nullptr, nullptr, 0, false), 1);
  TextBlock* b = text(2);
  int32_t expected = static_cast<int32_t>(view(0).clampLine(b->firstLine - 5));
  ASSERT_GT(expected, 0) << "the text stands below the first rows";
  view(0).state.topline = 0;
  copyString(view(0).state.findQuery.maskText, "alpha", static_cast<int>(sizeof view(0).state.findQuery.maskText));
  ASSERT_EQ(view(0).openFilter(1, true), 0);
  ASSERT_EQ(fvupdate(&view(0), true, false, 0), 0);
  ASSERT_NE(view(0).filterMode(false), 0);

  // Nothing changed: the poll goes on, but the view is back on the monitored text.
  view(0).startFileMonitor(b->name, 300);
  config.fileMonitorMaxWait = 60000;
  view(0).fileMonitorTick();
  EXPECT_EQ(view(0).filterMode(false), 0);
  EXPECT_EQ(view(0).state.topline, expected);
  EXPECT_TRUE(view(0).isMonitoring());
  view(0).stopFileMonitor();
}

}  // namespace
