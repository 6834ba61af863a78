// base/tests/Utf8ReaderTest.cpp - decoding UTF-8 that may not be UTF-8, and writing UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Utf8Reader.h"

namespace {

// Drives a UTF-8 reader that passes invalid bytes on singly, can decode entities and gives raw
// byte access, and checks the functions that measure, detect and write UTF-8. readAll empties a
// reader into a list so that tests compare whole texts. Its loop asks hasMore, because nextChar
// gives 0 both for a NUL in the text and at the end. The switches rawBytes and decodeEntities are
// set before init starts the text.
std::vector<uint32_t> readAll(Utf8Reader& reader) {
  std::vector<uint32_t> codes;
  while (reader.hasMore()) codes.push_back(reader.nextChar());
  return codes;
}

// When a sequence is invalid, its lead byte becomes a character of the same value and reading goes
// on at the very next byte: E0 80 AF gives three codes, not one slash. The multi-byte flag is set
// by any byte above 0x7F, valid or not.
TEST(Utf8Reader, DecodesValidAndPassesInvalidBytes) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<uint32_t> codes;
    bool invalid;
    bool multi;
  } cases[] = {
      {"ascii", "ab", {'a', 'b'}, false, false},
      {"two bytes", "\xC3\xA9", {0xE9}, false, true},
      {"euro sign", "\xE2\x82\xAC", {0x20AC}, false, true},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}, false, true},
      {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}, false, true},
      {"lone latin-1 byte", "\xE9", {0xE9}, true, true},
      {"latin-1 byte before ascii", "\xE9t\xE9", {0xE9, 't', 0xE9}, true, true},
      {"overlong two bytes", "\xC0\x80", {0xC0, 0x80}, true, true},
      {"overlong three bytes", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}, true, true},
      {"overlong four bytes", "\xF0\x80\x80\xAF", {0xF0, 0x80, 0x80, 0xAF}, true, true},
      {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}, true, true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}, true, true},
      {"five-byte form", "\xF8\x88\x80\x80\x80", {0xF8, 0x88, 0x80, 0x80, 0x80}, true, true},
      {"six-byte form", "\xFC\x84\x80\x80\x80\x80", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, true, true},
      {"cut sequence", "\xE2\x82", {0xE2, 0x82}, true, true},
      {"continuation without lead", "\x80" "a", {0x80, 'a'}, true, true},
      {"NUL inside", std::string("a\0b", 3), {'a', 0, 'b'}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The explicit length carries the reader over the NUL in the last row; a text read to its
    // terminator would end there.
    Utf8Reader reader(c.input.data(), static_cast<int>(c.input.size()));
    EXPECT_EQ(readAll(reader), c.codes);
    // Both flags describe the whole text read so far: a valid 'a' behind a stray 0x80 does not
    // clear them.
    EXPECT_EQ(reader.sawInvalid, c.invalid);
    EXPECT_EQ(reader.sawMultiByte, c.multi);
    EXPECT_EQ(reader.nextChar(), 0u);  // at the end
  }
}

