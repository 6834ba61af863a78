// base/tests/CaseMapTest.cpp - case maps of the ANSI page, comparison and search without case.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CharsetFixture.h"
#include "base/BitArray.h"
#include "base/SpecialChars.h"

namespace {

// Checks the character case functions, and the comparisons and searches built on them, against
// expected bytes in the Windows code pages 1252, 1250 and 1251. The tests steer them through
// shared globals: currentToolOptions selects plain, accent-insensitive or ASCII-only mapping, and
// selectPages() changes the code pages. An option set midway therefore holds for the rest of that
// test. Further tests cover the refilling of the tables, reading from several threads and the
// printed traces and lists.
class CaseMapTest : public CharsetFixture {};

// One byte with the expected results of lowerChar() and upperChar(). Three equal values state that
// the character has no partner, as for 0xD7.
struct CaseRow {
  int c;
  int lower;
  int upper;
};

void expectCases(const std::vector<CaseRow>& rows) {
  for (const CaseRow& r : rows) {
    SCOPED_TRACE("char " + std::to_string(r.c));
    EXPECT_EQ(lowerChar(r.c), r.lower);
    EXPECT_EQ(upperChar(r.c), r.upper);
  }
}

TEST_F(CaseMapTest, Plain1252) {
  expectCases({
      {0xC4, 0xE4, 0xC4}, {0xE4, 0xE4, 0xC4}, {0xFF, 0xFF, 0x9F}, {0x9F, 0xFF, 0x9F},
      {0x8A, 0x9A, 0x8A}, {0x9E, 0x9E, 0x8E}, {0x8C, 0x8C, 0x8C}, {0x9C, 0x9C, 0x9C},
      {0xDF, 0xDF, 0xDF}, {0x83, 0x83, 0x83}, {0xB5, 0xB5, 0xB5}, {0xD7, 0xD7, 0xD7},
      {0xF7, 0xF7, 0xF7}, {'A', 'a', 'A'},   {'z', 'z', 'Z'},   {'1', '1', '1'},
  });
  // In this range the small letter lies 0x20 above the capital, 0xC4 and 0xE4 for example. 0xD7 is
  // the multiplication sign and has no case. The pair 0x9F and 0xFF lies outside this rule and has
  // its own rows above.
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c == 0xD7) continue;
    EXPECT_EQ(lowerChar(c), c + 0x20) << c;
    EXPECT_EQ(upperChar(c + 0x20), c) << c;
  }
}

