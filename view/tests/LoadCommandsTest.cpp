// view/tests/LoadCommandsTest.cpp - what the view adds to a load: the progress rows it makes of
// the walk's figures, the top line and tab size after an append, the path the URL
// dialog hands on and paths made relative.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/EngineGlobals.h"
#include "base/Strings.h"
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
    engine.stopRequest.store(0);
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
  resetLoadTimers(load.timers);
  EXPECT_EQ(onLoadProgress(&load, nullptr, 3, 120, 2, 1, "exe"), 0);
  // Without a worker the hook hands the rows to the view itself: row 400 / 4 / 10.
  EXPECT_EQ(std::string(view(0).screenRows[10] + 1),
            "          loading 3 files, 120 lines, 2 mb.     1 binary files skipped (exe).");
  EXPECT_EQ(view(0).colorRows[10][0], '2');
  layoutLoadProgress(nullptr);
}

// The view lays the walk's figures out as its progress rows: the counts a quarter down the view
// (row 400 / 4 / 10), green around their first period; the speed two rows below when a new
// second began and "showspeed" is on; the root and the filters of a walk over two roots below
// that; then one row for every new file of the steps (only the folder of one just opened, a long
// path cut from the left at a folder), from the top of the path area (rows 13 to 21) again when
// it is full.
TEST_F(LoadProgressTest, WalkFiguresBecomeRowsAndColours) {
  makeViews(1);
  view(0).clientHeight = 400;
  view(0).lineHeight = 10;
  view(0).charWidth = 0;
  layoutLoadProgress(&view(0));
  const std::string counts = "          loading 3 files, 120 lines, 2 mb.";
  const std::string countColors = std::string(48, '2') + std::string(50, 'g') + std::string(22, '2');
  auto green = [](const std::string& text) { return std::string(text.size(), 'g'); };
  auto filterColors = [](const std::string& text) {
    return std::string(24, 'g') + std::string(text.size() - 24, '8');
  };
  char speed[View::kRowChars + 1];
  loadSpeedRow(speed, sizeof speed, 10, 5000, 3500);
  // 110 characters, more than the 100 a row shows without a character width: the last 97 from
  // the next backslash on.
  std::string longPath = "C:\\top";
  for (int i = 0; i < 12; ++i) longPath += "\\folder" + std::to_string(i);
  longPath += "\\x.txt";
  const std::string longShown =
      "          ...\\folder1\\folder2\\folder3\\folder4\\folder5\\folder6\\folder7\\folder8\\folder9"
      "\\folder10\\folder11\\x.txt";

  struct Row {
    int row;
    std::string text, colors;
  };
  struct Step {
    const char* name;
    bool justOpened;
  };
  struct Case {
    const char* name;
    bool showSpeed, loadStart;
    uint32_t lines, skipped;
    bool newSecond;
    const char *root, *fileMasks, *dirMasks;  // two roots when root is given
    std::vector<Step> steps;
    std::vector<Row> rows;  // every other row of the first 30 stays empty
  } cases[] = {
      {"counts without lines", false, true, 0, 0, true, nullptr, nullptr, nullptr, {},
       {{10, "          loading 3 files, 2 mb.",
         std::string(37, '2') + std::string(50, 'g') + std::string(33, '2')}}},
      {"counts with skipped binary files", false, true, 120, 1, false, nullptr, nullptr, nullptr, {},
       {{10, counts + "     1 binary files skipped (exe).", countColors}}},
      {"speed without showspeed", false, true, 120, 0, true, nullptr, nullptr, nullptr, {},
       {{10, counts, countColors}}},
      {"speed in a new second", true, true, 120, 0, true, nullptr, nullptr, nullptr, {},
       {{10, counts, countColors}, {12, speed, green(speed)}}},
      {"speed in the same second", true, true, 120, 0, false, nullptr, nullptr, nullptr, {},
       {{10, counts, countColors}}},
      {"two roots with a file filter", false, true, 120, 0, false, "C:\\top", "*.txt", "",
       {{"C:\\top\\a.txt", false}},
       {{10, counts, countColors},
        {13, "          root   folder: C:\\top", filterColors("          root   folder: C:\\top")},
        {14, "          file   filter: *.txt", filterColors("          file   filter: *.txt")},
        {15, "          C:\\top\\a.txt", green("          C:\\top\\a.txt")}}},
      {"two roots with every file and a subfolder filter", false, true, 120, 0, false, "D:\\", "*", "sub", {},
       {{10, counts, countColors},
        {13, "          root   folder: D:\\", filterColors("          root   folder: D:\\")},
        {14, "          subdir filter: sub", filterColors("          subdir filter: sub")}}},
      {"new files of the steps", false, true, 120, 0, false, nullptr, nullptr, nullptr,
       {{"C:\\top\\a.txt", false},
        {"C:\\top\\a.txt", false},
        {"C:\\top\\new\\b.txt", true},
        {longPath.c_str(), false}},
       {{10, counts, countColors},
        {13, "          C:\\top\\a.txt", green("          C:\\top\\a.txt")},
        {14, "          C:\\top\\new", green("          C:\\top\\new")},
        {15, longShown, green(longShown)}}},
      // The load goes on: the same file is not shown again, the next ones fill rows 16 to 21 and
      // then 13 again.
      {"a full path area", false, false, 120, 0, false, nullptr, nullptr, nullptr,
       {{longPath.c_str(), false}, {"p1", false}, {"p2", false}, {"p3", false}, {"p4", false}, {"p5", false},
        {"p6", false}, {"p7", false}},
       {{10, counts, countColors},
        {13, "          p7", green("          p7")},
        {16, "          p1", green("          p1")},
        {17, "          p2", green("          p2")}, {18, "          p3", green("          p3")},
        {19, "          p4", green("          p4")}, {20, "          p5", green("          p5")},
        {21, "          p6", green("          p6")}}},
  };
  int32_t savedSpeed = KNConfig::getInt(ConfId::kShowSpeed);
  auto figures = std::make_unique<LoadFigures>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row = 0; row < 30; ++row) {
      view(0).setScreenLine(row, "", false, 0, 0);
      view(0).setScreenColors(row, "", 0);
    }
    KNConfig::setInt(ConfId::kShowSpeed, c.showSpeed ? 1 : 0);
    *figures = LoadFigures();
    figures->kind = loadfigures::kWalk;
    figures->loadStart = c.loadStart;
    figures->files = 3;
    figures->lines = c.lines;
    figures->megabytes = 2;
    figures->skipped = c.skipped;
    copyString(figures->skippedKinds, "exe", sizeof figures->skippedKinds);
    figures->newSecond = c.newSecond;
    figures->speedLines = 5000;
    figures->elapsedMs = 3500;
    figures->rootCount = c.root ? 2 : 1;
    if (c.root) {
      copyString(figures->root, c.root, sizeof figures->root);
      copyString(figures->fileMasks, c.fileMasks, sizeof figures->fileMasks);
      copyString(figures->dirMasks, c.dirMasks, sizeof figures->dirMasks);
    }
    for (const Step& step : c.steps) {
      LoadFigures::Step& s = figures->steps[figures->stepCount++];
      copyString(s.name, step.name, sizeof s.name);
      s.justOpened = step.justOpened;
    }
    showWalkFigures(&view(0), *figures);
    for (int row = 0; row < 30; ++row) {
      std::string text, colors;
      for (const Row& r : c.rows) {
        if (r.row == row) text = r.text, colors = r.colors;
      }
      EXPECT_EQ(std::string(view(0).screenRows[row] + 1), text) << "row " << row;
      EXPECT_EQ(std::string(view(0).colorRows[row]), colors) << "row " << row;
    }
  }
  KNConfig::setInt(ConfId::kShowSpeed, savedSpeed);
  layoutLoadProgress(nullptr);
}

// An append moves the view 3 lines above the first appended line and gives every view the guessed
// tab size; an append that finds nothing keeps the top line and says so in the log.
TEST_F(LoadProgressTest, AppendMovesTheViewAboveTheNewTexts) {
  removeLoadHooks(&load);
  loadRunState.tabGuess = TabGuess();  // the guess counts over the whole run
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
