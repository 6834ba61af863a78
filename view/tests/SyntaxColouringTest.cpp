// view/tests/SyntaxColouringTest.cpp - the keyword readers and sets, and the colour codes that
// syntax colouring writes for the built-in types, the help text and a user language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "SearchTestSupport.h"
#include "base/KeyMap.h"
#include "config/LanguageTable.h"
#include "view/SyntaxColouring.h"
#include "view/SyntaxKeywords.h"
#include "view/ViewFilter.h"

namespace {

// Checks how text becomes colour codes, from single words up to whole lines. The first tests read
// a word, build the keyword sets and look words up in them. The later ones load small texts into a
// store, let colorSyntax fill a blank row with one code per cell and compare that row with a
// string of expected codes. An open block comment passes from line to line through a bit in the
// line attributes, so the order in which lines are coloured matters. The keyword sets are shared
// and must be built before lookups and colouring.
TEST(SyntaxKeywords, ReadKeywordAt) {
  struct Case {
    const char* name;
    const char* text;
    int minLength;
    int expected;
    const char* word;  // what lands in the buffer
  } cases[] = {
      {"preprocessor word", "#include <x>", 2, 8, "#include"},
      {"word going on with _", "my_class", 2, 0, "my"},
      {"word going on with a digit", "int2 x", 2, 4, "int2"},
      {"one letter below minimum 2", "a;", 2, 0, "a"},
      {"one letter with minimum 1", "a;", 1, 1, "a"},
      {"39 characters", "abcdefghijabcdefghijabcdefghijabcdefghi ", 2, 39,
       "abcdefghijabcdefghijabcdefghijabcdefghi"},
      {"40 characters are too long", "abcdefghijabcdefghijabcdefghijabcdefghij", 2, 0, nullptr},
      {"empty text", "", 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char word[80];
    EXPECT_EQ(readKeywordAt(c.text, c.minLength, word, sizeof word), c.expected);
    // A failed read can still leave text behind: "my_class" returns 0 with "my" in the buffer. For
    // the word of 40 characters the content is left unchecked.
    if (c.word) { EXPECT_STREQ(word, c.word); }
  }
  clearMessageLog();
  char small[79];
  // The loop above passes 80 bytes and succeeds. One byte less is refused with 0 and a log line,
  // even for a word of three letters.
  EXPECT_EQ(readKeywordAt("int", 2, small, sizeof small), 0);
  EXPECT_NE(std::strstr(messageLogLine(0), "int. #12292351"), nullptr) << messageLogLine(0);
}

TEST(SyntaxKeywords, SetsAndLookups) {
  initSyntaxKeywords();
  for (int type = 1; type <= 5; ++type) {
    SCOPED_TRACE(type);
    EXPECT_NE(syntaxKeywordSet(type, false), nullptr);
    EXPECT_NE(syntaxKeywordSet(type, true), nullptr);
  }
  EXPECT_EQ(syntaxKeywordSet(0, false), nullptr);
  EXPECT_EQ(syntaxKeywordSet(8, true), nullptr);
  // keywordLength gets the length apart from the text, so "intx" with length 3 is looked up as
  // "int" and returns 3. A miss returns 0. Case counts for the C++ and JavaScript words but not
  // for the SQL and CSS ones.
  struct Case {
    const char* name;
    int type;
    bool second;
    const char* word;
    int length;
    int expected;
  } cases[] = {
      {"C++ word, exact case", 1, false, "class", 5, 5},
      {"C++ word in another case", 1, false, "Class", 5, 0},
      {"C word", 1, true, "#include", 8, 8},
      {"prefix of a longer text", 1, true, "intx", 3, 3},
      {"not a C word", 1, true, "integer", 7, 0},
      {"Java class name", 2, true, "StringBuffer", 12, 12},
      {"SQL word in capitals", 3, false, "SELECT", 6, 6},
      {"SQL function in mixed case", 3, true, "To_Char", 7, 7},
      {"CSS one-letter tag", 4, false, "a", 1, 1},
      {"CSS property", 4, true, "COLOR", 5, 5},
      {"JavaScript event handler", 5, true, "onLoad", 6, 6},
      {"JavaScript event handler, other case", 5, true, "onload", 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keywordLength(c.word, c.length, syntaxKeywordSet(c.type, c.second)), c.expected);
  }
  EXPECT_EQ(keywordLength("class", 5, nullptr), 0);
  // A second build while the sets exist changes nothing; after a free they come back.
  const KeyMap* before = syntaxKeywordSet(1, false);
  initSyntaxKeywords();
  // The same pointer means the set was kept and not rebuilt, so pointers taken earlier stay valid
  // across a second call.
  EXPECT_EQ(syntaxKeywordSet(1, false), before);
  freeSyntaxKeywords();
  // The lookup answers null after the free. The pointer in before is dead from here on and must
  // not be used.
  EXPECT_EQ(syntaxKeywordSet(1, false), nullptr);
  initSyntaxKeywords();
  EXPECT_NE(syntaxKeywordSet(1, false), nullptr);
}

// The word list ends at a null pointer, which is not counted, hence size 3. The second argument
// chooses exact case. The caller owns the returned set and deletes it.
TEST(SyntaxKeywords, MakeKeywordSetHoldsEveryWord) {
  const char* const words[] = {"beta", "Alpha", "gamma", nullptr};
  KeyMap* exact = makeKeywordSet(words, true);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->size(), 3);
  EXPECT_TRUE(exact->isset("Alpha"));
  EXPECT_FALSE(exact->isset("alpha"));
  delete exact;
  KeyMap* folded = makeKeywordSet(words, false);
  ASSERT_NE(folded, nullptr);
  EXPECT_TRUE(folded->isset("ALPHA"));
  delete folded;
}

// The result depends on the whole run of word characters, not on the first entry that fits. So
// "select x" gives 6 although "sel" comes earlier in the list, and "selected" gives 0 although it
// begins with "select". A listed word shorter than the minimum also gives 0.
TEST(SyntaxKeywords, WordListMatcher) {
  const char* const list[] = {"sel", "select", "a_b", nullptr};
  struct Case {
    const char* name;
    const char* text;
    bool exactCase;
    int minLength;
    int expected;
  } cases[] = {
      {"whole run matches the longer word", "select x", true, 2, 6},
      {"other case, exact", "SELECT x", true, 2, 0},
      {"other case, folded", "SELECT x", false, 2, 6},
      {"underscore belongs to the run", "a_b+1", true, 1, 3},
      {"run longer than any word", "selected", true, 2, 0},
      {"run below the minimum", "sel", true, 4, 0},
      {"run above 30 characters", "abcdefghijabcdefghijabcdefghijx", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchWordList(c.text, list, c.exactCase, c.minLength), c.expected);
  }
}

// Views over a small store; the codes of a line as colorSyntax leaves them in a blank row.
class SyntaxColouring : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    initSyntaxKeywords();
  }
  // Returns the first store line equal to the text, so texts loaded in one test should differ. A
  // miss fails the test with a list of all lines and returns -1.
  int64_t lineOf(const char* text) {
    for (int32_t i = 0; i < store.lineCount(); ++i)
      if (std::string(store.lineText(i)) == std::string(text) + " ") return i;  // lines end in a blank
    std::string all;
    for (int32_t i = 0; i < store.lineCount(); ++i) all += std::string(store.lineText(i)) + "|";
    ADD_FAILURE() << "no line " << text << " in " << all;
    return -1;
  }
  // Colours one stored line into a row of 200 blanks and returns as many codes as the text has
  // characters, which drops the closing blank. The offset is put back to 0 afterwards. The call
  // can also change line attributes in the store, so a test must mind the order of its calls.
  std::string colour(const char* text, const Language* language = nullptr, int offset = 0) {
    int64_t line = lineOf(text);
    std::string codes(200, ' ');
    view(0).state.horizontalOffset = offset;
    colorSyntax(&view(0), line, store.lineText(static_cast<int32_t>(line)), codes.data(), 200,
                language);
    view(0).state.horizontalOffset = 0;
    return codes.substr(0, std::strlen(text));
  }
};

