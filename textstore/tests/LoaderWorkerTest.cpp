// textstore/tests/LoaderWorkerTest.cpp - the file loader on its worker thread: a folder walked
// into the store, and the load-limit question the worker posts and the waiting thread answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/FolderParams.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"
#include "textstore/TextStore.h"

namespace {

int boxes = 0;
int boxAnswer = IDNO;
DWORD boxThread = 0;
int countBox(const char*, const char*, unsigned) {
  ++boxes;
  boxThread = GetCurrentThreadId();
  return boxAnswer;
}

class LoaderWorkerTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    engineNotifications.messageBox = countBox;
    boxes = 0;
    boxAnswer = IDNO;
    boxThread = 0;
    folder_ = std::filesystem::current_path() / "loader-worker-test";
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_ / "sub");
    write("a.txt", "alpha\nbeta\n");
    write("sub/b.txt", "gamma\n");
  }
  void TearDown() override {
    resetEngineNotifications();
    engine.stopRequest.store(0);
    config.safeLoadLimitMb = 500;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((folder_ / name).string().c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // A load of the folder (or of a folder inside it) through the file loader's worker, fresh or
  // appended, as the load command runs it: its result.
  int loadFolder(bool append = false, const char* inside = nullptr) {
    resetWalkInput();
    if (!append) store.clear();
    StoreLoad load;
    beginStoreLoad(&load, &store, !append, append);
    installLoadHooks(&load, &store, append);
    std::string path = (inside ? folder_ / inside : folder_).string();
    int rc = runFileLoaderThreaded(load, path.c_str(), nullptr, append);
    return endStoreLoad(&load, &store, rc, true);
  }
  // The file names of the store's texts, joined by "|".
  std::string names() {
    std::string out;
    for (int i = 1; i < store.blockCount(); ++i) {
      std::string name = store.blockAt(i)->name ? store.blockAt(i)->name : "";
      out += (out.empty() ? "" : "|") + std::filesystem::path(name).filename().string();
    }
    return out;
  }

  std::filesystem::path folder_;
  TextStore store;
};

TEST_F(LoaderWorkerTest, FolderIsWalkedIntoTheStore) {
  EXPECT_EQ(loadFolder(), 0);
  EXPECT_EQ(names(), "a.txt|b.txt");
  EXPECT_EQ(boxes, 0);
  EXPECT_FALSE(loaderThreadActive());
}

// The start-up walk runs on its worker thread; what it counted there reaches the caller.
TEST_F(LoaderWorkerTest, TheStartupWalkGivesWhatItCountedOnItsWorker) {
  resetWalkInput();
  std::string text = "-dir \"" + folder_.string() + "\"";
  ASSERT_EQ(processFlatDirParms(nullptr, text.c_str(), 1), 0);
  store.clear();
  store.loadBegin();
  StoreLoad load;
  load.snapHeaderState = 1;
  installLoadHooks(&load, &store, false);
  WalkCounters counters;
  counters.files = 99;  // filled, not added to
  EXPECT_EQ(runDirWalkThreaded(load, 2, &counters), 0);
  removeLoadHooks(&load);
  (void)store.finishLoad();
  resetWalkInput();
  EXPECT_EQ(names(), "a.txt|b.txt");
  EXPECT_EQ(counters.files, 2);
  EXPECT_EQ(counters.folders, 2);
  EXPECT_FALSE(loaderThreadActive());
}

TEST_F(LoaderWorkerTest, AppendKeepsTheTextsAndAddsTheNewOnesBehind) {
  EXPECT_EQ(loadFolder(), 0);
  clearMessageLog();
  EXPECT_EQ(loadFolder(true, "sub"), 0);
  EXPECT_EQ(names(), "a.txt|b.txt|b.txt");
  EXPECT_EQ(logCount("load: append text"), 1);
  EXPECT_EQ(logCount("loaded 1 files, 1 lines,"), 1);
}

// UTF-16 texts are read reduced with "loadwchar" on; otherwise (and without a mark always)
// they are binary, and the summary says why they were left out.
TEST_F(LoaderWorkerTest, Utf16TextsLoadWithLoadwcharOrTheSummarySaysWhyNot) {
  // The summary counts the UTF-16 files met since the last summary: a load of the folder
  // without them ends what other tests of this process met.
  ASSERT_EQ(loadFolder(), 0);
  const std::string marked = std::string("\xFF\xFE", 2) + std::string("h\0i\0\r\0\n\0", 8);
  write("wide.txt", marked);
  write("bare.txt", std::string("n\0o\0 \0m\0a\0r\0k\0\n\0", 16));
  struct Case {
    const char* name;
    bool detect;
    const char* inside;  // a single file of the folder, or the folder
    const char* texts;
    int skippedNotes;    // "binary files skipped" lines
    int utf16Notes;      // "utf-16 files read as binary" lines
  } cases[] = {
      {"folder, detection off", false, nullptr, "a.txt|b.txt", 1, 1},
      {"folder, detection on", true, nullptr, "a.txt|b.txt|wide.txt", 1, 0},
      {"marked file, detection off", false, "wide.txt", "wide.txt", 0, 1},
      {"marked file, detection on", true, "wide.txt", "wide.txt", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUtf16Detection(c.detect);
    clearMessageLog();
    EXPECT_EQ(loadFolder(false, c.inside), 0);
    EXPECT_EQ(names(), c.texts);
    EXPECT_EQ(logCount("[note] 2 binary files skipped (.txt)."), c.skippedNotes && !c.detect ? 1 : 0);
    EXPECT_EQ(logCount("[note] 1 binary files skipped (.txt)."), c.skippedNotes && c.detect ? 1 : 0);
    EXPECT_EQ(logCount("[note] 1 utf-16 files read as binary: set \"loadwchar yes\" to load them as text."),
              c.utf16Notes);
    bool read = false;  // the marked text as its 8-bit line
    for (int32_t line = 0; line < store.lineCount(); ++line)
      read = read || std::string(store.lineText(line)).rfind("hi", 0) == 0;
    EXPECT_EQ(read, c.detect);
  }
  setUtf16Detection(false);
}

TEST_F(LoaderWorkerTest, LoadLimitQuestionOfTheWorkerIsAskedOnTheWaitingThread) {
  struct Case {
    const char* name;
    int answer;
    int result;
    const char* texts;
  } cases[] = {
      {"yes loads on", IDYES, 0, "a.txt|b.txt"},
      {"no keeps what was stored", IDNO, 1, "a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.safeLoadLimitMb = 0;
    boxes = 0;
    boxAnswer = c.answer;
    EXPECT_EQ(loadFolder(), c.result);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(boxThread, GetCurrentThreadId());
    EXPECT_EQ(names(), c.texts);
    EXPECT_EQ(engine.stopRequest.load(), 0);
  }
}

}  // namespace

// A fresh load checks its sources before it empties the store: when the path, or every path of
// a list, is not there, the first is named and nothing is loaded.
TEST_F(LoaderWorkerTest, SourcesAreCheckedBeforeAFreshLoad) {
  std::string folder = folder_.string(), file = (folder_ / "a.txt").string();
  std::string missing = (folder_ / "none.txt").string();
  std::string missing2 = (folder_ / "none2.txt").string();
  StringTable list, none;
  ASSERT_EQ(list.addEntry(missing.c_str()), 0);
  ASSERT_EQ(list.addEntry(file.c_str()), 0);
  ASSERT_EQ(none.addEntry(missing.c_str()), 0);
  ASSERT_EQ(none.addEntry(missing2.c_str()), 0);
  struct Case {
    const char* name;
    const char* path;
    StringTable* list;
    int rc;
    const char* missing;
  } cases[] = {
      {"folder", folder.c_str(), nullptr, 0, ""},
      {"file", file.c_str(), nullptr, 0, ""},
      {"missing file", missing.c_str(), nullptr, 9, missing.c_str()},
      {"list with a missing entry: the rest loads", "", &list, 0, ""},
      {"list of missing entries", "", &none, 9, missing.c_str()},
      {"web address without a server", "http://127.0.0.1:1/x.txt", nullptr, 9, "http://127.0.0.1:1/x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[LoaderWorker::kPathSize] = "x";
    EXPECT_EQ(checkLoadSources(LoadViewSink{}, c.path, c.list, out, sizeof out), c.rc);
    EXPECT_STREQ(out, c.missing);
  }
}
