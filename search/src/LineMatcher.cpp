// search/LineMatcher.cpp - the innermost loop of every search.
#include "search/LineMatcher.h"

#include <cstring>

#include "base/MessageLog.h"
#include "config/WordChars.h"
#include "search/FoldTable.h"
#include "search/SearchQuery.h"

namespace {
constexpr int kMaxSequenceDepth = 20;
constexpr int kMaxPieceChars = 90;

bool wordChar(const char* p) { return isWordChar(static_cast<unsigned char>(*p)); }
}  // namespace

const char* findSubstring(const char* text, const char* term, size_t n) {
  if (n == 0) return text;
  const char first = term[0];
  for (const char* p = text; *p; ++p) {
    if (*p != first) continue;
    size_t k = 1;
    while (k < n && p[k] == term[k]) ++k;
    if (k == n) return p;
  }
  return nullptr;
}

const char* matchWordSequenceAt(const char* position, const char* term, const char** furthestEnd,
                                int depth) {
  if (depth > kMaxSequenceDepth) {
    logError(0, "too many elements in search expression");
    return nullptr;
  }
  size_t n = 0;
  while (term[n] && term[n] != '*' && n < kMaxPieceChars) ++n;
  const char* piece;
  if (depth == 0) {
    if (std::strncmp(position, term, n) != 0) return nullptr;
    piece = position;
  } else {
    piece = findSubstring(position, term, n);
    if (!piece) return nullptr;
    for (const char* q = position; q < piece; ++q) {
      if (!wordChar(q)) return nullptr;
    }
  }
  const char* pieceEnd = piece + n;
  if (pieceEnd > *furthestEnd) *furthestEnd = pieceEnd;
  if (term[n] == 0) return wordChar(pieceEnd) ? nullptr : position;
  if (term[n] == '*') {
    return matchWordSequenceAt(pieceEnd, term + n + 1, furthestEnd, depth + 1) ? position : nullptr;
  }
  logError(0, "int. #219191851\n");
  return nullptr;
}

const char* findWordSequence(const char* lineStart, const char* text, const char* term,
                             int32_t* hitLength) {
  const char* furthest = text;
  for (const char* q = text; *q; ++q) {
    // A word start is judged in the whole line: a search that begins inside a word does not make
    // the rest of that word a word.
    bool wordStart = q == lineStart || !wordChar(q - 1);
    if (!wordStart || !wordChar(q)) continue;
    if (matchWordSequenceAt(q, term, &furthest, 0)) {
      *hitLength = static_cast<int32_t>(furthest - q);
      return q;
    }
  }
  return nullptr;
}

const char* findTerm(uint8_t marks, const char* lineStart, const char* text, const char* term,
                     int32_t* hitLength) {
  *hitLength = 0;
  size_t n = std::strlen(term);
  if (marks == SearchQuery::kWholeWords) {
    if (std::strchr(term, '*') || findSubstring(text, term, n))
      return findWordSequence(lineStart, text, term, hitLength);
    return nullptr;
  }
  const char* hit = findSubstring(text, term, n);
  if (hit) *hitLength = static_cast<int32_t>(n);
  return hit;
}