// With this option lower case also drops the accent, so 0xC0 to 0xC5 all become 'a'. Letters
// without a base letter keep their own small form: 0xC6 gives 0xE6 and 0xDE gives 0xFE.
TEST_F(CaseMapTest, Deaccent1252) {
  currentToolOptions.deaccent = 1;
  struct Case {
    int from;
    int to;
    int lower;
  } ranges[] = {
      {0xC0, 0xC5, 'a'}, {0xE0, 0xE5, 'a'}, {0xC7, 0xC7, 'c'}, {0xE7, 0xE7, 'c'},
      {0xC8, 0xCB, 'e'}, {0xE8, 0xEB, 'e'}, {0xCC, 0xCF, 'i'}, {0xEC, 0xEF, 'i'},
      {0xD1, 0xD1, 'n'}, {0xF1, 0xF1, 'n'}, {0xD2, 0xD6, 'o'}, {0xF2, 0xF6, 'o'},
      {0xD8, 0xD8, 'o'}, {0xF8, 0xF8, 'o'}, {0xD9, 0xDC, 'u'}, {0xF9, 0xFC, 'u'},
      {0xDD, 0xDD, 'y'}, {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'}, {0x9F, 0x9F, 'y'},
      {0x8A, 0x8A, 's'}, {0x9A, 0x9A, 's'}, {0x8E, 0x8E, 'z'}, {0x9E, 0x9E, 'z'},
      {0x83, 0x83, 'f'}, {0xC6, 0xC6, 0xE6}, {0xD0, 0xD0, 0xF0}, {0xDE, 0xDE, 0xFE},
      {'A', 'A', 'a'},   {0x8C, 0x8C, 0x8C}, {0xDF, 0xDF, 0xDF},
  };
  for (const Case& r : ranges) {
    // Both ends of a range belong to it; 0xC0 to 0xC5 checks six characters.
    for (int c = r.from; c <= r.to; ++c) {
      SCOPED_TRACE("char " + std::to_string(c));
      EXPECT_EQ(lowerChar(c), r.lower);
    }
  }
  // Upper case still comes from the plain map.
  EXPECT_EQ(upperChar(0xE4), 0xC4);
  // The accent-insensitive map's own upper case leaves a small accented letter alone.
  EXPECT_EQ(accentCaseMap.upper(0xE4), 0xE4);
  EXPECT_EQ(accentCaseMap.upper('a'), 'A');
}

TEST_F(CaseMapTest, CentralEuropean1250) {
  // The ANSI page comes first, then the OEM page. In 1250 the distance between the cases varies:
  // 0x10 from 0xA3 to 0xB3, 0x14 from 0xA5 to 0xB9 and 2 from 0xBC to 0xBE.
  selectPages(1250, 852);
  std::vector<CaseRow> rows = {{0xA3, 0xB3, 0xA3}, {0xB3, 0xB3, 0xA3}, {0xA5, 0xB9, 0xA5},
                               {0xAA, 0xBA, 0xAA}, {0xAF, 0xBF, 0xAF}, {0xBC, 0xBE, 0xBC},
                               {0xD7, 0xD7, 0xD7}};
  for (int c : {0x8A, 0x8C, 0x8D, 0x8E, 0x8F}) rows.push_back({c, c + 0x10, c});
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c != 0xD7) rows.push_back({c, c + 0x20, c});
  }
  expectCases(rows);
  // The base letter depends on the page as well: 0xD8 gives 'r' here but 'o' in 1252.
  currentToolOptions.deaccent = 1;
  struct Case {
    int c;
    int lower;
  } deaccented[] = {{0xA3, 'l'}, {0xB3, 'l'}, {0xB9, 'a'}, {0xC8, 'c'}, {0xD8, 'r'},
                    {0x8D, 't'}, {0x8F, 'z'}, {0xD0, 'd'}, {0xF5, 'o'}, {0xDE, 't'}};
  for (const Case& d : deaccented) {
    SCOPED_TRACE("char " + std::to_string(d.c));
    EXPECT_EQ(lowerChar(d.c), d.lower);
  }
}

TEST_F(CaseMapTest, CyrillicPage) {
  // The main Cyrillic capitals lie 0x20 below their small letters, but 0xA8 and 0x80 lie only 0x10
  // below theirs.
  selectPages(1251, 866);
  expectCases({{0xC0, 0xE0, 0xC0}, {0xDF, 0xFF, 0xDF}, {0xA8, 0xB8, 0xA8}, {0x80, 0x90, 0x80}});
}

