// search/tests/MaskParserTest.cpp - find and path masks into terms, kinds and signatures.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "search/QueryPreparation.h"
#include "search/SearchQuery.h"

namespace {

// Terms rendered as "kind:text" joined with '|', the kind in hex.
std::string render(const SearchQuery& q) {
  std::string out;
  for (uint32_t i = 0; i < q.termCount; ++i) {
    char kind[8];
    std::snprintf(kind, sizeof kind, "%x", q.kinds[i]);
    // The separator goes before each term but the first, so a query without terms renders as an
    // empty string.
    if (i) out += '|';
    out += std::string(kind) + ":" + q.terms[i];
  }
  return out;
}

struct Parsed {
  SearchQuery query;
  MaskError error;
  int result = 0;
};

// Mind the order of the switches: here ops comes before path, while parseSearchMask takes path
// second and the operator switch fifth. The page is selected first because the fold table depends
// on it.
Parsed parse(const char* mask, bool ops = true, bool path = false, bool caseSignificant = true) {
  codePage.select(1252);
  FoldTable fold;
  buildFoldTable(fold, caseSignificant, true, true);
  // Static, so the buffer outlives the call: whatever the returned error points to inside it stays
  // readable until the next parse overwrites it.
  static char work[kParseBufferChars + 1];
  Parsed p;
  p.result = parseSearchMask(mask, path, &p.query, fold, ops, work, &p.error);
  return p;
}

// The low digit of a kind is 1 for a required term, 2 for an alternative and 3 for an excluded
// one. LSTART adds 0x80, LEND 0x40 and WORD 0x20, so "foo OR LEND bar" gives the second term 0x40
// + 2 = 42. A WORD term keeps its star inside the text instead of being split there.
TEST(MaskParser, MaskExamples) {
  struct Case {
    const char* mask;
    const char* terms;
  } cases[] = {
      {"foo bar", "1:foo bar"},
      {"foo AND bar", "1:foo|1:bar"},
      {"foo*bar", "1:foo|1:bar"},
      {"foo**bar", "1:foo*bar"},
      // A star behind an excluded term still makes the piece after it a must-term.
      {"foo NOT bar*baz", "1:foo|3:bar|1:baz"},
      {"foo OR bar", "1:foo|2:bar"},
      {"foo NOT bar", "1:foo|3:bar"},
      {"foo AND NOT bar", "1:foo|3:bar"},
      {"foo OR NOT bar", "1:foo|3:bar"},
      {"NOT foo", "3:foo"},
      {"LSTART foo", "81:foo"},
      {"LS foo", "81:foo"},
      {"LEND foo", "41:foo"},
      {"WORD foo*bar", "21:foo*bar"},
      {"foo OR LEND bar", "1:foo|42:bar"},
      {"foo NEAR5 bar", "1:foo|2:bar"},
      {"TAB foo", "1:\tfoo"},
      {"\\NOT foo", "1:NOT foo"},
      {"foo \\AND bar", "1:foo AND bar"},
      {"foo OR *bar", "1:foo|2:bar"},
      {"foo ALT bar", "1:foo|2:bar"},
      {"a NEARBY b", "1:a NEARBY b"},
      {"a NEAR12345678901 b", "1:a NEAR12345678901 b"},
      {"x TAB y", "1:x\ty"},
      {"a***b", "1:a*|1:b"},  // the third star is the sequence operator
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    Parsed p = parse(c.mask);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(render(p.query), c.terms);
  }
}

TEST(MaskParser, SwitchesAndFlags) {
  EXPECT_EQ(parse("foo NEAR5 bar").query.nearDistance, 5);
  // NEAR without a number means a distance of 100; a mask without NEAR leaves 0. The operator
  // still splits the mask into two terms.
  EXPECT_EQ(parse("a NEAR b").query.nearDistance, 100);
  EXPECT_EQ(parse("a NEAR b").query.termCount, 2u);
  EXPECT_EQ(parse("foo bar").query.nearDistance, 0);
  EXPECT_TRUE(parse("foo ALT bar").query.altUsed);
  EXPECT_TRUE(parse("TAB foo").query.tabUsed);
  EXPECT_FALSE(parse("foo").query.tabUsed);
  // Ten digits saturate instead of wrapping.
  EXPECT_EQ(parse("a NEAR9999999999 b").query.nearDistance, INT32_MAX);
  // Without operators the whole mask is one term.
  EXPECT_EQ(render(parse("foo AND bar", false).query), "1:foo AND bar");
  // With operators off the star is plain text too, and the word TAB is not turned into a tab
  // character.
  EXPECT_EQ(render(parse("a*b", false).query), "1:a*b");
  EXPECT_EQ(render(parse("TAB foo", false).query), "1:TAB foo");
  // In a path mask AND offers an alternative.
  EXPECT_EQ(render(parse("src AND test", true, true).query), "1:src|2:test");
  // The escaped "TAB " stays text.
  EXPECT_EQ(render(parse("\\TAB foo").query), "1:TAB foo");
  EXPECT_EQ(render(parse("foo \\TAB bar").query), "1:foo TAB bar");
  // Folding comes after the rewriting: TABs and stars survive, letters fold.
  EXPECT_EQ(render(parse("TAB A**B", true, false, false).query), "1:\ta*b");
}

TEST(MaskParser, PrefilterAndSignature) {
  codePage.select(1252);
  Parsed alt = parse("foo OR bar");
  // With an alternative, a line may match without the characters of "foo", so no signature can be
  // demanded and the prefilter is off.
  EXPECT_FALSE(alt.query.prefilter);
  EXPECT_EQ(alt.query.signature, 0u);
  Parsed excl = parse("foo NOT bar");
  EXPECT_TRUE(excl.query.prefilter);
  // Only "foo" counts. If the bits of the excluded "bar" were demanded as well, the prefilter
  // would drop lines that match because they lack it.
  EXPECT_EQ(excl.query.signature, textSignature("foo"));
  Parsed empty = parse("");
  // An empty mask keeps the prefilter on, but a signature of 0 demands no character.
  EXPECT_TRUE(empty.query.prefilter);
  EXPECT_EQ(empty.query.signature, 0u);
  EXPECT_EQ(empty.query.termCount, 0u);
  // A query that uses TAB asks for the TAB's bit.
  EXPECT_EQ(parse("TAB a").query.signature & textSignature("\t"), textSignature("\t"));
}

TEST(MaskParser, OperatorsAfterNotAreRefused) {
  struct Case {
    const char* mask;
    const char* message;
    const char* rest;
    const char* kept;
  } cases[] = {
      {"NOT foo AND bar", "AND after NOT is not allowed in search", " AND bar", "3:foo"},
      {"a NOT foo OR bar", "OR after NOT is not allowed in search", " OR bar", "1:a|3:foo"},
      {"a NOT foo ALT bar", "ALT after NOT is not allowed in search", " ALT bar", "1:a|3:foo"},
      {"a NOT foo NEAR3 bar", "NEAR after NOT is not allowed in search", " NEAR3 bar", "1:a|3:foo"},
  };
  // A refused operator ends the parse with result 1. The rest starts at the blank before the
  // operator, and the terms read up to there stay in the query, the excluded one included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    Parsed p = parse(c.mask);
    EXPECT_EQ(p.result, 1);
    ASSERT_NE(p.error.message, nullptr);
    EXPECT_STREQ(p.error.message, c.message);
    EXPECT_STREQ(p.error.rest, c.rest);
    EXPECT_EQ(render(p.query), c.kept);
  }
  // Further NOTs are fine.
  EXPECT_EQ(render(parse("a NOT b NOT c").query), "1:a|3:b|3:c");
}

