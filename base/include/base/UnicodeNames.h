// base/UnicodeNames.h - Unicode character names of letters, from a compact built-in table.
#pragma once

#include <cstdint>

// The Unicode name of the code point (for U+0041 "LATIN CAPITAL LETTER A"), words separated by
// one blank except that "SMALL" is padded to the width of "CAPITAL", so that the names of case
// partners line up. An empty text for a code the table does not hold (codes are compared by
// their low 16 bits). The result lies in one of two buffers of the calling thread and stays
// valid until the call after next on that thread.
const char* unicodeCharName(uint32_t code);

// The value of the varint at the read position (1 to 3 bytes, least significant group first);
// the position is moved behind it.
uint32_t readVarint(const unsigned char** cursor);