// Above 0x7F the rows expect a letter only where the case map knows a partner. 0x9A pairs with
// 0x8A and passes, while 0xDF and 0x8C map to themselves and do not even count as printable.
TEST_F(CaseMapTest, LetterTests) {
  struct Case {
    int c;
    bool alpha;
    bool alnum;
    bool print;
  } cases[] = {
      {'a', true, true, true},     {'Z', true, true, true},   {'5', false, true, true},
      {' ', false, false, true},   {'~', false, false, true}, {0x7F, false, false, false},
      {0xC4, true, true, true},    {0x9A, true, true, true},  {0xDF, false, false, false},
      {0xD7, false, false, false}, {0x8C, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("char " + std::to_string(c.c));
    EXPECT_EQ(isAlphaChar(c.c), c.alpha);
    EXPECT_EQ(isAlnumChar(c.c), c.alnum);
    EXPECT_EQ(isPrintChar(c.c), c.print);
  }
}

TEST_F(CaseMapTest, MinimalCaseOption) {
  currentToolOptions.noAccentFold = 1;
  EXPECT_EQ(lowerChar(0xC4), 0xC4);
  EXPECT_EQ(upperChar(0xE4), 0xE4);
  EXPECT_EQ(lowerChar('Q'), 'q');
  EXPECT_EQ(upperChar('q'), 'Q');
  EXPECT_FALSE(isAlphaChar(0xC4));
  EXPECT_TRUE(isAlphaChar('x'));
  EXPECT_FALSE(isPrintChar(0xC4));
  // noAccentFold outranks deaccent: with both set, 0xC4 stays as it is instead of becoming 'a'.
  currentToolOptions.deaccent = 1;
  EXPECT_EQ(lowerChar(0xC4), 0xC4);
}

TEST_F(CaseMapTest, StartUpFillsEveryTableAndFollowsPageChanges) {
  EXPECT_TRUE(plainCaseMap.isFilled());
  EXPECT_TRUE(accentCaseMap.isFilled());
  EXPECT_TRUE(codePageMaps.engineCodePageMap.isBuilt());
  EXPECT_TRUE(codePageMaps.zipNameCodePageMap.isBuilt());
  EXPECT_EQ(lowerChar(0xA3), 0xA3);  // the pound sign in 1252
  // The same byte now means another character, so a table left over from 1252 would show up in the
  // next checks.
  selectPages(1250, 852);
  EXPECT_TRUE(plainCaseMap.isFilled());
  EXPECT_EQ(lowerChar(0xA3), 0xB3);  // L with stroke in 1250
  // A page chosen without the start-up call refills the tables at their next use.
  codePageMaps.engineCodePageMap.setAnsiPage(1252);
  // This must be asked before lowerChar(), whose call fills the table again.
  EXPECT_FALSE(plainCaseMap.isFilled());
  EXPECT_EQ(lowerChar(0xA3), 0xA3);
  EXPECT_TRUE(plainCaseMap.isFilled());
  // Each table is refilled by its own use; lowerChar() needed only the plain map here, so the
  // other one is still waiting.
  EXPECT_FALSE(accentCaseMap.isFilled());
}

TEST_F(CaseMapTest, ReadersOnSeveralThreadsAgree) {
  std::vector<int> expected(256);
  // The reference values are read on one thread before the others start.
  for (int c = 0; c < 256; ++c) expected[c] = lowerChar(c);
  std::vector<std::vector<int>> seen(4, std::vector<int>(256));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. seen has its full
    // size already, and each thread writes only its own row, so no lock is needed.
    threads.emplace_back([&seen, t] {
      for (int round = 0; round < 50; ++round) {
        for (int c = 0; c < 256; ++c) seen[t][c] = lowerChar(c);
      }
    });
  }
  // All threads must have ended before their rows are read.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(seen[t], expected);
}

TEST_F(CaseMapTest, CompareNocase) {
  struct Case {
    const char* name;
    bool deaccent;
    const char* a;
    const char* b;
    int sign;  // -1, 0 or 1
  } cases[] = {
      {"umlaut capital and small", false, "\xC4rger", "\xE4rger", 0},
      {"ascii", false, "Hello", "hELLO", 0},
      {"ABC before abd", false, "ABC", "abd", -1},
      {"prefix is smaller", false, "ab", "ABC", -1},
      {"longer is greater", false, "abc", "AB", 1},
      {"accent differs without deacc", false, "M\xFCller", "Muller", 1},
      {"accent folded with deacc", true, "M\xFCller", "Muller", 0},
      {"capital accent folded with deacc", true, "\xDC" "ber", "uber", 0},
      {"empty texts", false, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in every row, so that no row depends on the one before it.
    currentToolOptions.deaccent = c.deaccent;
    int result = compareNocase(c.a, c.b);
    // Only the sign is compared, as the size of the difference is not part of the expectation. For
    // "M\xFCller" and "Muller" it is positive, since 0xFC is above 'u'.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    EXPECT_EQ(isSameNocase(c.a, c.b), c.sign == 0);
  }
}

TEST_F(CaseMapTest, CompareWithLength) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    int n;
    int nocaseN;      // sign of compareNocaseN
    int exact;        // sign of compareN with the case flag
    int folded;       // compareN without it: 0 or 1
  } cases[] = {
      {"equal texts shorter than n", "abc", "abc", 5, 0, 0, 1},
      {"equal in the first n", "abcX", "ABCy", 3, 0, 1, 0},
      {"differ within n", "abc", "abd", 3, -1, -1, 1},
      {"one ends before n", "ab", "abc", 3, -1, -1, 1},
      {"case differs", "Ab", "ab", 2, 0, -1, 0},
      {"high bytes unsigned", "\xE4", "a", 1, 1, 1, 1},
      {"n zero", "a", "b", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(compareNocaseN(c.a, c.b, c.n)), c.nocaseN);
    EXPECT_EQ(isSameNocaseN(c.a, c.b, c.n), c.nocaseN == 0);
    EXPECT_EQ(sign(compareN(c.a, c.b, c.n, true)), c.exact);
    // Without the case flag compareN() tells only equal from different. It also gives 1 when equal
    // texts end before n, as for "abc" twice with n = 5, so n should not exceed the text's length
    // if equality is wanted.
    EXPECT_EQ(compareN(c.a, c.b, c.n, false), c.folded);
  }
  EXPECT_TRUE(startsWithNocase("\xC4rger im Amt", "\xE4RGER"));
  // The start matches, but the text ends before the prefix does, which must count as a miss.
  EXPECT_FALSE(startsWithNocase("\xC4r", "\xE4rger"));
}

