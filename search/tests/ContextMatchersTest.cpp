// search/tests/ContextMatchersTest.cpp - the block-context pattern strings of the
// configuration: delimiters, reports, the defaults, and which slots take part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "search/ContextMatchers.h"

namespace {

// Compiles the configuration's delimiter-framed pattern strings into the global contextMatchers
// slots and checks return codes, report texts, log lines and what the compiled matchers make of
// sample text. A test changes an item with KNConfig::setString if it needs to, then compiles one
// slot or all of them. The outcome comes back through a report buffer where one is given, else
// through the log, whose slot 0 holds the line written last. Configuration, matchers, log and
// trace switch are shared by the tests, so the fixture puts them back around each one.
std::string lastLogLine() {
  return messageLog.lines[0];
}

class ContextMatchersTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine.traceMode = false;
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    clearMessageLog();
  }
  // Compiled slots would live on into the next test, so they are emptied here. Changed
  // configuration strings are left as they are, since the next SetUp resets them.
  void TearDown() override {
    engine.traceMode = false;
    resetContextMatchers();
  }
  // Compiles text as slot 0's pattern with a report target; "result|report".
  std::string compile(const char* text, int slot = 0) {
    // Pattern items lie two apart, so slot 2 is kContextMatch1 + 4. The numbers in the item names
    // do not follow the slots throughout: kContextMatch12 is slot 15 below.
    EXPECT_EQ(KNConfig::setString(ConfId::kContextMatch1 + 2 * slot, text), 0);
    // The marker tells a call that writes no report from one that writes an empty report.
    char buffer[3000] = "untouched";
    ContextReport report{buffer, sizeof buffer};
    int rc = compileContextPattern(slot, &report);
    return std::to_string(rc) + "|" + buffer;
  }
};

// The first character of the string is its delimiter. "/foo" never closes the search text (10),
// "/foo/bar" never closes the display text (11) and "/foo/bar/x" goes on behind it (12). A string
// that is framed well but refused for its syntax gives 13, with a further number in brackets.
TEST_F(ContextMatchersTest, PatternStringsAndTheirReports) {
  struct Case {
    const char* name;
    const char* text;
    std::string expected;
    bool compiled;
  } cases[] = {
      {"search only, display all", "/struct [1.30 chars of a-z]**{/", "0|OK 4 parts", true},
      {"another delimiter", "_foo_bar_", "0|OK 1 parts", true},
      {"no second delimiter", "/foo",
       "10|missing '/' delimiter:\n/foo\n\nThe search text must end with the same delimiter "
       "character as it was started. You may surround it with / or _ or any other character that "
       "is not part of the searched text.",
       false},
      {"no third delimiter", "/foo/bar",
       "11|missing '/' end delimiter:\n/foo/bar\n\nThe optional display text follows directly "
       "after the search text and must end with the same delimiter character.",
       false},
      {"text after the third delimiter", "/foo/bar/x",
       "12|trailing chars:\n\"/foo/bar/x\"\n\nNo extra characters are allowed after the display text.",
       false},
      {"matcher refuses", "/[frob]/",
       "13|wrong syntax (9):\n\"/[frob]/\"\n\nThe search or display text does not contain a valid "
       "ZMT Expressions syntax.",
       false},
      {"bad part number", "/x/[part3]/",
       "13|wrong syntax (5):\n\"/x/[part3]/\"\n\nThe search or display text does not contain a "
       "valid ZMT Expressions syntax.",
       false},
      {"empty string is not compiled", "", "0|untouched", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good pattern first, so that a failure has to empty the slot.
    ASSERT_EQ(compile("/abc/"), "0|OK 1 parts");
    EXPECT_EQ(compile(c.text), c.expected);
    // The return code alone does not tell whether the slot is filled: the empty string returns 0
    // like a good pattern, yet it must still drop the "/abc/" compiled before it.
    EXPECT_EQ(contextMatchers[0].isCompiled(), c.compiled);
  }
}

// With no report target the same failure 10 goes to the log in a short form: one line, a blank in
// place of the line break, and no explanation behind it.
TEST_F(ContextMatchersTest, WithoutTargetAFailureIsLogged) {
  ASSERT_EQ(KNConfig::setString(ConfId::kContextMatch1, "/foo"), 0);
  EXPECT_EQ(compileContextPattern(0, nullptr), 10);
  EXPECT_EQ(lastLogLine(), "[error] error: missing '/' delimiter: /foo");
}

TEST_F(ContextMatchersTest, OnlyPatternSlotsCompile) {
  // Slot 10 is item 351, which is no pattern item.
  EXPECT_EQ(compileContextPattern(10, nullptr), 0);
  EXPECT_FALSE(contextMatchers[10].isCompiled());
  // Indexes outside the pattern slots, on either side, are passed over with 0 and not treated as
  // an error.
  EXPECT_EQ(compileContextPattern(-1, nullptr), 0);
  EXPECT_EQ(compileContextPattern(40, nullptr), 0);
}

// Every default pattern compiles; the defaults hold the pattern language's escapes ("\r" as a
// backslash and r), which the matcher reads as control bytes.
TEST_F(ContextMatchersTest, DefaultPatternsCompile) {
  // SetUp switches trace mode off, so it has to be on before the compile whose count line is
  // looked for.
  engine.traceMode = true;
  EXPECT_EQ(compileContextPatterns(), 9);
  EXPECT_EQ(lastLogLine(), "9 context lines init'ed");
  // Slots 0 to 7 and slot 14 make up the nine that were counted; the defaults leave a gap between
  // them.
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 14}) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(contextMatchers[slot].isCompiled());
  }
  EXPECT_EQ(std::string(KNConfig::getString(ConfId::kContextMatch2)).find('\r'), std::string::npos);
  // Pattern 2 takes a line break between a word and the name.
  ZMTMatch& second = contextMatchers[1];
  std::string text = "int\nmain(void)";
  int length = static_cast<int>(text.size());
  bool lineEnd = false;
  EXPECT_EQ(second.exec(text.data(), &length, false, &lineEnd, true), 0);
  // The text is 3 + 1 + 10 = 14 characters long, so the length handed over by address must still
  // cover all of "main(void)" behind the line break.
  EXPECT_EQ(length, 14);
}

