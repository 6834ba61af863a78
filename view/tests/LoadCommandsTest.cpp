// view/tests/LoadCommandsTest.cpp - what the view adds to a load: the progress rows that reach
// the view through the buffer, the top line and tab size after an append, the path the URL
// dialog hands on and paths made relative.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/EngineGlobals.h"
#include "config/KNConfig.h"
#include "textstore/LoadHooks.h"
#include "textstore/TextStore.h"
#include "view/LoadCommands.h"
#include "view/LoadProgress.h"

namespace {

class LoadProgressTest : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    store.clear();
    store.loadBegin();
    installLoadHooks(&load, &store, false);
  }
  void TearDown() override {
    removeLoadHooks(&load);
    stopRequest.store(0);
    store.clear();
    ViewListFixture::TearDown();
  }

  TextStore store;
  StoreLoad load;
};

TEST_F(LoadProgressTest, ProgressRowsReachTheViewThroughTheBuffer) {
  makeViews(1);
  view(0).clientHeight = 400;
  view(0).lineHeight = 10;
  layoutLoadProgress(&view(0));
  load.view = viewLoadSink(&view(0));
  resetLoadTimers();
  EXPECT_EQ(onLoadProgress(&load, nullptr, 3, 120, 2, 1, "exe"), 0);
  // Without a worker the hook hands the rows to the view itself: row 400 / 4 / 10.
  EXPECT_EQ(std::string(view(0).screenRows[10] + 1),
            "          loading 3 files, 120 lines, 2 mb.     1 binary files skipped (exe).");
  EXPECT_EQ(view(0).colorRows[10][0], '2');
  layoutLoadProgress(nullptr);
}

// An append moves the view 3 lines above the first appended line and gives every view the guessed
// tab size; an append that finds nothing keeps the top line and says so in the log.
TEST_F(LoadProgressTest, AppendMovesTheViewAboveTheNewTexts) {
  removeLoadHooks(&load);
  tabGuess = TabGuess();  // the guess counts over the whole run
  makeViews(2);
  view(0).store = &store;
  std::string first, second;
  for (int i = 0; i < 20; ++i) first += "    first " + std::to_string(i) + "\n";
  for (int i = 0; i < 5; ++i) second += "        second " + std::to_string(i) + "\n";
  ScratchFile a(first, "kv-view-append-a.txt");
  ScratchFile b(second, "kv-view-append-b.txt");
  std::string empty = a.path + ".empty";
  ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));

  ASSERT_EQ(view(0).loadPath(a.path.c_str(), loadflag::kAppend, nullptr), 0);
  EXPECT_EQ(view(0).state.topline, 0);  // 3 lines above the first line stays at the first
  int64_t linesBefore = store.lineCount();
  ASSERT_EQ(view(0).loadPath(b.path.c_str(), loadflag::kAppend, nullptr), 0);
  int32_t top = view(0).state.topline;
  // The first text fills lines 0 to 22 (its record line, its name, 20 lines and an empty one);
  // the second one's record line is the fourth row of the view.
  EXPECT_EQ(linesBefore, 23);
  EXPECT_EQ(top, 20);
  EXPECT_STREQ(store.lineText(top + 3), ":file: ");
  EXPECT_EQ(view(0).state.tabSize, 4);
  EXPECT_EQ(view(1).state.tabSize, 4);

  clearMessageLog();
  EXPECT_EQ(view(0).loadPath(empty.c_str(), loadflag::kAppend, nullptr), 0);
  EXPECT_EQ(view(0).state.topline, top);
  EXPECT_EQ(logCount("[blue] no text files found to load."), 1);
  EXPECT_EQ(logCount("[note] directory empty, or contains binary files:"), 1);
  RemoveDirectoryA(empty.c_str());
}

