// view/tests/LoadCommandsTest.cpp - what the view adds to a load: the progress rows that reach
// the view through the buffer, the path the URL dialog hands on and paths made relative.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/EngineGlobals.h"
#include "config/KNConfig.h"
#include "textstore/LoadHooks.h"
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
