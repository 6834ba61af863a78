// base/WildcardMatch.cpp - the wildcard matcher of the engine's masks.
#include "base/WildcardMatch.h"

#include <cstring>

#include "base/CaseMap.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {
// Characters of one part behind a "*"; a longer part goes on as single characters.
constexpr int kPartMax = 500;

struct PatternChar {
  int c;        // the character
  bool exact;   // came from an escape: compared without wildcard meaning
  bool star;    // an unescaped wildcard star
  int advance;  // pattern characters it takes
};

PatternChar readPatternChar(const char* p) {
  int escape = 0;
  int c = parsePatternChar(p, &escape);
  bool exact = escape != 0;
  return {c, exact, !exact && isWildChar(c), escape ? escape + 1 : 1};
}

bool hasWildcards(const char* pattern) {
  for (const char* p = pattern; *p;) {
    PatternChar pc = readPatternChar(p);
    if (pc.exact || pc.star || pc.c == '?') return true;
    p += pc.advance;
  }
  return false;
}

// One part of the pattern, held by the caller.
struct Part {
  unsigned char chars[kPartMax];
  bool exact[kPartMax];
  int length = 0;
};

bool partMatchesAt(const unsigned char* text, int textLength, int at, const Part& part,
                   bool caseSensitive) {
  if (at < 0 || at + part.length > textLength) return false;
  for (int k = 0; k < part.length; ++k)
    if (!matchChar(text[at + k], part.chars[k], caseSensitive, part.exact[k])) return false;
  return true;
}

// The first place at or after from where the part matches, or -1. A part that must end at the
// text's end is looked for there only: its first occurrence may lie earlier.
int findPart(const unsigned char* text, int textLength, int from, const Part& part,
             bool caseSensitive, bool atEnd) {
  if (atEnd) {
    int at = textLength - part.length;
    return at >= from && partMatchesAt(text, textLength, at, part, caseSensitive) ? at : -1;
  }
  for (int at = from; at + part.length <= textLength; ++at) {
    if (matchChar(text[at], part.chars[0], caseSensitive, part.exact[0]) &&
        partMatchesAt(text, textLength, at, part, caseSensitive))
      return at;
  }
  return -1;
}

// What the search of one part behind a "*" found, kept across the attempts of one match. Every
// attempt walks the same pattern, so the n-th part is always the same; and a later attempt starts
// behind the earlier one's first hit, so it looks for each part from the same place or further
// on. A part's place found from a position thus holds for every start up to that place, and a
// part not found from a position is not found from any later one: each part's search covers
// each text position about once over all attempts, instead of once per attempt.
struct PartSearch {
  bool known = false;  // a search of this part was done
  int from = 0;        // where that search began
  int at = -1;         // what it found there: the part's place, or -1
  int length = 0;      // the part's characters
  int end = 0;         // the pattern offset behind the part
};
constexpr int kRememberedParts = 32;  // parts further on are searched afresh each time

// Matches the pattern from the start position; first and last receive the matched range (first
// stays -1 while nothing matched). searches holds what earlier attempts of the match found.
bool matchAttempt(const unsigned char* text, int textLength, const char* pattern, int start,
                  int flags, int* first, int* last, PartSearch* searches) {
  bool caseSensitive = (flags & matchflag::kCaseSensitive) != 0;
  bool star = (flags & matchflag::kAtStart) == 0;  // the implicit leading star
  int position = start;
  const char* p = pattern;
  int partNumber = 0;
  Part part;
  for (;;) {
    while (*p) {
      PatternChar pc = readPatternChar(p);
      if (!pc.star) break;
      star = true;
      p += pc.advance;
    }
    if (!*p) return true;
    if (star) {
      PartSearch scratch;
      PartSearch& search = partNumber < kRememberedParts ? searches[partNumber] : scratch;
      ++partNumber;
      int at = -1;
      const char* q = nullptr;
      if (search.known && position >= search.from && (search.at < 0 || position <= search.at)) {
        at = search.at;
        part.length = search.length;
        q = pattern + search.end;
      } else {
        part.length = 0;
        q = p;
        while (*q && part.length < kPartMax) {
          PatternChar pc = readPatternChar(q);
          if (pc.star) break;
          part.chars[part.length] = static_cast<unsigned char>(pc.c);
          part.exact[part.length] = pc.exact;
          ++part.length;
          q += pc.advance;
        }
        bool atEnd = *q == '\0' && (flags & matchflag::kAtEnd) != 0;
        at = findPart(text, textLength, position, part, caseSensitive, atEnd);
        search = {true, position, at, part.length, static_cast<int>(q - pattern)};
      }
      if (at < 0) return false;
      if (*first < 0) *first = at;
      *last = at + part.length - 1;
      position = at + part.length;
      p = q;
      star = false;
      if (position >= textLength) {
        for (; *p; p += readPatternChar(p).advance)
          if (!readPatternChar(p).star) return false;
        return true;
      }
      continue;
    }
    PatternChar pc = readPatternChar(p);
    if (position >= textLength) return false;
    if (!matchChar(text[position], pc.c, caseSensitive, pc.exact)) return false;
    if (*first < 0) *first = position;
    *last = position;
    ++position;
    p += pc.advance;
  }
}

