// base/WildcardMatch.h - the wildcard matcher of the engine's masks: "*" and "?", optional slash
// escapes, anchors at the start and end of the text, and where the hit lies.
#pragma once

namespace matchflag {
constexpr int kCaseSensitive = 1;  // compare case-sensitively
constexpr int kAtStart = 4;        // the hit must begin at the start of the text
constexpr int kAtEnd = 8;          // the hit must end at the end of the text
}  // namespace matchflag

// True when the pattern matches the text; then offset receives the first matched character and
// length the count up to the last matched character (either may be none). "*" and "?" are
// wildcards while the current options have wildcards on; with slash escapes on, "\*", "\?",
// "\\", "\q", "\t" and "\x" with two hex digits stand for their characters and compare exactly
// ("\?" matches only "?"). A pattern that matches no character (empty, or "*" alone) gives false.
// Buffers are the caller's own: any thread may match at any time.
bool matchstr(const char* text, const char* pattern, int flags, int* offset, int* length);

// "?" matches any character unless exact; otherwise the characters are equal, compared in lower
// case through the active case map unless case-sensitive.
bool matchChar(int textChar, int patternChar, bool caseSensitive, bool exact);

// The pattern character at position, decoding the escapes above when slash escapes are on;
// escapeLength receives 1 for the one-letter escapes, 3 for "\x" and two digits, else 0.
int parsePatternChar(const char* position, int* escapeLength);

// Plain substring search (ignoring case through the active case map unless case-sensitive);
// offset receives the first occurrence or -1. True when found; an empty part is found at 0.
bool findText(const char* text, const char* part, bool caseSensitive, int* offset);
