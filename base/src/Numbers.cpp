// base/Numbers.cpp - 64-bit number texts and number parsing.
#include "base/Numbers.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Strings.h"

namespace {
// Turns 64-bit numbers into text and back. int64ToText does the formatting for the decimal and hex
// forms; without a target it uses a buffer per thread, which that thread's next such call
// overwrites. A caller's own target must hold 128 bytes, whatever the width. The parsers range
// from strict byte readers to parseNumberGuess, which picks the base from the text itself.
constexpr int kNumberRoom = 128;

// At most 100 keeps any padded number within the 128-byte buffers.
int clampWidth(int width) { return width < 0 ? 0 : (width > 100 ? 100 : width); }
}  // namespace

const char* int64ToText(int64_t value, int width, char* target, int base) {
  thread_local char numberBuffer[kNumberRoom];
  if (!target) target = numberBuffer;
  if (base == 16) {
    // Prints the two's complement bits: -1 gives sixteen F digits, and 31 with width 4 gives
    // "001F".
    std::snprintf(target, kNumberRoom, "%0*" PRIX64, clampWidth(width), static_cast<uint64_t>(value));
  } else {
    std::snprintf(target, kNumberRoom, "%0*" PRId64, clampWidth(width), value);
  }
  return target;
}

const char* int64ToDec(int64_t value, int width, char* target) { return int64ToText(value, width, target, 10); }
const char* int64ToHex(int64_t value, int width, char* target) { return int64ToText(value, width, target, 16); }

const char* int64ToPadded(int64_t value, int width) {
  // A separate buffer, so a padded text and one from int64ToText can be used side by side.
  thread_local char paddedBuffer[kNumberRoom];
  std::snprintf(paddedBuffer, kNumberRoom, "%*" PRId64, clampWidth(width), value);
  return paddedBuffer;
}

int64_t textToInt64(const char* text) { return std::strtoll(text, nullptr, 10); }

int64_t parseInt64(const char* text) {
  // Read as unsigned so that all 64 bits fit: sixteen F digits give -1, where strtoll would stop
  // at the largest positive value.
  if (text[0] == '0' && text[1] == 'x') return static_cast<int64_t>(std::strtoull(text + 2, nullptr, 16));
  return textToInt64(text);
}

int parseHexByte(const char* text) {
  int high = hexDigitValue(text[0]);
  // Checked before text[1] is read, so an empty text is not read past its terminator.
  if (high < 0) return -1;
  int low = hexDigitValue(text[1]);
  if (low < 0) return -1;
  return high * 16 + low;
}

int parseDecByte(const char* text) {
  // Three digits are required: "065" gives 65, "65" gives -1. The result lies between 0 and 999.
  for (int i = 0; i < 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
  }
  return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

int absValue(int value) { return value < 0 ? -value : value; }

void numberToKey(int64_t value, char* target) {
  target[0] = 1;
  // The target needs 18 bytes. The fixed width makes text order match unsigned order, so negative
  // numbers sort after positive ones.
  std::snprintf(target + 1, 17, "%016" PRIX64, static_cast<uint64_t>(value));
}

int64_t parseNumberGuess(const char* text, bool hex) {
  enum Mode { kHex, kBinary, kDecimal, kChars } mode;
  const char* p = text;
  if (strBegins(p, "0x")) {
    mode = kHex;
    p += 2;
  } else if (strBegins(p, "0b")) {
    mode = kBinary;
    p += 2;
  } else if (strBegins(p, "0t")) {
    mode = kChars;
    p += 2;
  } else {
    bool hexLetter = false, digit = false;
    for (const char* q = p; *q; ++q) {
      if ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')) hexLetter = true;
      if (*q >= '0' && *q <= '9') digit = true;
    }
    // One letter from a to f is enough for hex: "1a" gives 26, "12" is decimal and "xyz" is read
    // as characters.
    mode = (hex || hexLetter) ? kHex : (digit ? kDecimal : kChars);
  }
  uint64_t value = 0, part = 0;
  for (; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.' && mode != kChars) {
      // A dot closes a part and shifts what came before by 8 bits: "1.2.3" gives 66051, that is 1
      // * 65536 + 2 * 256 + 3.
      value = (value | part) << 8;
      part = 0;
      continue;
    }
    switch (mode) {
      case kHex:
        if (hexDigitValue(c) >= 0) part = part * 16 + hexDigitValue(c);
        break;
      case kBinary:
        if (c == '0' || c == '1') part = part * 2 + (c - '0');
        break;
      case kDecimal:
        // Other characters are skipped, so "1,000" gives 1000.
        if (c >= '0' && c <= '9') part = part * 10 + (c - '0');
        break;
      case kChars:
        // "0tAB" gives 65 * 256 + 66 = 16706; beyond eight characters the first ones are shifted
        // out.
        part = part * 256 + c;
        break;
    }
  }
  return static_cast<int64_t>(value | part);
}
