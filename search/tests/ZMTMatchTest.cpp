// search/tests/ZMTMatchTest.cpp - the expression matcher: what patterns compile to, how runs
// match and what they render, the compile errors and their messages, and bounded work.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "search/ZMTMatch.h"

namespace {

// The log lines since the last clear, oldest first.
std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  // Slot 0 holds the newest message, so counting down gives the oldest first. Slots with an empty
  // text are skipped.
  for (int i = MessageLog::kSlots - 1; i >= 0; --i)
    if (messageLog.lines[i][0]) lines.emplace_back(messageLog.lines[i]);
  return lines;
}

// "kind min.max prio" per part, e.g. "V1.100/3 L2.2/4".
std::string describe(const ZMTMatch& m) {
  std::string text;
  for (int n = 1; n <= m.partCount(); ++n) {
    const ZMTPart& p = m.part(n);
    // The letter is picked by the numeric value of the kind, so the letters must stay in the order
    // of the enumerators. V is a class whose minimum and maximum differ, F one where they are
    // equal, as in "[5 digits]" giving F5.5.
    static const char kinds[] = "LVFSsEel";
    if (!text.empty()) text += ' ';
    text += kinds[static_cast<int>(p.kind)];
    text += std::to_string(p.minimum) + "." + std::to_string(p.maximum) + "/" +
            std::to_string(p.rank());
  }
  return text;
}

// The length comes from the part's counter and not from a closing NUL, so NUL bytes within the
// collected text are kept.
std::string collected(const ZMTMatch& m, int n) {
  const ZMTPart& p = m.part(n);
  return std::string(p.collectBuffer.data(), static_cast<size_t>(p.collected));
}

// The message log is one global object, so it is emptied before each test. Otherwise a check of
// the first log line could see a message of an earlier test.
class ZMTMatchTest : public ::testing::Test {
protected:
  void SetUp() override { clearMessageLog(); }
};

