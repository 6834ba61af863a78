// base/CaseMap.cpp - case maps over Unicode case pairs, and comparison without case.
#include "base/CaseMap.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/BitArray.h"
#include "base/CodePageMap.h"
#include "base/ConsoleStatus.h"
#include "base/EnginePrint.h"
#include "base/SpecialChars.h"
#include "base/UnicodeNames.h"
#include "base/ToolOptions.h"

namespace {
#include "CaseTables.inc"

// Maps single-byte characters to lower and upper case through tables of Unicode pairs, and
// compares and searches text without case on top of that. A CaseMap holds 256-entry tables made
// from the engine code page; they are filled on first use and again when the generation of the
// page changes. lowerChar and the searches built on it use the map that the deaccent option
// selects, while upperChar and the character class tests stay with the plain map. With
// noAccentFold set, lower, upper and the class tests fall back to ASCII rules.
bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool isAsciiPrint(int c) { return c >= 0x20 && c <= 0x7E; }
int asciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool minimalCase() { return currentToolOptions.noAccentFold != 0; }

// Taken only by a first use that finds a map not filled yet.
std::mutex& fillMutex() {
  // One mutex serves both maps. As a local static it is constructed on first use, whatever the
  // order in which global objects are set up.
  static std::mutex mutex;
  return mutex;
}

const char* pageOrigin(bool fromSystem) { return fromSystem ? "system" : "fixed"; }
}  // namespace

CaseMap plainCaseMap(false);
CaseMap accentCaseMap(true);

// The code pages are built first because fill reads the engine page. The fills here do not take
// fillMutex, so this belongs in start-up, before other threads look characters up.
void initCharsetTables() {
  codePageMaps.engineCodePageMap.build();
  codePageMaps.zipNameCodePageMap.build();
  plainCaseMap.fill();
  accentCaseMap.fill();
}

// Turns the byte into its Unicode code, looks for the code in the pair table and turns the partner
// back into a byte. With the pair U+00C4, U+00E4 in the table, page 1252 maps 0xC4 to 0xE4 for
// lower case. c comes back unchanged if it has no code, no partner, or a partner that the page
// lacks.
int CaseMap::mapThroughUnicode(int c, bool toUpper, uint16_t pair[2]) {
  c &= 0xFF;
  pair[0] = pair[1] = 0;
  uint16_t code = codePageMaps.engineCodePageMap.ansiToUnicode(static_cast<unsigned char>(c));
  if (code == 0) return c;
  const uint16_t(*table)[2] = accentInsensitive_ ? kAccentCasePairs : kPlainCasePairs;
  // Lower case looks the code up as the first of a pair, upper case as the second.
  int from = toUpper ? 1 : 0, to = 1 - from;
  uint16_t target = 0;
  for (const uint16_t(*row)[2] = table; (*row)[0]; ++row) {
    if ((*row)[from] == code) {
      target = (*row)[to];
      pair[0] = code;
      pair[1] = target;
      break;
    }
    // The code stands on the other side here, so it already has the wanted case. The search goes
    // on, since a later row may still map it.
    if ((*row)[to] == code) {
      pair[0] = (*row)[to];
      pair[1] = (*row)[from];
    }
  }
  if (!target) return c;
  unsigned char mapped = codePageMaps.engineCodePageMap.unicodeToAnsi(target);
  return mapped ? mapped : c;
}

// Works out both cases and the letter class for the 256 byte values. The generation is read before
// the tables are made: if the page is rebuilt meanwhile, the older number is stored and the next
// ensureFilled fills again.
void CaseMap::fill() {
  uint32_t generation = codePageMaps.engineCodePageMap.generation();
  for (int c = 0; c < 256; ++c) {
    uint16_t pair[2];
    int low = mapThroughUnicode(c, false, pair);
    // A row with the same code on both sides changes nothing, yet it marks the character as a
    // letter.
    bool letter = low != c || (pair[0] && pair[0] == pair[1]);
    int up = mapThroughUnicode(c, true, pair);
    letter = letter || up != c || (pair[0] && pair[0] == pair[1]);
    lower_[c] = static_cast<unsigned char>(low);
    upper_[c] = static_cast<unsigned char>(up);
    // 1 stands for a letter and 2 for anything else; ASCII letters count even if the pair table
    // does not list them.
    letter_[c] = letter || isAsciiLetter(c) ? 1 : 2;
  }
  // Stored last and with release order, so a thread that sees this generation through an acquire
  // load also sees the finished tables.
  filledFor_.store(generation, std::memory_order_release);
}

