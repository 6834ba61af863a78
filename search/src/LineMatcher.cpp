// search/LineMatcher.cpp - the innermost loop of every search.
//
// A line is compared in its folded form, but the folded copy is never written out: every
// comparison reads the raw character through the fold table (and a TAB as a blank unless the
// query uses TAB), which gives the same positions as a folded copy without a second pass.
#include "search/LineMatcher.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/MessageLog.h"
#include "config/WordChars.h"
#include "textstore/FoldTable.h"
#include "search/SearchQuery.h"

namespace {
constexpr int kMaxSequenceDepth = 20;
constexpr int kMaxPieceChars = 90;

// A line as the matcher sees it: its characters up to the terminator, at most limit of them,
// each through the fold table. The length is found only when a line-end term or a start offset
// asks for it, so a plain search reads the line once.
// How often a folded character stands in program text and prose, roughly, per 1,000
// characters; what is not listed counts 30. The scan looks for the rarest one of a term.
int commonness(unsigned char c) {
  static const struct Table {
    uint8_t weight[256];
    Table() {
      for (int i = 0; i < 256; ++i) weight[i] = 30;
      const char* letters = "etaoinsrhldcumwfgypbvkjxqz";
      const uint8_t perMille[] = {127, 91, 82, 75, 70, 67, 63, 60, 61, 43, 40, 28, 28,
                                  24,  24, 22, 20, 20, 19, 15, 10, 8,  2,  2,  1,  1};
      for (int i = 0; letters[i]; ++i) {
        weight[static_cast<unsigned char>(letters[i])] = perMille[i];
        weight[static_cast<unsigned char>(letters[i] - 32)] = perMille[i] / 4;
      }
      weight[static_cast<unsigned char>(' ')] = 200;
      weight[static_cast<unsigned char>('\t')] = 60;
      for (const char* p = "_(),;*=-.{}/"; *p; ++p) weight[static_cast<unsigned char>(*p)] = 40;
    }
  } table;
  return table.weight[c];
}

// The scan characters of a term of length m under map: found once, then kept in the context.
const MatchContext::ScanChars& scanCharsOf(MatchContext& context, const char* term, int32_t m,
                                           const unsigned char* map, unsigned char tabAs) {
  for (const MatchContext::ScanChars& e : context.scanChars) {
    if (e.term == term && e.map == map && e.length == m &&
        static_cast<unsigned char>(term[e.position]) == e.folded)
      return e;
  }
  MatchContext::ScanChars& chars = context.scanChars[context.scanCharsNext];
  context.scanCharsNext = static_cast<uint8_t>((context.scanCharsNext + 1) % MatchContext::kScanCharTerms);
  chars = MatchContext::ScanChars{};
  chars.term = term;
  chars.map = map;
  chars.length = m;
  int best = 1 << 30;
  for (int32_t k = 0; k < m; ++k) {
    unsigned char f = static_cast<unsigned char>(term[k]);
    if (f == tabAs || f == '\t' || f == 0) continue;  // a blank or TAB: more raw forms
    int weight = 0;
    int forms = 0;
    for (int c = 1; c < 256; ++c) {
      if (map[c] == f) {
        weight += commonness(static_cast<unsigned char>(c));
        ++forms;
      }
    }
    if (forms == 0 || forms > 4 || weight >= best) continue;
    best = weight;
    chars.position = k;
  }
  chars.folded = static_cast<unsigned char>(term[chars.position]);
  if (best == 1 << 30) return chars;  // count 0: byte by byte
  for (int c = 1; c < 256; ++c) {
    if (map[c] == chars.folded) chars.raw[chars.count++] = static_cast<unsigned char>(c);
  }
  return chars;
}

// The first position from i on that holds one of the raw characters or the terminator. Reads
// whole aligned 16-byte groups, which never cross a page, so it may look at a few bytes in front
// of the line or behind its terminator without reading outside the pages that hold it.
int32_t nextCandidate(const unsigned char* s, int32_t i, const MatchContext::ScanChars& chars) {
  const unsigned char* p = s + i;
  uintptr_t offset = reinterpret_cast<uintptr_t>(p) & 15;
  const __m128i* group = reinterpret_cast<const __m128i*>(p - offset);
  const __m128i zero = _mm_setzero_si128();
  const __m128i c0 = _mm_set1_epi8(static_cast<char>(chars.raw[0]));
  const __m128i c1 = _mm_set1_epi8(static_cast<char>(chars.raw[chars.count > 1 ? 1 : 0]));
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(chars.raw[chars.count > 2 ? 2 : 0]));
  const __m128i c3 = _mm_set1_epi8(static_cast<char>(chars.raw[chars.count > 3 ? 3 : 0]));
  auto hits = [&](__m128i v) {
    __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, c0)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, c1),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, c2), _mm_cmpeq_epi8(v, c3))));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
  };
  unsigned mask = hits(_mm_load_si128(group)) & (0xFFFFu << offset);
  while (mask == 0) {
    ++group;
    mask = hits(_mm_load_si128(group));
  }
  return static_cast<int32_t>(reinterpret_cast<const unsigned char*>(group) + __builtin_ctz(mask) - s);
}


