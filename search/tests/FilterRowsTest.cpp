// search/tests/FilterRowsTest.cpp - capacity, centring, marking, tallying and composing the
// rows of a filter record, and its file selection map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "search/FilterView.h"
#include "search/LineMatcher.h"
#include "search/SearchQuery.h"

namespace {

// Two named texts and a third without content; lines 0..15.
constexpr const char* kThreeTexts =
    ":snapfile zmt,1.0.7,lprefix=:file:\n"
    ":file:\nsrc\\a.txt\nfoo one\nbar\nfoo two\n\n"
    ":file:\nsrc\\b.foo\nfoo three\n\n"
    ":file:\ndoc\\c.txt\nnothing\n\n";

// Gives each test a loaded store and a filter record that is not yet opened. The store is declared
// first and so destroyed last, because composed rows are pointers into its blocks.
struct FilterRows : ::testing::Test {
  void SetUp() override {
    codePage.select(1252);
    clearMessageLog();
    ASSERT_EQ(feedLines(store, kThreeTexts), 0);
    ASSERT_EQ(store.finishLoad(), 0);
  }
  // A record over the store with every text selected and rows for it.
  void openAll(int32_t mode) {
    // An empty mask takes every named text without asking the name callback, so all three pointers
    // may be null.
    ASSERT_EQ(filter.buildSelectionMap(store, "", nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(filter.openRows(FilterView::capacityFor(store.lineCount())), 0);
    filter.mode = mode;
  }
  // The composed rows, trailing blanks removed, joined with '|'.
  std::string rowsText() const {
    // An empty row shows as two bars side by side: "title||foo one" is the title, one empty row
    // and a hit. A record with no rows gives the empty string, which is what a refused build is
    // compared with.
    std::string out;
    for (int32_t r = 0; r < filter.rowCount; ++r) {
      std::string row = filter.rows[r];
      while (!row.empty() && row.back() == ' ') row.pop_back();
      if (r) out += '|';
      out += row;
    }
    return out;
  }
  TextStore store;
  FilterView filter;
};

// Names that contain the word given as context.
bool nameHasWord(void* context, const char* text) {
  // The context is the bare word and is used unchecked, so it may be null only where the mask is
  // empty and this function is not called.
  return std::strstr(text, static_cast<const char*>(context)) != nullptr;
}

// A find mask parsed as a view parses it, for a marking sink.
struct ParsedMask {
  SearchQuery query;
  FoldTable fold;
  void parse(const char* mask) {
    // The table comes first because the parser reads it. Case is folded here, while accents stay
    // significant.
    buildFoldTable(fold, false, true, true);
    char work[kParseBufferChars + 1];
    MaskError error;
    // One object can parse several masks in turn, as a probe does when it is built with twice, so
    // the terms of the last mask have to go first.
    query = SearchQuery{};
    ASSERT_EQ(parseSearchMask(mask, false, &query, fold, true, work, &error), 0);
  }
  // The sink holds pointers to this object's query and fold table. The ParsedMask must therefore
  // outlive the marking and stay where it is, and parsing another mask changes what an existing
  // sink looks for.
  FilterMarkSink sink(const char* mask) {
    parse(mask);
    FilterMarkSink s;
    s.query = &query;
    s.fold = &fold;
    return s;
  }
};

// The cases fit a reserve of 100 rows over the line count with a floor of 1000: 900 lines just
// reach the floor, 901 give 1001 and 10000 give 10100.
TEST(FilterView, CapacityFollowsTheStore) {
  struct Case {
    int32_t lines;
    int32_t capacity;
  } cases[] = {{0, 1000}, {500, 1000}, {900, 1000}, {901, 1001}, {10000, 10100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(FilterView::capacityFor(c.lines), c.capacity);
  }
}

// A height of 400 with rows of 20 shows 20 rows. Thirty hits do not fit there, so nothing is put
// in front of them. The result is capped at 600 even where 100000 / 10 = 10000 rows would be
// visible, and a row height of 0 gives 0 instead of a division by zero.
TEST(FilterView, CentringRows) {
  struct Case {
    const char* name;
    int32_t height, rowHeight, rows, headers;
    bool assist;
    int32_t expected;
  } cases[] = {
      {"20 rows, 3 hits in one text", 400, 20, 3, 1, false, 4},
      {"one less with assist", 400, 20, 3, 1, true, 3},
      {"hits fill the view", 400, 20, 30, 2, false, 0},
      {"never above 600", 100000, 10, 0, 0, false, 600},
      {"row height unknown", 400, 0, 3, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FilterView::centringRowsFor(c.height, c.rowHeight, c.rows, c.headers, c.assist),
              c.expected);
  }
}

TEST_F(FilterRows, MarkComposeAndTallyAgree) {
  struct Case {
    const char* name;
    int32_t mode;
    const char* word;
    bool fileNames;
    const char* rows;
    FilterTally counts;
  } cases[] = {
      {"hits under their headers", 1, "foo", true,
       "Filtered Result View. Click Any Line To Enter Text.||:file:|src\\a.txt|foo one|foo two||"
       ":file:|src\\b.foo|foo three",
       {3, 2, 4, 3}},
      {"hits alone", 1, "foo", false,
       "Filtered Result View. Click Any Line To Enter Text.||foo one|foo two|src\\b.foo|foo three",
       {4, 0, 4, 3}},
      {"no hit", 1, "zzz", true, "Filtered Result View. Click Any Line To Enter Text.|", {0, 0, 0, -1}},
      {"list of files", 2, "", true,
       "List Of Files. Click Any Line To Enter Text.||src\\a.txt|src\\b.foo|doc\\c.txt",
       {3, 0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openAll(c.mode);
    ParsedMask mask;
    FilterMarkSink sink = mask.sink(c.word);
    FilterTally marked;
    int64_t examined = 0;
    // Marking only sets marks and counts them; composeRows turns the marks into rows afterwards,
    // so it has to follow.
    ASSERT_EQ(filter.markLines(store, store.lineCount(), c.fileNames, sink, &marked, &examined), 0);
    EXPECT_EQ(marked.rows, c.counts.rows);
    EXPECT_EQ(marked.headers, c.counts.headers);
    EXPECT_EQ(marked.hits, c.counts.hits);
    EXPECT_EQ(marked.firstHitLine, c.counts.firstHitLine);
    FilterLayout layout;
    layout.fileNames = c.fileNames;
    ASSERT_EQ(filter.composeRows(store, store.lineCount(), layout), 0);
    EXPECT_EQ(rowsText(), c.rows);
    EXPECT_EQ(filter.check(), 0);
    // The marks are kept: a tally finds what marking counted, composed rows do not disturb it.
    FilterTally tallied = filter.tally(store.lineCount(), c.fileNames);
    EXPECT_EQ(tallied.rows, marked.rows);
    EXPECT_EQ(tallied.headers, marked.headers);
    EXPECT_EQ(tallied.hits, marked.hits);
    if (c.mode == 1 && !c.fileNames) {
      EXPECT_EQ(tallied.firstHitLine, marked.firstHitLine);
    }
    // The next case opens the rows again through openAll.
    filter.closeRows();
  }
}

TEST_F(FilterRows, RowsPointIntoTheBlocks) {
  openAll(1);
  ParsedMask mask{};
  FilterMarkSink sink = mask.sink("three");
  ASSERT_EQ(filter.markLines(store, store.lineCount(), true, sink, nullptr, nullptr), 0);
  ASSERT_EQ(filter.composeRows(store, store.lineCount(), FilterLayout{}), 0);
  // The title, an empty row, the prefix line, the name line and the one hit.
  ASSERT_EQ(filter.rowCount, 5);
  TextBlock* b = store.blockAt(2);
  // Comparing two char pointers compares addresses, so this shows that a row is the block's own
  // line and no copy. Rows are good only as long as the store keeps its blocks.
  EXPECT_EQ(filter.rows[2], b->line(0));  // prefix line
  EXPECT_EQ(filter.rows[3], b->line(1));  // name line
  EXPECT_EQ(filter.rows[4], b->line(2));  // the hit
  // The rows behind the composed ones up to the store's end are the empty text.
  EXPECT_STREQ(filter.rows[5], "");
  EXPECT_STREQ(filter.rows[store.lineCount() - 1], "");
}

TEST_F(FilterRows, AbortPollEveryThousandTwentyFourLines) {
  TextStore big;
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\nbig.txt\n";
  for (int i = 0; i < 3000; ++i) stream += "line\n";
  ASSERT_EQ(feedLines(big, stream), 0);
  ASSERT_EQ(big.finishLoad(), 0);
  ASSERT_EQ(filter.buildSelectionMap(big, "", nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(filter.openRows(FilterView::capacityFor(big.lineCount())), 0);
  filter.mode = 1;
  struct Poll {
    int calls = 0;
    int abortAt = 0;
  } poll;
  ParsedMask mask{};
  FilterMarkSink sink = mask.sink("zzz");
  sink.pollAbort = [](void* context) {
    auto* p = static_cast<Poll*>(context);
    // The count is raised before it is compared, so an abortAt of 0 is never met and the first run
    // goes through to the end.
    return ++p->calls == p->abortAt;
  };
  sink.context = &poll;
  int64_t examined = 0;
  EXPECT_EQ(filter.markLines(big, big.lineCount(), true, sink, nullptr, &examined), 0);
  EXPECT_EQ(poll.calls, 2);  // at lines 1,024 and 2,048 of 3,004
  EXPECT_EQ(examined, big.lineCount() - 1);  // block 0's header line is not selected
  // Counting starts again, now with an abort at the second poll. markLines then returns 2, having
  // examined 2 x 1,024 lines.
  poll = Poll{0, 2};
  EXPECT_EQ(filter.markLines(big, big.lineCount(), true, sink, nullptr, &examined), 2);
  EXPECT_EQ(examined, 2048);
}

TEST_F(FilterRows, LineBeyondTheEndIsReported) {
  openAll(1);
  ParsedMask mask{};
  FilterMarkSink sink = mask.sink("foo");
  // The line count given, 5, is smaller than the store's. Marking must stop with 1 and one log
  // line when it gets past that count, as there is no row for such a line.
  EXPECT_EQ(filter.markLines(store, 5, true, sink, nullptr, nullptr), 1);
  EXPECT_EQ(logCount("ufview: wrong glnum"), 1);
}

// A build's sink as a view gives it: select makes the map for a path word; every call counted.
struct BuildProbe {
  FilterView* filter = nullptr;
  TextStore* store = nullptr;
  const char* word = "foo";
  const char* pathWord = nullptr;  // none: every named text
  // Makes select return false before it parses the mask or builds a map.
  bool refuse = false;
  bool abortAtPoll = false;
  int selects = 0;
  int matches = 0;  // hits the marking reported
  ParsedMask mask{};
};

// The callbacks capture nothing and get all their state through the context pointer, so the probe
// must outlive the build. The query and fold table are still unparsed when their addresses are
// taken here; select fills them during the build, before any line is matched.
FilterBuildSink buildSink(BuildProbe* probe) {
  FilterBuildSink sink;
  sink.mark.context = probe;
  sink.mark.query = &probe->mask.query;
  sink.mark.fold = &probe->mask.fold;
  sink.mark.hit = [](void* context, int32_t) { ++static_cast<BuildProbe*>(context)->matches; };
  sink.mark.pollAbort = [](void* context) { return static_cast<BuildProbe*>(context)->abortAtPoll; };
  sink.select = [](void* context) {
    auto* p = static_cast<BuildProbe*>(context);
    // Counted ahead of the refusal, so that a refused build still shows that it asked.
    ++p->selects;
    if (p->refuse) return false;
    p->mask.parse(p->word);
    const char* mask = p->pathWord ? p->pathWord : "";
    return p->filter->buildSelectionMap(*p->store, mask, nameHasWord,
                                        const_cast<char*>(p->pathWord), nullptr) == 0;
  };
  return sink;
}

TEST_F(FilterRows, OpenForAStore) {
  ASSERT_EQ(filter.openFor(store.lineCount(), true, false), 0);
  // Few lines, so the capacity is the floor of 1000. The line count and the two flags are kept in
  // the record as they were passed in.
  EXPECT_EQ(filter.capacity, 1000);
  EXPECT_EQ(filter.savedLineCount, store.lineCount());
  EXPECT_EQ(filter.savedHasPrefix, 1);
  EXPECT_EQ(filter.savedNamesOnPrefix, 0);
  EXPECT_EQ(filter.rowCount, 0);
  EXPECT_EQ(filter.mode, 0);  // the caller's
  EXPECT_EQ(filter.check(), 0);
}

// Each case runs a whole build: select, mark, compose. Assist adds one empty row behind the title,
// hence three bars instead of two. The path word "b.foo" leaves one text with two hits, its name
// and "foo three". A view of 400 / 20 = 20 rows with one hit gets 5 centring rows, which together
// with the usual empty row make seven bars.
TEST_F(FilterRows, BuildSteps) {
  constexpr const char* kTitle = "Filtered Result View. Click Any Line To Enter Text.";
  struct Case {
    const char* name;
    int32_t mode;
    const char* word;
    const char* pathWord;
    bool assist;
    int32_t viewHeight, rowHeight;
    bool refuse;
    int rc;
    std::string rows;
    int32_t centringRows;
    uint32_t hits;
  } cases[] = {
      {"hits under their headers, assist's empty row", 1, "foo", nullptr, true, 0, 0, false, 0,
       std::string(kTitle) + "|||:file:|src\\a.txt|foo one|foo two||:file:|src\\b.foo|foo three", 0,
       4},
      {"the path word selects the texts", 1, "foo", "b.foo", false, 0, 0, false, 0,
       std::string(kTitle) + "||:file:|src\\b.foo|foo three", 0, 2},
      {"centred in a view of 20 rows", 1, "three", nullptr, false, 400, 20, false, 0,
       std::string(kTitle) + "|||||||:file:|src\\b.foo|foo three", 5, 1},
      {"list of files", 2, "", nullptr, false, 0, 0, false, 0,
       "List Of Files. Click Any Line To Enter Text.||src\\a.txt|src\\b.foo|doc\\c.txt", 0, 0},
      {"select refuses", 1, "foo", nullptr, false, 0, 0, true, 9, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    ASSERT_EQ(filter.openFor(store.lineCount(), true, false), 0);
    // openFor takes no mode and leaves it at 0, so it is set between opening and building.
    filter.mode = c.mode;
    // The braces fill the probe's fields in the order of their declaration. A field added ahead of
    // refuse would shift these values.
    BuildProbe probe{&filter, &store, c.word, c.pathWord, c.refuse};
    FilterBuildRequest request;
    request.assist = c.assist;
    request.viewHeight = c.viewHeight;
    request.rowHeight = c.rowHeight;
    FilterBuildResult result;
    EXPECT_EQ(filter.build(store, request, buildSink(&probe), &result), c.rc);
    EXPECT_EQ(probe.selects, 1);
    EXPECT_EQ(rowsText(), c.rows);
    EXPECT_EQ(result.centringRows, c.centringRows);
    EXPECT_EQ(result.counts.hits, c.hits);
    // A refusal by select returns 9 and leaves this line in the log. The log is cleared for each
    // case, so the count belongs to this build alone.
    EXPECT_EQ(logCount("fvupdate.2"), c.refuse ? 1 : 0);
    if (c.refuse) { EXPECT_EQ(probe.matches, 0); }
    filter.closeRows();
  }
}

// Three builds on one record: the first marks "foo", the second reuses those marks, the third
// marks afresh.
TEST_F(FilterRows, ReuseComposesTheKeptMarks) {
  ASSERT_EQ(filter.openFor(store.lineCount(), true, false), 0);
  filter.mode = 1;
  BuildProbe probe{&filter, &store, "foo"};
  FilterBuildRequest request;
  FilterBuildResult first;
  ASSERT_EQ(filter.build(store, request, buildSink(&probe), &first), 0);
  std::string rows = rowsText();
  int matches = probe.matches;
  EXPECT_GT(first.examined, 0);
  // The marks stay: nothing is matched again, the same rows and hits come out.
  request.reuse = true;
  // This word occurs nowhere in the store. If the second build matched lines again it would lose
  // all its rows, so equal rows prove that the old marks were used.
  probe.word = "zzz";
  FilterBuildResult again;
  ASSERT_EQ(filter.build(store, request, buildSink(&probe), &again), 0);
  EXPECT_EQ(probe.matches, matches);
  // Reuse spares the matching but not the selection: select is still called, and parses the new
  // word.
  EXPECT_EQ(probe.selects, 2);
  EXPECT_EQ(rowsText(), rows);
  EXPECT_EQ(again.counts.hits, first.counts.hits);
  // No line was examined, so the hits reported above can only come from the marks that were kept.
  EXPECT_EQ(again.examined, 0);
  // Without reuse the marks are cleared first.
  request.reuse = false;
  ASSERT_EQ(filter.build(store, request, buildSink(&probe), &again), 0);
  EXPECT_EQ(again.counts.hits, 0u);
  EXPECT_EQ(rowsText(), "Filtered Result View. Click Any Line To Enter Text.|");
}

TEST_F(FilterRows, RowsBehindTheComposedOnesAreEmptyAfterEveryBuild) {
  // One record built again and again with more and fewer rows: no row behind the composed ones
  // keeps a line of an earlier build.
  ASSERT_EQ(filter.openFor(store.lineCount(), true, false), 0);
  filter.mode = 1;
  struct Step {
    const char* word;
    int32_t viewHeight;  // with rows of 20: centring rows in front
  } steps[] = {{"foo", 0}, {"three", 0}, {"zzz", 0}, {"foo", 0}, {"foo", 600}, {"one", 0},
               {"o", 0}, {"zzz", 400}, {"bar", 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.word) + " " + std::to_string(step.viewHeight));
    BuildProbe probe{&filter, &store, step.word};
    FilterBuildRequest request;
    request.viewHeight = step.viewHeight;
    request.rowHeight = 20;
    ASSERT_EQ(filter.build(store, request, buildSink(&probe), nullptr), 0);
    // Row 1 follows the title and is empty even when nothing is hit, so its address serves as the
    // reference. The loop compares pointers: rows left over must hold this same empty text, not
    // merely some blank line of the store.
    const char* empty = filter.rows[1];
    EXPECT_STREQ(empty, "");
    for (int32_t r = filter.rowCount; r < store.lineCount(); ++r) EXPECT_EQ(filter.rows[r], empty) << r;
  }
}

TEST_F(FilterRows, BuildRefusedOrEndedEarly) {
  TextStore big;
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\nbig.txt\n";
  for (int i = 0; i < 3000; ++i) stream += "line\n";
  ASSERT_EQ(feedLines(big, stream), 0);
  ASSERT_EQ(big.finishLoad(), 0);
  BuildProbe probe{&filter, &big, "line"};

  // Rows opened for a smaller store: refused before anything is asked.
  clearMessageLog();
  // Ten lines give the smallest capacity, 1000, which is too little for the big store.
  ASSERT_EQ(filter.openFor(10, false, false), 0);
  filter.mode = 1;
  EXPECT_EQ(filter.build(big, FilterBuildRequest{}, buildSink(&probe), nullptr), 9);
  EXPECT_EQ(probe.selects, 0);
  // The message holds the store's line count and the capacity: the snapfile header, the prefix
  // line, the name and 3000 lines make 3003.
  EXPECT_EQ(logCount("fvupdate.1 3003 1000"), 1);

  // Input at the first poll ends marking; nothing is composed.
  ASSERT_EQ(filter.openFor(big.lineCount(), false, false), 0);
  filter.mode = 1;
  // The probe now says yes at every poll, so marking ends at the first one, after 1,024 lines.
  // build hands on marking's code 2, and the row count stays at the 0 that openFor left.
  probe.abortAtPoll = true;
  FilterBuildResult result;
  EXPECT_EQ(filter.build(big, FilterBuildRequest{}, buildSink(&probe), &result), 2);
  EXPECT_EQ(result.examined, 1024);
  EXPECT_EQ(filter.rowCount, 0);
}

// Text 0 holds only the snapfile header and has no name, so its flag stays 0. The line total
// counts content without prefix, name and closing blank line: 3 + 1 + 1 = 5 for all texts, 3 + 1 =
// 4 for the two under src. When nothing is selected the first line is -1.
TEST_F(FilterRows, SelectionMap) {
  struct Case {
    const char* name;
    const char* mask;
    const char* selects;  // word a name must hold
    const char* map;      // flags of texts 0..3
    FileSelectionStats stats;
  } cases[] = {
      {"empty mask: every named text", "", nullptr, "0111", {3, 1, 5}},
      {"a mask: the names it selects", "src", "src", "0110", {2, 1, 4}},
      {"a mask that selects nothing", "zzz", "zzz", "0000", {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSelectionStats stats;
    // In the first case the context is null. That works only because an empty mask selects without
    // calling nameHasWord, which would search for a null word.
    ASSERT_EQ(filter.buildSelectionMap(store, c.mask, nameHasWord, const_cast<char*>(c.selects),
                                       &stats),
              0);
    std::string map;
    for (int i = 0; i < filter.selectionMapTexts; ++i) map += filter.isSelected(i) ? '1' : '0';
    EXPECT_EQ(map, c.map);
    EXPECT_EQ(stats.count, c.stats.count);
    EXPECT_EQ(stats.firstLine, c.stats.firstLine);
    EXPECT_EQ(stats.lineTotal, c.stats.lineTotal);
    // The record keeps the mask its map was made for, which is how a caller can tell whether the
    // map still fits.
    EXPECT_TRUE(filter.selectionMapMatches(c.mask));
    EXPECT_EQ(filter.check(), 0);
  }
  // The map was last built for "zzz". Once dirty it must match neither that mask nor the empty
  // one, so that it cannot pass for a map of every named text.
  filter.markSelectionMapDirty();
  EXPECT_FALSE(filter.selectionMapMatches("zzz"));
  EXPECT_FALSE(filter.selectionMapMatches(""));
}

TEST_F(FilterRows, MapKeepsAWholeLongMask) {
  // Exactly the longest mask the record has to hold. If even one character were cut on storing,
  // the comparison with the full mask would fail.
  std::string mask(FilterView::kMaskChars, 'm');
  ASSERT_EQ(filter.buildSelectionMap(store, mask.c_str(), nameHasWord, const_cast<char*>("m"),
                                     nullptr),
            0);
  EXPECT_TRUE(filter.selectionMapMatches(mask.c_str()));
}

}  // namespace
