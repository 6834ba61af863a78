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
