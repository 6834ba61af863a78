// base/Utf8Reader.h - reads code points from UTF-8 text that may not be UTF-8 at all, and
// writes code points and 8-bit texts as UTF-8.
#pragma once

#include <cstdint>

// Walks a byte text and yields code points. A byte that does not start a well-formed sequence
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF, no 5- or 6-byte forms)
// is yielded as itself, so 8-bit text passes through unchanged.
class Utf8Reader {
public:
  // All fields zero; with a text, init on it.
  explicit Utf8Reader(const char* text = nullptr, int length = -1);
  // Restarts at position 0 on the text; length -1 takes the length up to the terminator. The
  // switches decodeEntities and rawBytes are kept.
  void init(const char* text, int length);

  // The next byte (0..255), or 0 at the end.
  int nextByte();
  // The next byte's low six bits when it is a continuation byte (10xxxxxx), which is consumed;
  // else -1 (also at the end), and nothing is consumed.
  int nextTailBits();
  bool hasMore() const { return pos < len; }
  bool atEnd() const { return pos >= len; }
  // The next code point, or 0 at the end or at a NUL byte.
  uint32_t nextChar();
  // 2, 3 or 4 when a well-formed multi-byte sequence starts at the bytes, else 0 (also for an
  // ASCII byte and for length 1 or less). Restarts this reader on the bytes.
  int sequenceLength(const char* bytes, int length);

  int pos = 0;                 // index of the next byte
  int len = 0;                 // number of bytes to read
  bool sawMultiByte = false;   // a byte of 128 or above was met
  bool sawInvalid = false;     // a byte of 128 or above did not start a valid sequence
  // "&quot;", "&apos;", "&amp;", "&lt;" and "&gt;" are decoded, and so are the character
  // references "&#N;" and "&#xH;" of a code point (not 0, no surrogate, at most U+10FFFF)
  bool decodeEntities = false;
  bool rawBytes = false;       // bytes are returned as they are, without UTF-8 decoding
  const unsigned char* data = nullptr; // the bytes, not owned

private:
  bool decodeEntity(uint32_t* result);
  bool decodeCharacterReference(uint32_t* result);
};

// Utf8Reader::sequenceLength on a reader of its own.
int utf8SequenceLength(const char* bytes, int length);

// True when the text holds at least one well-formed multi-byte sequence and no byte of 128 or
// above outside one. False for pure ASCII.
bool isUtf8Text(const char* text);

// Writes the code point as 1 to 6 bytes (thresholds 128, 2,048, 65,536, 2,097,152 and
// 67,108,864), without a terminator, and returns the count; 0 (nothing written) when the count
// is not below targetSize or there is no target.
int encodeUtf8(char* target, int targetSize, uint32_t codePoint);

// Converts the 8-bit text to UTF-8 taking each byte as the code point of its value; with
// keepValid, well-formed UTF-8 sequences already in the text are copied unchanged. Stops before
// the first piece that does not fit, always terminates, returns the output length; 0 (and an
// empty text when targetSize is 1) for a targetSize below 2.
int bytesToUtf8(char* target, int targetSize, const char* text, bool keepValid);