TEST_F(CaseMapTest, FindNocase) {
  struct Case {
    const char* name;
    const char* text;
    const char* pattern;
    int offset;  // -1: not found
  } cases[] = {
      {"found ignoring case", "Hello World", "WORLD", 6},
      {"umlauts", "gro\xDF" "e \xC4rger", "\xE4r", 6},
      {"empty pattern at the start", "abc", "", 0},
      {"pattern longer than the text", "ab", "abc", -1},
      {"not present", "abc", "x", -1},
      {"at the very end", "abc", "C", 2},
  };
  // The text with \xDF is written as two literals because a following 'e' would be read as another
  // hex digit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* hit = findNocase(c.text, c.pattern);
    EXPECT_EQ(hit ? static_cast<int>(hit - c.text) : -1, c.offset);
    // Starting from 99 proves that a miss writes -1 and does not leave the variable alone.
    int offset = 99;
    EXPECT_EQ(findNocaseAt(c.text, c.pattern, &offset), c.offset >= 0);
    EXPECT_EQ(offset, c.offset);
  }
}

// Two rules differ from findNocase(): an empty pattern finds nothing, and '?' must have a real
// character to stand for, so "bc?" is not found in "abc".
TEST_F(CaseMapTest, FindWildNocase) {
  struct Case {
    const char* name;
    const char* text;
    const char* pattern;
    bool linux;
    int offset;
  } cases[] = {
      {"question mark takes one character", "Some TEXT", "t?xt", false, 5},
      {"empty pattern finds nothing", "abc", "", false, -1},
      {"last question mark beyond the end", "abc", "bc?", false, -1},
      {"last question mark within", "abcd", "bc?", false, 1},
      {"slash stays a slash", "dir\\file", "r/f", false, -1},
      {"slash matches backslash in linux syntax", "dir\\file", "r/f", true, 2},
  };
  // setLinuxSyntax() changes the shared specialChars. The copy is put back before each row and
  // after the last, so the syntax does not leak into other rows or tests.
  SpecialChars saved = specialChars;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    specialChars = saved;
    if (c.linux) setLinuxSyntax(1);
    int offset = 99;
    EXPECT_EQ(findWildNocase(c.text, c.pattern, &offset), c.offset >= 0);
    EXPECT_EQ(offset, c.offset);
  }
  specialChars = saved;
  // Texts are cut to 4086 characters.
  std::string longText(5000, 'a');
  // "needle" begins at position 5000, behind the cut, and is therefore missed.
  longText += "needle";
  int offset = 0;
  EXPECT_FALSE(findWildNocase(longText.c_str(), "needle", &offset));
  EXPECT_TRUE(findWildNocase(longText.c_str(), "AAA", &offset));
}

