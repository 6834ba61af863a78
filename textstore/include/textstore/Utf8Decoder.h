// textstore/Utf8Decoder.h - UTF-8 to code-page conversion tables of the loaders (utfdec).
#pragma once

#include <cstdint>

class Utf8Decoder {
public:
  Utf8Decoder();

  // Clears the object, records both pages and selects the table of codePage (874, 1250, 1251,
  // 1252, 1253, 1254, 1257 or 1300 for VISCII; any other number gets the 1252 table and decodes
  // no 3-byte sequence), then fills the reverse map.
  void init(int codePage, int systemCodePage);
  // The code-page byte of a complete 3-byte UTF-8 sequence (first byte highest), or 0.
  unsigned char toCodePage(uint32_t threeBytes) const;
  // A buffer that begins with a byte-order mark converted to the code page, in a new buffer
  // (length + 100 bytes, zero-filled) that the caller frees with std::free; none without the
  // mark or when a sequence does not decode (error set). length receives the new length.
  char* decode(const char* utf8, int64_t* length, bool* hadByteOrderMark, bool* error) const;
  // The UTF-8 form of one code-page byte (a byte without table entry as its own value); the
  // byte count, 0 when it does not fit.
  int encodeChar(char* output, int size, unsigned char byte) const;
  // The buffer as UTF-8 in a new buffer (free with std::free), optionally after EF BB BF; none
  // when nothing had to be encoded and no mark was asked for.
  char* encode(const char* text, int64_t* length, bool byteOrderMark) const;

  int32_t ansiCodePage;          // the code page whose table is used
  int32_t systemCodePage;        // the system's ANSI code page
  int32_t codePagesDiffer;       // 1 when the two differ
  const uint16_t* table;         // Unicode of each code-page byte, 0 = undefined
  // By first byte * 256 + second byte of a UTF-8 sequence: 0 none, below 0x300 the byte of a
  // complete 2-byte sequence, byte + 0x300 the first two bytes of a 3-byte sequence.
  uint16_t reverse[65536];
  uint16_t emptyTable[256];      // all 0

private:
  bool ownTable_;                // the page has a table of its own
  // The page's byte of each character whose UTF-8 form has 3 bytes (0 = none): several
  // characters share their first two bytes, so the reverse map cannot tell them apart.
  unsigned char threeByteChars_[65536];
};

extern Utf8Decoder utfdec;