// Opening or appending a folder without text says so; a fresh load that found nothing is left
// with the intro text alone, which is no text either.
TEST_F(LoadProgressTest, LoadingAFolderWithoutTextSaysSo) {
  struct Case {
    const char* name;
    int flags;
  } cases[] = {
      {"open", 0},
      {"append", loadflag::kAppend},
  };
  const char* kFolder = "load-empty-folder";
  CreateDirectoryA(kFolder, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    View& v = view(0);
    v.store = &store;
    v.messageLine[0] = 0;
    EXPECT_EQ(v.loadPath(kFolder, c.flags, nullptr), 0);
    EXPECT_STREQ(v.messageLine, "no text files found to load.");
    ASSERT_EQ(store.blockCount(), 2);
    EXPECT_STREQ(store.blockAt(1)->name, "// intro");
  }
  RemoveDirectoryA(kFolder);
  struct Count {
    const char* name;
    const char* stream;  // the store after the load
    int before;          // texts before it
    bool fresh;
    bool nothing;
  } counts[] = {
      {"fresh load of nothing: the intro", kIntroSnapText, 0, true, true},
      {"fresh load of one text", ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\nx\n\n", 0, true,
       false},
      {"append of nothing", ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\nx\n\n", 2, false,
       true},
      {"append next to the intro", kIntroSnapText, 0, false, false},
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(c.name);
    store.clear();
    ASSERT_EQ(feedLines(store, c.stream), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    EXPECT_EQ(loadBroughtNoText(store, c.before, c.fresh), c.nothing);
  }
}

TEST(EngineTexts, UrlDialogAddsHttpOnlyWithoutSchemeAndLocalPath) {
  struct Case {
    const char* typed;
    const char* path;
  } cases[] = {
      {"example.com/a.txt", "http://example.com/a.txt"},
      {"https://example.com/", "https://example.com/"},
      {"ftp://host/file", "ftp://host/file"},
      {"C:\\texts\\a.txt", "C:\\texts\\a.txt"},
      {"\\\\server\\share", "\\\\server\\share"},
      {".\\here.txt", ".\\here.txt"},
      {"/no/such/folder/a.txt", "/no/such/folder/a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    char out[600];
    urlDialogPath(c.typed, out, sizeof out);
    EXPECT_STREQ(out, c.path);
  }
}

TEST(EngineTexts, TypedFolderWinsOverTheHighlightedEntry) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;
    const char* selected;
    const char* path;
  } cases[] = {
      {"nothing typed", "", "(Z:)", "Z:\\", "Z:\\"},
      {"browser's own text", "(Z:)", "(Z:)", "Z:\\", "Z:\\"},
      {"browser's own text with blanks", " sub ", "sub", "Z:\\a\\sub", "Z:\\a\\sub"},
      {"full path typed", "Z:\\tmp\\texts", "(Z:)", "Z:\\", "Z:\\tmp\\texts"},
      {"forward slashes typed", "Z:/tmp/texts", "(Z:)", "Z:\\", "Z:/tmp/texts"},
      {"quoted path typed", "\"C:\\my texts\" ", "(Z:)", "Z:\\", "C:\\my texts"},
      {"network path typed", "\\\\server\\share", "(Z:)", "Z:\\", "\\\\server\\share"},
      {"relative name typed", "texts", "tmp", "Z:\\tmp", "Z:\\tmp\\texts"},
      {"relative below a root", "tmp", "(Z:)", "Z:\\", "Z:\\tmp"},
      {"typed into an empty box", "Z:\\a", "", "Z:\\", "Z:\\a"},
      {"full path typed behind the browser's text", "(Z:)Z:\\home\\me", "(Z:)", "Z:\\", "Z:\\home\\me"},
      {"name typed behind the browser's text", "subx", "sub", "Z:\\a\\sub", "Z:\\a\\sub\\subx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[600];
    EXPECT_TRUE(browsedPath(c.typed, c.shown, c.selected, out, sizeof out));
    EXPECT_STREQ(out, c.path);
  }
  char small[8];
  EXPECT_FALSE(browsedPath("Z:\\a\\long", "", "Z:\\", small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST(EngineTexts, PathsBecomeRelativeToTheWorkingFolder) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  char cwd[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  std::string folder = cwd;
  if (folder.back() == '\\') folder.pop_back();
  char path[600];
  std::snprintf(path, sizeof path, "%s\\sub\\a.txt", folder.c_str());
  makePathRelative(path);
  EXPECT_STREQ(path, "sub\\a.txt");
  std::snprintf(path, sizeof path, "%s\\", folder.c_str());
  makePathRelative(path);
  EXPECT_STREQ(path, ".");
}

}  // namespace
