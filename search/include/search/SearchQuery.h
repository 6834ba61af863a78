// search/SearchQuery.h - a parsed find or path mask: folded terms with their kinds and marks.
#pragma once

#include <cstdint>
#include <type_traits>

// A whole query is copied byte for byte together with the view state that holds it.
struct SearchQuery {
  static constexpr int kMaskChars = 304;    // find mask text
  static constexpr int kMaxTerms = 30;      // slots that a parse fills at most
  static constexpr int kTermSlots = 34;     // slots of the record
  static constexpr int kTermChars = 300;    // characters of one term
  static constexpr int kTermSlotSize = 310; // bytes of one term slot

  // Low four bits of a kind byte.
  static constexpr uint8_t kMust = 1;
  static constexpr uint8_t kAlternative = 2;
  static constexpr uint8_t kExcluded = 3;
  // Marks of a kind byte.
  static constexpr uint8_t kAtLineStart = 0x80;
  static constexpr uint8_t kAtLineEnd = 0x40;
  static constexpr uint8_t kWholeWords = 0x20;

  uint8_t caseSensitive = 0;              // the view's case switch; a parse leaves it alone
  uint8_t prefilter = 0;                  // the signature prefilter may be used
  uint8_t tabUsed = 0;                    // a term holds a TAB written as "TAB "
  uint8_t altUsed = 0;                    // the mask used " ALT "
  int32_t nearDistance = 0;               // distance of the last " NEAR"; 0 without one
  char maskText[kMaskChars + 1] = {};     // the find mask as typed (find query only)
  char terms[kTermSlots][kTermSlotSize] = {}; // folded term texts
  uint8_t kinds[kTermSlots] = {};         // kind and marks of each term
  uint32_t termCount = 0;                 // filled slots, 0..30
  uint32_t kindMask = 0;                  // bit k set when some term's low four bits are k
  uint32_t signature = 0;                 // OR of the must-terms' signatures with prefilter, else 0
};

static_assert(std::is_trivially_copyable_v<SearchQuery>);

struct FoldTable;

// A syntax error of a parse: the message and the rest of the mask from the offending operator on
// (a pointer into the work buffer).
struct MaskError {
  const char* message = nullptr;
  const char* rest = nullptr;
};

constexpr int kParseBufferChars = 4096; // the work buffer holds this many characters and a NUL

// Parses mask into query with the fold table: operators (when allowed), keywords, escapes, "*"
// sequences and "TAB ". caseSensitive and maskText are left alone. work holds at least 4097
// characters. 0; 1 with error set for an operator that is not allowed after NOT (the terms before
// it stay); more than 30 terms are logged here and keep the first 30 (result 0).
int parseSearchMask(const char* mask, bool pathMask, SearchQuery* query, const FoldTable& fold,
                    bool operators, char* work, MaskError* error);
// The signature the must-terms of a parsed query ask of a raw line: for each folded character the
// bits that every raw character folding to it carries (a TAB counts as a blank unless the query
// uses TAB), so the prefilter never rejects a line the matcher would accept.
uint32_t querySignature(const SearchQuery& query, const FoldTable& fold);
