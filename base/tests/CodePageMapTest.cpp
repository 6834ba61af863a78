// base/tests/CodePageMapTest.cpp - built-in code tables, OEM/ANSI conversions, wide and UTF-8
// conversions.
#include <windows.h>

#include <cstring>
#include <string>

#include "CharsetFixture.h"
#include "base/Utf8Reader.h"

namespace {

// Checks byte-to-Unicode tables, in-place OEM/ANSI conversion, and the wide and UTF-8 conversions
// against fixed expected bytes. Tests that try out page choices mostly use a local CodePageMap,
// while the text and UTF-8 tests go through the shared codePageMaps.engineCodePageMap. The UTF-8
// functions take no page argument and follow the ANSI page of that shared map. A page setter takes
// effect at the next lookup, without an explicit build. Tests may leave another page selected,
// because the fixture selects 1252 and 850 again before each one.
class CodePageMapTest : public CharsetFixture {};

// Published mappings of the built-in pages.
TEST_F(CodePageMapTest, BuiltInPagesMatchPublishedMappings) {
  // Positions without a published character keep their own value, as 1252's 0x81 gives U+0081, so
  // the reverse lookup can still find the byte.
  struct Case {
    unsigned page;
    unsigned char c;
    uint16_t code;
  } cases[] = {
      {1252, 0x80, 0x20AC}, {1252, 0x81, 0x0081}, {1252, 0x8A, 0x0160}, {1252, 0x9F, 0x0178},
      {1252, 0x9D, 0x009D}, {1252, 0xA0, 0x00A0}, {1252, 0xE4, 0x00E4},
      {1250, 0x8A, 0x0160}, {1250, 0x83, 0x0083}, {1250, 0xA3, 0x0141}, {1250, 0xB9, 0x0105},
      {1250, 0xC8, 0x010C}, {1250, 0xFF, 0x02D9},
      {1251, 0xC0, 0x0410}, {1251, 0xFF, 0x044F}, {1251, 0xA8, 0x0401}, {1251, 0x88, 0x20AC},
      {1251, 0x98, 0x0098},
      {850, 0x81, 0x00FC}, {850, 0x84, 0x00E4}, {850, 0xD5, 0x0131}, {850, 0xFF, 0x00A0},
      {852, 0x85, 0x016F}, {852, 0xA5, 0x0105}, {852, 0x9C, 0x0165}, {852, 0xFE, 0x25A0},
      {866, 0x80, 0x0410}, {866, 0xE0, 0x0440}, {866, 0xF0, 0x0401}, {866, 0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " char " + std::to_string(c.c));
    EXPECT_EQ(CodePageMap::charToUnicode(c.c, c.page), c.code);
    CodePageMap map;
    // Works for the pages in this table only: 850, 852 and 866 are OEM pages, the 125x pages ANSI.
    // The split matters because setOemPage refuses the 125x pages.
    bool oem = c.page < 1000;
    if (oem) map.setOemPage(c.page); else map.setAnsiPage(c.page);
    EXPECT_EQ(oem ? map.oemToUnicode(c.c) : map.ansiToUnicode(c.c), c.code);
    // The reverse lookup must return the same byte: 850's 0xD5 gives U+0131, and U+0131 gives 0xD5
    // again.
    EXPECT_EQ(oem ? map.unicodeToOem(c.code) : map.unicodeToAnsi(c.code), c.c);
  }
}

TEST_F(CodePageMapTest, BuiltInPagesKeepAsciiAndRoundTrip) {
  for (unsigned page : {850u, 852u, 866u, 1250u, 1251u, 1252u}) {
    SCOPED_TRACE(page);
    CodePageMap map;
    // OEM pages are accepted as the ANSI page too, so one pair of lookups serves all six pages.
    map.setAnsiPage(page);
    for (int c = 0; c < 128; ++c) EXPECT_EQ(CodePageMap::charToUnicode(static_cast<unsigned char>(c), page), c);
    // Starts at 1 because unicodeToAnsi also answers 0 for a code the page lacks, so a round trip
    // of 0 would prove nothing. The others return to themselves only if no two bytes of a page
    // share a code.
    for (int c = 1; c < 256; ++c) {
      uint16_t code = map.ansiToUnicode(static_cast<unsigned char>(c));
      EXPECT_EQ(map.unicodeToAnsi(code), c) << "char " << c;
    }
  }
}

TEST_F(CodePageMapTest, OemAndAnsiCharacters) {
  CodePageMap& map = codePageMaps.engineCodePageMap;
  EXPECT_EQ(map.oemPage(), 850u);
  EXPECT_EQ(map.ansiPage(), 1252u);
  EXPECT_FALSE(map.oemFromSystem());
  EXPECT_EQ(map.oemToAnsiChar(0x84), 0xE4);  // a with diaeresis
  EXPECT_EQ(map.ansiToOemChar(0xE4), 0x84);
  EXPECT_EQ(map.ansiToOemChar(0x80), '?');   // the euro sign has no OEM 850 form
  // Tells a replaced character from a genuine question mark, which the '?' result alone cannot do.
  EXPECT_TRUE(map.ansiUnmappable(0x80));
  EXPECT_FALSE(map.ansiUnmappable(0xE4));
  EXPECT_EQ(map.ansiToOemChar('A'), 'A');
  EXPECT_EQ(map.ansiToOemChar(0), 0);
}

TEST_F(CodePageMapTest, TextConversions) {
  struct Case {
    const char* name;
    bool toOem;
    const char* text;
    // When set, a character without a form in the target page stays as it is instead of becoming
    // '?'.
    bool keep;
    const char* expected;
    // Characters without a form are counted here even when kept, whereas changed counts only bytes
    // that differ afterwards. The euro thus gives 1 and 1 when replaced, but 1 and 0 when kept.
    int unmapped;
    int changed;
  } cases[] = {
      {"ansi umlaut to oem", true, "\xE4x", false, "\x84x", 0, 1},
      {"euro becomes ?", true, "a\x80" "b", false, "a?b", 1, 1},
      {"euro kept", true, "a\x80" "b", true, "a\x80" "b", 1, 0},
      {"ascii unchanged", true, "plain", false, "plain", 0, 0},
      {"oem umlaut to ansi", false, "\x84\x94", false, "\xE4\xF6", 0, 2},
      {"oem box drawing has no ansi form", false, "\xC9", false, "?", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char text[32];
    // The conversion overwrites its argument, so each text is copied to a writable buffer; a new
    // case must fit in 31 characters.
    std::strcpy(text, c.text);
    int changed = 0;
    int unmapped = c.toOem ? codePageMaps.engineCodePageMap.ansiToOem(text, &changed, c.keep)
                           : codePageMaps.engineCodePageMap.oemToAnsi(text, &changed, c.keep);
    EXPECT_EQ(bytes(text), bytes(c.expected));
    EXPECT_EQ(unmapped, c.unmapped);
    EXPECT_EQ(changed, c.changed);
  }
}

TEST_F(CodePageMapTest, PageSelection) {
  CodePageMap map;
  map.setAnsiPage(1252);
  EXPECT_EQ(map.setOemPage(852), 0);
  EXPECT_EQ(map.setOemPage(1252), 9);  // ANSI pages are refused as OEM pages
  EXPECT_EQ(map.setOemPage(1250), 9);
  EXPECT_EQ(map.setOemPage(1251), 9);
  // A refused page leaves the earlier selection in place.
  EXPECT_EQ(map.oemPage(), 852u);
  // This lookup makes the map build its 1252 tables, so the page change below has something to
  // replace.
  EXPECT_EQ(map.ansiToUnicode(0xC0), 0x00C0);
  // A new page rebuilds every table on the next lookup.
  map.setAnsiPage(1251);
  EXPECT_EQ(map.ansiToUnicode(0xC0), 0x0410);
  // A code the page lacks gives 0 here, while the character conversions below give '?'.
  EXPECT_EQ(map.unicodeToAnsi(0x00C0), 0);
  EXPECT_EQ(map.ansiToOemChar(0xC0), '?');  // the Cyrillic capital A has no form in 852 ...
  EXPECT_EQ(map.oemToAnsiChar(0xB5), '?');  // ... and 852's A acute none in 1251
}

TEST_F(CodePageMapTest, SystemPages) {
  CodePageMap map;
  EXPECT_EQ(map.ansiPage(), ::GetACP());
  EXPECT_EQ(map.oemPage(), ::GetOEMCP());
  EXPECT_TRUE(map.ansiFromSystem());
  EXPECT_TRUE(map.oemFromSystem());
  EXPECT_EQ(map.build(), 0);
  // Only an ASCII letter is compared, since the system pages differ between machines.
  EXPECT_EQ(map.ansiToUnicode('a'), 'a');
}

TEST_F(CodePageMapTest, UnknownPagesFailTheBuildAndLeaveTextAlone) {
  CodePageMap badAnsi;
  badAnsi.setOemPage(850);
  badAnsi.setAnsiPage(12345);
  EXPECT_EQ(badAnsi.build(), 11);
  // A second call must report the failure again, not take the tables as built.
  EXPECT_EQ(badAnsi.build(), 11);
  char text[] = "\xE4\x80x";
  // With no usable tables, nothing is counted as unmapped and even the euro byte, which 850 lacks,
  // stays.
  EXPECT_EQ(badAnsi.ansiToOem(text), 0);
  EXPECT_EQ(bytes(text), bytes("\xE4\x80x"));

  CodePageMap badOem;
  badOem.setOemPage(54321);
  badOem.setAnsiPage(1252);
  EXPECT_EQ(badOem.build(), 10);
  // The byte comes back as it went in; with 850 as the OEM page it would become 0xE4.
  EXPECT_EQ(badOem.oemToAnsiChar(0x84), 0x84);
}

// A double-byte system page: a lead byte alone has no code.
TEST_F(CodePageMapTest, CharactersWithoutCode) {
  CodePageMap map;
  map.setAnsiPage(932);
  EXPECT_EQ(map.ansiToUnicode(0x81), 0);
  EXPECT_EQ(map.ansiToUnicode(0xB1), 0xFF71);  // a half-width katakana
  EXPECT_EQ(map.unicodeToAnsi(0), 0);           // not the last character without a code
  // UTF-8 output shows such a character as '?' rather than ending the text there.
  codePageMaps.engineCodePageMap.setAnsiPage(932);
  // Each of the three characters takes one byte. The literal is split because "\x81b" would be
  // read as a single hex escape.
  EXPECT_EQ(utf8LengthOfAnsi("a\x81" "b"), 3);
  char target[32];
  ansiToUtf8(target, sizeof target, "a\x81" "b");
  EXPECT_STREQ(target, "a?b");
}

TEST_F(CodePageMapTest, WideToAnsi) {
  struct Case {
    const char* name;
    std::wstring text;
    // The size passed for the target. At most size - 4 characters are written, so 6 turns "abcdef"
    // into "ab".
    int size;
    // Becomes 9 when a character had to be replaced by '?'. Cutting the text short still gives 0,
    // so the result does not reveal truncation.
    int result;
    std::string expected;
  } cases[] = {
      {"euro sign", L"a\u20ACb", 20, 0, "a\x80" "b"},
      {"no ansi form", L"a\u0416", 20, 9, "a?"},
      {"size - 4 characters", L"abcdef", 6, 0, "ab"},
      {"size 4 gives empty", L"abc", 4, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char target[32];
    EXPECT_EQ(codePageMaps.engineCodePageMap.wideToAnsi(c.text.c_str(), static_cast<int>(c.text.size()), target, c.size),
              c.result);
    EXPECT_EQ(std::string(target), c.expected);
  }
  char untouched[4] = "xyz";
  // A size of 0 has no room even for the terminator, so the call fails with 10 and must not touch
  // the buffer.
  EXPECT_EQ(codePageMaps.engineCodePageMap.wideToAnsi(L"a", 1, untouched, 0), 10);
  EXPECT_STREQ(untouched, "xyz");
  EXPECT_EQ(CodePageMap::wideLength(L"abc"), 3);
}

TEST_F(CodePageMapTest, AnsiToUtf8) {
  // One byte for the letter, two for U+00E4 and three for U+20AC.
  EXPECT_EQ(utf8LengthOfAnsi("a\xE4\x80"), 6);
  EXPECT_EQ(utf8LengthOfAnsi(""), 0);
  struct Case {
    const char* name;
    const char* text;
    // A character is written only while more than 10 bytes remain. From 12, the letter leaves 11,
    // the first euro leaves 8, and the second is dropped.
    int size;
    std::string expected;
  } cases[] = {
      {"umlaut and euro", "\xE4\x80", 40, "\xC3\xA4\xE2\x82\xAC"},
      {"stops when 10 bytes remain", "a\x80\x80", 12, "a\xE2\x82\xAC"},
      {"room of 11 takes one", "ab", 11, "a"},
      {"room of 10 takes none", "ab", 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char target[64];
    // The result is 0 even for the cases that lose characters to lack of room.
    EXPECT_EQ(ansiToUtf8(target, c.size, c.text), 0);
    EXPECT_EQ(std::string(target), c.expected);
  }
}

TEST_F(CodePageMapTest, Utf8ToAnsi) {
  struct Case {
    const char* name;
    unsigned page;
    // A sequence above U+FFFF becomes one '?', not one per byte. The byte 0xE9 followed by 't' is
    // no valid UTF-8 and is taken over unchanged.
    const char* text;
    std::string expected;
  } cases[] = {
      {"umlaut", 1252, "\xC3\xA4", "\xE4"},
      {"euro", 1252, "\xE2\x82\xAC", "\x80"},
      {"above U+FFFF", 1252, "x\xF0\x9F\x98\x80y", "x?y"},
      {"no form in the page", 1252, "\xD0\x96", "?"},
      {"latin-1 byte stays", 1252, "\xE9t\xE9", "\xE9t\xE9"},
      {"cyrillic page", 1251, "\xD0\x90\xD1\x8F", "\xC0\xFF"},
      {"central european page", 1250, "\xC5\xA0", "\x8A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    codePageMaps.engineCodePageMap.setAnsiPage(c.page);
    char target[64];
    utf8ToAnsi(target, sizeof target, c.text);
    EXPECT_EQ(std::string(target), c.expected);
  }
  char small[12];
  // The last case above left page 1250 selected.
  codePageMaps.engineCodePageMap.setAnsiPage(1252);
  utf8ToAnsi(small, sizeof small, "abc");
  EXPECT_STREQ(small, "ab");  // writes only while more than 10 bytes remain
  utf8ToAnsi(small, 11, "abc");
  EXPECT_STREQ(small, "a");
}

}  // namespace
