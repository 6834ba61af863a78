// toolcmds/Codecs.h - hex and Base64 decoding and encoding of pattern text, the percent
// encoding of blanks in URL paths, the pattern syntax help and a random seed from arguments.
#pragma once

// Pairs of hex digits (white space between pairs skipped), or with a prefix character (such as
// '%') ordinary characters copied and the prefix announcing two hex digits, CR and LF skipped.
// The bytes written (the output is NUL-terminated); -1 on a bad hex pair ("invalid hex code:
// \"%s\" (%02x %02x)" unless quiet); -2 when fewer than 10 bytes of room remain ("buffer
// overflow on hex decode: %.40s" unless quiet).
int hexDecode(const char* text, int length, unsigned char* destination, int capacity,
              char prefix);
// Each byte as "%02X", behind the prefix when one is given; with an encode set (a NUL-terminated
// list of bytes) only those bytes are encoded and others copied. The characters written
// (terminated), or -2 ("buffer overflow on %chex encode: %.40s" unless quiet).
int hexEncode(const unsigned char* bytes, int length, char* destination, int capacity,
              char prefix, const char* encodeSet);
// Standard Base64 (RFC 4648): characters outside the alphabet are skipped; a last group of k
// values (2 or 3) gives k - 1 bytes. The bytes written, or -1 when the destination is full.
int base64Decode(const char* text, int length, unsigned char* destination, int capacity);
void base64DecodeGroup(const unsigned char values[4], unsigned char out[3]);
// 1 + the alphabet value (1..64) for the Base64 alphabet, 0 for any other character.
int base64CharValue(int c);
// When the text holds "//", a "/" behind it and a blank behind that: the part from that "/" on
// with every blank as "%20", behind the text before it, in encodedUrlBuffer; true. Else false.
bool encodeUrlBlanks(const char* text);
extern char encodedUrlBuffer[4096];

// Explains the replacement pattern syntax after a pattern error and sets walkRefused. 9.
int printPatternSyntaxHelp(const char* error, const char* offending, const char* patternFile,
                           int lineNumber);
// Seeds the C random generator from the time and every non-empty text of the list (ended by a
// none entry).
void seedRandomFromArgs(const char* const* texts);