// The first test keeps the usual case free of the lock. The second is needed because another
// thread may have filled the map while this one waited.
void CaseMap::ensureFilled() {
  uint32_t generation = codePageMaps.engineCodePageMap.generation();
  if (filledFor_.load(std::memory_order_acquire) == generation) return;
  std::lock_guard<std::mutex> lock(fillMutex());
  if (filledFor_.load(std::memory_order_acquire) != generation) fill();
}

bool CaseMap::isFilled() const {
  uint32_t generation = codePageMaps.engineCodePageMap.generationIfBuilt();
  // Generation 0 counts as not filled, even if filledFor_ is 0 as well.
  return generation != 0 && filledFor_.load(std::memory_order_acquire) == generation;
}

void CaseMap::traceSetup() {
  // The exchange lets just one caller print the heading, even when several threads trace at once.
  if (traceAnnounced_.exchange(true)) return;
  printMessage("[nocase : using %s Ansi page %u for mapping, %s OEM page %u for display]\n",
               pageOrigin(codePageMaps.engineCodePageMap.ansiFromSystem()), codePageMaps.engineCodePageMap.ansiPage(),
               pageOrigin(codePageMaps.engineCodePageMap.oemFromSystem()), codePageMaps.engineCodePageMap.oemPage());
}

void CaseMap::traceMapping(int c, int result, bool toUpper) {
  int level = currentToolOptions.traceCase;
  // Level 1 traces only characters that change; from level 2 on, unchanged ones are traced as
  // well.
  if (level <= 0 || (result == c && level < 2)) return;
  traceSetup();
  const char* name = toUpper ? "toupper" : "tolower";
  unsigned code = codePageMaps.engineCodePageMap.ansiToUnicode(static_cast<unsigned char>(c));
  if (result != c) {
    printPaged("[%s: Ansi %c 0x%02x U+%04x -> %c 0x%02x U+%04x - %s]\n", name, c, c, code, result,
               result, codePageMaps.engineCodePageMap.ansiToUnicode(static_cast<unsigned char>(result)),
               unicodeCharName(code));
  } else {
    printPaged("[%s: Ansi %c 0x%02x U+%04x -- no %s mapping - %s]\n", name, c, c, code,
               toUpper ? "up" : "lo", unicodeCharName(code));
  }
}

int CaseMap::lower(int c) {
  // Cutting to a byte keeps the index in the table for negative values of a signed char: -28
  // becomes 228.
  c &= 0xFF;
  if (minimalCase()) return asciiLower(c);
  ensureFilled();
  int result = lower_[c];
  if (currentToolOptions.traceCase) traceMapping(c, result, false);
  return result;
}

int CaseMap::upper(int c) {
  c &= 0xFF;
  if (minimalCase()) return asciiUpper(c);
  ensureFilled();
  int result = upper_[c];
  if (currentToolOptions.traceCase) traceMapping(c, result, true);
  return result;
}

// Works in place, as each byte maps to one byte; a null text is left alone.
void CaseMap::lowerString(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(lower(static_cast<unsigned char>(*text)));
}

// Uses the tables whatever noAccentFold says; isAlphaChar is the entry that honours that option.
bool CaseMap::isAlpha(int c) {
  ensureFilled();
  return letter_[c & 0xFF] == 1;
}

bool CaseMap::isAlnum(int c) { return isAlpha(c) || isAsciiDigit(c & 0xFF); }

// Above 0x7E only characters with the letter class count as printable.
bool CaseMap::isPrint(int c) { return isAlnum(c) || isAsciiPrint(c & 0xFF); }

