// search/tests/SearchPassTest.cpp - the pass over a store's selected texts: which lines it
// reports, which texts it skips, when it asks to give way and where it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../textstore/tests/StoreTestSupport.h"
#include "search/SearchPass.h"
#include "search/SearchQuery.h"
#include "search/ViewState.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"

namespace {

// Lines: 0 header; a.txt 1..6 (foo on 3 and 5); b.txt 7..10 (foo on 9); c.txt 11..14 (none).
constexpr const char* kThreeTexts =
    ":snapfile zmt,1.0.7,lprefix=:file:\n"
    ":file:\na.txt\nfoo one\nbar\nfoo two\n\n"
    ":file:\nb.txt\nfoo three\n\n"
    ":file:\nc.txt\nnothing\n\n";

// What the sink saw: the hits as "line#number", the give-way questions, and the texts it
// refuses and the question that answers true.
struct Recorder {
  std::vector<int> refusedTexts;
  uint32_t stopAtQuestion = 0;  // 0 never
  std::string hits;
  uint32_t questions = 0;

  static bool selects(void* context, int textIndex) {
    for (int t : static_cast<Recorder*>(context)->refusedTexts)
      if (t == textIndex) return false;
    return true;
  }
  static void hit(void* context, int64_t line, uint32_t hitNumber) {
    auto* recorder = static_cast<Recorder*>(context);
    if (!recorder->hits.empty()) recorder->hits += ' ';
    recorder->hits += std::to_string(line) + "#" + std::to_string(hitNumber);
  }
  static bool giveWay(void* context) {
    auto* recorder = static_cast<Recorder*>(context);
    return ++recorder->questions == recorder->stopAtQuestion;
  }
  SearchPassSink sink() {
    SearchPassSink s;
    s.selects = selects;
    s.hit = hit;
    s.giveWay = giveWay;
    s.context = this;
    return s;
  }
};

struct SearchPassFixture : ::testing::Test {
  void SetUp() override { codePage.select(1252); }
  void load(const std::string& stream) {
    ASSERT_EQ(feedLines(store, stream), 0);
    ASSERT_EQ(store.finishLoad(), 0);
  }
  void parse(const char* mask) {
    buildFoldTable(fold, false, true, true);
    char work[kParseBufferChars + 1];
    MaskError error;
    ASSERT_EQ(parseSearchMask(mask, false, &query, fold, true, work, &error), 0);
  }
  TextStore store;
  SearchQuery query;
  FoldTable fold;
};

TEST_F(SearchPassFixture, ReportsTheHitsOfTheSelectedTexts) {
  struct Case {
    const char* name;
    const char* mask;
    std::vector<int> refused;
    const char* hits;
    uint32_t count;
    uint32_t searched;  // lines of the texts that took part, with names and closing lines
  } cases[] = {
      {"every text", "foo", {}, "3#1 5#2 9#3", 3, 14},
      {"first text left out", "foo", {1}, "9#1", 1, 8},
      {"all left out", "foo", {1, 2, 3}, "", 0, 0},
      {"operators", "foo NOT two", {}, "3#1 9#2", 2, 14},
      {"no hit", "absent", {}, "", 0, 14},
  };
  load(kThreeTexts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parse(c.mask);
    Recorder recorder;
    recorder.refusedTexts = c.refused;
    MatchContext match;
    SearchPassResult result = runSearchPass(store, query, fold, match, recorder.sink());
    EXPECT_EQ(recorder.hits, c.hits);
    EXPECT_EQ(result.hits, c.count);
    EXPECT_EQ(result.linesSearched, c.searched);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(recorder.questions, 0u);  // fewer lines than one poll step
  }
}

TEST_F(SearchPassFixture, GivesWayOnlyAtItsPollStep) {
  // One text of 3,000 lines "foo N": 3,003 lines with the name, the blank and the closing line.
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\nlong.txt\n";
  for (int i = 0; i < 3000; ++i) stream += "foo " + std::to_string(i) + "\n";
  load(stream);
  parse("foo");
  struct Case {
    const char* name;
    bool canGiveWay;
    uint32_t stopAtQuestion;
    uint32_t questions;
    uint32_t searched;
    bool stopped;
  } cases[] = {
      {"never asked to stop", true, 0, 2, 0, false},
      {"stops at the first question", true, 1, 1, kSearchPassPollLines, true},
      {"stops at the second question", true, 2, 2, 2 * kSearchPassPollLines, true},
      {"no give-way", false, 1, 0, 0, false},
  };
  uint32_t allLines = 0;
  for (int t = 1; t <= store.lastBlockIndex(); ++t) allLines += store.blockAt(t)->lineCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    recorder.stopAtQuestion = c.stopAtQuestion;
    SearchPassSink sink = recorder.sink();
    if (!c.canGiveWay) sink.giveWay = nullptr;
    MatchContext match;
    SearchPassResult result = runSearchPass(store, query, fold, match, sink);
    EXPECT_EQ(recorder.questions, c.questions);
    EXPECT_EQ(result.stopped, c.stopped);
    EXPECT_EQ(result.linesSearched, c.stopped ? c.searched : allLines);
    // Every hit up to the stop was reported, and counted alike.
    EXPECT_EQ(result.hits, static_cast<uint32_t>(std::count(recorder.hits.begin(),
                                                            recorder.hits.end(), '#')));
  }
}

TEST(SearchPass, HitBarCellsScaleWithTheStore) {
  struct Case {
    const char* name;
    int32_t barSize;
    int64_t line, lines;
    int cell;  // -1 none set
  } cases[] = {
      {"first line", 100, 0, 1000, 0},
      {"middle", 100, 505, 1000, 50},
      {"last line", 100, 999, 1000, 99},
      {"beyond the store", 100, 1000, 1000, -1},
      {"no bar", 0, 5, 1000, -1},
      {"no lines", 100, 5, 0, -1},
      {"bar beyond the reserve", 5000, 999, 1000, ViewState::kHitBarReserved - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewState state;
    state.hitBarSize = c.barSize;
    markHitBarCell(state, c.line, c.lines);
    int set = -1;
    for (int i = 0; i < ViewState::kHitBarReserved; ++i)
      if (state.hitBarCells[i]) set = i;
    EXPECT_EQ(set, c.cell);
  }
}

}  // namespace