bool matchPlain(const char* text, const char* pattern, int flags, int* offset, int* length) {
  bool caseSensitive = (flags & matchflag::kCaseSensitive) != 0;
  int textLength = static_cast<int>(std::strlen(text));
  int patternLength = static_cast<int>(std::strlen(pattern));
  int at = -1;
  if (flags & matchflag::kAtEnd) {
    if (patternLength > textLength) return false;
    if ((flags & matchflag::kAtStart) && patternLength != textLength) return false;
    at = textLength - patternLength;
    if (compareN(text + at, pattern, patternLength, caseSensitive) != 0) return false;
  } else {
    if (!findText(text, pattern, caseSensitive, &at)) return false;
    if ((flags & matchflag::kAtStart) && at != 0) return false;
  }
  if (offset) *offset = at;
  if (length) *length = patternLength;
  return true;
}
}  // namespace

bool matchChar(int textChar, int patternChar, bool caseSensitive, bool exact) {
  textChar &= 0xFF;
  patternChar &= 0xFF;
  if (!exact && patternChar == '?') return true;
  if (textChar == patternChar) return true;
  return !caseSensitive && lowerChar(textChar) == lowerChar(patternChar);
}

int parsePatternChar(const char* position, int* escapeLength) {
  *escapeLength = 0;
  unsigned char c = static_cast<unsigned char>(position[0]);
  if (c != '\\' || !currentToolOptions.slashPatterns) return c;
  switch (position[1]) {
    case '*':
    case '?':
    case '\\':
      *escapeLength = 1;
      return static_cast<unsigned char>(position[1]);
    case 'q':
      *escapeLength = 1;
      return '"';
    case 't':
      *escapeLength = 1;
      return '\t';
    case 'x':
      if (isHexChar(static_cast<unsigned char>(position[2])) &&
          isHexChar(static_cast<unsigned char>(position[3]))) {
        *escapeLength = 3;
        return hexDigitValue(static_cast<unsigned char>(position[2])) * 16 +
               hexDigitValue(static_cast<unsigned char>(position[3]));
      }
      return c;
    default:
      return c;
  }
}

bool findText(const char* text, const char* part, bool caseSensitive, int* offset) {
  if (offset) *offset = -1;
  if (!caseSensitive) return findNocaseAt(text, part, offset);
  const char* hit = std::strstr(text, part);
  if (!hit) return false;
  if (offset) *offset = static_cast<int>(hit - text);
  return true;
}

bool matchstr(const char* text, const char* pattern, int flags, int* offset, int* length) {
  if (!text || !pattern || !pattern[0]) return false;
  if (!currentToolOptions.wildcards || !hasWildcards(pattern))
    return matchPlain(text, pattern, flags, offset, length);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  int textLength = static_cast<int>(std::strlen(text));
  int start = 0;
  PartSearch searches[kRememberedParts];
  for (;;) {
    int first = -1;
    int last = -1;
    bool matched = matchAttempt(bytes, textLength, pattern, start, flags, &first, &last, searches);
    if (matched && first >= 0 && (!(flags & matchflag::kAtEnd) || last == textLength - 1)) {
      if (offset) *offset = first;
      if (length) *length = last - first + 1;
      return true;
    }
    if (first < 0 || (flags & matchflag::kAtStart) || first + 1 >= textLength) return false;
    start = first + 1;
  }
}