TEST_F(SyntaxColouring, BuiltInTypes) {
  load({{"src\\a.c", {"#include <stdio.h>", "int my_class = 0; // note",
                      "class A { char *s = \"x/*y\"; };", "x = 'q' + 1;"}},
        {"q.sql", {"SELECT name FROM t -- all", "select 'it''s' from dual"}},
        {"s.css", {"body { color: red; } /* x */"}},
        {"A.java", {"public class A extends Object { String s; }"}},
        {"a.js", {"var x = new Array(); // y"}},
        {"p.html", {"<a href=\"x.htm\">for</a> <!-- c -->", "if (a) // js"}},
        {"d.xml", {"<?xml version=\"1.0\"?>", "<x>// no line comment</x>"}},
        {"plain.txt", {"int x; // plain"}}});
  // Each code belongs to the character at the same place in text: c for the first keyword set and
  // attribute names, b for the second set and markup tags, G for quoted text, r for comments,
  // blank for no colour. In "int my_class = 0; // note" the word int takes cells 0 to 2, class
  // inside my_class takes none, and the comment fills cells 18 to 24.
  struct Case {
    const char* name;
    const char* text;
    const char* codes;
  } cases[] = {
      {"preprocessor word is second set", "#include <stdio.h>",
       "bbbbbbbb          "},
      {"class inside an identifier is no keyword; line comment", "int my_class = 0; // note",
       "bbb               rrrrrrr"},
      {"a comment marker inside a string", "class A { char *s = \"x/*y\"; };",
       "ccccc     bbbb      GGGGGG    "},
      {"character literal", "x = 'q' + 1;", "    GGG     "},
      {"SQL keywords in any case, -- comment", "SELECT name FROM t -- all",
       "cccccc      cccc   rrrrrr"},
      {"SQL doubled quote closes and reopens", "select 'it''s' from dual",
       "cccccc GGGGGGG cccc     "},
      {"CSS tag, property and comment", "body { color: red; } /* x */",
       "cccc   bbbbb         rrrrrrr"},
      {"Java keywords and class names", "public class A extends Object { String s; }",
       "cccccc ccccc   ccccccc bbbbbb   bbbbbb     "},
      {"JavaScript words and objects", "var x = new Array(); // y",
       "ccc     ccc bbbbb    rrrr"},
      {"HTML tags, attributes, keyword, markup comment", "<a href=\"x.htm\">for</a> <!-- c -->",
       "bb ccccc" "GGGGGGG" "b" "ccc" "bbbb" " " "rrrrrrrrrr"},
      {"HTML also knows JavaScript comments", "if (a) // js", "cc     rrrrr"},
      {"XML declaration", "<?xml version=\"1.0\"?>", "bbbbb cccccccc" "GGGGG" "bb"},
      {"XML has no line comment", "<x>// no line comment</x>",
       "bbb" "                  " "bbbb"},
      {"unknown type stays blank", "int x; // plain", "               "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colour(c.text), c.codes);
  }
}

