// search/tests/AnchoredScanTest.cpp - the scan of whole runs of lines for a term every hit must
// hold: which term a query offers, where the scan finds it, and that a pass scanned so gives the
// same hits as the matcher line by line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../textstore/tests/StoreTestSupport.h"
#include "search/LineMatcher.h"
#include "search/SearchPass.h"
#include "search/SearchQuery.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"

namespace {

struct Anchored : ::testing::Test {
  void SetUp() override { codePage.select(1252); }
  void TearDown() override { setSearchThreads(0); }
  void parse(const char* mask, bool caseSignificant = false, bool accentSignificant = true) {
    buildFoldTable(fold, caseSignificant, accentSignificant, true);
    char work[kParseBufferChars + 1];
    MaskError error;
    query = SearchQuery{};
    ASSERT_EQ(parseSearchMask(mask, false, &query, fold, true, work, &error), 0) << mask;
  }
  SearchQuery query;
  FoldTable fold;
};

TEST_F(Anchored, OnlyATermOfTheFirstChainWithoutAlternativesAnchors) {
  struct Case {
    const char* mask;
    const char* anchor;  // "": none
  } cases[] = {
      {"static AND int", "static"},
      {"int AND static", "static"},        // the rarer term, wherever it stands
      {"xyzzy AND return", "xyzzy"},
      {"return NOT err", "return"},
      {"foo NOT bar", "foo"},              // quux joins its chain below
      {"foo OR bar", ""},
      {"foo NEAR3 bar", ""},               // NEAR offers an alternative
      {"NOT foo", ""},
      {"LSTART foo", "foo"},
      {"LEND foo", "foo"},
      {"WORD foo", "foo"},
      {"WORD foo*bar", ""},                // the pieces need not stand side by side
      {"TAB foo", "\tfoo"},
      {"   ", ""},                         // only blanks: nothing to scan for
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    parse(c.mask);
    if (std::string(c.mask) == "foo NOT bar") {
      // A must-term behind an excluded one ends no chain that a line needs: never the anchor,
      // however rare.
      std::strcpy(query.terms[query.termCount], "qqqq");
      query.kinds[query.termCount++] = SearchQuery::kMust;
    }
    QueryAnchor anchor;
    bool found = findQueryAnchor(query, fold, &anchor);
    EXPECT_EQ(found, c.anchor[0] != 0);
    EXPECT_STREQ(found ? anchor.term : "", c.anchor);
  }
}

TEST_F(Anchored, FindsTheTermAtEveryOffsetAndLength) {
  // Every place in buffers of every length, so that both the 16-byte groups and the rest
  // behind them are crossed; folded forms and near misses stand in front of the term. With
  // accents significant the scan characters have two forms each, else four (c, C and the
  // cedilla forms).
  struct Case {
    bool accentSignificant;
    std::vector<const char*> forms;
  } cases[] = {
      {true, {"static", "STATIC", "StAtIc"}},
      {false, {"static", "st\xe2ti\xe7", "ST\xc4TIC"}},
  };
  QueryAnchor anchor;
  for (const Case& c : cases) {
    parse("static", false, c.accentSignificant);
    ASSERT_TRUE(findQueryAnchor(query, fold, &anchor));
    EXPECT_EQ(anchor.count[0] > 2 || anchor.count[1] > 2, !c.accentSignificant);
    for (const char* form : c.forms) {
      for (int length = 6; length <= 80; ++length) {
        for (int at = 0; at + 6 <= length; ++at) {
          std::string data(static_cast<size_t>(length), 'x');
          for (int k = 0; k + 6 <= at; k += 7) data.replace(static_cast<size_t>(k), 6, "statix");
          data.replace(static_cast<size_t>(at), 6, form);
          SCOPED_TRACE(std::string(form) + " at " + std::to_string(at) + " of " + std::to_string(length));
          EXPECT_EQ(nextAnchorHit(anchor, data.c_str(), 0, length), at);
          EXPECT_EQ(nextAnchorHit(anchor, data.c_str(), at + 1, length), -1);
          EXPECT_EQ(nextAnchorHit(anchor, data.c_str(), 0, at), -1);  // starts at end: not seen
        }
      }
    }
  }
  parse("static");
  ASSERT_TRUE(findQueryAnchor(query, fold, &anchor));
  // A NUL ends every candidate: a term never spans two lines.
  std::string split = std::string("stat") + '\0' + "ic static";
  EXPECT_EQ(nextAnchorHit(anchor, split.c_str(), 0, static_cast<int64_t>(split.size())), 8);
}

// Texts with the cases a scan of runs could get wrong: terms in either order, overlapping and
// repeated, case and accents, a TAB, near misses, a term beyond the matched part of a long line,
// one-line texts and terms on the last line of a text and of the store.
std::string trickyStream() {
  std::string longTail(4100, 'x');
  std::string stream = ":snapfile zmt,1.0.7,lprefix=:file:\n";
  stream += ":file:\na.c\nstatic int a;\nint static_b;\nSTATIC INT C;\nSt\xE4tic int d;\n";
  stream += "static\tint e;\nstatistic\nststatic int\n" + longTail + " static int\n";
  stream += "static int " + longTail + "\nint static\n";
  stream += ":file:\nb.c\nstatic\n";
  stream += ":file:\nc.c\n\n\n";
  stream += ":file:\nd.c\nreturn err;\nreturn 0;\nerr return\nRETURN\nretur n\nstatic int\n";
  return stream;
}

TEST_F(Anchored, PassGivesTheHitsOfTheMatcherLineByLine) {
  TextStore store;
  ASSERT_EQ(feedLines(store, trickyStream()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  struct Case {
    const char* mask;
    bool accentSignificant;
  } cases[] = {
      {"static AND int", true}, {"int AND static", true},   {"static AND static", true},
      {"stat AND tic", true},   {"STATIC", true},           {"static AND int", false},
      {"return NOT err", true}, {"return NEAR5 err", true}, {"static OR return", true},
      {"LSTART static", true},  {"LEND int", true},         {"WORD static", true},
      {"WORD sta*ic", true},    {"TAB int", true},          {"NOT static", true},
      {"static int", true},     {"x", true},                {"zzz", true},
      {"static*int", true},     {"int*static", true},
  };
  for (const Case& c : cases) {
    parse(c.mask, false, c.accentSignificant);
    for (bool sequence : {false, true}) {
      std::vector<int64_t> expected;
      for (int t = 1; t <= store.lastBlockIndex(); ++t) {
        TextBlock* block = store.blockAt(t);
        for (uint32_t j = 0; j < block->lineCount; ++j) {
          uint32_t attr = 0;
          const char* line = block->lineWithAttr(static_cast<int32_t>(j), &attr);
          MatchContext match;
          match.sequenceMode = sequence;
          if (matchQuery(match, line, attr, query, fold, nullptr, nullptr, 0))
            expected.push_back(block->firstLine + static_cast<int64_t>(j));
        }
      }
      for (int threads : {1, 3}) {
        SCOPED_TRACE(std::string(c.mask) + (sequence ? ", sequence" : "") + ", threads " +
                     std::to_string(threads));
        setSearchThreads(threads);
        std::vector<int64_t> hits;
        SearchPassSink sink;
        sink.context = &hits;
        sink.hit = [](void* context, int64_t line, uint32_t) {
          static_cast<std::vector<int64_t>*>(context)->push_back(line);
        };
        MatchContext match;
        match.sequenceMode = sequence;
        SearchPassResult result = runSearchPass(store, query, fold, match, sink);
        EXPECT_EQ(hits, expected);
        EXPECT_EQ(result.hits, expected.size());
      }
    }
  }
  // The matcher's own view of the edges, so that the comparison above is not of two faults:
  // the long line whose term stands behind its matched part is no hit, the store's last line is.
  parse("static AND int");
  std::vector<int64_t> hits;
  SearchPassSink sink;
  sink.context = &hits;
  sink.hit = [](void* context, int64_t line, uint32_t) {
    static_cast<std::vector<int64_t>*>(context)->push_back(line);
  };
  MatchContext match;
  runSearchPass(store, query, fold, match, sink);
  // a.c: lines 3..7 but 6 and 8 ("St\xE4tic", "statistic"), 9, 11 and 12; d.c: its last line.
  std::vector<int64_t> wanted = {3, 4, 5, 7, 9, 11, 12};
  ASSERT_EQ(hits.size(), wanted.size() + 1);
  TextBlock* lastText = store.blockAt(store.lastBlockIndex());
  EXPECT_EQ(hits.back(), lastText->firstLine + static_cast<int64_t>(lastText->lineCount) - 1);
  hits.pop_back();
  EXPECT_EQ(hits, wanted);
}

}  // namespace