void CaseMap::printMappings(bool listUnsupported, bool listUnmapped, bool classInfo) {
  ensureFilled();
  CodePageMap& page = codePageMaps.engineCodePageMap;
  const char* dashes = "----------------------------------------------------------------------";
  printPaged("List of character mappings in %s codepage %u.\n", pageOrigin(page.ansiFromSystem()),
             page.ansiPage());
  if (accentInsensitive_) printPaged("Using accent insensitive mappings by option -deacc.\n");
  printPaged("%s\n", dashes);
  for (int c = 32; c < 256; ++c) {
    // Each character is shown with one partner: the lower case if that differs, else the upper
    // case. "A" is listed with "a" and "a" with "A"; a partner equal to c means that there is
    // none.
    int partner = lower_[c] != c ? lower_[c] : upper_[c];
    unsigned code = page.ansiToUnicode(static_cast<unsigned char>(c));
    char info[64] = "";
    if (classInfo) {
      // Sets the class from this map beside the plain ASCII answer, so differences between the two
      // stand out.
      std::snprintf(info, sizeof info, "isa=%d/%d isp=%d/%d ", isAlpha(c) ? 1 : 0, isAsciiLetter(c) ? 1 : 0,
                    isPrint(c) ? 1 : 0, isAsciiPrint(c) ? 1 : 0);
    }
    if (partner != c) {
      printPaged("%c 0x%02x U+%04X -> %c 0x%02x U+%04X %s%s\n", c, c, code, partner, partner,
                 page.ansiToUnicode(static_cast<unsigned char>(partner)), info, unicodeCharName(code));
    } else if (listUnmapped) {
      printPaged("%c 0x%02x U+%04X -> - ---- ------ %s%s\n", c, c, code, info, unicodeCharName(code));
    }
  }
  if (!listUnsupported) return;
  printPaged("List of character mappings not supported on your system:\n");
  printPaged("%s\n", dashes);
  for (const uint16_t(*row)[2] = kPlainCasePairs; (*row)[0]; ++row) {
    if ((*row)[0] < 0x20) continue;
    // A pair counts as supported only when the page has a byte for both of its codes.
    if (page.unicodeToAnsi((*row)[0]) && page.unicodeToAnsi((*row)[1])) continue;
    printPaged("U+%04X -> U+%04X %s\n", (*row)[0], (*row)[1], unicodeCharName((*row)[0]));
  }
}

// The option is read on each call, so a change takes effect at once; both maps keep their own
// tables and need no refill.
CaseMap& activeCaseMap() { return currentToolOptions.deaccent ? accentCaseMap : plainCaseMap; }

int lowerChar(int c) { return activeCaseMap().lower(c); }
void lowerString(char* text) { activeCaseMap().lowerString(text); }
int foldChar(int c, bool caseSensitive) { return activeCaseMap().lowerUnless(c, caseSensitive); }
int lowerCharMapped(int c) { return activeCaseMap().lowerOf(c); }
int lowerCharPlain(int c) { return plainCaseMap.lowerOf(c); }
// Uses the plain map even under deaccent, unlike lowerChar, so the two need not be each other's
// reverse.
int upperChar(int c) { return plainCaseMap.upper(c); }

bool isAlphaChar(int c) {
  c &= 0xFF;
  return minimalCase() ? isAsciiLetter(c) : plainCaseMap.isAlpha(c);
}

bool isAlnumChar(int c) {
  c &= 0xFF;
  return minimalCase() ? isAsciiLetter(c) || isAsciiDigit(c) : plainCaseMap.isAlnum(c);
}

bool isPrintChar(int c) {
  c &= 0xFF;
  return minimalCase() ? isAsciiPrint(c) : plainCaseMap.isPrint(c);
}