TEST(MaskParser, SyntaxErrorInTheLog) {
  clearMessageLog();
  Parsed p = parse("NOT foo AND x");
  // The parser only hands the error back; this call writes three lines. Read from oldest to newest
  // they are the tagged message, the ignored rest and the bare message, hence indexes 2, 1 and 0.
  logMaskError(p.error.message, p.error.rest);
  EXPECT_STREQ(messageLogLine(2), "[error] error: AND after NOT is not allowed in search");
  EXPECT_STREQ(messageLogLine(1), "[error] ignoring: \" AND x\"");
  EXPECT_STREQ(messageLogLine(0), "AND after NOT is not allowed in search");
}

TEST(MaskParser, ThirtyTermsAtMost) {
  std::string mask = "t0";
  // Builds t0 to t34, which is 35 terms joined by 34 stars. The first 30 are kept, up to t29, and
  // the ignored rest begins at t30, without the star before it.
  for (int i = 1; i < 35; ++i) mask += "*t" + std::to_string(i);
  Parsed p = parse(mask.c_str());
  EXPECT_EQ(p.query.termCount, 30u);
  EXPECT_STREQ(p.query.terms[29], "t29");
  // Unlike a refused operator, the overflow is logged by parseSearchMask itself, so no
  // logMaskError call is needed here.
  EXPECT_STREQ(messageLogLine(1), "[error] error: too many operators in search expression");
  EXPECT_STREQ(messageLogLine(0), "[error] ignoring: \"t30*t31*t32*t33*t34\"");
  // A long term is cut at 300 characters.
  std::string longTerm(400, 'x');
  EXPECT_EQ(std::string(parse(longTerm.c_str()).query.terms[0]).size(), 300u);
}

}  // namespace
