// textstore/tests/Utf8DecoderTest.cpp - UTF-8 to code-page tables and whole-buffer conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "textstore/Utf8Decoder.h"

namespace {

// Decodes one sequence the way the loaders do: the reverse map for 2 bytes, toCodePage for 3.
int decodeSequence(const Utf8Decoder& d, const std::string& bytes) {
  // Bytes from 0x80 up must be read as unsigned; as signed chars they would give negative table
  // indexes.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() == 2) {
    // The index is lead byte times 256 plus second byte: C3 A4 gives 195 * 256 + 164 = 50084. An
    // entry of 0x300 or more counts as no code and becomes 0.
    uint16_t r = d.reverse[b[0] * 256 + b[1]];
    return r < 0x300 ? r : 0;
  }
  // Every length other than 2 lands here, so the caller must pass at least three bytes; E2 82 AC
  // is packed as 0xE282AC.
  return d.toCodePage((b[0] << 16) | (b[1] << 8) | b[2]);
}

TEST(Utf8Decoder, SequencesPerCodePage) {
  struct Case {
    const char* name;
    int page;
    std::string utf8;
    int expected;
  } cases[] = {
      {"1252 a umlaut", 1252, "\xC3\xA4", 0xE4},
      {"1252 euro", 1252, "\xE2\x82\xAC", 0x80},
      {"1252 low double quote", 1252, "\xE2\x80\x9E", 0x84},
      {"1252 trade mark", 1252, "\xE2\x84\xA2", 0x99},
      {"1252 U+20AD has none", 1252, "\xE2\x82\xAD", 0},
      {"1252 Y diaeresis", 1252, "\xC5\xB8", 0x9F},
      {"1251 euro", 1251, "\xE2\x82\xAC", 0x88},
      {"1251 numero", 1251, "\xE2\x84\x96", 0xB9},
      {"1251 cyrillic A", 1251, "\xD0\x90", 0xC0},
      {"1250 c caron", 1250, "\xC4\x8D", 0xE8},
      {"1253 horizontal bar", 1253, "\xE2\x80\x95", 0xAF},
      {"1253 alpha", 1253, "\xCE\xB1", 0xE1},
      {"874 ko kai", 874, "\xE0\xB8\x81", 0xA1},
      {"1300 A dot below", 1300, "\xE1\xBA\xA0", 0x80},
      {"932 falls back for 2 bytes", 932, "\xC3\xA4", 0xE4},
      {"932 decodes no 3-byte sequence", 932, "\xE2\x82\xAC", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each page keeps entries of the previous page out of the result.
    Utf8Decoder d;
    d.init(c.page, 1252);
    EXPECT_EQ(decodeSequence(d, c.utf8), c.expected);
  }
}

TEST(Utf8Decoder, TablesAndPages) {
  Utf8Decoder d;
  EXPECT_EQ(d.table, d.emptyTable);
  // One object is initialised twice here, so the second init must replace the table and turn
  // codePagesDiffer from 1 back to 0.
  d.init(1300, 1252);
  // Page 1300 puts letters even on control codes such as 0x14, while ASCII letters keep their own
  // value.
  EXPECT_EQ(d.table[0x14], 0x1EF6);
  EXPECT_EQ(d.table[0x41], 0x41);
  EXPECT_EQ(d.codePagesDiffer, 1);
  d.init(1252, 1252);
  EXPECT_EQ(d.codePagesDiffer, 0);
  EXPECT_EQ(d.table[0x81], 0) << "undefined positions hold 0";
  EXPECT_EQ(d.table[0x9F], 0x178);
}

TEST(Utf8Decoder, WholeBufferNeedsByteOrderMark) {
  Utf8Decoder d;
  d.init(1252, 1252);
  std::string withMark = "\xEF\xBB\xBFK\xC3\xA4se \xE2\x82\xAC";
  // The length goes in as the input size and comes back as the result size: 12 bytes with the mark
  // become 6.
  int64_t length = static_cast<int64_t>(withMark.size());
  bool mark = false, error = false;
  char* out = d.decode(withMark.data(), &length, &mark, &error);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(mark);
  EXPECT_FALSE(error);
  EXPECT_EQ(std::string(out, length), "K\xE4se \x80");
  std::free(out);

  std::string noMark = "K\xC3\xA4se";
  // The first decode overwrote length, so it is set again before each call.
  length = static_cast<int64_t>(noMark.size());
  EXPECT_EQ(d.decode(noMark.data(), &length, &mark, &error), nullptr);
  // mark was still true from the first call, so this also shows that decode resets it.
  EXPECT_FALSE(mark);

  // The literal is split because "\xBFa" would read the "a" as another hex digit. The text ends in
  // a lead byte without its second byte, which is an error.
  std::string broken = "\xEF\xBB\xBF" "a\xC3";
  length = static_cast<int64_t>(broken.size());
  EXPECT_EQ(d.decode(broken.data(), &length, &mark, &error), nullptr);
  EXPECT_TRUE(error);
}

TEST(Utf8Decoder, EncodeRoundTrip) {
  Utf8Decoder d;
  d.init(1252, 1252);
  std::string text = "K\xE4se \x80";
  int64_t length = static_cast<int64_t>(text.size());
  // With true the result starts with the byte order mark, which the decode below needs to accept
  // the buffer.
  char* utf8 = d.encode(text.data(), &length, true);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(std::string(utf8, length), "\xEF\xBB\xBFK\xC3\xA4se \xE2\x82\xAC");
  bool mark, error;
  char* back = d.decode(utf8, &length, &mark, &error);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back, length), text);
  std::free(utf8);
  std::free(back);

  std::string ascii = "plain";
  length = 5;
  EXPECT_EQ(d.encode(ascii.data(), &length, false), nullptr) << "nothing to encode";
  char one[8];
  // 0x81 is undefined in 1252, so it is encoded as U+0081, which takes two bytes.
  EXPECT_EQ(d.encodeChar(one, sizeof one, 0x81), 2) << "a byte without entry as its own value";
}
}  // namespace