// A decoded ampersand is not looked at again, so "&amp;lt;" gives four characters and not "<".
// Whatever is no complete, known entity stays as its own characters. Number references reach up to
// 1114111, which is 0x10FFFF; zero, surrogates and anything higher are left as text.
TEST(Utf8Reader, Entities) {
  struct Case {
    const char* name;
    const char* input;
    int length;  // -1: to the terminator
    std::vector<uint32_t> codes;
  } cases[] = {
      {"all five", "&quot;&apos;&amp;&lt;&gt;", -1, {'"', '\'', '&', '<', '>'}},
      {"amp then lt without its ampersand", "&amp;lt;", -1, {'&', 'l', 't', ';'}},
      {"lone ampersand at the end", "a&", -1, {'a', '&'}},
      {"unknown entity", "&am;", -1, {'&', 'a', 'm', ';'}},
      {"entity cut by the length", "&lt;", 3, {'&', 'l', 't'}},
      {"utf-8 after an entity", "&gt;\xC3\xA4", -1, {'>', 0xE4}},
      {"character references", "&#65;&#x2019;&#xFFFD;&#1114111;", -1, {'A', 0x2019, 0xFFFD, 0x10FFFF}},
      {"reference cut by the length", "&#65;", 4, {'&', '#', '6', '5'}},
      {"reference to no character", "&#0;&#xD800;&#x110000;", -1,
       {'&', '#', '0', ';', '&', '#', 'x', 'D', '8', '0', '0', ';', '&', '#', 'x', '1', '1', '0', '0', '0', '0', ';'}},
      {"reference without digits or end", "&#;&#x;&#6a", -1,
       {'&', '#', ';', '&', '#', 'x', ';', '&', '#', '6', 'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8Reader reader;
    reader.decodeEntities = true;
    reader.init(c.input, c.length);
    EXPECT_EQ(readAll(reader), c.codes);
  }
  // Decoding is off unless asked for, so the same entity comes through as five plain characters.
  Utf8Reader plain("&amp;", -1);
  EXPECT_EQ(readAll(plain), (std::vector<uint32_t>{'&', 'a', 'm', 'p', ';'}));
}

// nextTailBits consumes a byte only when it is a continuation and gives its low six bits,
// otherwise -1. A caller can therefore probe for a tail and still read the byte with nextByte.
TEST(Utf8Reader, RawBytesAndByteAccess) {
  Utf8Reader raw;
  raw.rawBytes = true;
  raw.init("\xE2\x82\xAC", -1);
  EXPECT_EQ(readAll(raw), (std::vector<uint32_t>{0xE2, 0x82, 0xAC}));

  Utf8Reader reader("\xC3\xA9x", -1);
  EXPECT_EQ(reader.nextTailBits(), -1);  // a lead byte is no continuation, nothing consumed
  EXPECT_EQ(reader.nextByte(), 0xC3);
  // 0xA9 without its two marker bits is 0x29.
  EXPECT_EQ(reader.nextTailBits(), 0x29);
  EXPECT_EQ(reader.nextTailBits(), -1);
  EXPECT_EQ(reader.nextByte(), 'x');
  EXPECT_TRUE(reader.atEnd());
  // nextByte gives 0 at the end, the same as for a NUL byte, so atEnd has to tell the two apart.
  EXPECT_EQ(reader.nextByte(), 0);
  EXPECT_EQ(reader.nextTailBits(), -1);
}

// A result of 0 means that no valid multi-byte sequence starts here, which includes plain ASCII.
// The length bounds the check: E2 82 AC with length 2 counts as cut, although the third byte is
// there.
TEST(Utf8Reader, SequenceLength) {
  struct Case {
    const char* name;
    const char* bytes;
    int length;
    int expected;
  } cases[] = {
      {"two", "\xC3\xA9", 2, 2},         {"three", "\xE2\x82\xAC", 3, 3},
      {"four", "\xF0\x9F\x98\x80", 4, 4}, {"ascii", "ab", 2, 0},
      {"length 1", "\xC3\xA9", 1, 0},     {"cut by the length", "\xE2\x82\xAC", 2, 0},
      {"surrogate", "\xED\xA0\x80", 3, 0}, {"latin-1", "\xE9t", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8SequenceLength(c.bytes, c.length), c.expected);
    Utf8Reader reader;
    // The member works from its arguments, so a reader that was given no text must agree with the
    // free function.
    EXPECT_EQ(reader.sequenceLength(c.bytes, c.length), c.expected);
  }
}

// Text counts as UTF-8 only when it holds at least one multi-byte sequence and not a single
// invalid one. Pure ASCII and empty text therefore answer false.
TEST(Utf8Reader, IsUtf8Text) {
  struct Case {
    const char* name;
    const char* text;
    bool expected;
  } cases[] = {
      {"pure ascii", "plain text", false}, {"empty", "", false},
      {"utf-8 letters", "gr\xC3\xBC\xC3\x9F", true}, {"latin-1 letter", "gr\xFC\xDF", false},
      {"valid then invalid", "\xC3\xBC and \xFC", false}, {"overlong", "\xC0\xAF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isUtf8Text(c.text), c.expected);
  }
}

// The size must leave one byte more than the sequence takes: the euro sign has three bytes and
// needs size 4. A sequence that does not fit is not begun. Codes above 0x10FFFF are still written
// in five or six bytes, forms that the reader above treats as invalid.
TEST(Utf8Reader, EncodeUtf8) {
  struct Case {
    const char* name;
    uint32_t code;
    int size;
    std::string expected;  // empty: nothing written, 0 returned
  } cases[] = {
      {"ascii", 'A', 2, "A"},
      {"ascii without room for more", 'A', 1, ""},
      {"two bytes", 0x7FF, 3, "\xDF\xBF"},
      {"three bytes lowest", 0x800, 4, "\xE0\xA0\x80"},
      {"euro into size 4", 0x20AC, 4, "\xE2\x82\xAC"},
      {"euro into size 3", 0x20AC, 3, ""},
      {"four bytes", 0x10000, 5, "\xF0\x90\x80\x80"},
      {"five bytes", 0x200000, 8, "\xF8\x88\x80\x80\x80"},
      {"six bytes", 0x4000000, 8, "\xFC\x84\x80\x80\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char target[8];
    // The fill makes a write behind the sequence visible, since target[n] must still be '#'
    // afterwards.
    std::memset(target, '#', sizeof target);
    int n = encodeUtf8(target, c.size, c.code);
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::string(target, n), c.expected);
    EXPECT_EQ(target[n], '#');  // no terminator
  }
  EXPECT_EQ(encodeUtf8(nullptr, 8, 'A'), 0);
}

// With keepValid a valid sequence is copied as it stands; without it each byte is taken as a
// character, so C3 A9 grows to C3 83 C2 A9. Output stops before the first piece that does not fit
// with the terminator: for "a" and E9 in size 3, one byte is used and the next piece would need
// two plus the terminator.
TEST(Utf8Reader, BytesToUtf8) {
  struct Case {
    const char* name;
    const char* text;
    bool keepValid;
    int size;
    std::string expected;
  } cases[] = {
      {"latin-1 byte", "\xE9", false, 10, "\xC3\xA9"},
      {"valid sequence kept", "\xC3\xA9", true, 10, "\xC3\xA9"},
      {"valid sequence converted bytewise", "\xC3\xA9", false, 10, "\xC3\x83\xC2\xA9"},
      {"mixed with keep", "\xC3\xA9\xE9", true, 10, "\xC3\xA9\xC3\xA9"},
      {"exact room", "\xE9", false, 3, "\xC3\xA9"},
      {"piece does not fit", "a\xE9", false, 3, "a"},
      {"kept sequence does not fit", "a\xE2\x82\xAC", true, 4, "a"},
      {"size 2", "ab", false, 2, "a"},
      {"size 1", "ab", false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char target[16];
    std::memset(target, '#', sizeof target);
    int n = bytesToUtf8(target, c.size, c.text, c.keepValid);
    EXPECT_EQ(n, c.size < 2 ? 0 : static_cast<int>(c.expected.size()));
    // Reading the target as a C string shows that the result is terminated, even at size 1 where
    // nothing else fits.
    EXPECT_EQ(std::string(target), c.expected);
  }
}

}  // namespace
