// view/tests/BlockContextRowTest.cpp - the block-context row of composition: the enclosing
// block of the line below the title row, the files a pattern applies to, how far upwards it
// looks, and the switches that keep the row away.
#include <cstdio>
#include <string>
#include <vector>

#include "ComposeTestSupport.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "resources/CommandIds.h"
#include "search/ContextMatchers.h"

namespace {

class BlockContextRow : public ComposeFixture {
protected:
  void SetUp() override {
    ComposeFixture::SetUp();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    KNConfig::setInt(ConfId::kAssist, 0);
    blockContextDisplay = true;
    ASSERT_EQ(compileContextPatterns(), 9);
  }
  void TearDown() override {
    blockContextDisplay = false;
    resetContextMatchers();
    ComposeFixture::TearDown();
  }
  // The block-context row for the top line (the row keeps no trailing blanks), "-" without one.
  std::string contextAt(int32_t top) {
    View& v = view(0);
    v.state.topline = top;
    v.recompose(1);
    if (!v.contextRowShown) return "-";
    std::string row = text(v, v.headerRowCount() + v.titleRowShown);
    EXPECT_EQ(std::string(v.contextText).substr(0, row.size()), row);
    return row;
  }
};

// Lines: 0 header, 1 ":file:", 2 "src\r.cpp", 3 struct Point {, 4 int x, 5 };, 6 int
// Reader..., 7 {, 8 return a, 9 }, 10 "", 11 ":file:", 12 "doc\notes.txt", 13 chapter 1, 14
// text, 15 "".
const std::vector<TestText> kSources = {
    {"src\\r.cpp",
     {"struct Point {", "  int x;", "};", "int Reader::load(int a)", "{", "  return a;", "}"}},
    {"doc\\notes.txt", {"chapter 1: Rivers", "the Nile"}},
};

TEST_F(BlockContextRow, EnclosingBlockOfTheLineBelowTheTitle) {
  load(kSources);
  struct Case {
    int32_t top;
    std::string context;
    int64_t line;  // where the block begins
  } cases[] = {
      {2, "struct Point {", 3},             // line 3 itself
      {3, "struct Point {", 3},             // line 4, inside the structure
      {6, "int Reader::load(int a) {", 6},  // line 7, the function's brace
      {7, "int Reader::load(int a) {", 6},
      {12, "-", -1},                        // a text no pattern applies to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    EXPECT_EQ(contextAt(c.top), c.context);
    EXPECT_EQ(view(0).contextLine, c.line);
  }
}

TEST_F(BlockContextRow, APatternForEveryFileWhenItsFilesAreBlank) {
  load(kSources);
  EXPECT_EQ(contextAt(13), "-");
  ASSERT_EQ(KNConfig::setString(ConfId::kContextPath11, " "), 0);  // the chapter pattern's files
  EXPECT_EQ(contextAt(13), "chapter 1: Rivers");
}

TEST_F(BlockContextRow, LooksUpwardsAsFarAsTheSetting) {
  std::vector<std::string> lines = {"struct Deep {"};
  for (int i = 0; i < 150; ++i) lines.push_back("  int field" + std::to_string(i) + ";");
  load({{"src\\deep.h", lines}});
  // Top line 140: the candidate line 141 lies 138 lines below the structure (line 3).
  ASSERT_EQ(KNConfig::setNumberString(ConfId::kContextLines, 100), 0);
  EXPECT_EQ(contextAt(140), "-");
  ASSERT_EQ(KNConfig::setNumberString(ConfId::kContextLines, 1000), 0);
  EXPECT_EQ(contextAt(140), "struct Deep {");
}

TEST_F(BlockContextRow, SwitchesKeepTheRowAway) {
  load(kSources);
  EXPECT_EQ(contextAt(3), "struct Point {");
  KNConfig::setInt(ConfId::kUseContext, 0);
  EXPECT_EQ(contextAt(3), "-");
  KNConfig::setInt(ConfId::kUseContext, 1);
  blockContextDisplay = false;
  EXPECT_EQ(contextAt(3), "-");
  blockContextDisplay = true;
  // A pattern emptied by a bad string is skipped; the others still find their blocks.
  ASSERT_EQ(KNConfig::setString(ConfId::kContextMatch3, "/struct"), 0);
  EXPECT_EQ(compileContextPattern(2, nullptr), 10);
  EXPECT_EQ(contextAt(3), "struct Point {");  // the class-or-struct pattern
  ASSERT_EQ(KNConfig::setString(ConfId::kContextMatch4, "/[frob]/"), 0);
  EXPECT_EQ(compileContextPattern(3, nullptr), 13);
  EXPECT_EQ(contextAt(3), "-");
}

// Settings / Reload Config File reads the changed file and compiles its patterns: the row
// shows what the pattern on disk now makes of the chapter line.
TEST_F(BlockContextRow, AReloadFromTheMenuCompilesThePatternsOfTheFile) {
  load(kSources);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "kv-context-reload.txt";
  const struct Step {
    const char* match;
    const char* context;
  } steps[] = {
      {"/chapter *: */[part4]/", "Rivers"},
      {"/chapter *: */[part2]/", "1"},
  };
  EXPECT_EQ(contextAt(13), "-");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.match);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "config-version 170\r\nctxv12path .txt\r\nctxv12match %s\r\n", step.match);
    std::fclose(file);
    config.setConfigPath(path.c_str());
    view(0).onCommand(CMD_RELOAD_CONFIG, 0, 0);
    EXPECT_STREQ(KNConfig::getString(ConfId::kContextMatch12), step.match);
    EXPECT_EQ(contextAt(13), step.context);
  }
  config.setConfigPath("");
  DeleteFileA(path.c_str());
}

}  // namespace
