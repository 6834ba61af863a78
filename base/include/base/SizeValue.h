// base/SizeValue.h - size values with unit letters, as options and listings give them.
#pragma once

#include <cstdint>

// "0x" and hex digits as they are; else a decimal number (optionally signed) and at most one
// unit character behind it: k 1,000, K 1,024, m 1,000,000, M 1,048,576, g 1,000,000,000,
// G 1,073,741,824, b 1; another character only when lenient (factor 1). Returns the size, or -1
// for an empty text, anything else behind the number or around it, an unknown unit, a negative
// size or one beyond 64 bits; with an option name given, refusals report
// "unexpected %s value: %s" and a note with examples.
int64_t parseSizeValue(const char* text, const char* optionName, bool lenient);
