// search/MaskParser.cpp - find and path masks into SearchQuery records.
#include "search/SearchQuery.h"

#include <climits>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"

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

namespace {

// What a parse carries from one term to the next.
struct MaskScan {
  SearchQuery* query;   // the query being filled
  const char* work;     // start of the mask in the work buffer
  bool pathMask;        // " AND " offers an alternative
  bool ops;             // operators are read
  bool starMode;        // "*" joins terms
  bool notSeen;         // an excluded term came before
};

// An operator found by the scan.
struct MaskOperator {
  int length = 0;                  // characters it takes, modifier included
  uint8_t nextKind = 0;            // kind of the term behind it
  bool swallowStar = false;        // a single "*" right behind it belongs to it
  bool modifierMayFollow = false;  // a line or word modifier may follow it
  const char* refused = nullptr;   // the message when it is not allowed here
};

// " NEAR" followed by at most 10 digits and a blank: the NEAR operator, its distance set in the
// query (100 without digits, saturating).
bool nearAt(MaskScan& scan, const char* r, MaskOperator* op) {
  if (!at(r, " NEAR")) return false;
  int digits = 0;
  while (digits < 10 && r[5 + digits] >= '0' && r[5 + digits] <= '9') ++digits;
  if (r[5 + digits] != ' ') return false;
  if (scan.notSeen) op->refused = "NEAR after NOT is not allowed in search";
  int64_t value = 0;
  for (int d = 0; d < digits; ++d) {
    value = value * 10 + (r[5 + d] - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // saturates, never wraps
  }
  scan.query->nearDistance = digits > 0 ? static_cast<int32_t>(value) : 100;
  op->length = 5 + digits + 1;
  op->nextKind = SearchQuery::kAlternative;
  scan.starMode = scan.ops;
  op->modifierMayFollow = true;
  return true;
}

// An operator that excludes the term behind it.
void excludingOperator(MaskScan& scan, int length, MaskOperator* op) {
  op->length = length;
  op->nextKind = SearchQuery::kExcluded;
  scan.notSeen = true;
  scan.starMode = scan.ops;
  op->swallowStar = op->modifierMayFollow = true;
}

// An operator that offers or adds a term; refused behind an excluded term.
void joiningOperator(MaskScan& scan, int length, uint8_t kind, const char* refusal,
                     MaskOperator* op) {
  if (scan.notSeen) op->refused = refusal;
  op->length = length;
  op->nextKind = kind;
  scan.starMode = scan.ops;
  op->modifierMayFollow = true;
}

// A keyword that only the very start of the mask holds.
bool leadingKeywordAt(MaskScan& scan, const char* r, MaskOperator* op) {
  if (r != scan.work) return false;
  if (at(r, "LSTART ") || at(r, "LS ")) {
    op->length = at(r, "LSTART ") ? 7 : 3;
    op->nextKind = SearchQuery::kMust | SearchQuery::kAtLineStart;
  } else if (at(r, "LEND ")) {
    op->length = 5;
    op->nextKind = SearchQuery::kMust | SearchQuery::kAtLineEnd;
  } else if (at(r, "WORD ")) {
    op->length = 5;
    op->nextKind = SearchQuery::kMust | SearchQuery::kWholeWords;
    scan.starMode = false;
  } else if (at(r, "NOT ")) {
    op->length = 4;
    op->nextKind = SearchQuery::kExcluded;
    scan.notSeen = true;
    op->modifierMayFollow = true;
  } else {
    return false;
  }
  return true;
}

// The operator rules at r, in their order; false when none starts there.
bool operatorAt(MaskScan& scan, const char* r, MaskOperator* op) {
  if (scan.starMode && r[0] == '*') {
    // A star joins must-terms; behind an excluded term it joins one that every selected line
    // needs.
    op->length = 1;
    op->nextKind = SearchQuery::kMust;
    op->modifierMayFollow = true;
    return true;
  }
  if (!scan.ops) return false;
  if (at(r, " AND NOT ")) {
    excludingOperator(scan, 9, op);
  } else if (at(r, " OR NOT ")) {
    excludingOperator(scan, 8, op);
  } else if (at(r, " AND ")) {
    joiningOperator(scan, 5, scan.pathMask ? SearchQuery::kAlternative : SearchQuery::kMust,
                    "AND after NOT is not allowed in search", op);
  } else if (at(r, " OR ")) {
    joiningOperator(scan, 4, SearchQuery::kAlternative, "OR after NOT is not allowed in search", op);
    op->swallowStar = true;
  } else if (at(r, " ALT ")) {
    joiningOperator(scan, 5, SearchQuery::kAlternative, "ALT after NOT is not allowed in search",
                    op);
    scan.query->altUsed = 1;
    op->swallowStar = true;
  } else if (nearAt(scan, r, op)) {
    // the distance, the kind and the length are set
  } else if (at(r, " NOT ")) {
    excludingOperator(scan, 5, op);
  } else {
    return leadingKeywordAt(scan, r, op);
  }
  return true;
}

// The star an operator swallows, then a line or word modifier right behind it.
void extendOperator(MaskScan& scan, const char* r, MaskOperator* op) {
  if (op->swallowStar && r[op->length] == '*' && r[op->length + 1] != '*') ++op->length;
  if (!op->modifierMayFollow || !scan.ops) return;
  const char* behind = r + op->length;
  if (at(behind, "LSTART ")) {
    op->nextKind |= SearchQuery::kAtLineStart;
    op->length += 7;
  } else if (at(behind, "LS ")) {
    op->nextKind |= SearchQuery::kAtLineStart;
    op->length += 3;
  } else if (at(behind, "LEND ")) {
    op->nextKind |= SearchQuery::kAtLineEnd;
    op->length += 5;
  } else if (at(behind, "WORD ")) {
    op->nextKind |= SearchQuery::kWholeWords;
    op->length += 5;
    scan.starMode = false;
  }
}

// Scans from p for the next operator: its position, or the terminator's when there is none.
char* scanToOperator(MaskScan& scan, char* p, MaskOperator* op) {
  for (char* r = p; *r; ++r) {
    if (scan.starMode && r[0] == '*' && r[1] == '*') {
      ++r;  // both stars stay in the term for now
      continue;
    }
    if (!operatorAt(scan, r, op)) continue;
    extendOperator(scan, r, op);
    return r;
  }
  return p + std::strlen(p);
}

// Stores the term from p to its terminator in the next slot with the kind pending before it.
void storeTerm(MaskScan& scan, const char* p, uint8_t kind, const FoldTable& fold) {
  SearchQuery* query = scan.query;
  char* slot = query->terms[query->termCount];
  copyString(slot, p, SearchQuery::kTermChars + 1);
  if (scan.ops) rewriteSlot(slot, p == scan.work, query);
  foldString(fold, slot);
  query->kinds[query->termCount] = kind;
  query->kindMask |= 1u << (kind & 0x0F);
  ++query->termCount;
}

// The query's terms and figures cleared for a new parse.
void clearQueryTerms(SearchQuery* query) {
  std::memset(query->terms, 0, sizeof query->terms);
  std::memset(query->kinds, 0, sizeof query->kinds);
  query->termCount = 0;
  query->kindMask = 0;
  query->tabUsed = 0;
  query->altUsed = 0;
  query->nearDistance = 0;
}

// A query without alternative terms can reject lines by their signature first.
void setPrefilter(SearchQuery* query, const FoldTable& fold) {
  bool alternatives = (query->kindMask & ~0x0Au) != 0;
  query->prefilter = alternatives ? 0 : 1;
  query->signature = alternatives ? 0 : querySignature(*query, fold);
}

}  // namespace

int parseSearchMask(const char* mask, bool pathMask, SearchQuery* query, const FoldTable& fold,
                    bool operators, char* work, MaskError* error) {
  copyString(work, mask ? mask : "", kParseBufferChars + 1);
  clearQueryTerms(query);
  if (error) *error = MaskError{};
  MaskScan scan{query, work, pathMask, operators, operators, false};
  uint8_t pending = SearchQuery::kMust;
  char* p = work;
  int result = 0;
  while (*p) {
    if (query->termCount == SearchQuery::kMaxTerms) {
      logError(0, "too many operators in search expression");
      logMessage("[error] ignoring: \"%s\"", p);
      break;
    }
    MaskOperator op;
    char* r = scanToOperator(scan, p, &op);
    if (op.refused) {
      if (error) {
        error->message = op.refused;
        error->rest = r;
      }
      result = 1;
    }
    // Cut and store the term before the operator; an empty term drops the kind pending before it.
    bool foundOperator = *r != 0;
    char* next = foundOperator ? r + op.length : r;
    char saved = *r;
    *r = 0;
    if (r > p) storeTerm(scan, p, pending, fold);
    if (result != 0) {
      *r = saved;  // the rest of the mask stays readable for the report
      break;
    }
    if (foundOperator) pending = op.nextKind;
    p = next;
  }
  setPrefilter(query, fold);
  return result;
}
