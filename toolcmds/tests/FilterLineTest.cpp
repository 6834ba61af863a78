// toolcmds/tests/FilterLineTest.cpp - the filter's context ring and the line processing on
// single lines: replacements, marks, columns and the bound of the output line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ToolOptions.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ContextRing.h"
#include "toolcmds/LineProcessing.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"

namespace {

void setLine(const char* text) {
  std::strcpy(toolOutput.line, text);
  std::memset(toolOutput.attr, ' ', std::strlen(text));
  toolOutput.attr[std::strlen(text)] = '\0';
}

TEST(ContextRing, StepsBackThroughUsedSlots) {
  ContextRing ring;
  ring.put("one");
  ring.put("two");
  ring.put("three");
  // get(n) counts back from the newest line: 1 is "three" and 3 is "one". Zero, or more steps than
  // lines stored, gives null.
  ASSERT_NE(ring.get(3), nullptr);
  EXPECT_STREQ(ring.get(3), "one");
  EXPECT_STREQ(ring.get(1), "three");
  EXPECT_EQ(ring.get(4), nullptr);
  EXPECT_EQ(ring.get(0), nullptr);
  ring.reset();
  EXPECT_EQ(ring.get(1), nullptr);  // the buffers still hold text, but none is in use
}

TEST(ContextRing, WrapsAfter105Lines) {
  ContextRing ring;
  for (int i = 1; i <= 106; ++i) ring.put(std::to_string(i).c_str());
  EXPECT_STREQ(ring.slots[0], "106");
  EXPECT_STREQ(ring.get(105), "2");
  EXPECT_STREQ(ring.get(1), "106");
}

TEST(ContextRing, CutsALongLine) {
  ContextRing ring;
  std::string longLine(5000, 'x');
  ring.put(longLine.c_str());
  EXPECT_EQ(std::strlen(ring.get(1)), 4096u);
}

// One row of the option table. In the rows that expect result 9, text equals the input: a refused
// option leaves the line as it was.
struct ProcessCase {
  const char* name;
  const char* line;
  std::vector<const char*> args;
  int result;
  const char* text;   // the line afterwards
  const char* attr;   // its attribute letters, none = not compared
};

class LineProcessing : public ::testing::Test {
protected:
  void SetUp() override { currentToolOptions.reset(); currentToolOptions.muteErrors = 1; }
  void TearDown() override { currentToolOptions.reset(); }
  LineForms forms_;  // the forms' working state, as a filter run holds it
};

TEST_F(LineProcessing, OptionTable) {
  const ProcessCase cases[] = {
      {"replace all", "banana", {"-rep", "/a/b/"}, 0, "bbnbnb", " a a a"},
      {"replace at start", "banana", {"-lsrep", "/b/x/"}, 0, "xanana", "a     "},
      {"replace at end", "banana", {"-lerep", "/a/x/"}, 0, "bananx", "     a"},
      {"reach back to the search start", "banana", {"-rep", "/*an/X/"}, 0, "XXa", "aa "},
      {"reach to the line end", "banana", {"-rep", "/n*/!/"}, 0, "ba!", "  a"},
      {"hex destination", "a-b", {"-rep", "/-/\\x41/"}, 0, "aAb", nullptr},
      {"empty source", "abc", {"-rep", "///"}, 9, "abc", nullptr},
      {"missing delimiter", "abc", {"-rep", "/a/b"}, 9, "abc", nullptr},
      {"star alone", "abc", {"-rep", "/*/x/"}, 9, "abc", nullptr},
      {"where gates the replacement", "abc", {"-where", "zz", "-rep", "/a/x/"}, 0, "abc", nullptr},
      {"where marks", "abc", {"-where", "b"}, 0, "abc", " i "},
      {"within a part", "a=1;b=1", {"-within", "b=*", "-rep", "/1/2/"}, 0, "a=1;b=2", "    tta"},
      {"form columns", "a;b;c", {"-sep", ";", "-form", "$col3-$col1"}, 0, "c-a", "   "},
      {"form from a column start", "k=1;v=2", {"-sep", ";", "-form", "$col(start:V)"}, 0, "v=2", nullptr},
      {"form sum", "3;4", {"-sep", ";", "-form", "$(line+count+2)"}, 0, "17", nullptr},
      {"form numeric columns", "3;4", {"-sep", ";", "-form", "$(count+col1+col2)"}, 0, "12", nullptr},
      {"form of a missing column", "a;b", {"-sep", ";", "-form", "<$col7>"}, 0, "<>", nullptr},
      {"bad sep escape", "a", {"-sep", "\\x00", "-form", "$col1"}, 9, "a", nullptr},
      {"trim keeps letters aligned", "  ab ", {"-where", "b", "-trim"}, 0, "ab", " i"},
      {"upper case", "abc", {"-toupper"}, 0, "ABC", nullptr},
      {"noop without parameter", "abc", {"-noop"}, 9, "abc", nullptr},
  };
  for (const ProcessCase& c : cases) {
    SCOPED_TRACE(c.name);
    currentToolOptions.slashPatterns = 1;
    setLine(c.line);
    std::vector<char*> args;
    // The arguments are string literals behind a const_cast, so the processing must not write into
    // them.
    for (const char* a : c.args) args.push_back(const_cast<char*>(a));
    int32_t changes = 0;
    bool colour = false;
    // The closing 10 and 5 are the line number and the count that forms can use: "$(line+count+2)"
    // gives 10 + 5 + 2 = 17, and "$(count+col1+col2)" on "3;4" gives 5 + 3 + 4 = 12.
    EXPECT_EQ(applyLineProcessing(forms_, args.data(), 0, static_cast<int>(args.size()), &changes, &colour,
                                  10, 5),
              c.result);
    EXPECT_STREQ(toolOutput.line, c.text);
    if (c.attr) { EXPECT_STREQ(toolOutput.attr, c.attr); }
    // Holds for refused rows as well: line and letters never differ in length.
    EXPECT_EQ(std::strlen(toolOutput.attr), std::strlen(toolOutput.line));
  }
}

TEST_F(LineProcessing, ResultsNeverPassTheOutputLine) {
  std::string line(4000, 'a');
  setLine(line.c_str());
  int32_t count = 0;
  // Doubling each of 4000 letters would need 8000 characters. A replacement that does not fit
  // fails with 9, whereas the form below, asking for 12000, succeeds and is cut at exactly
  // kLineMax.
  EXPECT_EQ(replaceInLine("/a/aa/", &count, false, false), 9);
  EXPECT_LT(std::strlen(toolOutput.line), static_cast<size_t>(kLineMax));

  setLine(line.c_str());
  EXPECT_EQ(renderFormLine(forms_, "$col1$col1$col1", false, 1, 1), 0);
  EXPECT_EQ(std::strlen(toolOutput.line), static_cast<size_t>(kLineMax));
  EXPECT_EQ(std::strlen(toolOutput.attr), static_cast<size_t>(kLineMax));
}

TEST_F(LineProcessing, PatternEdges) {
  // A free star at either end is stripped and reported as a flag. In ab\* the backslash escapes
  // the star, so it stays in the text; in ab\\* the backslashes pair up and the star is free
  // again. A star in the middle sets neither flag.
  struct Edge {
    const char* pattern;
    bool fromLeft, toRight;
    const char* rest;
  } edges[] = {{"*ab*", true, true, "ab"}, {"ab\\*", false, false, "ab\\*"},
               {"ab\\\\*", false, true, "ab\\\\"}, {"a*b", false, false, "a*b"}};
  currentToolOptions.slashPatterns = 1;
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.pattern);
    char out[16];
    int length = -1;
    bool left = false, right = false, wild = false;
    ASSERT_EQ(copyPatternEscaped(out, sizeof out, e.pattern, &length, &left, &right, &wild), 0);
    EXPECT_EQ(left, e.fromLeft);
    EXPECT_EQ(right, e.toRight);
    EXPECT_STREQ(out, e.rest);
  }
  char small[4];
  int length = -1;
  bool left, right, wild;
  // "abcd" needs five bytes with its terminator, one more than the buffer has.
  EXPECT_EQ(copyPatternEscaped(small, sizeof small, "abcd", &length, &left, &right, &wild), 9);
}

}  // namespace

