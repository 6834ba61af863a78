// base/Utf8Reader.cpp - reads and writes UTF-8.
#include "base/Utf8Reader.h"

#include <cstring>

// Decodes text one character at a time and encodes code points back to UTF-8. The reader borrows
// the text, which must stay alive while it is read, and pos never passes len. A bad sequence does
// not stop the reading: its lead byte is returned as a character and sawInvalid stays set until
// the next init(). The checking and converting functions below rest on sequenceLength() and these
// flags.
Utf8Reader::Utf8Reader(const char* text, int length) {
  if (text) init(text, length);
}

void Utf8Reader::init(const char* text, int length) {
  data = reinterpret_cast<const unsigned char*>(text);
  pos = 0;
  // A negative length means up to the terminator.
  len = !text ? 0 : length < 0 ? static_cast<int>(std::strlen(text)) : length;
  sawMultiByte = false;
  sawInvalid = false;
}

int Utf8Reader::nextByte() {
  if (pos >= len) return 0;
  return data[pos++];
}

int Utf8Reader::nextTailBits() {
  // The byte that fails the 10xxxxxx test stays unread; -1 cannot be confused with tail bits,
  // which are 0..63.
  if (pos >= len || (data[pos] & 0xC0) != 0x80) return -1;
  return data[pos++] & 0x3F;
}

bool Utf8Reader::decodeEntity(uint32_t* result) {
  struct Entity {
    const char* text;
    int length;
    char value;
  };
  static const Entity kEntities[] = {
      {"&quot;", 6, '"'}, {"&apos;", 6, '\''}, {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'},
  };
  for (const Entity& e : kEntities) {
    // Comparing the remaining length first keeps memcmp from reading past len.
    if (len - pos >= e.length && std::memcmp(data + pos, e.text, e.length) == 0) {
      pos += e.length;
      *result = static_cast<unsigned char>(e.value);
      return true;
    }
  }
  return decodeCharacterReference(result);
}

// Expects pos at the '&' and moves it only on success, so the caller can still return a plain '&'.
// "&#65;" and "&#x41;" both give 65; the x must be lower case.
bool Utf8Reader::decodeCharacterReference(uint32_t* result) {
  int i = pos + 1;
  if (i >= len || data[i] != '#') return false;
  ++i;
  bool hex = i < len && data[i] == 'x';
  if (hex) ++i;
  uint32_t code = 0;
  int digits = 0;
  for (; i < len && data[i] != ';'; ++i, ++digits) {
    int c = data[i];
    int value = c >= '0' && c <= '9' ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (value < 0) return false;
    // code is at most 0x10FFFF before this step, so 16 times it plus a digit fits in 32 bits.
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
    // Past the last code point no more digits can make it one again.
    if (code > 0x10FFFF) return false;
  }
  // A reference ends with ';' within the length and names a character: no NUL, no surrogate.
  if (i >= len || digits == 0 || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  pos = i + 1;
  *result = code;
  return true;
}

uint32_t Utf8Reader::nextChar() {
  // A NUL inside the length also returns 0; only pos against len tells it from the end.
  if (pos >= len) return 0;
  uint32_t entity = 0;
  if (decodeEntities && data[pos] == '&') {
    if (decodeEntity(&entity)) return entity;
    ++pos;
    return '&';
  }
  int lead = data[pos++];
  if (rawBytes || lead < 0x80) return static_cast<uint32_t>(lead);
  sawMultiByte = true;
  int start = pos;
  // 0 tails marks a byte that cannot lead: a stray tail byte 0x80..0xBF, or 0xF8 and above.
  int tails = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC0 && lead < 0xE0 ? 1 : 0;
  if (tails) {
    // The mask keeps the lead's own code bits, 0x1F, 0x0F or 0x07 for one to three tails. C3 A9
    // gives (3 << 6) | 0x29 = 0xE9.
    uint32_t code = static_cast<uint32_t>(lead) & (0x3Fu >> tails);
    bool complete = true;
    for (int i = 0; i < tails && complete; ++i) {
      int bits = nextTailBits();
      if (bits < 0) complete = false;
      else code = (code << 6) | static_cast<uint32_t>(bits);
    }
    // The smallest code of each length rules out overlong forms.
    static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (complete && code >= kMinimum[tails] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
      return code;
  }
  sawInvalid = true;
  // Going back to just after the lead loses no byte: E2 82 41 is returned as E2, 82 and 41.
  pos = start;
  return static_cast<uint32_t>(lead);
}

// Returns 0 for ASCII as well as for a broken or cut-off sequence. It puts bytes in place of the
// reader's own text and position and restores only the two switches.
int Utf8Reader::sequenceLength(const char* bytes, int length) {
  if (!bytes || length <= 1) return 0;
  bool raw = rawBytes, entities = decodeEntities;
  rawBytes = decodeEntities = false;
  init(bytes, length);
  nextChar();
  rawBytes = raw;
  decodeEntities = entities;
  return sawInvalid || pos < 2 ? 0 : pos;
}

int utf8SequenceLength(const char* bytes, int length) {
  Utf8Reader reader;
  return reader.sequenceLength(bytes, length);
}

bool isUtf8Text(const char* text) {
  Utf8Reader reader(text, -1);
  while (reader.hasMore()) {
    if (reader.nextChar() == 0) break;
    if (reader.sawInvalid) return false;
  }
  // Plain ASCII gives false, since at least one multi-byte character must have been seen.
  return reader.sawMultiByte && !reader.sawInvalid;
}

int encodeUtf8(char* target, int targetSize, uint32_t codePoint) {
  if (!target) return 0;
  int count = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3
              : codePoint < 0x200000 ? 4 : codePoint < 0x4000000 ? 5 : 6;
  // Equality is refused too, which keeps a byte free for the terminator that the caller writes.
  if (count >= targetSize) return 0;
  if (count == 1) {
    target[0] = static_cast<char>(codePoint);
    return 1;
  }
  // Lead byte: count high bits set, then the top bits of the code.
  static const unsigned kLeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  // Fills from the end, as the low six bits come off first: 0xE9 stores A9, and the remaining 3
  // makes the lead C3.
  for (int i = count - 1; i > 0; --i) {
    target[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
    codePoint >>= 6;
  }
  target[0] = static_cast<char>(kLeadMark[count] | codePoint);
  return count;
}

// Bytes outside a kept sequence are taken as code points 0..255, so a lone E9 becomes C3 A9. When
// the target is full, the text ends after a whole character.
int bytesToUtf8(char* target, int targetSize, const char* text, bool keepValid) {
  if (!target || targetSize < 2) {
    if (target && targetSize == 1) target[0] = '\0';
    return 0;
  }
  int out = 0;
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  Utf8Reader reader;
  for (int i = 0; i < length;) {
    int valid = keepValid ? reader.sequenceLength(text + i, length - i) : 0;
    if (valid) {
      if (out + valid >= targetSize) break;
      std::memcpy(target + out, text + i, valid);
      out += valid;
      i += valid;
      continue;
    }
    int written = encodeUtf8(target + out, targetSize - out, static_cast<unsigned char>(text[i]));
    if (!written) break;
    out += written;
    ++i;
  }
  target[out] = '\0';
  return out;
}
