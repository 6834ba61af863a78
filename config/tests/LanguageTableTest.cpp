// config/tests/LanguageTableTest.cpp - "<Language" blocks: attributes, errors, keyword groups,
// the keyword lookup and the choice of a language by extension.
#include <string>

#include "ConfigTestSupport.h"
#include "config/LanguageTable.h"

namespace {

using LanguageTableTest = ConfigFixture;

// Parses the block into the table: the error code.
int parse(LanguageTable& table, const std::string& block) {
  // The cursor runs through the caller's string, which must therefore live until the call returns.
  // Where parsing stopped and errorAt are both dropped here, so the tests judge a block by its
  // error code and by what ends up in the table.
  const char* cursor = block.c_str();
  const char* errorAt = nullptr;
  return table.parseLanguage(&cursor, &errorAt);
}

// Each row breaks the block at a different place and expects its own code. Some of them fail only
// in the body, after name and ext were read without error, and even then no half-read language may
// stay in the table.
TEST_F(LanguageTableTest, BlockErrors) {
  // Needs a variable of its own: its row stores only the c_str() pointer, which would dangle if
  // the string were a temporary. The overlong value ends in code 2, the same as a tag without
  // attributes.
  const std::string longValue = "<Language name=\"" + std::string(590, 'v') + "\">";
  struct Case {
    const char* name;
    const char* block;
    int error;
  } cases[] = {
      {"no block", "<Lang>", 1},
      {"no attribute", "<Language >", 2},
      {"name first", "<Language ext=\"x\">", 10},
      {"no closing of the tag", "<Language name=\"a\" ext=\"x\" />", 30},
      {"extends only xml", "<Language name=\"a\" ext=\"x\" extends=\"html\">", 26},
      {"options are case-sensitive", "<Language name=\"a\" ext=\"x\" opt=\"NoCase\">", 29},
      {"ext without quote", "<Language name=\"a\" ext=x>", 11},
      {"text in the body", "<Language name=\"a\" ext=\"x\"> words </Language>", 31},
      {"keywords tag unclosed", "<Language name=\"a\" ext=\"x\"><Keywords name=\"keys1\" x</Language>", 34},
      {"keywords without end", "<Language name=\"a\" ext=\"x\"><Keywords name=\"keys1\">a b</Language>", 35},
      {"keywords without name", "<Language name=\"a\" ext=\"x\"><Keywords id=\"keys1\">a</Keywords></Language>", 33},
      {"value too long", longValue.c_str(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each row, so that the count of 0 below speaks for this block alone.
    LanguageTable table;
    EXPECT_EQ(parse(table, c.block), c.error);
    EXPECT_EQ(table.count(), 0);
  }
}

// A language without a usable ext is skipped, not refused: the code is 0 and nothing is added.
// Missing and empty ext differ only in the note that is logged.
TEST_F(LanguageTableTest, SkippedWithoutExtensions) {
  LanguageTable table;
  EXPECT_EQ(parse(table, "<Language name=\"a\"></Language>"), 0);
  EXPECT_EQ(lastLog(), "[note] missing ext= parameter, skipping language \"a\".");
  EXPECT_EQ(parse(table, "<Language name=\"b\" ext=\"\"></Language>"), 0);
  EXPECT_EQ(lastLog(), "[note] empty ext= parameter, skipping language \"b\".");
  EXPECT_EQ(table.count(), 0);
}

TEST_F(LanguageTableTest, AttributesAndGroups) {
  LanguageTable table;
  ASSERT_EQ(parse(table,
                  "<Language name=\"sq\" ext=\"SQL Ddl\" commentLine=\"--\" commentStart=\"/*\" "
                  "commentEnd=\"*/\" opt=\"nocase\" extends=\"xml\">\n"
                  "  <Keywords name=\"keys2\">Select from</Keywords>\n"
                  "  <Keywords name=\"xkeys3y\">where</Keywords>\n"
                  "  <Keywords name=\"type1\">int &amp; &lt;</Keywords>\n"
                  "  <Keywords name=\"keys5\">select</Keywords>\n"
                  "  <Keywords name=\"keys6\"/>\n"
                  "</Language>"),
            0);
  ASSERT_EQ(table.count(), 1);
  const Language* l = table.at(0);
  EXPECT_STREQ(l->name, "sq");
  // The list is stored in lower case with a blank at both ends, so "SQL Ddl" becomes " sql ddl ".
  // A search for " sql " then finds whole extensions only, the first and the last included.
  EXPECT_STREQ(l->extensions, " sql ddl ");
  EXPECT_STREQ(l->commentLine, "--");
  EXPECT_STREQ(l->commentStart, "/*");
  EXPECT_STREQ(l->commentEnd, "*/");
  EXPECT_EQ(l->nocase, 1);
  EXPECT_EQ(l->extendsXml, 1);
  // "select" is in keys2 and keys5 and gives 'b', while "from", in keys2 alone, gives 'I': the
  // letter of group 5 wins. "where" gives 'k', which shows that the group id is also found inside
  // a longer name such as "xkeys3y". The entities are stored decoded, hence the matches on "&" and
  // "<".
  struct Word {
    const char* text;
    int length;
    char letter;
  } words[] = {{"SELECT x", 6, 'b'}, {"from", 4, 'I'}, {"WHERE(", 5, 'k'}, {"int", 3, 'I'},
               {"&x", 1, 'I'},       {"<", 1, 'I'},    {"selected", 0, 0}};
  for (const Word& w : words) {
    SCOPED_TRACE(w.text);
    char letter = 0;
    // The result is the length of the keyword that the text begins with. "SELECT x" gives 6
    // because of opt="nocase"; "selected" gives 0, since a keyword must not stop in the middle of
    // a word.
    EXPECT_EQ(l->keywordClass(w.text, &letter), w.length);
    EXPECT_EQ(letter, w.letter);
  }
  // Six words: select, from, where, int, & and <. The second "select" only joins another group,
  // and the empty keys6 tag adds nothing.
  EXPECT_EQ(l->keywordCount(), 6);
}

// An unknown group id is logged but is not a parse error: the code stays 0, and the language is
// kept with the groups read before it.
TEST_F(LanguageTableTest, UnknownGroupEndsTheBodyAndKeepsTheLanguage) {
  LanguageTable table;
  EXPECT_EQ(parse(table,
                  "<Language name=\"a\" ext=\"x\"><Keywords name=\"keys1\">one</Keywords>"
                  "<Keywords name=\"other\">two</Keywords></Language>"),
            0);
  EXPECT_TRUE(logged("[error] error: unknown key group id: other"));
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table.at(0)->keywordCount(), 1);
}

TEST_F(LanguageTableTest, FindKeyword) {
  Language l;
  // The words are given unsorted, and several begin others: "do" and "double", "for" and
  // "foreach", "a", "ab" and "abc". The lookup has to settle on the right one among them.
  l.addKeywordList("do double for foreach #include < a ab abc", 1);
  struct Case {
    const char* text;
    int length;
  } cases[] = {
      {"do{", 2},          // a keyword that the text begins with, before a longer one
      {"double x", 6},     {"do", 2},     {"dox", 0},      {"foreach (", 7},
      {"forx", 0},         {"foreachx", 0}, {"#include<x>", 8}, {"#includefile", 0}, {"<<", 1},
      {"abd", 0},          {"ab.", 2},    {"abc", 3},      {"b", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t groups = 0;
    // A keyword that ends in a letter needs a non-word character or the end of the text after it:
    // "ab." gives 2, but "abd" gives 0 although it begins with "a" and "ab". A sign such as "<"
    // has no such condition, so "<<" gives 1.
    EXPECT_EQ(l.findKeyword(c.text, &groups), c.length);
    // The list was added as group 1, which is bit 1 << 1 = 2. Without a match the bits are 0.
    EXPECT_EQ(groups, c.length ? 2 : 0);
  }
  Language none;
  // The groups pointer may be null, and a language without keywords finds nothing.
  EXPECT_EQ(none.findKeyword("do", nullptr), 0);
}

TEST_F(LanguageTableTest, KeywordsStaySortedAndJoinGroups) {
  Language l;
  l.addKeywordList("b c a", 2);
  l.addKeyword("b", 5);
  int32_t groups = 0;
  EXPECT_STREQ(l.keywordAt(0, &groups), "a");
  EXPECT_STREQ(l.keywordAt(1, &groups), "b");
  // Adding "b" again makes no second entry but sets another bit: 4 | 32 = 36.
  EXPECT_EQ(groups, (1 << 2) | (1 << 5));
  EXPECT_STREQ(l.keywordAt(2, &groups), "c");
  // An index just past the last word gives null.
  EXPECT_EQ(l.keywordAt(3, &groups), nullptr);
  char letter = 0;
  EXPECT_EQ(l.keywordClass("b", &letter), 1);
  EXPECT_EQ(letter, 'b');
}

// Long lists are sorted once and merged; the table must be the one that word-by-word insertion
// builds: same order, same spelling kept of words equal without case, same group bits.
TEST_F(LanguageTableTest, LongKeywordListsGiveTheTableOfSingleInsertions) {
  struct Case {
    const char* name;
    bool nocase;
    int words;      // per list
    int alphabet;   // letters used: few letters give many duplicates
  } cases[] = {
      {"distinct words", false, 300, 26},
      {"many duplicates", false, 400, 3},
      {"nocase with mixed case", true, 400, 4},
      {"short lists stay below the merge", false, 20, 5},
  };
  // The fixed seed makes the lists the same on each run. The sequence runs on from row to row, so
  // a new row or one more call of next() changes the words of the rows after it.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Language merged, single;
    // Must be set before the first word goes in, because it decides which words count as equal.
    merged.nocase = single.nocase = c.nocase ? 1 : 0;
    // All three lists go into the same two tables, so from the second on the words meet existing
    // entries, and repeated words collect several group bits.
    for (int group = 1; group <= 3; ++group) {
      std::string list;
      for (int w = 0; w < c.words; ++w) {
        // One to four letters. With an alphabet of 3 that allows 3 + 9 + 27 + 81 = 120 different
        // words, so a list of 400 must repeat many.
        int length = 1 + static_cast<int>(next() % 4);
        std::string word;
        for (int k = 0; k < length; ++k) {
          char letter = static_cast<char>('a' + next() % c.alphabet);
          if (c.nocase && next() % 2) letter = static_cast<char>(letter - 'a' + 'A');
          word += letter;
        }
        // Now and then an entity, which both ways of adding must store as the same word.
        if (next() % 50 == 0) word = "&lt;";
        // About one word in seven is followed by a run of mixed separators, which must not produce
        // empty words.
        list += word + (next() % 7 == 0 ? "\t\n " : " ");
      }
      merged.addKeywordList(list.c_str(), group);
      const char* p = list.c_str();
      while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t' && *end != '\n') ++end;
        // The list ends with separators, so the last round finds end == p at the terminator and
        // must add nothing.
        if (end > p) single.addKeyword(std::string(p, end).c_str(), group);
        p = end;
      }
    }
    // Equal counts come first, so that one index can serve both tables in the loop.
    ASSERT_EQ(merged.keywordCount(), single.keywordCount());
    for (int i = 0; i < single.keywordCount(); ++i) {
      int32_t mergedBits = 0, singleBits = 0;
      ASSERT_STREQ(merged.keywordAt(i, &mergedBits), single.keywordAt(i, &singleBits)) << "at " << i;
      EXPECT_EQ(mergedBits, singleBits) << "at " << i;
    }
  }
}

TEST_F(LanguageTableTest, ForText) {
  LanguageTable table;
  ASSERT_EQ(parse(table, "<Language name=\"one\" ext=\"lua txt\"></Language>"), 0);
  ASSERT_EQ(parse(table, "<Language name=\"two\" ext=\"txt md\"></Language>"), 0);
  struct Case {
    const char* name;
    // An index into the table, passed in and out: -1 means none yet. It is tried first, so "x.txt"
    // gives "two" with 1 but "one", the first in table order, with -1. If that language lacks the
    // extension, as with "x.md" and 0, the whole table is searched. Index 5 is out of range and
    // ends as -1.
    int32_t remembered;
    const char* language;
    int32_t rememberedAfter;
  } cases[] = {
      {"C:\\a\\b.LUA", -1, "one", 0},  {"notes.md", -1, "two", 1}, {"x.txt", -1, "one", 0},
      {"x.txt", 1, "two", 1},          {"x.md", 0, "two", 1},      {"noext", -1, nullptr, -1},
      {"dot.", -1, nullptr, -1},       {"x.c", 5, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t remembered = c.remembered;
    const Language* l = table.forText(c.name, &remembered);
    // EXPECT_STREQ takes two null pointers as equal, so a null language in a row means that
    // nothing may be found.
    EXPECT_STREQ(l ? l->name : nullptr, c.language);
    EXPECT_EQ(remembered, c.rememberedAfter);
  }
}

TEST_F(LanguageTableTest, TableHoldsAtMost1010Languages) {
  LanguageTable table;
  for (int i = 0; i < LanguageTable::kMaxLanguages; ++i)
    ASSERT_EQ(parse(table, "<Language name=\"l" + std::to_string(i) + "\" ext=\"x" + std::to_string(i) +
                               "\"></Language>"),
              0);
  // The table is full, so a block that is correct in itself gives 36 and leaves the count as it
  // was.
  EXPECT_EQ(parse(table, "<Language name=\"last\" ext=\"y\"></Language>"), 36);
  EXPECT_EQ(table.count(), LanguageTable::kMaxLanguages);
  int32_t remembered = -1;
  EXPECT_STREQ(table.forText("a.x1009", &remembered)->name, "l1009");
  // The refused language left no trace. The index remembered from the line before does not help
  // "y" either.
  EXPECT_EQ(table.forText("a.y", &remembered), nullptr);
}

// On success the cursor moves past the attribute and the blanks after it. On a failure, and on -1
// at the end of the tag, it stays where it was, so the caller can point at the place.
TEST_F(LanguageTableTest, Attribute) {
  struct Case {
    const char* text;
    int result;
    const char* name;
    const char* value;
    const char* rest;
  } cases[] = {
      {"ext=\"c h\"  >", 0, "ext", "c h", ">"},
      {"> x", -1, "", "", "> x"},
      {"ext", 5, "", "", "ext"},
      {"ext=c>", 6, "ext", "", "ext=c>"},
      {"ext=\"c", 7, "ext", "", "ext=\"c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* cursor = c.text;
    // Left uninitialised on purpose of the checks below: the empty strings expected after a
    // failure hold only if the function terminates both buffers itself.
    char name[LanguageTable::kNameLimit], value[LanguageTable::kValueLimit];
    EXPECT_EQ(parseXmlAttribute(&cursor, name, value), c.result);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(value, c.value);
    EXPECT_STREQ(cursor, c.rest);
  }
  // The same long name gives two codes: 5 while no "=" follows it, and 4, too long for the buffer,
  // once it is a complete attribute.
  std::string longName(190, 'n');
  const char* cursor = longName.c_str();
  char name[LanguageTable::kNameLimit], value[LanguageTable::kValueLimit];
  EXPECT_EQ(parseXmlAttribute(&cursor, name, value), 5);
  std::string named = longName + "=\"v\"";
  cursor = named.c_str();
  EXPECT_EQ(parseXmlAttribute(&cursor, name, value), 4);
  char small[4];
  // The size includes the terminator: 4 bytes take 3 characters, and the result is the number
  // copied.
  EXPECT_EQ(copyBoundedAttr("abcdef", 6, small, sizeof small), 3);
  EXPECT_STREQ(small, "abc");
}

}  // namespace