// Adds to the set the bytes that match c without case; marks already there stay, so several calls
// can build up one set.
void markCaseVariants(int c, unsigned char set[256]) {
  c &= 0xFF;
  int low = lowerChar(c);
  set[low] = 1;
  if (currentToolOptions.deaccent) {
    // Under deaccent more than two characters can share one lower case form, so the byte values
    // from 1 up are tried. Otherwise the lower and upper case are enough.
    for (int other = 1; other < 256; ++other) {
      if (lowerChar(other) == low) set[other] = 1;
    }
  } else {
    set[upperChar(c)] = 1;
  }
}

void printCaseMappings(bool listUnsupported, bool listUnmapped, bool classInfo) {
  activeCaseMap().printMappings(listUnsupported, listUnmapped, classInfo);
}

// The order follows the lower case byte values, taken as unsigned. A shorter string sorts first,
// because its terminator is compared as 0.
int compareNocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = lowerChar(static_cast<unsigned char>(*a));
    int y = lowerChar(static_cast<unsigned char>(*b));
    if (x != y || !x) return x - y;
  }
}

// Looks at no more than n characters and stops early when both strings end together, which counts
// as equal.
int compareNocaseN(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    int x = lowerChar(static_cast<unsigned char>(a[i]));
    int y = lowerChar(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
    if (!x) return 0;
  }
  return 0;
}

// Only zero against non-zero is common to both modes: the exact one returns a byte difference, the
// other 1 for a mismatch.
int compareN(const char* a, const char* b, int n, bool caseSensitive) {
  if (caseSensitive) {
    for (int i = 0; i < n; ++i) {
      int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x != y || !x) return x - y;
    }
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    // Without case, a terminator within the first n characters is a mismatch even if both strings
    // end there. The exact mode returns 0 in that situation.
    if (!a[i] || !b[i]) return 1;
    if (lowerChar(static_cast<unsigned char>(a[i])) != lowerChar(static_cast<unsigned char>(b[i]))) return 1;
  }
  return 0;
}

bool isSameNocase(const char* a, const char* b) { return compareNocase(a, b) == 0; }
bool isSameNocaseN(const char* a, const char* b, int n) { return compareNocaseN(a, b, n) == 0; }