// The weight and the raw forms of a folded character under map; forms 0 when it has more than
// 4 (or none), which no scan can look for 16 bytes at a time.
int foldedWeight(const unsigned char* map, unsigned char f, unsigned char* raw, uint8_t* forms) {
  int weight = 0;
  int n = 0;
  for (int c = 1; c < 256; ++c) {
    if (map[c] != f) continue;
    weight += commonness(static_cast<unsigned char>(c));
    if (n < 4) raw[n] = static_cast<unsigned char>(c);
    ++n;
  }
  *forms = static_cast<uint8_t>(n > 4 ? 0 : n);
  return weight;
}

// Whether the anchor's whole term stands at s + at (folded, never across a NUL).
inline bool termStandsAt(const QueryAnchor& anchor, const unsigned char* s, int64_t at) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(anchor.term);
  for (int32_t k = 0; k < anchor.length; ++k) {
    unsigned char c = s[at + k];
    if (c == 0) return false;
    unsigned char f = anchor.map[c];
    if (f == '\t') f = anchor.tabAs;
    if (f != t[k]) return false;
  }
  return true;
}

// Every place from i on (below stop, where the vectors end) at which both scan characters stand,
// in 16-byte groups; N raw forms per character are compared (the unused ones repeat the first).
template <int N>
int64_t anchorGroups(const QueryAnchor& anchor, const unsigned char* s, int64_t i, int64_t stop,
                     int64_t end) {
  __m128i a[N], b[N];
  for (int k = 0; k < N; ++k) {
    a[k] = _mm_set1_epi8(static_cast<char>(anchor.raw[0][k < anchor.count[0] ? k : 0]));
    b[k] = _mm_set1_epi8(static_cast<char>(anchor.raw[1][k < anchor.count[1] ? k : 0]));
  }
  const int32_t p0 = anchor.position[0], p1 = anchor.position[1];
  for (; i < stop; i += 16) {
    __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + p0));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + p1));
    __m128i x = _mm_cmpeq_epi8(u, a[0]);
    __m128i y = _mm_cmpeq_epi8(v, b[0]);
    for (int k = 1; k < N; ++k) {
      x = _mm_or_si128(x, _mm_cmpeq_epi8(u, a[k]));
      y = _mm_or_si128(y, _mm_cmpeq_epi8(v, b[k]));
    }
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(x, y)));
    while (mask) {
      int64_t at = i + __builtin_ctz(mask);
      mask &= mask - 1;
      if (at >= end) return -1;
      if (termStandsAt(anchor, s, at)) return at;
    }
  }
  return -2;  // none below stop
}

// The same with each scan character's raw forms told apart by one OR: a form c alone, or c and
// c with one more bit (a letter in both cases); 32 places a round. resume receives where the
// caller goes on place by place when none is found below stop.
int64_t anchorGroupsByBits(const QueryAnchor& anchor, const unsigned char* s, int64_t i, int64_t stop,
                           int64_t end, const unsigned char bits[2], const unsigned char wanted[2],
                           int64_t* resume) {
  const __m128i m0 = _mm_set1_epi8(static_cast<char>(bits[0]));
  const __m128i m1 = _mm_set1_epi8(static_cast<char>(bits[1]));
  const __m128i w0 = _mm_set1_epi8(static_cast<char>(wanted[0]));
  const __m128i w1 = _mm_set1_epi8(static_cast<char>(wanted[1]));
  const unsigned char* s0 = s + anchor.position[0];
  const unsigned char* s1 = s + anchor.position[1];
  auto group = [&](int64_t at) {
    __m128i u = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + at)), m0);
    __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + at)), m1);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(u, w0), _mm_cmpeq_epi8(v, w1))));
  };
  *resume = i + (stop - i + 31) / 32 * 32;
  for (; i < stop; i += 32) {
    uint32_t mask = group(i);
    if (i + 16 < stop) {
      mask |= static_cast<uint32_t>(group(i + 16)) << 16;
    } else {
      *resume = i + 16;  // the second half is left to the caller
    }
    while (mask) {
      int64_t at = i + __builtin_ctz(mask);
      mask &= mask - 1;
      if (at >= end) return -1;
      if (termStandsAt(anchor, s, at)) return at;
    }
  }
  return -2;
}