TEST_F(SyntaxColouring, BlockCommentCarriesOverInOrder) {
  load({{"b.c", {"int a; /* start", "middle", "more", "end */ return 1;", "int after;"}}});
  EXPECT_EQ(colour("int a; /* start"), "bbb    rrrrrrrr");
  EXPECT_EQ(colour("middle"), "rrrrrr");
  EXPECT_EQ(colour("more"), "rrrr");
  EXPECT_EQ(colour("end */ return 1;"), "rrrrrr bbbbbb   ");
  EXPECT_EQ(colour("int after;"), "bbb       ");
  // Coloured again out of order: the line after the comment's end lost nothing, and the middle
  // line stays inside as long as its predecessor says so.
  EXPECT_EQ(colour("more"), "rrrr");
  // Bit 0x80 says that a line begins inside a block comment. It must be clear after the closing
  // mark, or the code on this line would be coloured as comment.
  EXPECT_EQ(store.lineAttr(static_cast<int32_t>(lineOf("int after;"))) & 0x80, 0u);
}

TEST_F(SyntaxColouring, CarryStopsAtTheEndOfItsText) {
  load({{"b.c", {"/* open"}}, {"c.c", {"int x;"}}});
  // Composed from top to bottom, over the end of b.c and the start of c.c.
  for (int64_t line = lineOf("/* open"); line < lineOf("int x;"); ++line) {
    std::string codes(200, ' ');
    // The codes are thrown away; these calls are made for the mark that colouring a line leaves on
    // the next one.
    colorSyntax(&view(0), line, store.lineText(static_cast<int32_t>(line)), codes.data(), 200,
                nullptr);
  }
  EXPECT_EQ(colour("int x;"), "bbb   ") << "a comment never carries into the next text";
}

TEST_F(SyntaxColouring, MergeKeepsEarlierCodesAndFollowsTheOffset) {
  load({{"a.c", {"int x; // c"}}});
  int64_t line = lineOf("int x; // c");
  std::string codes(200, ' ');
  codes[0] = 'x';  // a hit coloured before
  // Cells that already hold a code are kept and only blank ones are filled: cell 0 stays x, while
  // cells 1 and 2 get the b of int.
  colorSyntax(&view(0), line, "int x; // c", codes.data(), 200, nullptr);
  EXPECT_EQ(codes.substr(0, 11), std::string("xbb    rrrr"));
  // Shifted by two columns: cell 0 shows column 2.
  EXPECT_EQ(colour("int x; // c", nullptr, 2).substr(0, 9), "b    rrrr");
}

