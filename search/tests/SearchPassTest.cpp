// search/tests/SearchPassTest.cpp - the pass over a store's selected texts: which lines it
// reports, which texts it skips, when it asks to give way and where it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../textstore/tests/StoreTestSupport.h"
#include "search/FilterView.h"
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
  // Block indexes of the texts to leave out, counted from 1 as the store counts its texts.
  std::vector<int> refusedTexts;
  uint32_t stopAtQuestion = 0;  // 0 never
  std::string hits;
  uint32_t questions = 0;

  // The sink takes plain function pointers, so the callbacks are static and get their recorder
  // back from the context pointer.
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
    // The question is counted before the comparison, so 1 stops at the first question, and 0 never
    // equals the count.
    return ++recorder->questions == recorder->stopAtQuestion;
  }
  SearchPassSink sink() {
    SearchPassSink s;
    s.selects = selects;
    s.hit = hit;
    s.giveWay = giveWay;
    // The sink keeps a bare pointer to this recorder, which must stay alive and in place until the
    // pass returns.
    s.context = this;
    return s;
  }
};

struct SearchPassFixture : ::testing::Test {
  void SetUp() override { codePage.select(1252); }
  // ASSERT_EQ leaves a function with a plain return, so load and parse have to return void.
  void load(const std::string& stream) {
    ASSERT_EQ(feedLines(store, stream), 0);
    ASSERT_EQ(store.finishLoad(), 0);
  }
  void parse(const char* mask) {
    buildFoldTable(fold, false, true, true);
    // This buffer is gone when parse returns, while the query is used afterwards, so the query
    // must not point into it.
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

// The pass asks once per full step of kSearchPassPollLines lines. Two questions for 3,003 lines
// mean that the step fits in twice and that the remainder raises no third question; changing the
// constant may require another text length here.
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
  // Texts are numbered from 1 up to and including lastBlockIndex.
  for (int t = 1; t <= store.lastBlockIndex(); ++t) allLines += store.blockAt(t)->lineCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    recorder.stopAtQuestion = c.stopAtQuestion;
    SearchPassSink sink = recorder.sink();
    // Without the callback the pass can neither ask nor stop, so the stopAtQuestion of 1 in that
    // case has no effect.
    if (!c.canGiveWay) sink.giveWay = nullptr;
    MatchContext match;
    SearchPassResult result = runSearchPass(store, query, fold, match, sink);
    EXPECT_EQ(recorder.questions, c.questions);
    EXPECT_EQ(result.stopped, c.stopped);
    // The searched value of a case counts only when the pass stops, and is then a whole number of
    // poll steps. A pass that runs to the end must have covered all lines.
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


// Five texts of 1 to 90,000 lines, many scan chunks long, of lowercase C-like lines; the rare
// word stands in every 9,973rd line.
std::string parallelStream(std::vector<std::string>* lines) {
  const char* kinds[] = {"static int x = 1;", "return err;",  "return 0;", "int y;",
                         "static void f(void)", "/* err */", "if (x) return y;", "{"};
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n";
  // 160,008 lines in all. The one-line and seven-line texts stand between long ones, so that both
  // tiny texts and texts long enough to be divided take part.
  const int sizes[] = {1, 40000, 7, 90000, 30000};
  uint32_t seed = 7;
  int n = 0;
  for (int t = 0; t < 5; ++t) {
    // The names, such as "t0.c", hold none of the words searched for. Otherwise the name lines
    // would add hits that the count over the content lines does not know.
    stream += ":file:\nt" + std::to_string(t) + ".c\n";
    for (int i = 0; i < sizes[t]; ++i, ++n) {
      // A fixed seed gives the same stream in every run. The unsigned product wraps by design, and
      // the kind is taken from the higher bits because the low bits of such a generator repeat
      // after a short period.
      seed = seed * 1103515245u + 12345u;
      std::string line = kinds[(seed >> 16) % 8];
      // n runs on across the texts, so the rare word stands in 17 lines: one in the first text,
      // four in the second, none in the third, nine in the fourth and three in the fifth.
      if (n % 9973 == 0) line += " zyxw";
      lines->push_back(line);
      stream += line + "\n";
    }
  }
  return stream;
}

struct ParallelPass : SearchPassFixture {
  void SetUp() override {
    // The base selects the code page, which has to happen before the stream is loaded.
    SearchPassFixture::SetUp();
    load(parallelStream(&contentLines));
  }
  // The thread count is set outside the fixture and would otherwise carry over into later tests.
  void TearDown() override { setSearchThreads(0); }
  // The pass line by line with the matcher: hits as the recorder writes them.
  std::string reference(const std::vector<int>& refused, uint32_t* count) {
    Recorder recorder;
    recorder.refusedTexts = refused;
    uint32_t hits = 0;
    for (int t = 1; t <= store.lastBlockIndex(); ++t) {
      if (!Recorder::selects(&recorder, t)) continue;
      TextBlock* block = store.blockAt(t);
      for (uint32_t j = 0; j < block->lineCount; ++j) {
        uint32_t attr = 0;
        // The stored signature bits go to the matcher along with the line, so the prefilter takes
        // part here as well.
        const char* line = block->lineWithAttr(static_cast<int32_t>(j), &attr);
        // A new context for each line keeps anything the matcher records there from reaching the
        // next line.
        MatchContext match;
        if (matchQuery(match, line, attr, query, fold, nullptr, nullptr, 0))
          Recorder::hit(&recorder, block->firstLine + j, ++hits);
      }
    }
    *count = hits;
    return recorder.hits;
  }
  std::vector<std::string> contentLines;
};

TEST_F(ParallelPass, EveryThreadCountGivesTheSameHitsAndQuestions) {
  struct Case {
    const char* mask;
    // A plain function pointer; the lambdas below convert to it because they capture nothing. They
    // compare case while the query folds it, which agrees only because the generated lines are
    // lowercase.
    bool (*wanted)(const std::string& line);  // the lines that hold the mask, as grep finds them
  } cases[] = {
      {"zyxw", [](const std::string& l) { return l.find("zyxw") != std::string::npos; }},
      {"return", [](const std::string& l) { return l.find("return") != std::string::npos; }},
      {"static AND int",
       [](const std::string& l) {
         return l.find("static") != std::string::npos && l.find("int") != std::string::npos;
       }},
      {"return NOT err",
       [](const std::string& l) {
         return l.find("return") != std::string::npos && l.find("err") == std::string::npos;
       }},
  };
  for (const Case& c : cases) {
    parse(c.mask);
    uint32_t grepCount = 0;
    for (const std::string& l : contentLines) grepCount += c.wanted(l) ? 1 : 0;
    // The second selection leaves out the texts of 40,000 and 30,000 lines, so the pass has to
    // skip a text in the middle and the last one.
    const std::vector<int> selections[] = {{}, {2, 5}};
    for (const std::vector<int>& refused : selections) {
      uint32_t expectedCount = 0;
      std::string expected = reference(refused, &expectedCount);
      // grepCount covers the content of all texts, so it can only be compared when none is left
      // out.
      if (refused.empty()) {
        EXPECT_EQ(expectedCount, grepCount) << c.mask;
      }
      Recorder selection;
      selection.refusedTexts = refused;
      uint32_t lines = 0;
      for (int t = 1; t <= store.lastBlockIndex(); ++t)
        if (Recorder::selects(&selection, t)) lines += store.blockAt(t)->lineCount;
      // Eight threads are more than the five texts, and one thread gives the plain serial pass;
      // the expected values come from reference, not from a previous round.
      for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(std::string(c.mask) + ", " + std::to_string(refused.size()) +
                     " texts left out, threads " + std::to_string(threads));
        setSearchThreads(threads);
        Recorder recorder;
        recorder.refusedTexts = refused;
        MatchContext match;
        SearchPassResult result = runSearchPass(store, query, fold, match, recorder.sink());
        EXPECT_EQ(recorder.hits, expected);
        EXPECT_EQ(result.hits, expectedCount);
        EXPECT_EQ(result.linesSearched, lines);
        // One question for each full step over the selected lines; the integer division drops the
        // last partial step. The number must not grow with the threads.
        EXPECT_EQ(recorder.questions, lines / kSearchPassPollLines);
        EXPECT_FALSE(result.stopped);
      }
    }
  }
}

TEST_F(ParallelPass, StopsAtTheSameLineWhateverTheThreads) {
  parse("return");
  // The last stop needs at least 150 full poll steps in the store, so a shorter stream would end
  // before that question is asked.
  for (uint32_t stopAt : {1u, 37u, 150u}) {
    std::string firstHits;
    uint32_t firstCount = 0;
    for (int threads : {1, 4, 8}) {
      SCOPED_TRACE("stop at question " + std::to_string(stopAt) + ", threads " +
                   std::to_string(threads));
      setSearchThreads(threads);
      Recorder recorder;
      recorder.stopAtQuestion = stopAt;
      MatchContext match;
      SearchPassResult result = runSearchPass(store, query, fold, match, recorder.sink());
      EXPECT_TRUE(result.stopped);
      EXPECT_EQ(recorder.questions, stopAt);
      // The stop falls exactly on a step boundary. Hits that other threads may have found behind
      // it must not show up in the recorder or in the count.
      EXPECT_EQ(result.linesSearched, stopAt * kSearchPassPollLines);
      // The single-thread round must stay first in the list, because it supplies the hits and the
      // count for the rounds after it.
      if (threads == 1) {
        firstHits = recorder.hits;
        firstCount = result.hits;
      }
      EXPECT_EQ(recorder.hits, firstHits);
      EXPECT_EQ(result.hits, firstCount);
    }
  }
}

TEST_F(ParallelPass, FilterMarksAgreeWithTheLineByLineMarks) {
  FilterView filter;
  ASSERT_EQ(filter.buildSelectionMap(store, "", nullptr, nullptr, nullptr), 0);
  // One row capacity for the whole store. The assertions end the test on failure, because the code
  // below reads filter.flags directly.
  ASSERT_EQ(filter.openRows(FilterView::capacityFor(store.lineCount())), 0);
  filter.mode = 1;
  parse("static AND int");
  FilterMarkSink sink;
  // The sink holds pointers to the fixture's query and fold table, so both must stay unchanged
  // while lines are being marked.
  sink.query = &query;
  sink.fold = &fold;
  std::vector<uint16_t> firstFlags;
  FilterTally firstCounts;
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    setSearchThreads(threads);
    // The flags survive from one round to the next; without clearing them, a hit missed with more
    // threads would be hidden by the mark of an earlier round.
    filter.clearFlags();
    FilterTally counts;
    int64_t examined = 0;
    ASSERT_EQ(filter.markLines(store, store.lineCount(), true, sink, &counts, &examined), 0);
    EXPECT_EQ(examined, store.lineCount() - 1);  // all but the stream header
    // A copy with one entry per store line, needed because the next round clears the filter's own
    // array.
    std::vector<uint16_t> flags(filter.flags, filter.flags + store.lineCount());
    if (threads == 1) {
      firstFlags = flags;
      firstCounts = counts;
      // Line by line: the same hits, and a header for every text with a hit.
      uint32_t expected = 0;
      std::string hits = reference({}, &expected);
      EXPECT_EQ(counts.hits, expected);
      int textsHit = 0;
      for (int t = 1; t <= store.lastBlockIndex(); ++t) {
        TextBlock* block = store.blockAt(t);
        for (uint32_t j = 0; j < block->lineCount; ++j) {
          // The flags are indexed by store line, hence firstLine + j. The break counts a text
          // once, however many hits it has.
          if (flags[block->firstLine + j] & FilterView::kHit) {
            ++textsHit;
            break;
          }
        }
      }
      EXPECT_EQ(counts.headers, textsHit);
      // Guards the comparison itself: if nothing were marked, all rounds would agree without
      // proving anything.
      EXPECT_GE(textsHit, 2);
    }
    EXPECT_EQ(flags, firstFlags);
    EXPECT_EQ(counts.hits, firstCounts.hits);
    EXPECT_EQ(counts.rows, firstCounts.rows);
    EXPECT_EQ(counts.headers, firstCounts.headers);
    EXPECT_EQ(counts.firstHitLine, firstCounts.firstHitLine);
  }
}

}  // namespace
