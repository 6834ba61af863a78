// base/Numbers.h - 64-bit number texts and number parsing.
#pragma once

#include <cstdint>

// Base 10 or 16 (upper-case digits), zero-padded to the width. Without a target the text lies in
// a thread-local buffer that the next call overwrites.
const char* int64ToText(int64_t value, int width, char* target, int base);
const char* int64ToDec(int64_t value, int width, char* target = nullptr);
const char* int64ToHex(int64_t value, int width, char* target = nullptr);
const char* int64ToPadded(int64_t value, int width);   // blank-padded, thread-local buffer
int64_t textToInt64(const char* text);                 // C library rules
int64_t parseInt64(const char* text);                  // "0x" hex, else decimal
int parseHexByte(const char* text);                    // exactly two hex digits, else -1
int parseDecByte(const char* text);                    // exactly three decimal digits, else -1
int absValue(int value);
void numberToKey(int64_t value, char* target);         // byte 1 and 16 hex digits; 18 bytes
int64_t parseNumberGuess(const char* text, bool hex);
