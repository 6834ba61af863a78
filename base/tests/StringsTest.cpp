// base/tests/StringsTest.cpp - bounded copies, scanning, number texts, renderings, transforms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/BitArray.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/Numbers.h"
#include "base/SpecialChars.h"
#include "base/StringArray.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {

TEST(Strings, CopyStringBounds) {
  struct Case {
    const char* name;
    // The size counts the terminator: 5 leaves room for 4 characters, and the 7 letters need 8.
    int size;
    const char* expected;  // nullptr: buffer untouched
  } cases[] = {
      {"cut to size-1", 5, "abcd"}, {"room for all", 20, "abcdefg"}, {"exact fit", 8, "abcdefg"},
      {"size 1 gives empty", 1, ""}, {"size 0 writes nothing", 0, nullptr}, {"negative size", -3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[32];
    std::memset(buffer, 'X', sizeof buffer);
    // Ends the filled buffer, so a string comparison stops inside it even if the copy wrote no
    // terminator.
    buffer[31] = '\0';
    char* result = copyString(buffer, "abcdefg", c.size);
    EXPECT_EQ(result, buffer);
    if (c.expected) {
      EXPECT_STREQ(buffer, c.expected);
    } else {
      EXPECT_EQ(buffer[0], 'X');
    }
  }
}

TEST(Strings, FillChars) {
  char buffer[8];
  // The count includes the terminator as well: 3 gives two dashes. A count above the buffer size
  // is cut to it, so 20 with size 8 gives seven.
  EXPECT_STREQ(fillChars(buffer, '-', 3, 8), "--");
  EXPECT_STREQ(fillChars(buffer, '-', 20, 8), "-------");
  EXPECT_STREQ(fillChars(buffer, '-', 0, 8), "");
}

TEST(Strings, PrefixAndSuffixTests) {
  EXPECT_TRUE(strBegins("abcdef", "abc"));
  EXPECT_FALSE(strBegins("ab", "abc"));
  EXPECT_TRUE(strBegins("abc", ""));
  EXPECT_TRUE(strBeginsNocase("ABCdef", "abc"));
  EXPECT_TRUE(endsWith("file.txt", ".txt"));
  EXPECT_FALSE(endsWith("txt", ".txt"));
  EXPECT_TRUE(endsWithChar("abc", 'c'));
  EXPECT_FALSE(endsWithChar("", 'c'));
  EXPECT_EQ(lastChar(""), 0);
  EXPECT_EQ(leadingBlankCount(" \tx"), 2);
  // A text of nothing but blanks gives -1 rather than its length.
  EXPECT_EQ(leadingBlankCount("  "), -1);
  EXPECT_TRUE(equalsNocase("Hello", "hELLO"));
}

TEST(Strings, FindLast) {
  const char* text = "one two one two";
  EXPECT_EQ(findLast(text, "one"), text + 8);
  EXPECT_EQ(findLast(text, "three"), nullptr);
  EXPECT_EQ(findLast(nullptr, "x"), nullptr);
  EXPECT_EQ(findLastNocase(text, "TWO"), text + 12);
  // A pattern longer than the text must be refused before any position is tried.
  EXPECT_EQ(findLast("ab", "abc"), nullptr);
}

TEST(Strings, NextTokenWalksDelimiters) {
  const char* cursor = "ab,cd";
  char token[50];
  char found = 'x';
  EXPECT_EQ(nextToken(&cursor, token, sizeof token, ",", &found), 0);
  EXPECT_STREQ(token, "ab");
  EXPECT_EQ(found, ',');
  // The last token has no delimiter behind it, which the result 1 tells apart from 0, but its text
  // is still delivered.
  EXPECT_EQ(nextToken(&cursor, token, sizeof token, ",", &found), 1);
  EXPECT_STREQ(token, "cd");

  // A token that does not fit gives 2 and an empty target.
  const char* longCursor = "abcdefghijklmnopqrstuvwxyz,x";
  EXPECT_EQ(nextToken(&longCursor, token, 15, ",", &found), 2);
  EXPECT_STREQ(token, "");
}

TEST(Strings, CutLineEndAndScanning) {
  // A writable array, because the line is ended in place with a terminator.
  char text[] = "first\r\n\nsecond";
  char* cursor = text;
  EXPECT_EQ(cutLineEnd(&cursor), 0);
  EXPECT_STREQ(text, "first");
  // The cursor passes the whole run of line end characters, so the empty line between the two
  // texts is not seen as a line.
  EXPECT_STREQ(cursor, "second");
  EXPECT_EQ(cutLineEnd(&cursor), 1);
  EXPECT_STREQ(skipWhite(" \t\r\nx"), "x");
  EXPECT_STREQ(skipToWhite("abc def"), " def");
  char trimmed[] = "abc  ";
  trimRightBlanks(trimmed);
  EXPECT_STREQ(trimmed, "abc");
}

TEST(Numbers, Texts) {
  struct Case {
    const char* name;
    // Each result is copied into its own string while the table is built, so a later call cannot
    // alter an earlier text.
    std::string actual;
    const char* expected;
  } cases[] = {
      {"dec padded", int64ToDec(42, 5), "00042"},
      {"hex padded", int64ToHex(255, 4), "00FF"},
      {"blank padded", int64ToPadded(7, 3), "  7"},
      {"negative", int64ToDec(-12, 0), "-12"},
      {"beyond 32 bits", int64ToDec(5000000000LL, 0), "5000000000"},
      {"hex 64-bit", int64ToHex(0x123456789ALL, 0), "123456789A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
  char target[30];
  EXPECT_STREQ(int64ToText(31, 0, target, 16), "1F");
}

TEST(Numbers, Parsing) {
  EXPECT_EQ(parseInt64("0x1F"), 31);
  EXPECT_EQ(parseInt64("-12"), -12);
  // Leading blanks are passed and reading ends at the first character that is no digit.
  EXPECT_EQ(parseInt64("  77x"), 77);
  EXPECT_EQ(parseInt64("9000000000"), 9000000000LL);
  EXPECT_EQ(parseHexByte("7g"), -1);
  EXPECT_EQ(parseHexByte("7f"), 127);
  EXPECT_EQ(parseHexByte("FF"), 255);
  // The decimal form wants three digits, so two are an error, reported as -1.
  EXPECT_EQ(parseDecByte("12"), -1);
  EXPECT_EQ(parseDecByte("123"), 123);
  // Three parts are packed one byte each: 1 * 65536 + 2 * 256 + 3 = 66051.
  EXPECT_EQ(parseNumberGuess("1.2.3", false), 66051);
  EXPECT_EQ(parseNumberGuess("0x10", false), 16);
  EXPECT_EQ(parseNumberGuess("0b101", false), 5);
  EXPECT_EQ(parseNumberGuess("ff", false), 255);
  // The second argument makes plain digits hexadecimal, so "10" is 16 here.
  EXPECT_EQ(parseNumberGuess("10", true), 16);
  EXPECT_EQ(parseNumberGuess("AB", false), 0xAB);
  // Two letters that are no hex digits are taken by their character codes: 120 * 256 + 121 =
  // 30841.
  EXPECT_EQ(parseNumberGuess("xy", false), 'x' * 256 + 'y');
  // One leading byte with the value 1, sixteen hex digits and the terminator fill the 18 bytes.
  char key[18];
  numberToKey(0x1F, key);
  EXPECT_EQ(key[0], 1);
  EXPECT_STREQ(key + 1, "000000000000001F");
}

TEST(Strings, Renderings) {
  // A length of -1 means up to the terminator, while the binary data below needs its length
  // because it begins with a zero byte.
  EXPECT_STREQ(dataAsTrace("A\tB", -1), "A{09}B");
  const unsigned char bytes[] = {0x00, 0xAB, 0x10};
  EXPECT_STREQ(dataAsTrace(bytes, 3), "{00}{AB}{10}");
  EXPECT_STREQ(bytesAsHex(bytes, 3), "00AB10");
  EXPECT_STREQ(bytesAsHex(bytes, 3, nullptr, 300, true), "00ab10");
  // Rendering stops while fewer than 20 characters of room remain.
  unsigned char many[200];
  std::memset(many, 0x41, sizeof many);
  char target[30];
  // After 10 characters 30 - 10 = 20 remain, so one more byte is written. At 12 only 18 remain and
  // the rendering stops.
  EXPECT_EQ(std::strlen(bytesAsHex(many, 200, target, 30)), 12u);
  const uint16_t wide[] = {'a', 0x20AC, 0};
  EXPECT_STREQ(wideAsTrace(wide), "a{20AC}");
}

TEST(Strings, StreamHeaders) {
  EXPECT_TRUE(isSnapfileHeader(":cluster zmt,v100"));
  EXPECT_TRUE(isSnapfileHeader(":snapfile zmt,"));
  EXPECT_FALSE(isSnapfileHeader(":snapfile "));
  EXPECT_TRUE(isAttributeText("<interleaved-attributes-text version=\"1.0\" prefix=\"\">x"));
  EXPECT_FALSE(isAttributeText("<interleaved-attributes-text version=\"1.1\" prefix=\"\">"));
}

TEST(Strings, FilterTransforms) {
  EXPECT_EQ(toAnsiChar(0x20AC), '.');
  EXPECT_EQ(toAnsiChar(0x2019), '\'');
  EXPECT_EQ(toAnsiChar(0), '.');
  EXPECT_EQ(toAnsiChar(0xE4), 0xE4);
  currentToolOptions.replaceChar = '#';
  EXPECT_EQ(toAnsiChar(0x4E00), '#');
  // The option is shared, and the euro sign in the next conversion is expected to become a dot.
  currentToolOptions.replaceChar = '.';

  // The literal is split before b, which would otherwise be read as another hex digit. Two bytes
  // shrink to E4 and three to a dot, so the result fits in place.
  char utf8[] = "a\xC3\xA4" "b\xE2\x82\xAC";
  int changes = 0;
  utf8ToAnsiInPlace(utf8, &changes);
  EXPECT_STREQ(utf8, "a\xE4" "b.");
  EXPECT_EQ(changes, 1);

  char text[] = "abC";
  int count = 0;
  convertCaseInPlace(text, 1, &count);
  EXPECT_STREQ(text, "ABC");
  // The C is upper case already and is not counted.
  EXPECT_EQ(count, 2);

  char blanks[] = "  x\t";
  int removed = 0;
  trimBlanksInPlace(blanks, 3, &removed);
  EXPECT_STREQ(blanks, "x");
  EXPECT_EQ(removed, 3);
  char clean[] = "x";
  // Starting from 42 shows that a text without outer blanks leaves the counter untouched instead
  // of setting it to 0.
  removed = 42;
  trimBlanksInPlace(clean, 3, &removed);
  EXPECT_EQ(removed, 42);
  char leading[] = " y ";
  trimBlanksInPlace(leading, 1, nullptr);
  EXPECT_STREQ(leading, "y ");
}

TEST(Strings, AppendFormatAndField) {
  char buffer[10] = "ab";
  // Ten bytes hold 9 characters, so with "ab" in front only 7 of the 9 new ones fit: "12-xyzu".
  appendFormat(buffer, sizeof buffer, "%d-%s", 12, "xyzuvw");
  EXPECT_STREQ(buffer, "ab12-xyzu");
  appendFormat(buffer, sizeof buffer, "more");
  EXPECT_STREQ(buffer, "ab12-xyzu");
  char field[8];
  std::memset(field, '.', sizeof field);
  formatField(field, 4, "%s", "abcdef");
  // The field gets no terminator, so it is compared by length. A shorter text leaves the rest of
  // the field as it was, which is why "7" is followed by the old "bcd" below.
  EXPECT_EQ(std::string(field, 8), "abcd....");
  formatField(field, 4, "%d", 7);
  EXPECT_EQ(std::string(field, 8), "7bcd....");
}

TEST(Strings, LookupLineNumber) {
  char numbers[] = "12 alpha\r\n345 beta\r\n";
  char* saved = engine.numberText;
  engine.numberText = numbers;
  EXPECT_EQ(lookupLineNumber("beta"), 345);
  EXPECT_EQ(lookupLineNumber("alpha"), 12);
  // The whole name has to match. A mere beginning counts as not found, which is 0.
  EXPECT_EQ(lookupLineNumber("alp"), 0);
  // The engine must not keep a pointer to the local array, which ends with this test.
  engine.numberText = saved;
}

TEST(SpecialChars, LinuxSyntax) {
  // The syntax characters are global, so the copy is put back at the end for the tests that
  // follow.
  SpecialChars saved = specialChars;
  EXPECT_FALSE(isPathSep('/'));
  EXPECT_TRUE(isNotChar('!'));
  EXPECT_TRUE(isWildMask("*"));
  EXPECT_FALSE(isWildMask("**"));
  setLinuxSyntax(2);
  EXPECT_TRUE(isPathSep('/'));
  EXPECT_TRUE(isNotChar(':'));
  EXPECT_TRUE(isNotChar('!'));
  EXPECT_TRUE(isWildChar('%'));
  EXPECT_TRUE(isWildChar('*'));
  EXPECT_EQ(specialChars.placeholder, '#');
  specialChars = saved;
}

TEST(StringArray, SetGetAndBadIndexes) {
  StringArray a;
  ASSERT_EQ(a.alloc(3), 0);
  EXPECT_EQ(a.set(1, "one"), 0);
  EXPECT_STREQ(a.get(1, 7), "one");
  // The source is the very text being replaced, so it must not be released before it has been
  // used.
  EXPECT_EQ(a.set(1, a.get(1, 7)), 0);  // own text again: unchanged
  EXPECT_STREQ(a.get(1, 7), "one");
  EXPECT_EQ(a.get(0, 7), nullptr);
  EXPECT_EQ(a.set(3, "x"), 9);
  EXPECT_EQ(a.get(-1, 7), nullptr);
  a.reset();
  EXPECT_EQ(a.count(), 0);
}

TEST(BitArray, SetAndTest) {
  unsigned char* bits = newBitArray(100);
  ASSERT_NE(bits, nullptr);
  setBit(bits, 0);
  setBit(bits, 99);
  EXPECT_TRUE(testBit(bits, 0));
  EXPECT_TRUE(testBit(bits, 99));
  EXPECT_FALSE(testBit(bits, 98));
  // Bit 99 is bit 3 of byte 12, since 12 * 8 + 3 = 99, and 1 shifted by 3 is 0x08. The exact value
  // also shows that the neighbouring bits are clear.
  EXPECT_EQ(bits[12], 0x08);
  // The caller owns the array and releases it with free.
  std::free(bits);
}

TEST(Clock, TimeConversions) {
  FILETIME ft;
  timeToFileTime(0, &ft);
  uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // FILETIME counts units of 100 nanoseconds from 1601, so time 0 of 1970 is already this large.
  EXPECT_EQ(v, 116444736000000000ULL);
  timeToFileTime(1700000000, &ft);
  EXPECT_EQ(fileTimeToTimeOf(ft), 1700000000);
  struct tm t;
  ASSERT_NE(utcTime64(86400 * 365, &t), nullptr);
  // 365 days after the start of 1970 is the first day of 1971, and tm_year counts from 1900.
  EXPECT_EQ(t.tm_year, 71);
  EXPECT_GT(getTickMs(), 0);
  int64_t start = perfCounter();
  // An interval just started still counts as at least 1 ms, so callers can divide by it.
  EXPECT_GE(perfElapsedMs(start), 1);
  EXPECT_FALSE(isRecentTick(0, 1000));
  EXPECT_FALSE(isRecentTick(-5, 1000));
  EXPECT_TRUE(isRecentTick(getTickMs() - 100, 1000));
  EXPECT_FALSE(isRecentTick(getTickMs() - 5000, 1000));
}
}  // namespace