// An empty prefix matches any text, as zero characters are compared.
bool startsWithNocase(const char* text, const char* prefix) {
  return compareNocaseN(text, prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

const char* findNocase(const char* text, const char* pattern) {
  int offset = -1;
  return findNocaseAt(text, pattern, &offset) ? text + offset : nullptr;
}

// *offset is -1 unless a match is found, and offset may be null. An empty pattern matches at 0.
bool findNocaseAt(const char* text, const char* pattern, int* offset) {
  if (offset) *offset = -1;
  int textLength = static_cast<int>(std::strlen(text));
  int patternLength = static_cast<int>(std::strlen(pattern));
  for (int i = 0; i + patternLength <= textLength; ++i) {
    if (compareNocaseN(text + i, pattern, patternLength) == 0) {
      if (offset) *offset = i;
      return true;
    }
  }
  return false;
}

// Finds the pattern anywhere in the text, with "?" standing for any one character: "a?c" is found
// in "xxABC" at offset 2. Both sides are folded into buffers first, so only their first 4086
// characters take part.
bool findWildNocase(const char* text, const char* pattern, int* offset) {
  constexpr int kRoom = 4087;
  // The walk and the snapshot producer match masks on the loader and the user-interface thread.
  thread_local char textCopy[kRoom];
  thread_local char patternCopy[kRoom];
  if (offset) *offset = -1;
  int textLength = 0, patternLength = 0;
  for (; text[textLength] && textLength < kRoom - 1; ++textLength)
    textCopy[textLength] = static_cast<char>(lowerChar(static_cast<unsigned char>(text[textLength])));
  textCopy[textLength] = '\0';
  for (; pattern[patternLength] && patternLength < kRoom - 1; ++patternLength) {
    char c = static_cast<char>(lowerChar(static_cast<unsigned char>(pattern[patternLength])));
    // Only the pattern is changed, so under linuxSyntax a mask written with "/" matches text that
    // holds "\".
    if (c == '/' && specialChars.linuxSyntax) c = '\\';
    patternCopy[patternLength] = c;
  }
  patternCopy[patternLength] = '\0';
  // An empty pattern finds nothing here, unlike in findNocaseAt.
  if (patternLength == 0) return false;
  for (int start = 0; start + patternLength <= textLength; ++start) {
    int i = 0;
    while (i < patternLength && (patternCopy[i] == '?' || patternCopy[i] == textCopy[start + i])) ++i;
    if (i == patternLength) {
      if (offset) *offset = start;
      return true;
    }
  }
  return false;
}

namespace {
// Folds two bytes of a position and returns their difference.
int foldedDifference(unsigned char a, unsigned char b, const unsigned char* caseBits, int64_t bit) {
  // A set bit asks for a case-sensitive comparison at this position; without caseBits the whole
  // range is compared without case.
  bool keep = caseBits && testBit(caseBits, static_cast<int>(bit));
  return foldChar(a, keep) - foldChar(b, keep);
}

// firstBit is the position in caseBits that belongs to a[0] and b[0], so part of a pattern can be
// compared with its own bits. A length of zero or less counts as equal.
int compareFoldedFrom(const unsigned char* a, const unsigned char* b, int64_t length, bool exact,
                      const unsigned char* caseBits, int64_t firstBit) {
  if (length <= 0) return 0;
  if (exact) {
    for (int64_t i = 0; i < length; ++i) {
      if (a[i] != b[i]) return a[i] - b[i];
    }
    return 0;
  }
  // The last position first: most mismatches of equal-start candidates show there.
  if (length >= 2) {
    // As a result, the sign does not give a sort order unless exact is set: "ab" against "ba"
    // returns the difference of the last bytes, 1, though the first bytes differ by -1.
    int64_t last = length - 1;
    int d = foldedDifference(a[last], b[last], caseBits, firstBit + last);
    if (d) return d;
  }
  for (int64_t i = 0; i < length; ++i) {
    int d = foldedDifference(a[i], b[i], caseBits, firstBit + i);
    if (d) return d;
  }
  return 0;
}
}  // namespace

int compareFolded(const void* a, const void* b, int64_t length, bool exact, const unsigned char* caseBits) {
  return compareFoldedFrom(static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(b),
                           length, exact, caseBits, 0);
}

// patternOffset moves the pattern and its case bits together: with offset 4, the first byte of the
// range is compared with pattern byte 4 under bit 4.
int compareFoldedAt(const void* range, const void* pattern, int64_t length, bool exact,
                    const unsigned char* caseBits, int64_t patternOffset) {
  return compareFoldedFrom(static_cast<const unsigned char*>(range),
                           static_cast<const unsigned char*>(pattern) + patternOffset, length, exact,
                           caseBits, patternOffset);
}

int compareNocaseMem(const void* a, const void* b, int64_t length, bool exact) {
  return compareFoldedFrom(static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(b),
                           length, exact, nullptr, 0);
}

// Searches by length rather than by terminator, so both sides may contain zero bytes. An empty
// pattern is found at the start of the text.
const char* findFolded(const void* pattern, int64_t patternLength, const void* text,
                       int64_t textLength, const unsigned char* caseBits) {
  const unsigned char* p = static_cast<const unsigned char*>(pattern);
  const unsigned char* t = static_cast<const unsigned char*>(text);
  if (patternLength <= 0) return static_cast<const char*>(text);
  if (patternLength > textLength) return nullptr;
  // Bit 0 belongs to the first pattern byte wherever the match starts, so that byte is folded
  // once, ahead of the loop.
  bool keepFirst = caseBits && testBit(caseBits, 0);
  int first = foldChar(p[0], keepFirst);
  for (int64_t start = 0; start + patternLength <= textLength; ++start) {
    // A cheap test of the first byte skips most starts before the rest of the pattern is compared.
    if (foldChar(t[start], keepFirst) != first) continue;
    int64_t i = 1;
    while (i < patternLength && foldedDifference(t[start + i], p[i], caseBits, i) == 0) ++i;
    if (i == patternLength) return reinterpret_cast<const char*>(t + start);
  }
  return nullptr;
}