// The rows pin down defaults and ranks. An open maximum becomes 4096, and the singular "[7 digit]"
// still takes exactly one. Literals rank 4, listed or named classes 3, negated classes 2, and
// plain bytes, chars and stars 1. The escape row gives L7.7 because a, two brackets, a blank, a
// quote and two numeric escapes make seven bytes. With [ortext] the literal shows the length of
// its first alternative, 5 for "class".
TEST_F(ZMTMatchTest, PatternsCompileIntoTheirParts) {
  struct Case {
    const char* from;
    const char* to;
    const char* parts;
  } cases[] = {
      {"[1.100 chars of a-z0-9_][0.10 white]*::", "", "V1.100/3 V0.10/3 V0.4096/1 L2.2/4"},
      {"[.100 bytes]x", "", "V0.100/1 L1.1/4"},
      {"[5 digits]", "", "F5.5/3"},
      {"[digit]", "", "F1.1/3"},
      {"[7 digit]", "", "F1.1/3"},
      {"[0 digit]x", "", "F0.0/3 L1.1/4"},
      {"[0.0 chars]x", "", "F0.0/1 L1.1/4"},
      {"[2.* hexdigits]", "", "V2.4096/3"},
      {"a???b", "", "L1.1/4 F3.3/1 L1.1/4"},
      {"x**y", "", "L1.1/4 V0.4096/1 L1.1/4"},
      {"[chars not ab]x", "", "V0.4096/2 L1.1/4"},
      {"[lstart]x[eol]", "", "s0.0/5 L1.1/4 e2.2/4"},
      {"x[lend]", "", "L1.1/4 l0.0/5"},
      {"[start]x[end]", "", "S0.0/5 L1.1/4 E0.0/5"},
      {"[skip,lstart]x", "", "s0.0/5 L1.1/4"},
      {"a\\[\\]\\ \\q\\x41\\d066", "", "L7.7/4"},
      {"[1 byte,2 digits]", "", "F1.1/1 F2.2/3"},
      {"class[ortext]struct [1.30 chars of a-z]**{", "[all]", "L5.5/4 V1.30/3 V0.4096/1 L1.1/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ZMTMatch m;
    ASSERT_EQ(m.compile(c.from, c.to, 0), 0);
    EXPECT_TRUE(m.isCompiled());
    EXPECT_EQ(describe(m), c.parts);
  }
}

// Ranges of letters take both cases, but single letters and numeric escapes only themselves: "a-c"
// accepts B, while "abc" and "\x41-\x43" compare exactly. A char class leaves out CR and LF, even
// when negated, whereas a byte class includes them.
TEST_F(ZMTMatchTest, EnumerationsAndCase) {
  struct Case {
    const char* from;
    const char* accepted;
    const char* refused;
  } cases[] = {
      {"[1 char of a-c]", "abcABC", "dD-"},
      {"[1 char of abc]", "abc", "ABCd"},
      {"[1 byte of \\x41-\\x43]", "ABC", "abc"},
      {"[1 byte of (,)]", ",", "()"},
      {"[1 char of \\(\\)\\-]", "()-", "a"},
      {"[1 byte of \\r\\n \\t]", "\r\n \t", "a"},
      {"[1 char not a-c]", "dz-", "aBc\r\n"},
      {"[1 byte not a]", "\r\nbA", "a"},
      {"[1 byte]", "\r\n\t", ""},
      {"[1 char]", "a\t", "\r\n"},
      {"[1 hexdigit]", "0a9f", "gA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ZMTMatch m;
    ASSERT_EQ(m.compile(c.from, "", 0), 0);
    auto hits = [&](char ch) {
      bool lineEnd = false;
      // exec overwrites the length and the line end flag, so both are set anew for each character.
      int length = 1;
      return m.exec(&ch, &length, true, &lineEnd, true) == 0;
    };
    // The loop stops at NUL, so a NUL byte cannot be listed as accepted or refused in this table.
    for (const char* p = c.accepted; *p; ++p) EXPECT_TRUE(hits(*p)) << int(*p);
    for (const char* p = c.refused; *p; ++p) EXPECT_FALSE(hits(*p)) << int(*p);
  }
}

// The results fall into groups: 10 for a part that a later one would always block, 5 for a part
// number outside the pattern, 9 for the other refusals here. A null message stands for a pattern
// that must compile without logging: in "*x**" the literal x outranks the star before it, while in
// "x*[bytes]" the bytes class has the same rank as the star and includes all its characters.
TEST_F(ZMTMatchTest, CompileErrorsAndTheirMessages) {
  struct Case {
    const char* from;
    const char* to;
    int result;
    const char* message;  // the first log line
  } cases[] = {
      {"[1.10 chars of a-z][1.10 chars of a-z0-9]", "", 10,
       "[error] error: part 1 is always empty as part 2 will block it: [1.10 chars of a-z][1.10 chars of a-z0-9]"},
      {"*x**", "", 0, nullptr},
      {"x*[bytes]", "", 10, "[error] error: part 2 is always empty as part 3 will block it: x*[bytes]"},
      {"[lend]", "", 9, "[error] error: [lend] must be preceeded by another command like [1 byte]."},
      {"[lend]x", "", 9, "[error] error: [lend] must be preceeded by another command like [1 byte]."},
      {"x[lend]y", "", 9, "[error] error: lend must be last token"},
      {"struct [1.30 chars of a-z]**{", "[parts 4-2]", 9,
       "[error] error: invalid part range end: [parts 4-2]"},
      {"struct [1.30 chars of a-z]**{", "[part9]", 5, "[error] error: invalid part number: 9"},
      {"struct [1.30 chars of a-z]**{", "[part 0]", 5, "[error] error: invalid part number: 0"},
      {"struct [1.30 chars of a-z]**{", "[parts 2-9]", 5, "[error] error: invalid part range: 5"},
      {"x", "[4]", 9, "[error] error: unexpected number: [4]"},
      {"x", "[frob]", 9, "[error] error: unknown command in totext: \"frob\""},
      {"x", "[strip(part1)]", 9, "[error] error: strip(... accepts only ,\\0) to strip null bytes"},
      {"x", "a]", 9, "[error] error: found ] without [: a]"},
      {"ab]", "", 9, "[error] error: found ] without [: ab]"},
      {"a\\z", "", 9, "[error] error: syntax error while preparing: a\\z"},
      {"a\\x4", "", 9, "[error] error: syntax error while preparing: a\\x4"},
      {"[others]", "", 9, "[error] error: unknown command: \"others\""},
      {"[5chars]", "", 9, "[error] error: missing blank: [5chars]"},
      {"x[start]", "", 9, "[error] error: [start] is allowed only as first token."},
      {"x[skip]", "", 9, "[error] error: [skip] is allowed only as first word."},
      {"[chars of ()]", "", 9, "[error] error: empty character list not allowed: [chars of ()]"},
      {"[chars of .-z]", "", 9, "[error] error: bad range start: [chars of .-z]"},
      {"[chars of a-.]", "", 9, "[error] error: bad range end: [chars of a-.]"},
      {"[chars of z-a]", "", 9, "[error] error: range end lower than start: [chars of z-a] (7A-61)"},
      {"[chars of a[b]", "", 9, "[error] error: invalid \"[\" within enumeration: [chars of a[b]"},
      {"[chars of (a]b)]", "", 9, "[error] error: invalid \"]\" within enumeration: [chars of (a]b)]"},
      {"[chars of -a]", "", 9, "[error] error: bad sequence: [chars of -a]"},
      {"[white of a]", "", 9, "[error] error: syntax error in pattern: [white of a]"},
      {"[chars", "", 9, "[error] error: missing or wrong placed \"]\": [chars"},
      {"[ortext]a", "", 9, "[error] error: syntax error in pattern: [ortext]a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " / " + c.to);
    // The fixture clears the log once per test, but lines[0] has to be the first message of this
    // row.
    clearMessageLog();
    ZMTMatch m;
    EXPECT_EQ(m.compile(c.from, c.to, 0), c.result);
    EXPECT_EQ(m.isCompiled(), c.result == 0);
    std::vector<std::string> lines = logLines();
    if (!c.message) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_FALSE(lines.empty());
    // Only the first line is compared, as a refusal may log further lines that explain it.
    EXPECT_EQ(lines[0], c.message);
    if (c.result != 0) {
      // A refused pattern leaves no parts behind, so there is nothing to inspect or run after a
      // failed compile.
      EXPECT_EQ(m.partCount(), 0);
    }
  }
}

TEST_F(ZMTMatchTest, BlockingErrorExplainsItself) {
  ZMTMatch m;
  // Both classes rank 3 and a-z0-9 contains a-z, so part 2 could take over at any character that
  // part 1 would collect. Two different digits classes or a higher rank for part 1 would not meet
  // both conditions.
  ASSERT_EQ(m.compile("[1.10 chars of a-z][1.10 chars of a-z0-9]", "", 0), 10);
  std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "[blue] part 2 includes all characters of part 1 and has same or higher priority. ");
  EXPECT_EQ(lines[2], "[blue] because part 1 is of variable length this means it will not collect anything. ");
}

// The start value -1 differs from the results 0 to 3 that the tables expect, so a result that was
// never filled in cannot pass for a hit or a miss.
struct RunResult {
  int result = -1;
  int length = 0;
  bool lineEnd = false;
  std::string output;
};

// Runs a compiled pattern once and renders it if it hits. length goes in as the number of bytes
// available and comes back as the length of the hit; after a miss it keeps its value. lineEnd goes
// in as "a line end came just before" and comes back for the bytes behind the hit.
RunResult run(ZMTMatch& m, const std::string& text, bool start = true, bool lineEnd = false,
        bool lastPiece = true) {
  RunResult r;
  r.lineEnd = lineEnd;
  r.length = static_cast<int>(text.size());
  r.result = m.exec(text.data(), &r.length, start, &r.lineEnd, lastPiece);
  if (r.result == 0) {
    // render needs the shared buffer, and the buffer has to suit the compiled totext, so it is
    // requested after compile and before render.
    EXPECT_EQ(m.context().provideBuffer(), 0);
    int length = 0, error = 0;
    const char* out = m.render(&length, &error);
    EXPECT_EQ(error, 0);
    if (out) r.output.assign(out, static_cast<size_t>(length));
  }
  return r;
}

// Result 0 is a hit, 1 a failed match, 2 a [start] pattern away from the start, and 3 a rejection
// by the first byte. In the row with length 19, [white] takes 2 bytes, the first star 1, the
// literal " = function" 11 and the last star 5, stopping before CR LF. An empty match counts as a
// miss for "[0.3 digits]", but "[start]" alone hits with length 0.
TEST_F(ZMTMatchTest, RunsMatchAndRender) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    std::string text;
    bool start, lineEndIn, lastPiece;
    int result;
    int length;
    const char* output;
  } cases[] = {
      {"struct with a word and bytes up to the brace", "struct [1.30 chars of a-z]**{", "[all]",
       "struct foo {\r\n", true, false, true, 0, 12, "struct foo {"},
      {"greedy blanks, lazy name, rest of line", "[white]* = function*", "[parts 2-4]",
       "  x = function(a) {\r\nnext", true, false, true, 0, 19, "x = function(a) {"},
      {"plain letters match either case", "abc", "[all]", "ABC", true, false, true, 0, 3, "ABC"},
      {"hex escape compares exactly", "\\x41bc", "", "abc", true, false, true, 1, 3, ""},
      {"hex escape matches its own byte", "\\x41bc", "[all]", "Abc", true, false, true, 0, 3, "Abc"},
      {"quick reject by the first byte", "abc", "", "xbc", false, false, true, 3, 3, ""},
      {"a start pattern away from the start", "[start]abc", "", "abc", false, false, true, 2, 3, ""},
      {"a start pattern at the start", "[start]abc", "", "abc", true, false, true, 0, 3, ""},
      {"lstart without start or line end", "[lstart]foo", "", "foo", false, false, true, 1, 3, ""},
      {"lstart at the start", "[lstart]foo", "", "foo", true, false, true, 0, 3, ""},
      {"lstart after a line end", "[lstart]foo", "", "foo", false, true, true, 0, 3, ""},
      {"a class stops at its maximum", "[1.5 digits]6", "[part1]", "1234567", true, false, true, 0, 6, "12345"},
      {"the next part must match behind the maximum", "[1.5 digits]7", "", "1234567", true, false, true, 1, 7, ""},
      {"keep ends the hit", "foo[keep]bar", "[all]", "foobar", true, false, true, 0, 3, "foobar"},
      {"keep: the rest must still match", "foo[keep]bar", "", "foobaz", true, false, true, 1, 6, ""},
      {"eol takes CR LF", "a[eol]b", "", "a\r\nb", true, false, true, 0, 4, ""},
      {"lend stays before the line end", "a[lend]", "[all]", "a\r\n", true, false, true, 0, 1, "a"},
      {"end only in the last piece", "ab[end]", "", "ab", true, false, true, 0, 2, ""},
      {"end not in a piece with text behind", "ab[end]", "", "ab", true, false, false, 1, 2, ""},
      {"question marks are text characters", "a??c", "[part2]", "abbc", true, false, true, 0, 4, "bb"},
      {"question marks stop at a line end", "a??c", "", "a\nbc", true, false, true, 1, 4, ""},
      {"alternatives of a literal", "class[ortext]struct [1.30 chars of a-z]**{", "[part2]",
       "struct s {", true, false, true, 0, 10, "s"},
      {"a range takes both cases", "[1.9 chars of a-c].", "", "ABC.", true, false, true, 0, 4, ""},
      {"single characters only themselves", "[1.9 chars of abc].", "", "ABC.", true, false, true, 1, 4, ""},
      {"strip leaves NUL bytes out", "a[3 bytes]b", "<[strip(part2,\\0)]>", std::string("a\0x\0b", 5),
       true, false, true, 0, 5, "<x>"},
      {"a star stops at the line end", "x*", "[part2]", "xab\ncd", true, false, true, 0, 3, "ab"},
      {"two stars cross line ends", "x**y", "[part2]", "xa\nby", true, false, true, 0, 5, "a\nb"},
      {"a part at the end of the bytes fails", "ab[white]", "", "ab", true, false, true, 1, 2, ""},
      {"only start gives an empty hit", "[start]", "", "abc", true, false, true, 0, 0, ""},
      {"an empty hit is no hit", "[0.3 digits]", "", "abc", true, false, true, 1, 3, ""},
      {"chapter heading", "chapter *:*", "[all]", "Chapter 2: Rivers\r\n", true, false, true, 0, 17,
       "Chapter 2: Rivers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZMTMatch m;
    ASSERT_EQ(m.compile(c.from, c.to, 0), 0);
    RunResult r = run(m, c.text, c.start, c.lineEndIn, c.lastPiece);
    EXPECT_EQ(r.result, c.result);
    // With [keep] the length ends at the mark although the rest must match too: "foo[keep]bar" on
    // "foobar" gives 3, while [all] still renders "foobar".
    EXPECT_EQ(r.length, c.length);
    // Rendering happens only after a hit, so a missed row has no output to compare.
    if (c.result == 0) {
      EXPECT_EQ(r.output, c.output);
    }
  }
}

// Parts are numbered from 1 and literals count too. That makes "struct " part 1, the name part 2
// and the blank before the brace part 3.
TEST_F(ZMTMatchTest, PartsCollectWhatTheyMatched) {
  ZMTMatch m;
  ASSERT_EQ(m.compile("struct [1.30 chars of a-z]**{", "", 0), 0);
  EXPECT_EQ(run(m, "struct foo {").result, 0);
  EXPECT_EQ(collected(m, 2), "foo");
  EXPECT_EQ(collected(m, 3), " ");

  // Compiling again on the same object replaces the former parts. Part 3 is now the literal " =
  // function", so the text behind it is in part 4 and ends before the line feed.
  ASSERT_EQ(m.compile("[white]* = function*", "[parts 2-4]", 0), 0);
  EXPECT_EQ(run(m, "  x = function(a)\n").result, 0);
  EXPECT_EQ(collected(m, 1), "  ");
  EXPECT_EQ(collected(m, 2), "x");
  EXPECT_EQ(collected(m, 4), "(a)");
}

// A class ends lazily where the next part can take a step or pass: a next class of minimum 0
// only where it can take a member, a position part only where it passes.
TEST_F(ZMTMatchTest, LazyEndWhereTheNextPartCanStepOrPass) {
  // On "abx" the digits cannot take the x, yet their minimum of 0 lets them stay empty. Part 1
  // collects "ab", the literal takes the x, and the length is 3.
  struct Case {
    const char* from;
    std::string text;
    int result;
    int length;
    const char* first;  // what part 1 collected
  } cases[] = {
      {"[.3 chars of ab][.3 digits]x", "ab12x", 0, 5, "ab"},
      {"[.3 chars of ab][.3 digits]x", "abx", 0, 3, "ab"},
      {"*[eol]", "ab\r\ncd", 0, 4, "ab"},
      {"*[lend]", "ab\ncd", 0, 2, "ab"},
      {"[chars not x][end]", "abc", 0, 3, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + std::string(" on ") + c.text);
    ZMTMatch m;
    ASSERT_EQ(m.compile(c.from, "", 0), 0);
    RunResult r = run(m, c.text);
    EXPECT_EQ(r.result, c.result);
    // [eol] consumes the line end and [lend] only looks at it: "*[eol]" on "ab" CR LF gives 4,
    // "*[lend]" on "ab" LF gives 2.
    EXPECT_EQ(r.length, c.length);
    EXPECT_EQ(collected(m, 1), c.first);
  }
}

// The flag comes back true when the hit ends at a line feed, whether [eol] consumed it or [lend]
// left it in place. A lone CR satisfies [eol] but does not set it, and neither does a line feed
// that the pattern never looked at.
TEST_F(ZMTMatchTest, LineEndFlagFollowsTheHit) {
  struct Case {
    const char* from;
    const char* text;
    bool lineEnd;
  } cases[] = {{"a[eol]", "a\n", true}, {"a[eol]", "a\r", false}, {"a[lend]", "a\n", true},
               {"ab", "ab\n", false}, {"[end]", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ZMTMatch m;
    ASSERT_EQ(m.compile(c.from, "", 0), 0);
    // The opposite of the expected flag goes in, so a run that left it untouched would fail the
    // check.
    RunResult r = run(m, c.text, true, !c.lineEnd);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lineEnd, c.lineEnd);
  }
}

// The pointer from render leads into the buffer of the context, so it holds its text only until
// the next render of any match that shares this context. A caller that needs the text longer has
// to copy it.
TEST_F(ZMTMatchTest, RendersShareOneBuffer) {
  ZMTMatchContext shared;
  ZMTMatch first(shared), second(shared);
  ASSERT_EQ(first.compile("abc", "[all]", 0), 0);
  ASSERT_EQ(second.compile("xyz", "[all]", 0), 0);
  ASSERT_EQ(shared.provideBuffer(), 0);
  EXPECT_EQ(run(first, "abc").output, "abc");
  int length = 0, error = 0;
  const char* one = first.render(&length, &error);
  // run calls provideBuffer again, so the check through the old pointer relies on that call
  // leaving a sufficient buffer in place.
  EXPECT_EQ(run(second, "xyz").output, "xyz");
  EXPECT_STREQ(one, "xyz");
}

TEST_F(ZMTMatchTest, RenderWithoutBufferFails) {
  ZMTMatch m;
  ASSERT_EQ(m.compile("abc", "[all]", 0), 0);
  ASSERT_EQ(m.context().provideBuffer(), 0);
  // release drops the buffer but not the compiled parts, so exec still works and only render
  // fails.
  m.context().release();
  std::string text = "abc";
  int length = 3;
  bool lineEnd = false;
  // exec is called directly because the run helper would provide the buffer again and hide the
  // error.
  ASSERT_EQ(m.exec(text.data(), &length, true, &lineEnd, true), 0);
  clearMessageLog();
  int error = 0;
  EXPECT_EQ(m.render(&length, &error), nullptr);
  EXPECT_EQ(error, 9);
  EXPECT_EQ(logLines().at(0), "[error] error: missing call: provideBuffer");
}

// parseMatchEscape returns how many characters it consumed, 1 for a plain character and -1 for a
// bad escape. "\x7e" uses 4 and "\d255" uses 5, while "\d256" is refused because the value exceeds
// a byte. An escaped parenthesis is accepted only with the brackets flag set.
TEST_F(ZMTMatchTest, EscapesOfThePatternLanguage) {
  struct Case {
    const char* text;
    bool brackets;
    int length;
    int value;
  } cases[] = {{"a", false, 1, 'a'},     {"\\ ", false, 2, ' '},   {"\\0", false, 2, 0},
               {"\\n", false, 2, '\n'},  {"\\r", false, 2, '\r'},  {"\\t", false, 2, '\t'},
               {"\\q", false, 2, '"'},   {"\\x7e", false, 4, 0x7e}, {"\\d255", false, 5, 255},
               {"\\d256", false, -1, 0}, {"\\x7", false, -1, 0},   {"\\(", false, -1, 0},
               {"\\(", true, 2, '('},    {"\\y", true, -1, 0},     {"\\\\", false, 2, '\\'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = -1;
    EXPECT_EQ(parseMatchEscape(c.text, &value, c.brackets), c.length);
    // After a failure only the -1 counts; what the value then holds is not checked.
    if (c.length > 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// Nested repeats over a long line: every part takes at most its maximum, so each run ends
// after a bounded number of steps.
TEST_F(ZMTMatchTest, HostilePatternOverALongLineEnds) {
  std::string line(1 << 20, 'a');
  line += "\r\n";
  // Each pattern demands a y that the text does not contain, so no run can hit early and each has
  // to give up by itself.
  const char* patterns[] = {"[bytes not y][chars not y]**y", "[.4096 chars]?*?*?*[eol]y",
                            "*a*a*a*a*a*a*a*a*a*a*y", "[white]*[1.4096 chars of a]**y"};
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    ZMTMatch m;
    ASSERT_EQ(m.compile(pattern, "[all]", 0), 0);
    auto begin = std::chrono::steady_clock::now();
    // The text has 1048578 bytes, so steps of 1024 make 1025 runs per pattern; the last one sees
    // only the CR LF. The start flag is true for the first run alone.
    for (size_t at = 0; at < line.size(); at += 1024) {
      int length = static_cast<int>(line.size() - at);
      bool lineEnd = false;
      EXPECT_NE(m.exec(line.data() + at, &length, at == 0, &lineEnd, true), 0);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The limit covers all runs of one pattern together, not a single run.
    EXPECT_LT(seconds, 5.0);
  }
}

TEST_F(ZMTMatchTest, DefinedNamesStandForTheirTexts) {
  ZMTMatch m;
  // Definitions live in the context and are looked up while compiling, so they must be added
  // first. The text is stored without brackets, as the pattern supplies them.
  ASSERT_EQ(m.context().addDefine("ident", "1.30 chars of a-z0-9_"), 0);
  ASSERT_EQ(m.compile("[ident] = [ident]", "[part3]", 0), 0);
  EXPECT_EQ(describe(m), "V1.30/3 L3.3/4 V1.30/3");
  EXPECT_EQ(run(m, "x1 = y_2;").output, "y_2");
  // Literal text outside commands stays as written.
  ASSERT_EQ(m.compile("ident[ident]", "[part1]", 0), 0);
  // The first "ident" is a literal and becomes part 1; only the bracketed one is replaced by the
  // class, which takes "ab".
  EXPECT_EQ(run(m, "identab").output, "ident");
  // release forgets the definitions as well, so the same name is an unknown command afterwards.
  m.context().release();
  clearMessageLog();
  EXPECT_EQ(m.compile("[ident]", "", 0), 9);
  EXPECT_EQ(logLines().at(0), "[error] error: unknown command: \"ident\"");
}

TEST_F(ZMTMatchTest, UnusedLineEndsAndSizes) {
  ZMTMatch m;
  ASSERT_EQ(m.compile("a[eol]b[eol]", "[part1][part2]", 0), 0);
  clearMessageLog();
  // The parts are a, [eol], b, [eol], and the totext names only the first two, so the warning
  // concerns part 4. The argument 7 just appears in the message as the pattern number.
  EXPECT_EQ(m.warnUnusedLineEnds(7), 1);
  EXPECT_EQ(logLines().at(0), "[blue] pattern 7: [part4] is not used in output, may loose line endings. ");
  // An [eol] counts 2 bytes, enough for CR LF. The output needs 3 at most: 1 for part 1 and 2 for
  // part 2.
  EXPECT_EQ(m.maximumLengthSum(), 1 + 2 + 1 + 2);
  EXPECT_EQ(m.outputSize(), 3);
  EXPECT_GT(m.memoryUsed(), sizeof m);
  ASSERT_EQ(m.context().provideBuffer(), 0);
  EXPECT_GE(m.context().sharedMemory(), 2u * (3 + 100));

  char text[257];
  ASSERT_EQ(m.compile("[1 byte of a-c]", "", 0), 0);
  ZMTMatch::classText(m.part(1).members, text);
  // classText is indexed by byte value. Starting one before A, the five characters stand for @, A,
  // B, C and D, so only the middle three are members. The same holds for the small letters.
  EXPECT_EQ(std::string(text + 'A' - 1, 5), ".+++.");
  EXPECT_EQ(std::string(text + 'a' - 1, 5), ".+++.");
}

// An output function that knows "[upper]" (part 1 in capitals) and "[broken]" (fails).
const char* testOutput(const char* command, const ZMTMatch* match, int* length, int* error) {
  // Static, because the returned pointer must stay valid after the call. The next successful call
  // overwrites the text.
  static std::string produced;
  std::string name = command;
  // Null without an error means that the name is unknown here, and compile then refuses the
  // totext.
  if (name != "upper" && name != "broken") return nullptr;
  // While compiling there is no match yet: the call only asks whether the command exists and how
  // much room it needs. At most 9 letters are collected here, so 40 is enough.
  if (!match) {
    *length = 40;
    return "";
  }
  // This test comes after the size query, so "[broken]" compiles and fails only when it is
  // rendered.
  if (name == "broken") {
    *error = 4;
    return nullptr;
  }
  const ZMTPart& part = match->part(1);
  produced.assign(part.collectBuffer.data(), static_cast<size_t>(part.collected));
  // toupper is undefined for negative values other than EOF, so a char that may be signed is
  // converted to unsigned first.
  for (char& c : produced) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  *length = static_cast<int>(produced.size());
  return produced.c_str();
}

TEST_F(ZMTMatchTest, OutputFunctionsRenderUnknownCommands) {
  ZMTMatch m;
  clearMessageLog();
  EXPECT_EQ(m.compile("[1.9 chars of a-z]", "<[upper]>", 0), 9);  // no function installed
  EXPECT_EQ(logLines().at(0), "[error] error: unknown command in totext: \"upper\"");
  // The function has to be installed before compile, which asks it about commands it does not know
  // itself.
  m.context().setCallback(testOutput);
  ASSERT_EQ(m.compile("[1.9 chars of a-z]", "<[upper]>", 0), 0);
  EXPECT_EQ(m.outputSize(), 2 + 40 + 10);
  ASSERT_EQ(m.context().provideBuffer(), 0);
  EXPECT_EQ(run(m, "word").output, "<WORD>");
  EXPECT_EQ(m.compile("[1.9 chars of a-z]", "[frob]", 0), 9);  // still unknown to the function
  ASSERT_EQ(m.compile("[1.9 chars of a-z]", "[broken]", 0), 0);
  ASSERT_EQ(m.context().provideBuffer(), 0);
  std::string text = "word";
  int length = 4, error = 0;
  bool lineEnd = false;
  ASSERT_EQ(m.exec(text.data(), &length, true, &lineEnd, true), 0);
  clearMessageLog();
  EXPECT_EQ(m.render(&length, &error), nullptr);
  // render returns its own code 9; the 4 set by the output function appears only in the message.
  EXPECT_EQ(error, 9);
  EXPECT_EQ(logLines().at(0), "[error] error: render: error 4 while rendering broken");
}

TEST_F(ZMTMatchTest, PassFlagFollowsTheLastRun) {
  ZMTMatch m;
  ASSERT_EQ(m.compile("abc", "", 0), 0);
  EXPECT_FALSE(m.passed());
  EXPECT_EQ(run(m, "abc").result, 0);
  EXPECT_TRUE(m.passed());
  EXPECT_EQ(run(m, "abd").result, 1);
  EXPECT_FALSE(m.passed());
  EXPECT_EQ(run(m, "abc").result, 0);
  // Compiling again clears the flag even though the last run was a hit and the pattern is the
  // same.
  ASSERT_EQ(m.compile("abc", "", 0), 0);
  EXPECT_FALSE(m.passed());
}

// Each text byte has one attribute byte at the same index. With option 1, "ab-12" renders "pq rs":
// the dash comes from the totext and has no attribute, so it gets a blank. When strip removes the
// NUL byte of part 3, its attribute u goes too and only t remains for the x.
TEST_F(ZMTMatchTest, AttributeStreamsFollowTheCollectedBytes) {
  struct Case {
    const char* name;
    int options;
    const char* to;
    std::string attributes;  // of "ab12" + NUL + "x"
    std::string output, rendered;
  } cases[] = {
      {"kept per byte, NUL as blank", 1, "[part1]-[part2]", std::string("pqrs\0t", 6), "ab-12",
       "pq rs"},
      {"stripped NUL bytes lose their attribute too", 1, "[strip(part3,\\0)]",
       std::string("pqrsut", 6), "x", "t"},
      {"without the option only blanks", 0, "[part1]-[part2]", std::string("pqrs\0t", 6), "ab-12",
       "     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZMTMatch m;
    ASSERT_EQ(m.compile("[2 chars of a-z][2 digits][2 bytes]", c.to, c.options), 0);
    ASSERT_EQ(m.context().provideBuffer(), 0);
    // The length is given explicitly because the text contains a NUL byte that would otherwise end
    // it.
    std::string text("ab12\0x", 6);
    int length = 6, error = 0;
    bool lineEnd = false;
    ASSERT_EQ(m.exec(text.data(), &length, true, &lineEnd, true, c.attributes.data()), 0);
    const char* out = m.render(&length, &error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.output);
    // The attributes have the length of the rendered text and are valid for the latest render, so
    // they are read after it.
    EXPECT_EQ(std::string(m.context().renderedAttributes(), static_cast<size_t>(length)), c.rendered);
  }
}

// The map has three rows: the pattern, the part number under each character, and the rank of that
// part. The 12 characters of "[1.5 digits]" thus show 2 and 3, and the star behind them 3 and 1.
TEST_F(ZMTMatchTest, TraceMapShowsPartAndPriorityPerCharacter) {
  ZMTMatch m;
  ASSERT_EQ(m.compile("ab[1.5 digits]*x[eol]", "", 0), 0);
  char map[2000];
  m.traceMap(map, sizeof map);
  EXPECT_STREQ(map,
               "ab[1.5 digits]*x[eol]\n"
               "112222222222223455555\n"
               "443333333333331444444\n");
  // A refused pattern keeps its map, so that it can be looked at.
  EXPECT_EQ(m.compile("a[1.10 chars of a-z][1.10 chars of a-z0-9]", "", 0), 10);
  m.traceMap(map, sizeof map);
  // The pattern is 42 characters long, so 44 characters cover it, the line feed and the first
  // digit of the part row.
  EXPECT_EQ(std::string(map).substr(0, 44), "a[1.10 chars of a-z][1.10 chars of a-z0-9]\n1");
  // Bounded: a long pattern is mapped over its first 502 characters; a small buffer is cut.
  ASSERT_EQ(m.compile(std::string(600, 'q').c_str(), "", 0), 0);
  // Each row is 502 characters plus a line feed, which makes 1509 and fits the 2000 bytes.
  EXPECT_EQ(m.traceMap(map, sizeof map), 3 * 503);
  // The returned length leaves out the closing NUL, so a buffer of 10 holds 9 characters.
  EXPECT_EQ(m.traceMap(map, 10), 9);
}

}  // namespace