// The OR bit and the value that tell a scan character's raw forms (count of them, raw) from
// every other byte: false when they are not one byte or two that differ in one bit.
bool formsByBit(uint8_t count, const unsigned char* raw, unsigned char* bit, unsigned char* wanted) {
  if (count == 1) {
    *bit = 0;
    *wanted = raw[0];
    return true;
  }
  unsigned char x = static_cast<unsigned char>(raw[0] ^ raw[1]);
  if (count != 2 || (x & (x - 1)) != 0) return false;
  *bit = x;
  *wanted = static_cast<unsigned char>(raw[0] | x);
  return true;
}

struct FoldedLine {
  const unsigned char* s;
  int32_t limit;
  const unsigned char* map;
  unsigned char tabAs;  // what a folded TAB reads as
  MatchContext* context = nullptr;  // none: the line is read byte by byte

  unsigned char at(int32_t i) const {
    unsigned char c = map[s[i]];
    return c == '\t' ? tabAs : c;
  }
  bool present(int32_t i) const { return i >= 0 && i < limit && s[i] != 0; }
  int32_t length() const {
    int32_t n = 0;
    while (n < limit && s[n]) ++n;
    return n;
  }
  bool wordCharAt(int32_t i) const { return present(i) && isWordChar(at(i)); }
  // The term's first m characters stand at position i (no term character is a terminator).
  bool equalsAt(int32_t i, const char* term, int32_t m) const {
    if (i < 0 || i + m > limit) return false;
    for (int32_t k = 0; k < m; ++k) {
      if (s[i + k] == 0 || at(i + k) != static_cast<unsigned char>(term[k])) return false;
    }
    return true;
  }
  // The first position from `from` on where the term's first m characters stand, or -1.
  int32_t find(int32_t from, const char* term, int32_t m) const {
    if (m == 0) return from;
    const unsigned char first = static_cast<unsigned char>(term[0]);
    const int32_t last = limit - m;
    if (first == tabAs || first == '\t') {
      for (int32_t i = from; i <= last && s[i]; ++i) {
        if (equalsAt(i, term, m)) return i;
      }
      return -1;
    }
    if (context) {
      // Scanned for the term's rarest character; every place it stands is tried in order.
      const MatchContext::ScanChars& chars = scanCharsOf(*context, term, m, map, tabAs);
      if (chars.count > 0) {
        const int32_t p = chars.position;
        for (int32_t z = from;; ++z) {
          z = nextCandidate(s, z, chars);
          if (s[z] == 0) return -1;
          const int32_t i = z - p;
          if (i > last) return -1;
          if (i < from) continue;
          int32_t k = 0;
          while (k < m && s[i + k] && at(i + k) == static_cast<unsigned char>(term[k])) ++k;
          if (k == m) return i;
        }
      }
    }
    // The first character is neither a blank nor a TAB: one table lookup decides.
    for (int32_t i = from;; ++i) {
      unsigned char c = s[i];
      if (c == 0 || i > last) return -1;
      if (map[c] != first) continue;
      int32_t k = 1;
      while (k < m && s[i + k] && at(i + k) == static_cast<unsigned char>(term[k])) ++k;
      if (k == m) return i;
    }
  }
};

const unsigned char* identityMap() {
  static const struct Identity {
    unsigned char map[256];
    Identity() {
      for (int c = 0; c < 256; ++c) map[c] = static_cast<unsigned char>(c);
    }
  } identity;
  return identity.map;
}

FoldedLine plainLine(const char* text) {
  return FoldedLine{reinterpret_cast<const unsigned char*>(text), INT32_MAX - kMaxPieceChars, identityMap(), '\t'};
}

