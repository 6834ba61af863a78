// base/tests/ScriptWordsTest.cpp - script words, placeholders and multi-line parameters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ScriptWords.h"
#include "base/StringTable.h"
#include "base/ToolOptions.h"

namespace {

TEST(ScriptWords, SkipScriptBlanks) {
  struct Case {
    const char* name;
    const char* text;
    int next;          // the character answered
    int offset;        // where the position is left
    bool lineEnd;      // a line end was passed
  } cases[] = {
      {"nothing to skip", "word", 'w', 0, false},
      {"blanks and TABs", " \t word", 'w', 3, false},
      {"a line end", " \r\n word", 'w', 4, true},
      {"a comment mark after a line end", "\n#word", 'w', 2, true},
      {"a comment mark behind blanks stays", "\n  #word", '#', 3, true},
      {"a comment mark at the very start stays", "#word", '#', 0, false},
      {"the end of the text", "  \n", 0, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag starts as the opposite of the expected value, so a case passes only if
    // skipScriptBlanks writes it both when a line end was passed and when none was.
    const char* p = c.text;
    bool lineEnd = !c.lineEnd;
    EXPECT_EQ(skipScriptBlanks(&p, &lineEnd), c.next);
    EXPECT_EQ(p - c.text, c.offset);
    EXPECT_EQ(lineEnd, c.lineEnd);
  }
}

TEST(ScriptWords, NextScriptWord) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> words;  // the words, with skipScriptBlanks between them
  } cases[] = {
      {"blank, TAB and line ends split", "one two\tthree\r\nfour", {"one", "two", "three", "four"}},
      {"quotes hold blanks", "say \"two words\" end", {"say", "\"two words\"", "end"}},
      {"an escaped quote does not toggle", "a\\\" b", {"a\\\"", "b"}},
      {"an escaped quote inside quotes", "\"x \\\" y\" z", {"\"x \\\" y\"", "z"}},
      {"an empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* p = c.text;
    std::vector<std::string> words;
    // The blank skipper answers 0 at the end of the text, which ends the loop, and it takes a null
    // pointer when the line end flag is not wanted.
    while (skipScriptBlanks(&p, nullptr) != 0) {
      const char* before = p;
      words.push_back(nextScriptWord(&p));
      // A word reader that stands still would make this loop endless, so the fatal check leaves
      // the test at once.
      ASSERT_GT(p, before);
    }
    EXPECT_EQ(words, c.words);
    // The loop never reads a word at the end of the text, so that call is tried on its own here.
    const char* empty = "";
    EXPECT_EQ(nextScriptWord(&empty), "");
  }
}

TEST(ScriptWords, ExpandScriptParams) {
  const char* const arguments[] = {"first", "second", "third"};
  struct Case {
    const char* name;
    const char* parameter;
    bool multiLine;
    // This may be less than the size of the arguments array: with 2, "$3" becomes empty although a
    // third text lies in the array.
    int argumentCount;
    // Null keeps both default marks. The long prefix case matches on the letters a to t, which are
    // 20 characters, and the digit 2 behind them picks "second".
    const char* prefix;
    const char* expected;
  } cases[] = {
      {"plain text stays", "abc", false, 3, nullptr, "abc"},
      {"dollar and percent placeholders", "$1-%2-$3", false, 3, nullptr, "first-second-third"},
      {"a placeholder past the arguments is empty", "[$3][%9]", false, 2, nullptr, "[][]"},
      {"no digit, or 0, is no placeholder", "$ $0 %x 5%", false, 3, nullptr, "$ $0 %x 5%"},
      {"quotes go", "\"a $1 b\"", false, 3, nullptr, "a first b"},
      {"an escaped quote loses its backslash", "say \\\"$2\\\"", false, 3, nullptr, "say \"second\""},
      {"a configured prefix replaces both marks", "@@1 $1 %1", false, 3, "@@", "first $1 %1"},
      {"a prefix counts its first 20 characters", "abcdefghijklmnopqrst2", false, 3,
       "abcdefghijklmnopqrstuvw", "second"},
      {"multi-line mode drops indentation and one trailing blank line",
       "\"\n    one $1\n\t  two\n  \"", true, 3, nullptr, "\none first\ntwo"},
      {"without multi-line mode the lines stay", "\"\n  one\n  \"", false, 3, nullptr, "\n  one\n  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable table;
    ASSERT_EQ(expandScriptParams(c.parameter, c.multiLine, arguments, c.argumentCount, c.prefix, &table), 0);
    // The expansion is one entry even when it holds line ends, and the count needs a fresh table
    // for each case.
    ASSERT_EQ(table.numberOfEntries(), 1);
    EXPECT_STREQ(table.getEntry(0, 0), c.expected);
  }
}

TEST(ScriptWords, ReflowMultiLineParam) {
  struct Case {
    const char* name;
    const char* parameter;
    char mode;
    // Either a number of columns or reflow::kJoin. With 0 the first line that has text sets the
    // width: 4 blanks before "a" turn 6 before "b" into 2, and "c" with just 2 loses those.
    int flags;
    const char* expected;
  } cases[] = {
      {"mode r keeps the text", "  a\n  b", 'r', 0, "  a\n  b"},
      {"a single line stays", "   a", 'f', 0, "   a"},
      {"by the first line's indentation", "\n    a\n      b\n  c", 'f', 0, "\na\n  b\nc"},
      {"by a given width", "    a\n   b", 'f', 2, "  a\n b"},
      {"joined", "  one two \n\n\t three\n", 'f', reflow::kJoin, "one two three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.parameter;
    bool changed = reflowMultiLineParam(&text, c.mode, c.flags);
    EXPECT_EQ(text, c.expected);
    // The expected answer is derived from the texts, so a case that leaves its text alone must
    // also report no change.
    EXPECT_EQ(changed, text != c.parameter);
  }
  // A change is traced in trace mode.
  currentToolOptions.debug = 1;
  std::string text = "  a\n  b";
  testing::internal::CaptureStdout();
  EXPECT_TRUE(reflowMultiLineParam(&text, 'f', 0));
  // The first call left no indentation to remove, so this one changes nothing and the captured
  // output holds a single trace.
  EXPECT_FALSE(reflowMultiLineParam(&text, 'f', 0));
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  // The options are shared by the whole process, so tracing goes off again before later tests run.
  currentToolOptions.debug = 0;
  EXPECT_EQ(out, "--- multi line parm changed using mode f: ---\na\nb\n");
}
}  // namespace