TEST_F(ContextMatchersTest, DefaultPatternsMatchTheirBlocks) {
  ASSERT_EQ(compileContextPatterns(), 9);
  struct Case {
    int slot;
    std::string text;
    const char* output;
  } cases[] = {
      {0, "void Reader::load(int a)\r\n{\r\n", "void Reader::load(int a)\r\n{"},
      {2, "struct foo {\n", "struct foo {"},
      {3, "struct Point {\n", "struct Point {"},
      {4, "  x = function(a)\n", "x = function(a)"},
      {14, "chapter 3: Seas\n", "chapter 3: Seas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZMTMatch& m = contextMatchers[c.slot];
    int length = static_cast<int>(c.text.size());
    bool lineEnd = false;
    ASSERT_EQ(m.exec(c.text.data(), &length, false, &lineEnd, true), 0);
    int outLength = 0, error = 0;
    // render is given no text: it works from the exec just before it on the same matcher, so the
    // two must stay in this order. The line end behind the match is not part of the output, and
    // slot 4 also drops the leading blanks.
    const char* out = m.render(&outLength, &error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), c.output);
  }
}

}  // namespace

namespace {

TEST_F(ContextMatchersTest, ABadPatternDisablesOnlyItself) {
  ASSERT_EQ(KNConfig::setString(ConfId::kContextMatch3, "/struct [1.30 chars of a-z]**{"),
            0);                                                               // slot 2
  ASSERT_EQ(KNConfig::setString(ConfId::kContextMatch12, "/[lend]/"), 0);     // slot 15
  // Nine defaults less the broken slot 2 make 8. Slot 15 is not among the nine, so its failure
  // adds a log line but does not lower the count.
  EXPECT_EQ(compileContextPatterns(), 8);
  EXPECT_FALSE(contextMatchers[2].isCompiled());
  EXPECT_FALSE(contextMatchers[15].isCompiled());
  for (int slot : {0, 1, 3, 4, 5, 6, 7, 14}) EXPECT_TRUE(contextMatchers[slot].isCompiled()) << slot;
  bool delimiter = false, syntax = false;
  // Two failures were logged, and lastLogLine would see only one of them. Searching every slot
  // also keeps the test free of the order in which they were written.
  for (int i = 0; i < MessageLog::kSlots; ++i) {
    std::string line = messageLog.lines[i];
    delimiter |= line == "[error] error: missing '/' delimiter: /struct [1.30 chars of a-z]**{";
    syntax |= line == "[error] error: wrong syntax (9): \"/[lend]/\"";
  }
  EXPECT_TRUE(delimiter);
  EXPECT_TRUE(syntax);
}

}  // namespace