int32_t pieceLength(const char* term) {
  int32_t n = 0;
  while (term[n] && term[n] != '*' && n < kMaxPieceChars) ++n;
  return n;
}

// Word-sequence match of term at position; -1 when it does not match there. furthest moves to
// the end of the furthest piece matched.
int32_t wordSequenceAt(const FoldedLine& line, int32_t position, const char* term, int32_t* furthest,
                       int depth) {
  if (depth > kMaxSequenceDepth) {
    logError(0, "too many elements in search expression");
    return -1;
  }
  int32_t m = pieceLength(term);
  int32_t piece;
  if (depth == 0) {
    if (!line.equalsAt(position, term, m)) return -1;
    piece = position;
  } else {
    piece = line.find(position, term, m);
    if (piece < 0) return -1;
    for (int32_t q = position; q < piece; ++q) {
      if (!line.wordCharAt(q)) return -1;
    }
  }
  int32_t pieceEnd = piece + m;
  if (pieceEnd > *furthest) *furthest = pieceEnd;
  if (term[m] == 0) return line.wordCharAt(pieceEnd) ? -1 : position;
  if (term[m] == '*') return wordSequenceAt(line, pieceEnd, term + m + 1, furthest, depth + 1) >= 0 ? position : -1;
  logError(0, "int. #219191851\n");
  return -1;
}

// The first whole-word match of term at or behind `from`; a word start is judged in the whole
// line, so a search that begins inside a word does not make the rest of that word a word.
int32_t wordSequence(const FoldedLine& line, int32_t from, const char* term, int32_t* hitLength) {
  int32_t furthest = from;
  for (int32_t q = from; line.present(q); ++q) {
    if (line.wordCharAt(q - 1) || !line.wordCharAt(q)) continue;
    if (wordSequenceAt(line, q, term, &furthest, 0) >= 0) {
      *hitLength = furthest - q;
      return q;
    }
  }
  return -1;
}

int32_t termAt(uint8_t marks, const FoldedLine& line, int32_t from, const char* term, int32_t* hitLength) {
  *hitLength = 0;
  int32_t m = static_cast<int32_t>(std::strlen(term));
  if (marks == SearchQuery::kWholeWords) {
    if (std::strchr(term, '*') || line.find(from, term, m) >= 0) return wordSequence(line, from, term, hitLength);
    return -1;
  }
  int32_t hit = line.find(from, term, m);
  if (hit >= 0) *hitLength = m;
  return hit;
}

}  // namespace

const char* findSubstring(const char* text, const char* term, size_t n) {
  FoldedLine line = plainLine(text);
  int32_t hit = line.find(0, term, static_cast<int32_t>(n));
  return hit >= 0 ? text + hit : nullptr;
}

const char* matchWordSequenceAt(const char* position, const char* term, const char** furthestEnd,
                                int depth) {
  FoldedLine line = plainLine(position);
  int32_t furthest = static_cast<int32_t>(*furthestEnd - position);
  if (furthest < 0) furthest = 0;
  int32_t hit = wordSequenceAt(line, 0, term, &furthest, depth);
  if (position + furthest > *furthestEnd) *furthestEnd = position + furthest;
  return hit >= 0 ? position : nullptr;
}

const char* findWordSequence(const char* lineStart, const char* text, const char* term,
                             int32_t* hitLength) {
  FoldedLine line = plainLine(lineStart);
  int32_t hit = wordSequence(line, static_cast<int32_t>(text - lineStart), term, hitLength);
  return hit >= 0 ? lineStart + hit : nullptr;
}

const char* findTerm(uint8_t marks, const char* lineStart, const char* text, const char* term,
                     int32_t* hitLength) {
  FoldedLine line = plainLine(lineStart);
  int32_t hit = termAt(marks, line, static_cast<int32_t>(text - lineStart), term, hitLength);
  return hit >= 0 ? lineStart + hit : nullptr;
}

