// base/Base64.h - Base64 encoding (standard alphabet, "=" padding) with CR LF line ends.
#pragma once

#include <cstdint>

// The four characters of one group of count real bytes (1..3; a count of 1 pads two "=", 2
// pads one). Bytes behind count are not read.
void base64EncodeGroup(const unsigned char* bytes, char* out, int count);

// Target size that always holds the encoding of count bytes on one line: 4 characters per
// started group, CR LF and the terminator.
constexpr int64_t base64EncodedSize(int64_t count) { return (count + 2) / 3 * 4 + 3; }

// Encodes count bytes into target (size characters with the terminator). With lineLength above
// 0 a line ends with CR LF after lineLength / 4 groups; the last line, when it holds a group,
// always ends with CR LF. 0; 9 after the error "output buffer overflow (%d)\n" when the text
// and its line ends do not fit (the target then holds what fitted, terminated). An empty input
// gives "".
int base64Encode(const void* bytes, int64_t count, char* target, int size, int lineLength);