TEST_F(CaseMapTest, CompareFolded) {
  // Each bit stands for one position, lowest bit first: 0x01 marks position 0 and 0x08 position 3.
  // For the three characters of "Abc" the second mask lies outside the comparison and has no
  // effect.
  unsigned char firstCaseSensitive[4] = {0x01, 0, 0, 0};
  unsigned char fourthCaseSensitive[4] = {0x08, 0, 0, 0};
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    int64_t length;  // -1: the length of a
    bool exact;
    const unsigned char* bits;
    int sign;
  } cases[] = {
      {"length 0", "a", "b", 0, false, nullptr, 0},
      {"length 1 compares position 0 only", "ab", "ac", 1, false, nullptr, 0},
      {"case folded", "Abc", "aBC", -1, false, nullptr, 0},
      {"umlauts folded", "\xC4x", "\xE4X", -1, false, nullptr, 0},
      {"case-sensitive position", "Abc", "abc", -1, false, firstCaseSensitive, -1},
      {"case-sensitive position elsewhere", "Abc", "abc", -1, false, fourthCaseSensitive, 0},
      {"last position first", "xa", "ab", -1, false, nullptr, -1},
      {"exact sees case", "Ab", "ab", -1, true, nullptr, -1},
      {"exact goes past NUL", std::string("a\0b", 3), std::string("a\0c", 3), -1, true, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size comes from the string object, so the rows with a NUL inside are compared over all
    // three bytes.
    int64_t length = c.length < 0 ? static_cast<int64_t>(c.a.size()) : c.length;
    int result = compareFolded(c.a.data(), c.b.data(), length, c.exact, c.bits);
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    // compareNocaseMem() takes no bits, so it can be held against the same expectation only in
    // rows without them.
    if (!c.bits) {
      int plain = compareNocaseMem(c.a.data(), c.b.data(), length, c.exact);
      EXPECT_EQ((plain > 0) - (plain < 0), c.sign);
    }
  }
  // "xa" against "ab": the last pair (a, b) is compared before the first (x, a).
  EXPECT_EQ(compareFolded("xa", "ab", 2, false), 'a' - 'b');

  // Against a pattern from an offset, with the bits read from there.
  EXPECT_EQ(compareFoldedAt("LO", "hello", 2, false, nullptr, 3), 0);
  // The bits count from the start of the pattern, not from the offset. Bit 3 thus falls on the
  // first compared pair, 'L' against 'l', which differs; in the next check that pair is equal and
  // only 'O' is folded.
  EXPECT_NE(compareFoldedAt("LO", "hello", 2, false, fourthCaseSensitive, 3), 0);
  EXPECT_EQ(compareFoldedAt("lO", "hello", 2, false, fourthCaseSensitive, 3), 0);
}

// The bits belong to positions in the pattern, wherever the hit lies in the text: 0x02 demands an
// exact 'O' in "wOr", found at offset 2 of "a wOr".
TEST_F(CaseMapTest, FindFolded) {
  unsigned char firstCaseSensitive[4] = {0x01, 0, 0, 0};
  unsigned char secondCaseSensitive[4] = {0x02, 0, 0, 0};
  struct Case {
    const char* name;
    const char* pattern;
    const char* text;
    const unsigned char* bits;
    int offset;
  } cases[] = {
      {"folded", "WOR", "hello world", nullptr, 6},
      {"first position case-sensitive", "Wor", "hello world", firstCaseSensitive, -1},
      {"case-sensitive position matches", "wOr", "a wOr", secondCaseSensitive, 2},
      {"at the end of the text", "LD", "world", nullptr, 3},
      {"longer than the text", "worlds", "world", nullptr, -1},
      {"umlaut", "\xC4", "gr\xE4" "t", nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* hit = findFolded(c.pattern, std::strlen(c.pattern), c.text, std::strlen(c.text), c.bits);
    EXPECT_EQ(hit ? static_cast<int>(hit - c.text) : -1, c.offset);
  }
}

TEST_F(CaseMapTest, MarkCaseVariants) {
  auto marked = [](int c) {
    unsigned char set[256] = {};
    markCaseVariants(c, set);
    std::string chars;
    // The marked bytes are gathered in ascending order, so the expected strings must be sorted by
    // byte value.
    for (int i = 0; i < 256; ++i) {
      if (set[i]) chars += static_cast<char>(i);
    }
    return chars;
  };
  EXPECT_EQ(marked(0xC4), bytes("\xC4\xE4"));
  EXPECT_EQ(marked('a'), "Aa");
  EXPECT_EQ(marked('1'), "1");
  currentToolOptions.deaccent = 1;
  EXPECT_EQ(marked('a'), bytes("Aa\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5"));
  // The accented letter and its base letter must mark the same set, so it does not matter from
  // which one the search starts.
  EXPECT_EQ(marked(0xC4), marked('a'));
  EXPECT_EQ(marked('y'), bytes("Yy\x9F\xDD\xFD\xFF"));
}

TEST_F(CaseMapTest, LowerString) {
  char text[] = "\xC4RGER Im Amt";
  lowerString(text);
  EXPECT_EQ(bytes(text), bytes("\xE4rger im amt"));
  // From here on the same capital becomes a plain 'a' and no longer 0xE4.
  currentToolOptions.deaccent = 1;
  char folded[] = "\xC4RGER";
  lowerString(folded);
  EXPECT_STREQ(folded, "arger");
  // With true as the second argument the character comes back unchanged; with false it is folded.
  EXPECT_EQ(foldChar('A', true), 'A');
  EXPECT_EQ(foldChar('A', false), 'a');
  // lowerCharMapped() follows the accent option that is still set, while lowerCharPlain() keeps to
  // the plain map.
  EXPECT_EQ(lowerCharMapped(0xC4), 'a');
  EXPECT_EQ(lowerCharPlain(0xC4), 0xE4);
}

TEST_F(CaseMapTest, TraceLines) {
  currentToolOptions.traceCase = 1;
  testing::internal::CaptureStdout();
  lowerChar(0xC4);
  lowerChar('1');  // unchanged: shown only at level 2
  upperChar('b');
  std::string out = testing::internal::GetCapturedStdout();
  // The line about the code pages comes once, before the first traced character; the second
  // capture below must not contain it again.
  EXPECT_EQ(out, bytes("[nocase : using fixed Ansi page 1252 for mapping, fixed OEM page 850 for display]\n"
                       "[tolower: Ansi \xC4 0xc4 U+00c4 -> \xE4 0xe4 U+00e4 - LATIN CAPITAL LETTER A WITH DIAERESIS]\n"
                       "[toupper: Ansi b 0x62 U+0062 -> B 0x42 U+0042 - LATIN SMALL   LETTER B]\n"));
  // Level 2 also reports characters without a partner, which level 1 passed over for '1'.
  currentToolOptions.traceCase = 2;
  testing::internal::CaptureStdout();
  lowerChar('1');
  upperChar('1');
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[tolower: Ansi 1 0x31 U+0031 -- no lo mapping - ]\n"
                 "[toupper: Ansi 1 0x31 U+0031 -- no up mapping - ]\n");
}