bool findQueryAnchor(const SearchQuery& query, const FoldTable& fold, QueryAnchor* anchor) {
  *anchor = QueryAnchor{};
  const uint32_t count = query.termCount;
  if (count == 0 || (query.kindMask & (1u << SearchQuery::kAlternative)) != 0 ||
      (query.kinds[0] & 0x0F) != SearchQuery::kMust)
    return false;
  const unsigned char tabAs = static_cast<unsigned char>(query.tabUsed ? '\t' : ' ');
  int best = 1 << 30;
  // The first chain: a line that lacks one of its terms fails the query, whatever follows.
  for (uint32_t i = 0; i < count && (query.kinds[i] & 0x0F) == SearchQuery::kMust; ++i) {
    const char* term = query.terms[i];
    const uint8_t marks = query.kinds[i] & 0xF0;
    // A WORD term with pieces need not stand in the line as it is written.
    if ((marks & SearchQuery::kWholeWords) && std::strchr(term, '*')) continue;
    const int32_t m = static_cast<int32_t>(std::strlen(term));
    if (m == 0) continue;
    // Its two rarest characters that a scan can look for.
    int weight[2] = {1 << 30, 1 << 30};
    int32_t at[2] = {-1, -1};
    unsigned char raw[2][4] = {};
    uint8_t forms[2] = {};
    for (int32_t k = 0; k < m; ++k) {
      unsigned char f = static_cast<unsigned char>(term[k]);
      if (f == tabAs || f == '\t') continue;
      unsigned char r[4];
      uint8_t n = 0;
      int w = foldedWeight(fold.map, f, r, &n);
      if (n == 0) continue;
      int slot = w < weight[0] ? 0 : w < weight[1] ? 1 : -1;
      if (slot < 0) continue;
      if (slot == 0) {
        weight[1] = weight[0];
        at[1] = at[0];
        forms[1] = forms[0];
        std::memcpy(raw[1], raw[0], 4);
      }
      weight[slot] = w;
      at[slot] = k;
      forms[slot] = n;
      std::memcpy(raw[slot], r, 4);
    }
    if (at[0] < 0) continue;
    if (at[1] < 0) {
      at[1] = at[0];
      forms[1] = forms[0];
      std::memcpy(raw[1], raw[0], 4);
      weight[1] = 1000;
    }
    // Both characters must stand: the rarer the pair, the fewer places are tried.
    int score = weight[0] * weight[1] / 1000;
    if (score >= best) continue;
    best = score;
    anchor->term = term;
    anchor->length = m;
    for (int j = 0; j < 2; ++j) {
      anchor->position[j] = at[j];
      anchor->count[j] = forms[j];
      std::memcpy(anchor->raw[j], raw[j], 4);
    }
  }
  if (!anchor->term) return false;
  anchor->map = fold.map;
  anchor->tabAs = tabAs;
  return true;
}

int64_t nextAnchorHit(const QueryAnchor& anchor, const char* data, int64_t from, int64_t end) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  const int32_t reach = std::max(anchor.position[0], anchor.position[1]) + 16;
  // Whole groups while both vectors stay below end; the rest place by place.
  int64_t stop = end - reach + 1;
  int64_t i = from;
  if (i < stop) {
    unsigned char bits[2], wanted[2];
    int64_t hit;
    int64_t resume = i + (stop - i + 15) / 16 * 16;
    if (formsByBit(anchor.count[0], anchor.raw[0], &bits[0], &wanted[0]) &&
        formsByBit(anchor.count[1], anchor.raw[1], &bits[1], &wanted[1])) {
      hit = anchorGroupsByBits(anchor, s, i, stop, end, bits, wanted, &resume);
    } else if (anchor.count[0] <= 2 && anchor.count[1] <= 2) {
      hit = anchorGroups<2>(anchor, s, i, stop, end);
    } else {
      hit = anchorGroups<4>(anchor, s, i, stop, end);
    }
    if (hit != -2) return hit;
    i = resume;
  }
  for (; i < end; ++i) {
    if (termStandsAt(anchor, s, i)) return i;
  }
  return -1;
}

bool logBadTermKind(const MatchContext& context, char* text, size_t size) {
  if (size > 0) text[0] = 0;
  if (context.badKindTerm < 0) return false;
  std::snprintf(text, size, "int. error #950, %lu @%lu", static_cast<unsigned long>(context.badKind),
                static_cast<unsigned long>(context.badKindTerm));
  logMessage("%s", text);
  return true;
}