namespace {

std::string dumpToFile(const char* before, int hitPosition, int beforeLength, const char* hit,
                       const char* after, bool skipFirst, int* used) {
  // EXPECT is used because ASSERT cannot return from a function that yields a value.
  EXPECT_EQ(openOutputFile("dump.out"), 0);
  *used = dumpcontext(before, hitPosition, beforeLength, hit, static_cast<int>(std::strlen(hit)),
                      nullptr, after, after + std::strlen(after), true, false, skipFirst);
  dropOutputFile();
  std::string text;
  // Binary mode keeps the \r\n line ends visible to the comparison.
  FILE* f = std::fopen("dump.out", "rb");
  char block[512];
  size_t got = 0;
  while (f && (got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  if (f) std::fclose(f);
  std::remove("dump.out");
  return text;
}

TEST(ContextDump, LinesAroundTheHit) {
  currentToolOptions.reset();
  currentToolOptions.quiet = 2;
  resetCommandState();
  static char before[32768];
  std::memcpy(before, "l1\nl2\nl3\n", 9);
  struct Row {
    // The hit's own line counts as one of the context lines. With 2, the dump has one line before,
    // the hit joined to the rest of its line, and one line after; used is then the 6 bytes of
    // "a1\na2\n" taken from the text behind the hit.
    int lines;
    bool skipFirst;
    const char* expected;
    int used;
  } rows[] = {
      {2, false, "l3\r\nHITa1\r\na2\r\n", 6},
      {1, false, "HITa1\r\n", 3},
      {1, true, "HIT\r\n", 0},
      {0, false, "HIT\r\n", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lines);
    toolRun.settings.contextLines = r.lines;
    int used = -99;
    EXPECT_EQ(dumpToFile(before, 9, 9, "HIT", "a1\na2\na3\n", r.skipFirst, &used), r.expected);
    EXPECT_EQ(used, r.used);
  }
  toolRun.settings.contextLines = 1;
  toolRun.settings.contextReplaceChar = '#';
  int used = 0;
  // The literal is split because \x01b would be read as one hex escape. The control character
  // comes out as the replacement '#'.
  EXPECT_EQ(dumpToFile(before, 0, 0, std::string("a\x01" "b").c_str(), "", false, &used), "a#b\r\n");
  resetCommandState();
}

TEST(ContextDump, RefusesBadArguments) {
  currentToolOptions.reset();
  currentToolOptions.muteErrors = 1;
  char before[8] = {};
  const char* after = "abc";
  EXPECT_EQ(dumpcontext(nullptr, 0, 0, "x", 1, nullptr, nullptr, nullptr, false, false, false), -1);
  EXPECT_EQ(dumpcontext(before, 0, 0, nullptr, 1, nullptr, nullptr, nullptr, false, false, false), -2);
  // Here the text behind the hit ends before it starts, which has its own code, -3.
  EXPECT_EQ(dumpcontext(before, 0, 0, "x", 1, nullptr, after + 2, after, false, false, false), -3);
  currentToolOptions.reset();
}

}  // namespace