TEST_F(SyntaxColouring, HelpHeadings) {
  load({{"help.txt", {"Chapter 2  Loading", "[keys]  more", "MASK LANGUAGE", "---- x  y",
                      "ABC", "USE %D FOR IT", "Plain text  here"}}});
  // The name help.txt brings no colouring by itself. Setting each line's attribute to 8 by hand
  // makes the heading rules apply.
  for (int32_t i = 0; i < store.lineCount(); ++i) store.lineAttrSlot(i) = 8;
  // A heading runs to the first double blank or, without one, to the end of the text: "Chapter 2"
  // gives nine codes and "MASK LANGUAGE" thirteen. Bracket lines get code 1, the other headings 5.
  struct Case {
    const char* name;
    const char* text;
    const char* codes;
  } cases[] = {
      {"chapter line up to the double blank", "Chapter 2  Loading", "555555555         "},
      {"bracket line", "[keys]  more", "111111      "},
      {"capitals without a double blank", "MASK LANGUAGE", "5555555555555"},
      {"separator", "---- x  y", "555555   "},
      {"three capitals are not enough", "ABC", "   "},
      {"a percent sign is no heading", "USE %D FOR IT", "             "},
      {"lower case is no heading", "Plain text  here", "                "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colour(c.text), c.codes);
  }
  // Shifted past its end, or ending at row length - 2 or later: nothing.
  EXPECT_EQ(colour("Chapter 2  Loading", nullptr, 9), "                  ");
}

TEST_F(SyntaxColouring, UserLanguageTakesPrecedence) {
  load({{"p.py", {"def f(): print(\"a\") # c"}}, {"x.c", {"int x # c"}}});
  Language language;
  language.commentLine = strdup("#");
  language.commentStart = strdup("");
  language.commentEnd = strdup("");
  // The number given with a word picks its colour: 6 comes out as c and 1 as i.
  language.addKeyword("def", 6);
  language.addKeyword("print", 1);
  EXPECT_EQ(colour("def f(): print(\"a\") # c", &language), "ccc      iiiii GGG  rrr");
  // Over a built-in type: the language's words and markers only.
  EXPECT_EQ(colour("int x # c", &language), "      rrr");
}

TEST_F(SyntaxColouring, FilteredViewLeavesTheCarryAlone) {
  load({{"f.c", {"int a; /* open", "int b; still inside", "int c; */"}}});
  const int32_t second = static_cast<int32_t>(lineOf("int b; still inside"));
  View& v = view(0);
  setFindMask(v, "int");
  ASSERT_EQ(v.openFilter(1, true), 0);
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  // Without this the loop could run over the plain view, where the comment is expected to carry
  // over.
  ASSERT_EQ(v.filterMode(false), 1);
  // Every row of the filtered view is coloured; the store line after the open comment keeps
  // its attribute, and the rows read their attributes through the store lines they show.
  for (int64_t row = 0; row < v.lineCount(0); ++row) {
    std::string codes(200, ' ');
    colorSyntax(&v, row, v.lineText(row, 0), codes.data(), 200, nullptr);
    if (std::strncmp(v.lineText(row, 0), "int b;", 6) == 0) {
      EXPECT_EQ(codes.substr(0, 6), "bbb   ") << "not inside: nothing carried the comment";
    }
  }
  // The next row of a filtered view need not be the next store line, so colouring a row must not
  // mark the store line below it as inside a comment.
  EXPECT_EQ(store.lineAttr(second) & 0x80, 0u);
}

// extendsXml adds the markup rules to the language's own words: tags and attributes are coloured,
// and "if" between the tags still comes from the language. The markup comment is not closed, so it
// colours the line to its end.
TEST_F(SyntaxColouring, LanguageExtendingXmlColoursTags) {
  load({{"n.xsl", {"<x a=\"1\">if</x> <!-- c"}}});
  Language language;
  language.commentLine = strdup("");
  language.commentStart = strdup("");
  language.commentEnd = strdup("");
  language.extendsXml = 1;
  language.addKeyword("if", 6);
  EXPECT_EQ(colour("<x a=\"1\">if</x> <!-- c", &language),
            "bb ccGGGbccbbbb rrrrrr");
}

}  // namespace