TEST_F(CaseMapTest, MappingList) {
  testing::internal::CaptureStdout();
  printCaseMappings(true, true, true);
  std::string out = testing::internal::GetCapturedStdout();
  // The added line feed ties the search to the end of a line, so text cut short or continued would
  // not pass. out is held by reference, so the same check works on the second listing too.
  auto has = [&out](const std::string& line) { return out.find(line + "\n") != std::string::npos; };
  // Searching backwards from position 0 can succeed only at the very start, which makes this a
  // test of the beginning.
  EXPECT_EQ(out.rfind("List of character mappings in fixed codepage 1252.\n---", 0), 0u);
  EXPECT_TRUE(has(bytes("\xC4 0xc4 U+00C4 -> \xE4 0xe4 U+00E4 isa=1/0 isp=1/0 LATIN CAPITAL LETTER A WITH DIAERESIS")));
  EXPECT_TRUE(has("a 0x61 U+0061 -> A 0x41 U+0041 isa=1/1 isp=1/1 LATIN SMALL   LETTER A"));
  EXPECT_TRUE(has("1 0x31 U+0031 -> - ---- ------ isa=0/0 isp=1/1 "));
  EXPECT_TRUE(has("List of character mappings not supported on your system:"));
  EXPECT_TRUE(has("U+0410 -> U+0430 CYRILLIC CAPITAL LETTER A"));
  // A pair the code page can map must not appear among the unsupported ones.
  EXPECT_FALSE(has("U+0041 -> U+0061 LATIN CAPITAL LETTER A"));

  currentToolOptions.deaccent = 1;
  testing::internal::CaptureStdout();
  printCaseMappings(false, false, false);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Using accent insensitive mappings by option -deacc.\n"), std::string::npos);
  // With all three flags off the isa and isp columns are gone and, as checked next, so is the list
  // of unsupported characters.
  EXPECT_TRUE(has(bytes("\xE4 0xe4 U+00E4 -> a 0x61 U+0061 LATIN SMALL   LETTER A WITH DIAERESIS")));
  EXPECT_EQ(out.find("not supported"), std::string::npos);
}

}  // namespace
