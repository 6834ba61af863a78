// base/tests/UnicodeNamesTest.cpp - Unicode names from the compact table.
#include <gtest/gtest.h>

#include <string>

#include "CharsetFixture.h"
#include "base/UnicodeNames.h"

namespace {

// Checks the character-name lookup, the variable-length integer reader beside it, and that letters
// with a case partner in pages 1250, 1251 and 1252 are named. A code without a name gives an empty
// string. The page test takes each byte through the fixture's page map to a Unicode code and from
// there to the name.
TEST(UnicodeNames, Names) {
  struct Case {
    uint32_t code;
    const char* name;
  } cases[] = {
      {0x41, "LATIN CAPITAL LETTER A"},
      {0x61, "LATIN SMALL   LETTER A"},
      {0xE4, "LATIN SMALL   LETTER A WITH DIAERESIS"},
      {0x0160, "LATIN CAPITAL LETTER S WITH CARON"},
      {0x0410, "CYRILLIC CAPITAL LETTER A"},
      {0x03A3, "GREEK CAPITAL LETTER SIGMA"},
      {0xFF21, "FULLWIDTH LATIN CAPITAL LETTER A"},
      {0x24D0, "CIRCLED LATIN SMALL   LETTER A"},
      {0x10041, "LATIN CAPITAL LETTER A"},  // compared by the low 16 bits
      {0x30, ""},                           // a digit is not in the table
      {0x20AC, ""},
      {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(unicodeCharName(c.code), c.name);
  }
}

TEST(UnicodeNames, TwoResultsStayValid) {
  const char* first = unicodeCharName(0x41);
  const char* second = unicodeCharName(0x61);
  EXPECT_STREQ(first, "LATIN CAPITAL LETTER A");
  const char* third = unicodeCharName(0x42);
  EXPECT_EQ(third, first);  // the third call reuses the first buffer
  // The pointer held in first now shows the name of 0x42, so a caller must copy a name it needs
  // beyond the next call but one.
  EXPECT_STREQ(first, "LATIN CAPITAL LETTER B");
  EXPECT_STREQ(second, "LATIN SMALL   LETTER A");
}

// A set high bit says that another byte follows, and the lowest seven bits come first: 0x85 0x01
// is 5 + (1 << 7) = 133. A third byte ends the number and gives all eight bits.
TEST(UnicodeNames, ReadVarint) {
  struct Case {
    const char* name;
    unsigned char bytes[4];
    uint32_t value;
    int length;
  } cases[] = {
      {"one byte", {0x05, 0xFF}, 5, 1},
      {"two bytes", {0x85, 0x01, 0xFF}, 5 + 128, 2},
      {"three bytes", {0xFF, 0xFF, 0x03}, 127 + (127u << 7) + (3u << 14), 3},
      {"third byte taken whole", {0x80, 0x80, 0xFF}, 0xFFu << 14, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader moves p behind the bytes it used, so the 0xFF after a short form must stay
    // unread.
    const unsigned char* p = c.bytes;
    EXPECT_EQ(readVarint(&p), c.value);
    EXPECT_EQ(p - c.bytes, c.length);
  }
}

class UnicodeNamesPages : public CharsetFixture {};

// Every letter a case map can trace has a name.
TEST_F(UnicodeNamesPages, CaseMappedLettersHaveNames) {
  for (unsigned page : {1250u, 1251u, 1252u}) {
    selectPages(page, 850);
    for (int c = 0; c < 256; ++c) {
      if (lowerChar(c) == c && upperChar(c) == c) continue;
      SCOPED_TRACE(std::to_string(page) + " char " + std::to_string(c));
      EXPECT_STRNE(unicodeCharName(codePageMaps.engineCodePageMap.ansiToUnicode(static_cast<unsigned char>(c))), "");
    }
  }
}

}  // namespace
