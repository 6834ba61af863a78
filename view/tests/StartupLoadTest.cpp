// view/tests/StartupLoadTest.cpp - the start-up loads into a view: a stream read line by line
// into the store, the box and exit of a text that cannot be opened, and a folder that holds no
// text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "textstore/LoadHooks.h"
#include "view/LoadCommands.h"
#include "view/LoadProgress.h"
#include "view/StartupLoad.h"
#include "view/StartupSteps.h"
#include "vfs/FileCache.h"

namespace {

std::string lastCaption;
int captureBox(const char*, const char* caption, unsigned) {
  lastCaption = caption;
  return IDOK;
}

// A line of the message log holds the text.
bool logContains(const char* text) {
  for (int slot = 0; slot < MessageLog::kSlots; ++slot)
    if (std::strstr(messageLogLine(slot), text)) return true;
  return false;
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
    (void)fileCache.drop(kNamed);
    std::remove(kNamed);
    ViewListFixture::TearDown();
  }
  static constexpr const char* kFile = "startup-load-test.snap";
  static constexpr const char* kNamed = "startup-load-named.txt";  // a file named at start
};

// The figures the loaders without progress rows of their own report become the view's rows:
// the counts in row 7, or in row 9 below the speed row with "showspeed", and a raw snapfile's
// counts in row 7 with its colours kept.
TEST_F(StartupLoadTest, LoaderFiguresBecomeProgressRows) {
  char speed[View::kRowChars + 1];
  loadSpeedRow(speed, sizeof speed, 3, 12345, 2000);
  struct Case {
    const char* name;
    bool showSpeed;
    struct {
      int32_t kind, files;
      uint32_t lines, megabytes;
      int64_t elapsedMs;
      bool newSecond;
    } figures;
    std::string row7, colors7, row9;
  } cases[] = {
      {"text", false, {loadfigures::kText, 2, 12345, 3, 2000, true},
       "   2 files, 12345 lines, 3 mb", std::string(70, '2'), "before"},
      {"text with speed, a new second", true, {loadfigures::kText, 2, 12345, 3, 2000, true},
       speed, std::string(200, 'g'), "   2 files, 12345 lines, 3 mb"},
      {"text with speed, the same second", true, {loadfigures::kText, 2, 12345, 3, 2000, false},
       "before", "x", "   2 files, 12345 lines, 3 mb"},
      {"raw snapfile", true, {loadfigures::kSnapfile, 4, 0, 5, 0, false}, "   4 files, 5 mb", "x", "before"},
  };
  const LoadViewSink sink = viewLoadSink(&view(0));
  ASSERT_TRUE(sink.showFigures);
  int32_t savedSpeed = KNConfig::getInt(ConfId::kShowSpeed);
  auto figures = std::make_unique<LoadFigures>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row : {7, 9}) {
      view(0).setScreenLine(row, "before", false, 0, 0);
      view(0).setScreenColors(row, "x", 0);
    }
    KNConfig::setInt(ConfId::kShowSpeed, c.showSpeed ? 1 : 0);
    *figures = LoadFigures();
    figures->kind = c.figures.kind;
    figures->files = c.figures.files;
    figures->lines = c.figures.lines;
    figures->megabytes = c.figures.megabytes;
    figures->elapsedMs = c.figures.elapsedMs;
    figures->newSecond = c.figures.newSecond;
    sink.showFigures(sink.context, *figures);
    EXPECT_EQ(std::string(view(0).screenRows[7] + 1), c.row7);
    EXPECT_EQ(std::string(view(0).colorRows[7]), c.colors7);
    EXPECT_EQ(std::string(view(0).screenRows[9] + 1), c.row9);
  }
  KNConfig::setInt(ConfId::kShowSpeed, savedSpeed);
}

TEST_F(StartupLoadTest, SnapfileIsReadLineByLine) {
  FILE* f = std::fopen(kFile, "wb");
  ASSERT_TRUE(f);
  std::fputs(":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\n    one\n    two\n\n:file:\nb.txt\nthree\n\n", f);
  std::fclose(f);
  EXPECT_EQ(loadStartupText(&view(0), nullptr, kFile), 0);
  EXPECT_EQ(textStore.blockCount(), 3);
  EXPECT_EQ(std::string(textStore.blockAt(2)->line(1)), "b.txt ");
  EXPECT_TRUE(logContains(" files, 10 lines, "));  // the lines the reader counted
  EXPECT_EQ(view(0).multiText, 1);
  EXPECT_EQ(lastCaption, "");
}

