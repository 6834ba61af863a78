// search/MaskParser.cpp - find and path masks into SearchQuery records.
#include <climits>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "search/SearchQuery.h"

namespace {

bool at(const char* r, const char* word) { return std::strncmp(r, word, std::strlen(word)) == 0; }

// Replaces every occurrence of from by to (not longer) in text, scanning on behind each
// replacement.
void replaceAll(char* text, const char* from, const char* to) {
  size_t fromLength = std::strlen(from), toLength = std::strlen(to);
  char* p = text;
  while ((p = std::strstr(p, from))) {
    std::memmove(p + toLength, p + fromLength, std::strlen(p + fromLength) + 1);
    std::memcpy(p, to, toLength);
    p += toLength;
  }
}

// The escaped form of a keyword (" \\AND " for " AND ") loses its backslash.
constexpr const char* kEscapedKeywords[] = {" AND ", " OR ", " NOT ", " TAB ", " LS ", " LSTART ", " LEND ", " WORD "};
constexpr const char* kLeadingEscapes[] = {"NOT ", "TAB ", "LS ", "LSTART ", "LEND ", "WORD "};

// Rewrites a stored slot as operators allow: "TAB " forms to TABs, the leading escape, escaped
// keywords, "**" to "*". TABs are placed before the escapes are removed, so that an escaped
// "\TAB " stays the literal text "TAB ".
void rewriteSlot(char* slot, bool atMaskStart, SearchQuery* query) {
  if (strBegins(slot, "TAB ")) {
    slot[0] = '\t';
    std::memmove(slot + 1, slot + 4, std::strlen(slot + 4) + 1);
    query->tabUsed = 1;
  }
  if (std::strstr(slot, " TAB ")) {
    replaceAll(slot, " TAB ", "\t");
    query->tabUsed = 1;
  }
  if (atMaskStart && slot[0] == '\\') {
    for (const char* keyword : kLeadingEscapes) {
      if (at(slot + 1, keyword)) {
        std::memmove(slot, slot + 1, std::strlen(slot));
        break;
      }
    }
  }
  for (const char* keyword : kEscapedKeywords) {
    char escaped[16];
    escaped[0] = ' ';
    escaped[1] = '\\';
    copyString(escaped + 2, keyword + 1, sizeof escaped - 2);
    replaceAll(slot, escaped, keyword);
  }
  replaceAll(slot, "**", "*");
}

}  // namespace

uint32_t querySignature(const SearchQuery& query, const FoldTable& fold) {
  // bits[f]: what every raw character that reads as f in the matcher's folded line carries.
  uint32_t bits[256];
  bool reached[256] = {};
  for (uint32_t& b : bits) b = 0xFFFFFFFFu;
  for (int c = 0; c < 256; ++c) {
    unsigned char f = fold.map[c];
    if (f == '\t' && !query.tabUsed) f = ' ';
    bits[f] &= codePage.signatureBits[c];
    reached[f] = true;
  }
  for (int f = 0; f < 256; ++f) {
    if (!reached[f]) bits[f] = 0;
  }
  uint32_t signature = 0;
  for (uint32_t i = 0; i < query.termCount; ++i) {
    if ((query.kinds[i] & 0x0F) != SearchQuery::kMust) continue;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(query.terms[i]); *p; ++p) {
      signature |= bits[*p];
    }
  }
  return signature;
}

