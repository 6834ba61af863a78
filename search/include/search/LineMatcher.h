// search/LineMatcher.h - whether one line or text name satisfies a parsed query, and where the
// hit lies; the whole-word and word-sequence search of WORD terms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/SearchQuery.h"

struct FoldTable;

constexpr int kMatchBufferChars = 4096; // a line is matched on its first 4095 characters

// What a match needs besides the line and the query: the sequence switch, and where a broken
// term kind is reported (the call then gives false). The line is read through the fold table in
// place; no folded copy is made.
struct MatchContext {
  bool sequenceMode = false;    // must-terms follow each other; WORD terms match whole words
  int32_t badKindTerm = -1;     // set to the term index of a broken kind, else left alone
  uint32_t badKind = 0;         // the low part of that kind

  // Kept by the matcher between lines, so one context serves one query and fold table (take a
  // fresh one when either changes): per term, its rarest character and the raw characters that
  // fold to it, so that a line is scanned for them 16 bytes at a time.
  struct ScanChars {
    const char* term = nullptr;          // the term they were found for; none: free
    const unsigned char* map = nullptr;  // with this fold table
    int32_t length = 0;                  // of the term
    int32_t position = 0;                // of the character in the term
    unsigned char folded = 0;            // the folded character
    uint8_t count = 0;                   // raw characters, 0 when more than fit
    unsigned char raw[4] = {};
  };
  static constexpr int kScanCharTerms = 4;
  ScanChars scanChars[kScanCharTerms];
  uint8_t scanCharsNext = 0;             // the entry the next new term takes
};

// The prefilter: a line whose attribute word carries signature bits but lacks one that the
// must-terms need cannot match (matchQuery asks it first; a scan may ask it before the call).
inline bool prefilterRejects(const SearchQuery& query, uint32_t attr) {
  return query.prefilter && (attr & 0xFFFFFF00u) && (attr & query.signature) != query.signature;
}

// True when the line satisfies the query; hitStart and hitLength (each may be none) receive the
// span when there is one. startOffset > 0 searches behind an earlier hit; an offset at or beyond
// the line's end gives no match. attr: the line's attribute word, or 0 to skip the prefilter.
bool matchQuery(MatchContext& context, const char* line, uint32_t attr, const SearchQuery& query,
                const FoldTable& fold, int32_t* hitStart, int32_t* hitLength, int32_t startOffset);

// When the context met a broken term kind, logs "int. error #950, KIND @TERM" and leaves that
// text in text (size characters at most) for the message line: true; else false, text empty.
bool logBadTermKind(const MatchContext& context, char* text, size_t size);

// The first hit of a term in text (marks: the term's kind AND 0xF0); lineStart is the start of
// the whole folded line, so that a word start is judged there. hitLength receives the length.
const char* findTerm(uint8_t marks, const char* lineStart, const char* text, const char* term,
                     int32_t* hitLength);
// The first whole-word match of the term ("*" joins pieces inside one word) at or behind text.
const char* findWordSequence(const char* lineStart, const char* text, const char* term,
                             int32_t* hitLength);
// The position when the term matches there as a word sequence, else none; furthestEnd moves to
// the end of the furthest piece matched.
const char* matchWordSequenceAt(const char* position, const char* term, const char** furthestEnd,
                                int depth);
// The first occurrence of a term of length n in text, or none.
const char* findSubstring(const char* text, const char* term, size_t n);

// A term that every line satisfying the query contains: a must-term of the query's first AND
// chain, when the query has no alternatives and does not begin with an excluded term. A scan
// looks for it over a whole run of lines at once, so that the lines without it are never
// matched one by one; the lines where it stands are then matched as usual.
struct QueryAnchor {
  const char* term = nullptr;          // folded; none: the query has no such term
  int32_t length = 0;
  const unsigned char* map = nullptr;  // the fold table's map
  unsigned char tabAs = ' ';           // what a folded TAB reads as
  // Two characters of the term (offsets in it; the same one twice for a single character)
  // and the raw characters that fold to each: a place is tried only when both stand there.
  int32_t position[2] = {};
  uint8_t count[2] = {};
  unsigned char raw[2][4] = {};
};

// Finds the anchor of the query under the fold table: true, or false when it has none.
bool findQueryAnchor(const SearchQuery& query, const FoldTable& fold, QueryAnchor* anchor);

// The first offset at or behind from, before end, at which the anchor's term stands in data
// (a term never spans a NUL, so never two lines); -1 when there is none. data[end - 1] and the
// bytes up to the next NUL from any offset below end must be readable.
int64_t nextAnchorHit(const QueryAnchor& anchor, const char* data, int64_t from, int64_t end);
