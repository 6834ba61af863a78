// base/src/SizeValue.cpp - size values with unit letters.
#include "base/SizeValue.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"
#include "base/Strings.h"

namespace {
int64_t refuseSize(const char* text, const char* optionName) {
  if (optionName) {
    printError("unexpected %s value: %s\n", optionName, text ? text : "");
    printNote("supply a value like 1000 500k 100m 5M [k=kbyte,m=mbyte]\n");
  }
  return -1;
}

// The factor of a unit letter, 1 for a digit, 0 for anything else.
int64_t unitFactor(char unit) {
  switch (unit) {
    case 'k': return 1000;
    case 'K': return 1024;
    case 'm': return 1000000;
    case 'M': return 1048576;
    case 'g': return 1000000000;
    case 'G': return 1073741824;
    case 'b': return 1;
    default: return unit >= '0' && unit <= '9' ? 1 : 0;
  }
}
}  // namespace

int64_t parseSizeValue(const char* text, const char* optionName, bool lenient) {
  if (!text || !text[0]) return refuseSize(text, optionName);
  errno = 0;
  if (strBegins(text, "0x")) {
    // Hex digits and nothing else: "0x", "0xZZ" or "0x10k" are no sizes.
    const char* digits = text + 2;
    if (!*digits) return refuseSize(text, optionName);
    for (const char* d = digits; *d; ++d) {
      if (!isHexChar(static_cast<unsigned char>(*d))) return refuseSize(text, optionName);
    }
    uint64_t value = std::strtoull(digits, nullptr, 16);
    if (errno == ERANGE || value > static_cast<uint64_t>(INT64_MAX)) return refuseSize(text, optionName);
    return static_cast<int64_t>(value);
  }
  // A signed decimal number, then at most one unit character: "1x2", "5kM", "1.5G" or "M" would
  // otherwise be read as some other size without a word.
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return refuseSize(text, optionName);
  while (*p >= '0' && *p <= '9') ++p;
  int64_t factor = 1;
  if (*p) {
    if (p[1]) return refuseSize(text, optionName);
    factor = unitFactor(*p);
    if (factor == 0) {
      if (!lenient) return refuseSize(text, optionName);
      factor = 1;
    }
  }
  long long number = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE) return refuseSize(text, optionName);
  // A negative size, or one that does not fit in 64 bits, is no size.
  if (number < 0 || number > INT64_MAX / factor) return refuseSize(text, optionName);
  return static_cast<int64_t>(number) * factor;
}
