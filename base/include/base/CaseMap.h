// base/CaseMap.h - case of characters under the engine's ANSI code page, and comparison and
// search without case.
#pragma once

#include <atomic>
#include <cstdint>

// Start-up: builds the engine's and the zip-name code page maps and fills both case maps for
// every character, so that later readers on any thread only read. Call it before a worker thread
// can run. A page chosen later (option parsing) refills the case maps at their next use; call it
// again after parsing so that this, too, happens before a worker runs.
void initCharsetTables();

// A..Z to a..z, every other character unchanged: the case rule of names and keywords that are
// ASCII whatever the page (and of "-nocasemin").
inline int asciiLower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// The case tables of the engine's ANSI page, taken from a built-in table of Unicode case pairs.
// The plain map pairs capitals and small letters; the accent-insensitive map lowers every
// capital and every letter with a diacritic to its small base letter. The tables are filled for
// all 256 characters at once: by initCharsetTables, else at the first use after the engine's
// ANSI page was built or changed.
class CaseMap {
public:
  constexpr explicit CaseMap(bool accentInsensitive) : accentInsensitive_(accentInsensitive) {}

  // With "-nocasemin" (noAccentFold) only A..Z (a..z) change. With "-tracecase" each call
  // prints its mapping (level 2 also for unchanged characters).
  int lower(int c);
  int upper(int c);
  void lowerString(char* text);   // in place
  bool isAlpha(int c);            // a letter of the page
  bool isAlnum(int c);            // a letter, or a digit 0..9
  bool isPrint(int c);            // a letter, a digit, or printable ASCII 0x20..0x7E
  // The character mapped to lower (toUpper false) or upper case through Unicode and the pair
  // table, uncached; pair receives the pair found on the way, else (0, 0). A character without a
  // code, a pair or a form in the page is returned unchanged.
  int mapThroughUnicode(int c, bool toUpper, uint16_t pair[2]);
  int lowerUnless(int c, bool keep) { return keep ? (c & 0xFF) : lower(c); }
  int lowerOf(int c) { return lower(c); }
  // Prints "[nocase : using ...]" once per map.
  void traceSetup();
  // Computes every entry now for the engine's current ANSI page.
  void fill();
  // The mapping list of printCaseMappings for this map.
  void printMappings(bool listUnsupported, bool listUnmapped, bool classInfo);
  bool accentInsensitive() const { return accentInsensitive_; }
  // The tables hold every character for the engine's current pages.
  bool isFilled() const;

private:
  void ensureFilled();
  void traceMapping(int c, int result, bool toUpper);

  const bool accentInsensitive_;     // fixed at construction
  std::atomic<bool> traceAnnounced_{false}; // the set-up line of the case trace was printed
  std::atomic<uint32_t> filledFor_{0}; // build generation of the engine map the tables hold
  unsigned char lower_[256] = {};    // lower case of each character
  unsigned char upper_[256] = {};    // upper case of each character
  unsigned char letter_[256] = {};   // 1 a letter, 2 not a letter
};

extern CaseMap plainCaseMap;   // capitals and small letters
extern CaseMap accentCaseMap;  // letters to their small base letter ("-deacc")

// "Active" is the accent-insensitive map while "-deacc" (deaccent) is on, else the plain map.
CaseMap& activeCaseMap();

int lowerChar(int c);                   // active map: lower case as an unsigned byte value
void lowerString(char* text);           // active map, in place
int foldChar(int c, bool caseSensitive); // active map: the character as compared at a position
int lowerCharMapped(int c);             // active map
int lowerCharPlain(int c);              // plain map
int upperChar(int c);                   // plain map
bool isAlphaChar(int c);                // plain map; ASCII tests under "-nocasemin"
bool isAlnumChar(int c);
bool isPrintChar(int c);
// Marks (sets to 1) in the 256-entry set every character that a search for c must accept: under
// "-deacc" c's lower case and every character 1..255 with the same lower case, else c's upper
// and lower case.
void markCaseVariants(int c, unsigned char set[256]);
// Prints the mapping list of the active map: every character 32..255 whose case differs, with
// listUnmapped also the others, with classInfo the letter and printable tests; listUnsupported
// adds the plain pairs the page cannot show.
void printCaseMappings(bool listUnsupported, bool listUnmapped, bool classInfo);

// Comparison and search without case, all through lowerChar; bytes are unsigned.

// Difference of the first lower-cased pair that differs; 0 when equal ignoring case. A text that
// is a prefix of the other is smaller.
int compareNocase(const char* a, const char* b);
// 0 when the first n characters are equal ignoring case, or both texts end together before n.
int compareNocaseN(const char* a, const char* b, int n);
// With caseSensitive: byte-wise comparison of at most n characters, ending at a terminator.
// Without: 0 only when both texts have at least n characters and the first n are equal ignoring
// case; otherwise 1 (also for equal texts shorter than n).
int compareN(const char* a, const char* b, int n, bool caseSensitive);
bool isSameNocase(const char* a, const char* b);
bool isSameNocaseN(const char* a, const char* b, int n);
bool startsWithNocase(const char* text, const char* prefix);
// First place where the pattern occurs ignoring case, or none; an empty pattern is found at the
// start.
const char* findNocase(const char* text, const char* pattern);
// True when found; offset receives the hit's offset, or -1.
bool findNocaseAt(const char* text, const char* pattern, int* offset);
// Text and pattern are cut to 4086 characters and lowered; "?" in the pattern matches any one
// character; under linux syntax "/" in the pattern matches "\". True when found, with the offset
// in the text; an empty pattern finds nothing.
bool findWildNocase(const char* text, const char* pattern, int* offset);

// Byte ranges of the given length. exact: byte-wise over the whole length. Otherwise both bytes
// of a position fold through foldChar, case-sensitive where the position's bit in caseBits is set
// (bit n in byte n/8, least significant first; none: no bit set); the last position is compared
// first. Returns the difference of the first differing pair, or 0.
int compareFolded(const void* a, const void* b, int64_t length, bool exact,
                  const unsigned char* caseBits = nullptr);
// compareFolded of the range against the pattern from patternOffset on, with the bits read from
// that offset on.
int compareFoldedAt(const void* range, const void* pattern, int64_t length, bool exact,
                    const unsigned char* caseBits, int64_t patternOffset);
// compareFolded without bits.
int compareNocaseMem(const void* a, const void* b, int64_t length, bool exact);
// First place in the text where the pattern matches as compareFolded matches, or none; an empty
// pattern matches at the start, a pattern longer than the text nowhere.
const char* findFolded(const void* pattern, int64_t patternLength, const void* text,
                       int64_t textLength, const unsigned char* caseBits = nullptr);
