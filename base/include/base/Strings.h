// base/Strings.h - bounded copies, prefix tests, trimming and scanning, hex and trace renderings,
// text-stream headers, wide texts and the in-place text transforms of the engine's filters.
#pragma once

#include "base/FormatAttr.h"

#include <cstddef>
#include <cstdint>

// Copying and comparing. Texts are NUL-terminated 8-bit texts.

// Copies at most size-1 characters and always terminates; size 1 gives an empty text, size 0 or
// less writes nothing. Returns the target.
char* copyString(char* target, const char* source, int size);
// Writes min(count, size)-1 copies of c and a terminator (empty when that minimum is 0).
char* fillChars(char* target, char c, int count, int size);
bool strBegins(const char* text, const char* prefix);
bool textBegins(const char* text, const char* prefix);
bool optBegins(const char* text, const char* prefix);
bool strBeginsNocase(const char* text, const char* prefix); // through the active case map
bool stringsEqual(const char* a, const char* b);
bool equalsNocase(const char* a, const char* b);            // C library case rules
bool endsWith(const char* text, const char* tail);
bool endsWithChar(const char* text, char c);                // false for an empty text
char lastChar(const char* text);                            // 0 for an empty text
int leadingBlankCount(const char* text);                    // -1 when all blank or TAB
// In the engine's loaded number text (engine.numberText), the number at the start of the first
// line that holds a blank, the word and a CR; 0 when there is no such text or line.
int64_t lookupLineNumber(const char* word);
const char* findLast(const char* text, const char* part);    // none when absent or missing
const char* findLastNocase(const char* text, const char* part);

// Trimming and scanning.
void trimRightBlanks(char* text);
void trimRightChars(char* text, const char* set);
const char* skipUntilChars(const char* cursor, const char* set);
const char* skipOverChars(const char* cursor, const char* set);
const char* skipToWhite(const char* cursor);                 // to blank, TAB, CR, LF or the end
const char* skipWhite(const char* cursor);                   // over blank, TAB, CR, LF
inline bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
inline bool isLineEndChar(char c) { return c == '\r' || c == '\n'; }
// Replaces the run of CR/LF by terminators, moves the cursor behind it, returns 0; 1 when the
// text holds no line end.
int cutLineEnd(char** cursor);
// Copies up to the first delimiter: 0 with the delimiter in found and the cursor behind it; 1 at
// the end of the text (target holds the rest); 2 with an empty target when room drops below 10.
int nextToken(const char** cursor, char* target, int room, const char* delimiters, char* found);
void reverseBytes(char* bytes, int length);
bool isAllDigits(const char* text);                          // true for an empty text
bool isHexChar(int c);
int hexDigitValue(int c);                                    // 0..15, or -1 for no hex digit
bool isIdentChar(int c);
bool isVarNameChar(int c, bool noDot);
const char* skipDotBackslash(const char* path);
bool endsWithPathChar(const char* path, bool slashAllowed);
bool endsWithColon(const char* path);
void slashesToBackslashes(char* text);
void backslashesToSlashes(char* text);

// Hex and trace renderings. Without a target the result lies in a thread-local buffer that the
// next call of the same operation overwrites.
const char* bytesAsHex(const void* bytes, int length, char* target = nullptr, int room = 300,
                       bool lowerCase = false);
// Printable characters unchanged, other bytes as "{%02X}"; length -1 reads to the terminator.
const char* dataAsTrace(const void* bytes, int length, char* target = nullptr, int room = 300);
const char* wideAsTrace(const uint16_t* text);

// The text with the userinfo of a URL ("scheme://user:password@host...", or of a host text
// "user:password@host...") shown as "***", for traces and messages; other texts unchanged
// (none gives ""). The result may lie in a
// thread-local buffer that the next call overwrites.
const char* hideUrlSecrets(const char* text);

// Headers of text streams.
bool isSnapfileHeader(const char* text);
bool isAttributeText(const char* text);
// The record prefix a snapfile or cluster header names, into prefix (size characters with the
// terminator): a snapfile's ",lprefix=" (the name on the line after the prefix line), else
// ",prefix=" (the name on the prefix line behind the prefix; a cluster's prefix is the value
// followed by "create "), else ":file:" with the name on the next line. An option value runs to
// the next comma, CR, LF or the end and is cut at kSnapOptionChars characters.
constexpr int kSnapOptionChars = 90;
void snapHeaderPrefix(const char* header, char* prefix, int size, bool* nameOnPrefixLine);

// Wide texts and heap copies.
int wideLength(const uint16_t* text);
uint16_t* copyWide(uint16_t* target, const uint16_t* source, int size);
uint16_t* dupWide(const uint16_t* text, int* length);        // two terminating units of room
char* dupBytes(const void* bytes, int count);                // plus a terminator

// Filter text transforms.
unsigned char toAnsiChar(uint32_t codePoint);
void utf8ToAnsiInPlace(char* text, int* counter);
void convertCaseInPlace(char* text, int mode, int* counter); // 1 upper, 2 lower
void trimBlanksInPlace(char* text, int mode, int* counter);  // bit 1 leading, bit 2 trailing
// Appends as much of the formatted text (at most 4096) as fits; size 0 means 4096.
void appendFormat(char* target, int size, const char* format, ...) KV_PRINTF(3, 4);
// Copies min(width, length) formatted characters without a terminator.
void formatField(char* target, int width, const char* format, ...) KV_PRINTF(3, 4);

const char* engineVersion();                                 // "1.9.5"
const char* platformName();                                  // "win"
void setToEight(int* a, int* b, int* c);