bool matchQuery(MatchContext& context, const char* line, uint32_t attr, const SearchQuery& query,
                const FoldTable& fold, int32_t* hitStart, int32_t* hitLength, int32_t startOffset) {
  // Prefilter: lines that carry signature bits but lack one the must-terms need.
  if (query.prefilter && (attr & 0xFFFFFF00u) && (attr & query.signature) != query.signature) return false;

  char* buffer = context.buffer;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(line);
  int32_t length = 0;
  const unsigned char* map = fold.map;
  if (query.tabUsed) {
    while (length < kMatchBufferChars - 1 && in[length]) {
      buffer[length] = static_cast<char>(map[in[length]]);
      ++length;
    }
  } else {
    while (length < kMatchBufferChars - 1 && in[length]) {
      unsigned char c = map[in[length]];
      buffer[length] = static_cast<char>(c == '\t' ? ' ' : c);
      ++length;
    }
  }
  buffer[length] = 0;
  if (startOffset < 0) startOffset = 0;
  if (startOffset > 0 && startOffset >= length) return false;

  const char* text = buffer + startOffset;
  const uint32_t count = query.termCount;
  bool satisfied = false, sawExcluded = false;
  bool firstIsExcluded = count > 0 && (query.kinds[0] & 0x0F) == SearchQuery::kExcluded;
  if (firstIsExcluded) satisfied = true;
  const char* spanStart = nullptr;
  const char* chainHit = nullptr;
  int32_t chainLength = 0;
  int32_t sequencePosition = 0;
  const bool nearOn = query.nearDistance > 0;

  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t kind = query.kinds[i];
    const uint8_t low = kind & 0x0F, marks = kind & 0xF0;
    const char* term = query.terms[i];
    int32_t v = 0;
    if (satisfied && low == SearchQuery::kAlternative) continue;
    if (low == 0 || low > 3) {
      context.badKindTerm = static_cast<int32_t>(i);
      context.badKind = low;
      return false;
    }
    if (low == SearchQuery::kExcluded) sawExcluded = true;

    const char* h = nullptr;
    if (marks & (SearchQuery::kAtLineStart | SearchQuery::kAtLineEnd)) {
      size_t n = std::strlen(term);
      if (startOffset != 0) {
        h = nullptr;
      } else if (marks == SearchQuery::kAtLineStart) {
        if (std::strncmp(buffer, term, n) == 0) h = buffer;
      } else if (marks == SearchQuery::kAtLineEnd) {
        // The true line end: with or without the blank that the snap intake puts behind a line.
        int32_t p = length - static_cast<int32_t>(n);
        if (p >= 0 && std::memcmp(buffer + p, term, n) == 0) {
          h = buffer + p;
        } else if (length > 0 && buffer[length - 1] == ' ' && --p >= 0 &&
                   std::memcmp(buffer + p, term, n) == 0) {
          h = buffer + p;
        }
      }
    } else if (context.sequenceMode && low == SearchQuery::kMust) {
      h = findTerm(marks, buffer, text + sequencePosition, term, &v);
    } else {
      h = findSubstring(text, term, std::strlen(term));
    }

    if (!h) {
      if (!satisfied) {
        spanStart = chainHit = nullptr;
        chainLength = 0;
      }
      if ((query.kindMask & 0x0C) == 0) return false;
      while (i + 1 < count && (query.kinds[i + 1] & 0x0F) == SearchQuery::kMust) ++i;
      continue;
    }
    bool prevSatisfied = satisfied;
    bool endsChain = i + 1 == count || (query.kinds[i + 1] & 0x0F) != SearchQuery::kMust;
    if (endsChain) {
      satisfied = true;
      if (sawExcluded) return false;
    }
    if (v == 0) v = static_cast<int32_t>(std::strlen(term));
    if (!nearOn && (prevSatisfied || low == SearchQuery::kExcluded)) {
      if (h >= text) sequencePosition = static_cast<int32_t>(h - text) + v;
      continue;
    }
    if (!spanStart || h < spanStart) spanStart = h;
    if (context.sequenceMode && chainHit && h < chainHit + chainLength) return false;
    if (!chainHit || h + v > chainHit + chainLength) {
      chainHit = h;
      chainLength = v;
      sequencePosition = static_cast<int32_t>(h - text) + v;
    }
  }

  int32_t start = 0, span = 0;
  if (spanStart && chainHit) {
    start = static_cast<int32_t>(spanStart - buffer);
    span = static_cast<int32_t>(chainHit + chainLength - spanStart);
  }
  if (span <= 0) return satisfied && firstIsExcluded;
  if (hitStart) *hitStart = start;
  if (hitLength) *hitLength = span;
  return satisfied;
}