int parseSearchMask(const char* mask, bool pathMask, SearchQuery* query, const FoldTable& fold,
                    bool operators, char* work, MaskError* error) {
  copyString(work, mask ? mask : "", kParseBufferChars + 1);
  std::memset(query->terms, 0, sizeof query->terms);
  std::memset(query->kinds, 0, sizeof query->kinds);
  query->termCount = 0;
  query->kindMask = 0;
  query->tabUsed = 0;
  query->altUsed = 0;
  query->nearDistance = 0;
  if (error) *error = MaskError{};

  const bool ops = operators;
  bool starMode = ops;
  bool notSeen = false;
  uint8_t pending = SearchQuery::kMust;
  char* p = work;
  int result = 0;

  while (*p && result == 0) {
    if (query->termCount == SearchQuery::kMaxTerms) {
      logError(0, "too many operators in search expression");
      logMessage("[error] ignoring: \"%s\"", p);
      break;
    }
    // Scan for the next operator; the term is the text before it.
    char* r = p;
    int opLength = 0;
    uint8_t nextKind = 0;
    bool modifierMayFollow = false;
    const char* refused = nullptr;
    while (*r) {
      bool swallowStar = false;
      if (starMode && r[0] == '*' && r[1] == '*') {
        r += 2;
        continue;
      }
      if (starMode && r[0] == '*') {
        // A star joins must-terms; behind an excluded term it joins one that every selected
        // line needs.
        opLength = 1;
        nextKind = SearchQuery::kMust;
        modifierMayFollow = true;
      } else if (ops && at(r, " AND NOT ")) {
        opLength = 9;
        nextKind = SearchQuery::kExcluded;
        notSeen = true;
        starMode = ops;
        swallowStar = modifierMayFollow = true;
      } else if (ops && at(r, " OR NOT ")) {
        opLength = 8;
        nextKind = SearchQuery::kExcluded;
        notSeen = true;
        starMode = ops;
        swallowStar = modifierMayFollow = true;
      } else if (ops && at(r, " AND ")) {
        if (notSeen) refused = "AND after NOT is not allowed in search";
        opLength = 5;
        nextKind = pathMask ? SearchQuery::kAlternative : SearchQuery::kMust;
        starMode = ops;
        modifierMayFollow = true;
      } else if (ops && at(r, " OR ")) {
        if (notSeen) refused = "OR after NOT is not allowed in search";
        opLength = 4;
        nextKind = SearchQuery::kAlternative;
        starMode = ops;
        swallowStar = modifierMayFollow = true;
      } else if (ops && at(r, " ALT ")) {
        if (notSeen) refused = "ALT after NOT is not allowed in search";
        opLength = 5;
        nextKind = SearchQuery::kAlternative;
        starMode = ops;
        query->altUsed = 1;
        swallowStar = modifierMayFollow = true;
      } else if (ops && at(r, " NEAR") && [&] {
                   int digits = 0;
                   while (digits < 10 && r[5 + digits] >= '0' && r[5 + digits] <= '9') ++digits;
                   if (r[5 + digits] != ' ') return false;
                   if (notSeen) refused = "NEAR after NOT is not allowed in search";
                   int64_t value = 0;
                   for (int d = 0; d < digits; ++d) {
                     value = value * 10 + (r[5 + d] - '0');
                     if (value > INT32_MAX) value = INT32_MAX;  // saturates, never wraps
                   }
                   query->nearDistance = digits > 0 ? static_cast<int32_t>(value) : 100;
                   opLength = 5 + digits + 1;
                   return true;
                 }()) {
        nextKind = SearchQuery::kAlternative;
        starMode = ops;
        modifierMayFollow = true;
      } else if (ops && at(r, " NOT ")) {
        opLength = 5;
        nextKind = SearchQuery::kExcluded;
        notSeen = true;
        starMode = ops;
        swallowStar = modifierMayFollow = true;
      } else if (ops && r == work && (at(r, "LSTART ") || at(r, "LS "))) {
        opLength = at(r, "LSTART ") ? 7 : 3;
        nextKind = SearchQuery::kMust | SearchQuery::kAtLineStart;
      } else if (ops && r == work && at(r, "LEND ")) {
        opLength = 5;
        nextKind = SearchQuery::kMust | SearchQuery::kAtLineEnd;
      } else if (ops && r == work && at(r, "WORD ")) {
        opLength = 5;
        nextKind = SearchQuery::kMust | SearchQuery::kWholeWords;
        starMode = false;
      } else if (ops && r == work && at(r, "NOT ")) {
        opLength = 4;
        nextKind = SearchQuery::kExcluded;
        notSeen = true;
        modifierMayFollow = true;
      } else {
        ++r;
        continue;
      }
      if (swallowStar && r[opLength] == '*' && r[opLength + 1] != '*') ++opLength;
      if (modifierMayFollow && ops) {
        const char* behind = r + opLength;
        if (at(behind, "LSTART ")) {
          nextKind |= SearchQuery::kAtLineStart;
          opLength += 7;
        } else if (at(behind, "LS ")) {
          nextKind |= SearchQuery::kAtLineStart;
          opLength += 3;
        } else if (at(behind, "LEND ")) {
          nextKind |= SearchQuery::kAtLineEnd;
          opLength += 5;
        } else if (at(behind, "WORD ")) {
          nextKind |= SearchQuery::kWholeWords;
          opLength += 5;
          starMode = false;
        }
      }
      break;
    }
    if (refused) {
      if (error) {
        error->message = refused;
        error->rest = r;
      }
      result = 1;
    }
    // Cut and store the term before the operator; an empty term drops the kind pending before it.
    bool foundOperator = *r != 0;
    char* next = foundOperator ? r + opLength : r;
    char saved = *r;
    *r = 0;
    if (r > p) {
      char* slot = query->terms[query->termCount];
      copyString(slot, p, SearchQuery::kTermChars + 1);
      if (ops) rewriteSlot(slot, p == work, query);
      foldString(fold, slot);
      query->kinds[query->termCount] = pending;
      query->kindMask |= 1u << (pending & 0x0F);
      ++query->termCount;
    }
    if (result != 0) {
      *r = saved;  // the rest of the mask stays readable for the report
      break;
    }
    if (foundOperator) pending = nextKind;
    p = next;
  }

  bool alternatives = (query->kindMask & ~0x0Au) != 0;
  query->prefilter = alternatives ? 0 : 1;
  query->signature = alternatives ? 0 : querySignature(*query, fold);
  return result;
}
