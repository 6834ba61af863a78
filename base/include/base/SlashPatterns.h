// base/SlashPatterns.h - backslash escapes that let a user type characters a command line
// cannot carry: "\t", "\x41", "\d065" and the like.
#pragma once

// Decodes the escapes of the buffer in place: backslash and blank, two backslashes, "\t", "\n",
// "\r", "\q" (double quote), "\x" with two hex digits, and in strict mode "\d" with three decimal
// digits 000..255. A backslash at the very end stays. Strict mode refuses every other escape;
// lenient mode leaves it as it is. length is the input length in and the output length out (a
// decoded byte may be 0); a shorter output is terminated. With bits (and noMark clear), when a
// "\x" or "\d" escape occurs, *bits receives a new bit array (free with std::free) with the bit
// of each output position made by one of them set; else none. 0, or 9 after an error message;
// the buffer is then unusable.
[[nodiscard]] int decodeSlashPatterns(char* buffer, int* length, bool strict, bool noMark,
                                      unsigned char** bits);
// Decodes only while slash escapes are on in the current options, strict when their value is
// above 1. 0 or 9.
[[nodiscard]] int decodeSlashPatternsOpt(char* buffer, int* length, unsigned char** bits);
// Copying variant: decodes blank, two backslashes, "\d" (always), "\n", "\q", "\r", "\t" and
// "\x" escapes of the source into the target, stopping when fewer than 10 characters of room
// remain; flag 2 drops a backslash before TAB, "+" or ",". The decoded length (the target is
// terminated), or -1 after an error message.
int decodeSlashPatternsTo(const char* source, int sourceLength, char* target, int targetSize,
                          int flags);
// Copies up to length characters: the source's while count lasts, then blanks; at most size-1
// characters, terminated. For showing a cut-off escape in a message.
char* copyPadded(int length, const char* source, int count, char* target, int size);
