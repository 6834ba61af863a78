// search/tests/LineMatcherTest.cpp - lines against parsed queries: chains, alternatives,
// exclusions, anchors, sequences, whole words and the prefilter.
#include <gtest/gtest.h>

#include <string>

#include "base/MessageLog.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "search/LineMatcher.h"
#include "search/SearchQuery.h"

namespace {

struct Matcher {
  explicit Matcher(const char* mask, bool sequence = true, bool accents = true, bool caseSig = false) {
    codePage.select(1252);
    buildFoldTable(fold, caseSig, accents, true);
    static char work[kParseBufferChars + 1];
    MaskError error;
    parseSearchMask(mask, false, &query, fold, true, work, &error);
    context.sequenceMode = sequence;
  }
  // "start,length" of the hit, "match" without a span, or "-" without a match.
  std::string operator()(const char* line, int32_t offset = 0, bool useSignature = true) {
    int32_t start = -1, length = -1;
    uint32_t attr = useSignature ? textSignature(line) : 0;
    if (!matchQuery(context, line, attr, query, fold, &start, &length, offset)) return "-";
    if (start < 0) return "match";
    return std::to_string(start) + "," + std::to_string(length);
  }
  FoldTable fold;
  SearchQuery query;
  MatchContext context;
};

TEST(LineMatcher, MasksAgainstLines) {
  struct Case {
    const char* mask;
    bool sequence;
    const char* line;
    const char* result;
  } cases[] = {
      {"foo", true, "a foo b", "2,3"},
      {"FOO", true, "a foo b", "2,3"},
      {"foo AND bar", true, "bar then foo", "-"},
      {"foo AND bar", false, "bar then foo", "0,12"},
      {"foo AND bar", true, "foo then bar", "0,12"},
      {"foo*bar", true, "xx foo-bar", "3,7"},
      {"foo OR bar", true, "only bar", "5,3"},
      {"foo OR bar", true, "bar and foo", "8,3"},
      {"NOT foo", true, "nothing here", "match"},
      {"NOT foo", true, "a foo", "-"},
      {"foo NOT bar", true, "foo and bar", "-"},
      {"foo NOT bar", true, "foo alone", "0,3"},
      {"LSTART foo", true, "foo at start", "0,3"},
      {"LSTART foo", true, "not foo", "-"},
      {"LEND foo", true, "ends in foo ", "8,3"},
      {"LEND foo", true, "ends in foo", "8,3"},
      {"LEND foo", true, "foo in front", "-"},
      {"a b", true, "a\tb", "0,3"},
      {"TAB b", true, "a\tb", "1,2"},
      {"TAB b", true, "a b", "-"},
      {"", true, "anything", "-"},
      {"WORD foo", true, "a foo b", "2,3"},
      {"WORD foo", true, "foobar", "-"},
      {"WORD foo", true, "xfoo", "-"},
      {"WORD foo*bar", true, "a fooXbar b", "2,7"},
      {"WORD foo*bar", true, "foo bar", "-"},
      {"WORD foo*", true, "foo", "0,3"},
      {"WORD foo*", true, "food", "-"},
      // A whole-word term behind a chain hit inside a word does not match the word's rest.
      {"x AND WORD foo", true, "xfoo", "-"},
      {"x AND WORD foo", true, "x foo", "0,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.line);
    Matcher m(c.mask, c.sequence);
    EXPECT_EQ(m(c.line), c.result);
  }
}

// A star behind an excluded term joins a must-term that every selected line needs, besides the
// chain before the NOT; the matcher decides it alone (signature off), and the prefilter agrees.
TEST(LineMatcher, MustTermBehindAnExcludedTermIsRequired) {
  struct Case {
    const char* mask;
    bool sequence;
    const char* line;
    const char* result;
  } cases[] = {
      {"x NOT foo*bar", true, "ab xb here", "-"},
      {"x NOT foo*bar", true, "x bar", "0,1"},
      {"x NOT foo*bar", true, "x foo bar", "-"},
      {"x NOT foo*bar", true, "x foo", "-"},
      {"x NOT foo*bar", true, "bar x", "-"},  // in sequence mode it follows the chain's hit
      {"x NOT foo*bar", false, "bar x", "4,1"},
      {"NOT foo*bar", true, "hello bar", "match"},
      {"NOT foo*bar", true, "ab xb here", "-"},
      {"NOT foo*bar", true, "foo bar", "-"},
      {"NOT foo*bar", true, "nothing", "-"},
      {"foo NOT bar*baz*qux", true, "foo baz qux", "0,3"},
      {"foo NOT bar*baz*qux", true, "foo qux baz", "-"},
      {"foo NOT bar*baz*qux", true, "foo baz", "-"},
      {"x NOT a NOT b", true, "x b", "-"},
      {"x NOT a NOT b", true, "x", "0,1"},
      {"x NOT foo*LEND bar", true, "x bar", "0,1"},
      {"x NOT foo*LEND bar", true, "x bar y", "-"},
      // The required term holds no chain of its own: an alternative must still hold.
      {"a OR b NOT c*d", true, "d", "-"},
      {"a OR b NOT c*d", true, "b d", "0,1"},
      {"a OR b NOT c*d", true, "b", "-"},
      {"a OR b NOT c*d", true, "b c d", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.line);
    Matcher m(c.mask, c.sequence);
    EXPECT_EQ(m(c.line, 0, false), c.result);
    EXPECT_EQ(m(c.line, 0, true), c.result);
  }
}

TEST(LineMatcher, StartOffsets) {
  Matcher m("ab");
  EXPECT_EQ(m("ab ab", 0), "0,2");
  EXPECT_EQ(m("ab ab", 1), "3,2");
  EXPECT_EQ(m("ab ab", 4), "-");
  // At or beyond the end: no match, nothing read behind the line.
  EXPECT_EQ(m("ab ab", 5), "-");
  EXPECT_EQ(m("ab ab", 500), "-");
  Matcher anchored("LSTART ab");
  EXPECT_EQ(anchored("ab ab", 1), "-");
  Matcher excluded("NOT zz");
  EXPECT_EQ(excluded("", 0), "match");
}

TEST(LineMatcher, PrefilterNeverRejectsAMatch) {
  struct Case {
    const char* mask;
    bool accents;
    const char* line;
  } cases[] = {
      {"a b", true, "a\tb"},    // a blank of the mask stands for a TAB of the line
      {"s", false, "\xDF"},     // the sharp s folds to s without its bit
      {"strase", false, "Stra\xDF" "e"},
      {"\xE4", false, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    Matcher m(c.mask, true, c.accents);
    EXPECT_TRUE(m.query.prefilter);
    EXPECT_NE(m(c.line, 0, false), "-");
    EXPECT_EQ(m(c.line, 0, true), m(c.line, 0, false));
  }
  // And it still rejects lines that lack a needed character.
  Matcher m("xyz");
  uint32_t attr = textSignature("abc");
  int32_t start = 0, length = 0;
  EXPECT_FALSE(matchQuery(m.context, "abc", attr, m.query, m.fold, &start, &length, 0));
}

TEST(LineMatcher, BrokenKindIsReported) {
  Matcher m("foo");
  m.query.kinds[0] = 0;
  EXPECT_EQ(m("foo"), "-");
  EXPECT_EQ(m.context.badKindTerm, 0);
  // The report goes to the log and is handed back for the message line.
  clearMessageLog();
  char report[64] = "x";
  EXPECT_TRUE(logBadTermKind(m.context, report, sizeof report));
  EXPECT_STREQ(report, "int. error #950, 0 @0");
  EXPECT_STREQ(messageLogLine(0), "int. error #950, 0 @0");
  // Nothing to report: nothing logged, the text empty.
  Matcher sound("foo");
  clearMessageLog();
  EXPECT_FALSE(logBadTermKind(sound.context, report, sizeof report));
  EXPECT_STREQ(report, "");
  EXPECT_STREQ(messageLogLine(0), "");
}

TEST(LineMatcher, WordSequenceLimits) {
  std::string deep = "a";
  for (int i = 0; i < 25; ++i) deep += "*a";
  const char* furthest = nullptr;
  std::string line(30, 'a');
  furthest = line.c_str();
  EXPECT_EQ(matchWordSequenceAt(line.c_str(), deep.c_str(), &furthest, 0), nullptr);
  std::string longPiece(100, 'b');
  furthest = longPiece.c_str();
  EXPECT_EQ(matchWordSequenceAt(longPiece.c_str(), longPiece.c_str(), &furthest, 0), nullptr);
}


// The scan that looks for a term's rarest character sixteen bytes at a time, against a plain
// search of the folded line: every term, every start offset, lines at every alignment, with the
// rare character in front, inside and behind the term, and lines that end inside a term.
TEST(LineMatcher, ScanFindsWhatAPlainSearchFinds) {
  codePage.select(1252);
  FoldTable fold;
  buildFoldTable(fold, false, true, true);
  const char* terms[] = {"qa", "aq", "aaq", "qqz", "zaa", "a z", "za", "b", "azzzzzzzzzzzzzzzzzq"};
  const char alphabet[] = {'a', 'A', 'z', 'Z', 'q', 'Q', ' ', 'b'};
  uint32_t seed = 11;
  std::string buffer(64 * 1024, '\0');
  size_t at = 1;
  int checked = 0;
  for (int n = 0; n < 3000; ++n) {
    seed = seed * 1103515245u + 12345u;
    size_t length = (seed >> 16) % 70;
    if (at + length + 2 >= buffer.size()) at = 1 + (seed >> 8) % 16;
    char* line = &buffer[at];
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      line[i] = alphabet[(seed >> 16) % 8];
    }
    line[length] = 0;
    std::string folded(line);
    for (char& c : folded) c = static_cast<char>(fold.map[static_cast<unsigned char>(c)]);
    for (const char* term : terms) {
      SearchQuery query;
      char work[kParseBufferChars + 1];
      MaskError error;
      ASSERT_EQ(parseSearchMask(term, false, &query, fold, false, work, &error), 0);
      MatchContext context;
      for (int32_t offset : {0, 1, 5, 17}) {
        if (offset > 0 && static_cast<size_t>(offset) >= length) continue;
        size_t want = folded.find(query.terms[0], static_cast<size_t>(offset));
        int32_t start = -1, hitLength = -1;
        bool found = matchQuery(context, line, 0, query, fold, &start, &hitLength, offset);
        ASSERT_EQ(found, want != std::string::npos) << "'" << line << "' term " << term << " from " << offset;
        if (found) {
          ASSERT_EQ(start, static_cast<int32_t>(want)) << "'" << line << "' term " << term;
        }
        ++checked;
      }
    }
    at += length + 1 + (seed >> 20) % 3;
  }
  EXPECT_GT(checked, 20000);
}

}  // namespace