// With "snapautoreload" a snapfile's texts whose files changed since it was written are read
// again right after the load; without it they stay as the snapfile holds them.
TEST_F(StartupLoadTest, SnapfileTextsAreReloadedWhenAsked) {
  const char* source = "startup-load-source.txt";
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    textStore.clear();
    FILE* s = std::fopen(source, "wb");
    ASSERT_TRUE(s);
    std::fputs("fresh 1\nfresh 2\n", s);
    std::fclose(s);
    FILE* f = std::fopen(kFile, "wb");
    ASSERT_TRUE(f);
    std::fprintf(f, ":snapfile zmt,1.0.7,lprefix=:file:\n:file: mtime=1000 size=4\n%s\nold\n\n", source);
    std::fclose(f);
    KNConfig::setInt(ConfId::kSnapAutoReload, on ? 1 : 0);  // "snapautoreload"
    EXPECT_EQ(loadStartupText(&view(0), nullptr, kFile), 0);
    ASSERT_EQ(textStore.blockCount(), 2);
    EXPECT_EQ(std::string(textStore.blockAt(1)->line(2)), on ? "fresh 1 " : "old ");
    EXPECT_EQ(textStore.check(), 0);
  }
  std::remove(source);
}

TEST_F(StartupLoadTest, MissingTextEndsTheProgramAfterItsBox) {
  int rc = loadStartupText(&view(0), nullptr, "\"no-such-file.snap\"");
  EXPECT_TRUE(startupLoadEnds(rc));
  EXPECT_EQ(startupExitCode(rc), 0);
  EXPECT_EQ(lastCaption, "file not found");
  EXPECT_EQ(textStore.blockCount(), 0);
}

// A folder that brings no text leaves the intro text, and the view says why it shows nothing;
// a folder with a text says nothing of the kind.
TEST_F(StartupLoadTest, FolderWithoutTextSaysSo) {
  struct Case {
    const char* name;
    const char* file;     // a file put into the folder, or none
    const char* content;  // its bytes
    bool nothing;         // the load brought no text
  } cases[] = {
      {"an empty folder", nullptr, nullptr, true},
      {"a folder of one binary file", "b.bin", "\x01\x02\x00\x03\xff\xfe\x00\x00", true},
      {"a folder with a text", "a.txt", "one line\n", false},
  };
  const char* kFolder = "startup-load-folder";
  const char* kNothing = "no text files found to load.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateDirectoryA(kFolder, nullptr);
    std::string file = c.file ? std::string(kFolder) + "\\" + c.file : "";
    if (c.file) {
      FILE* f = std::fopen(file.c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(c.content, 1, 8, f);
      std::fclose(f);
    }
    textStore.clear();
    clearMessageLog();
    view(0).messageLine[0] = 0;
    EXPECT_EQ(loadStartupFolder(&view(0), kFolder, true), 0);
    if (c.file) std::remove(file.c_str());
    RemoveDirectoryA(kFolder);
    EXPECT_EQ(lastCaption, "");
    EXPECT_EQ(loadBroughtNoText(textStore, 0, true), c.nothing);
    if (c.nothing) {
      ASSERT_EQ(textStore.blockCount(), 2);
      EXPECT_STREQ(textStore.blockAt(1)->name, "// intro");
      EXPECT_STREQ(view(0).messageLine, kNothing);
      EXPECT_TRUE(logContains("[note] directory empty, or contains binary files:"));
    } else {
      EXPECT_STRNE(view(0).messageLine, kNothing);
      EXPECT_FALSE(logContains("directory empty"));
    }
  }
}

// A file named alone at start is probed before its load, which keeps its object in the file
// cache without the probe's handle; the load then opens the file for its fill and stores every
// line of it, a small file and one larger than a fill's reads.
TEST_F(StartupLoadTest, FileNamedAtStartIsLoadedWithItsLines) {
  for (int lines : {3, 400000}) {
    SCOPED_TRACE(lines);
    textStore.clear();
    std::string bytes;
    for (int i = 0; i < lines; ++i) bytes += "line " + std::to_string(i) + " of the named file\n";
    FILE* f = std::fopen(kNamed, "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    char rest[1024];
    std::snprintf(rest, sizeof rest, "%s", kNamed);
    LoadChoice choice;
    ASSERT_EQ(chooseInitialLoad(rest, sizeof rest, &choice), 0);
    ASSERT_EQ(choice.load, StartLoad::kFolder);
    EXPECT_FALSE(choice.argumentIsFolder);
    EXPECT_EQ(loadStartupFolder(&view(0), rest, choice.argumentIsFolder), 0);
    (void)fileCache.drop(kNamed);
    std::remove(kNamed);
    const TextBlock* text = nullptr;
    for (int b = 0; b < textStore.blockCount(); ++b)
      if (const char* name = textStore.blockAt(b)->name; name && std::strstr(name, kNamed)) text = textStore.blockAt(b);
    ASSERT_TRUE(text);
    // The text's own lines follow the record's frame.
    uint32_t first = 0;
    while (first < text->lineCount && std::string(text->line(static_cast<int32_t>(first))) != "line 0 of the named file ")
      ++first;
    ASSERT_GE(text->lineCount, first + static_cast<uint32_t>(lines)) << "first line at " << first;
    int wrong = 0;
    for (int i = 0; i < lines; ++i) {
      std::string expected = "line " + std::to_string(i) + " of the named file ";
      if (text->line(static_cast<int32_t>(first) + i) != expected && wrong++ < 3)
        ADD_FAILURE() << "line " << i << ": [" << text->line(static_cast<int32_t>(first) + i) << "]";
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(textStore.check(), 0);
  }
}

}  // namespace