bool matchQuery(MatchContext& context, const char* line, uint32_t attr, const SearchQuery& query,
                const FoldTable& fold, int32_t* hitStart, int32_t* hitLength, int32_t startOffset) {
  // Prefilter: lines that carry signature bits but lack one the must-terms need.
  if (prefilterRejects(query, attr)) return false;

  const FoldedLine text{reinterpret_cast<const unsigned char*>(line), kMatchBufferChars - 1, fold.map,
                        static_cast<unsigned char>(query.tabUsed ? '\t' : ' '), &context};
  if (startOffset < 0) startOffset = 0;
  if (startOffset > 0 && startOffset >= text.length()) return false;

  const int32_t a = startOffset;
  const uint32_t count = query.termCount;
  bool satisfied = false;
  // The term before was excluded, or a must-term that a star joined to one: a must-term behind
  // it is needed on every line the query selects, beside the chains before the NOT.
  bool joinedToExcluded = false;
  bool firstIsExcluded = count > 0 && (query.kinds[0] & 0x0F) == SearchQuery::kExcluded;
  if (firstIsExcluded) satisfied = true;
  int32_t spanStart = -1, chainHit = -1, chainLength = 0;
  int32_t sequencePosition = 0;  // behind a, like every position of this loop but the span
  const bool nearOn = query.nearDistance > 0;

  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t kind = query.kinds[i];
    const uint8_t low = kind & 0x0F, marks = kind & 0xF0;
    const char* term = query.terms[i];
    int32_t v = 0;
    const bool required = low == SearchQuery::kMust && joinedToExcluded;
    joinedToExcluded = low == SearchQuery::kExcluded || required;
    if (satisfied && low == SearchQuery::kAlternative) continue;
    if (low == 0 || low > 3) {
      context.badKindTerm = static_cast<int32_t>(i);
      context.badKind = low;
      return false;
    }

    int32_t h = -1;
    if (marks & (SearchQuery::kAtLineStart | SearchQuery::kAtLineEnd)) {
      int32_t m = static_cast<int32_t>(std::strlen(term));
      if (a != 0) {
        h = -1;
      } else if (marks == SearchQuery::kAtLineStart) {
        if (text.equalsAt(0, term, m)) h = 0;
      } else if (marks == SearchQuery::kAtLineEnd) {
        // The true line end: with or without the blank that the snap intake puts behind a line.
        int32_t n = text.length();
        int32_t p = n - m;
        if (text.equalsAt(p, term, m)) {
          h = p;
        } else if (n > 0 && text.at(n - 1) == ' ' && text.equalsAt(p - 1, term, m)) {
          h = p - 1;
        }
      }
    } else if (context.sequenceMode && low == SearchQuery::kMust) {
      h = termAt(marks, text, a + sequencePosition, term, &v);
    } else {
      h = text.find(a, term, static_cast<int32_t>(std::strlen(term)));
    }

    if (h < 0) {
      // Not found, an excluded term leaves the line as it was; the terms behind it still count.
      if (low == SearchQuery::kExcluded) continue;
      if (required) return false;
      // Without alternatives nothing behind a failed chain can satisfy the line: excluded
      // terms only ever refuse it.
      if (!satisfied && (query.kindMask & (1u << SearchQuery::kAlternative)) == 0) return false;
      if (!satisfied) {
        spanStart = chainHit = -1;
        chainLength = 0;
      }
      if ((query.kindMask & 0x0C) == 0) return false;
      while (i + 1 < count && (query.kinds[i + 1] & 0x0F) == SearchQuery::kMust) ++i;
      continue;
    }
    if (low == SearchQuery::kExcluded) return false;  // found anywhere, it refuses the line
    bool prevSatisfied = satisfied;
    // A required term satisfies nothing by itself: the chains before the NOT still decide.
    bool endsChain = i + 1 == count || (query.kinds[i + 1] & 0x0F) != SearchQuery::kMust;
    if (endsChain && !required) satisfied = true;
    if (v == 0) v = static_cast<int32_t>(std::strlen(term));
    if (!nearOn && prevSatisfied) {
      if (h >= a) sequencePosition = h - a + v;
      continue;
    }
    if (spanStart < 0 || h < spanStart) spanStart = h;
    if (context.sequenceMode && chainHit >= 0 && h < chainHit + chainLength) return false;
    if (chainHit < 0 || h + v > chainHit + chainLength) {
      chainHit = h;
      chainLength = v;
      sequencePosition = h - a + v;
    }
  }

  int32_t span = 0;
  if (spanStart >= 0 && chainHit >= 0) span = chainHit + chainLength - spanStart;
  if (span <= 0) return satisfied && firstIsExcluded;
  if (hitStart) *hitStart = spanStart;
  if (hitLength) *hitLength = span;
  return satisfied;
}
