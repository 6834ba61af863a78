// base/SlashPatterns.cpp - backslash escapes of user-typed patterns.
#include "base/SlashPatterns.h"

#include <cstdlib>

#include "base/BitArray.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {
// One decoded escape or character.
struct Decoded {
  int status = 0;        // 0, or 9 reported
  unsigned char c = 0;   // the output character
  int advance = 1;       // input characters taken
  bool byteEscape = false; // made by "\x" or "\d": compared exactly later
};

// Value of count decimal digits, or -1 when one is no digit.
int decimalValue(const char* p, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    value = value * 10 + (p[i] - '0');
  }
  return value;
}

int reportEscape(const char* format, const char* escape, int available, int width) {
  char shown[16];
  copyPadded(width, escape, available, shown, sizeof shown);
  return printError(format, shown, shown) + 9;
}

// Decodes "\x" with two hex digits at p (the backslash); remaining counts p's characters.
Decoded decodeHex(const char* p, int remaining) {
  Decoded d;
  if (remaining < 4) {
    d.status = reportEscape("incomplete hex slash pattern: %.4s   (use \\%.4s instead?)\n", p, remaining, 4);
    return d;
  }
  if (!isHexChar(static_cast<unsigned char>(p[2])) || !isHexChar(static_cast<unsigned char>(p[3]))) {
    d.status = reportEscape("wrong hex slash pattern: %.4s   (use \\%.4s instead?)\n", p, remaining, 4);
    return d;
  }
  d.c = static_cast<unsigned char>(hexDigitValue(static_cast<unsigned char>(p[2])) * 16 +
                                   hexDigitValue(static_cast<unsigned char>(p[3])));
  d.advance = 4;
  d.byteEscape = true;
  return d;
}

Decoded decodeOne(const char* p, int remaining, bool strict) {
  Decoded d;
  d.c = static_cast<unsigned char>(p[0]);
  if (p[0] != '\\' || remaining < 2) return d;  // a plain character, or a backslash at the end
  d.advance = 2;
  switch (p[1]) {
    case ' ': d.c = ' '; return d;
    case '\\': d.c = '\\'; return d;
    case 't': d.c = '\t'; return d;
    case 'n': d.c = '\n'; return d;
    case 'r': d.c = '\r'; return d;
    case 'q': d.c = '"'; return d;
    case 'x': return decodeHex(p, remaining);
    default: break;
  }
  if (!strict) {
    // Lenient mode: no escape; the backslash stays and the next character follows as it is.
    d.advance = 1;
    return d;
  }
  if (p[1] == 'd') {
    if (remaining < 5) {
      d.status = reportEscape("incomplete decimal slash pattern: %.4s   (use \\%.4s instead?)\n", p, remaining, 4);
      return d;
    }
    int value = decimalValue(p + 2, 3);
    if (value < 0 || value > 255) {
      d.status = reportEscape("wrong decimal slash pattern: %.4s   (use \\%.4s instead?)\n", p, remaining, 4);
      return d;
    }
    d.c = static_cast<unsigned char>(value);
    d.advance = 5;
    d.byteEscape = true;
    return d;
  }
  d.status = reportEscape("undefined slash pattern: %.2s   (use \\%.2s instead)\n", p, remaining, 2);
  return d;
}
}  // namespace

char* copyPadded(int length, const char* source, int count, char* target, int size) {
  if (size <= 0) return target;
  int n = 0;
  for (; n < length && n < size - 1; ++n) target[n] = n < count && source[n] ? source[n] : ' ';
  target[n] = '\0';
  return target;
}

int decodeSlashPatterns(char* buffer, int* length, bool strict, bool noMark, unsigned char** bits) {
  if (bits) *bits = nullptr;
  int inputLength = *length;
  // First pass: validate and count output positions.
  int outputLength = 0;
  bool byteEscapes = false;
  for (int i = 0; i < inputLength;) {
    Decoded d = decodeOne(buffer + i, inputLength - i, strict);
    if (d.status) return d.status;
    byteEscapes = byteEscapes || d.byteEscape;
    i += d.advance;
    ++outputLength;
  }
  unsigned char* marks = nullptr;
  if (bits && !noMark && byteEscapes) {
    marks = newBitArray(outputLength + 4);
    if (!marks) return printError("out of memory") + 9;
  }
  // Second pass: the output never runs ahead of the input, so it is written over it.
  int out = 0;
  for (int i = 0; i < inputLength;) {
    Decoded d = decodeOne(buffer + i, inputLength - i, strict);
    if (marks && d.byteEscape) setBit(marks, out);
    buffer[out++] = static_cast<char>(d.c);
    i += d.advance;
  }
  if (out < inputLength) buffer[out] = '\0';
  *length = out;
  if (bits) *bits = marks;
  return 0;
}

int decodeSlashPatternsOpt(char* buffer, int* length, unsigned char** bits) {
  if (bits) *bits = nullptr;
  if (!currentToolOptions.slashPatterns) return 0;
  return decodeSlashPatterns(buffer, length, currentToolOptions.slashPatterns > 1, false, bits);
}

int decodeSlashPatternsTo(const char* source, int sourceLength, char* target, int targetSize,
                          int flags) {
  int out = 0;
  for (int i = 0; i < sourceLength && targetSize - out >= 10;) {
    const char* p = source + i;
    int remaining = sourceLength - i;
    if (p[0] != '\\' || remaining < 2) {
      target[out++] = p[0];
      ++i;
      continue;
    }
    char c = p[1];
    int advance = 2;
    switch (c) {
      case ' ': case '\\': break;
      case 'n': c = '\n'; break;
      case 'q': c = '"'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case 'd': {
        if (remaining < 5) {
          reportEscape("incomplete dec slash pattern: %.5s   (use \\%.5s instead?)\n", p, remaining, 5);
          return -1;
        }
        int value = decimalValue(p + 2, 3);
        if (value < 0 || value > 255) {
          reportEscape("wrong dec slash pattern: %.5s   (use \\%.5s instead?)\n", p, remaining, 5);
          return -1;
        }
        c = static_cast<char>(value);
        advance = 5;
        break;
      }
      case 'x': {
        Decoded d = decodeHex(p, remaining);
        if (d.status) return -1;
        c = static_cast<char>(d.c);
        advance = d.advance;
        break;
      }
      default:
        if ((flags & 2) && (c == '\t' || c == '+' || c == ',')) break;
        reportEscape("undefined slash pattern: %.2s   (use \\\\%.2s instead?)\n", p, remaining, 2);
        return -1;
    }
    target[out++] = c;
    i += advance;
  }
  if (targetSize > 0) target[out < targetSize ? out : targetSize - 1] = '\0';
  return out;
}
