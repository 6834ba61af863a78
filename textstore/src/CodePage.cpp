// textstore/CodePage.cpp - code page groups, signature bits and fold tables.
#include "textstore/CodePage.h"

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "textstore/FoldTable.h"

// Turns lists of related characters into two kinds of lookup table for the selected code page.
// CodePage::select picks a group list and derives from it one signature bit per byte value, then
// the combined bits of every byte pair. buildFoldTable walks the same list through forEachGroup to
// map each byte to the one it is compared as. Fold tables hold plain byte values of the page
// selected when they were built, so after another select they must be built again to match it.
CodePage codePage;

// Letter group: id, lower base, upper base, (lower, upper) variant pairs, 0.
// Punctuation group (ids 22, 23): id, base, base, single variants, 0.
const unsigned char kWesternGroups[] = {
    0,  0x61, 0x41, 0xE0, 0xC0, 0xE1, 0xC1, 0xE2, 0xC2, 0xE3, 0xC3, 0xE4, 0xC4, 0xE5, 0xC5, 0xE6, 0xC6, 0,
    1,  0x62, 0x42, 0,
    1,  0x7A, 0x5A, 0x9E, 0x8E, 0,
    2,  0x63, 0x43, 0xE7, 0xC7, 0,
    3,  0x64, 0x44, 0xF0, 0xD0, 0,
    4,  0x65, 0x45, 0xE8, 0xC8, 0xE9, 0xC9, 0xEA, 0xCA, 0xEB, 0xCB, 0,
    5,  0x66, 0x46, 0x83, 0x83, 0,
    6,  0x67, 0x47, 0,
    6,  0x78, 0x58, 0,
    7,  0x68, 0x48, 0,
    8,  0x69, 0x49, 0xEC, 0xCC, 0xED, 0xCD, 0xEE, 0xCE, 0xEF, 0xCF, 0,
    9,  0x6A, 0x4A, 0,
    9,  0x6B, 0x4B, 0,
    10, 0x6C, 0x4C, 0,
    11, 0x6D, 0x4D, 0,
    12, 0x6E, 0x4E, 0xF1, 0xD1, 0,
    13, 0x6F, 0x4F, 0xF2, 0xD2, 0xF3, 0xD3, 0xF4, 0xD4, 0xF5, 0xD5, 0xF6, 0xD6, 0xF8, 0xD8, 0,
    14, 0x70, 0x50, 0,
    15, 0x71, 0x51, 0,
    15, 0x76, 0x56, 0,
    16, 0x72, 0x52, 0,
    17, 0x73, 0x53, 0x9A, 0x8A, 0,
    18, 0x74, 0x54, 0xFE, 0xDE, 0,
    19, 0x75, 0x55, 0xF9, 0xD9, 0xFA, 0xDA, 0xFB, 0xDB, 0xFC, 0xDC, 0,
    20, 0x77, 0x57, 0,
    21, 0x79, 0x59, 0xFD, 0xDD, 0xFF, 0x9F, 0,
    22, 0x22, 0x22, 0x27, 0x60, 0x82, 0x84, 0x8B, 0x91, 0x92, 0x93, 0x94, 0x9B, 0xAB, 0xB4, 0xBB, 0,
    23, 0x2F, 0x2F, 0x5C, 0,
    23, 0x2E, 0x2E, 0x2C, 0,
    0,
};

// Ids and bases are those of the Western list; the letter variants differ. For example 0xB3, 0xA3
// belong to l here, while l has no variants there.
const unsigned char kCentralEuropeanGroups[] = {
    0,  0x61, 0x41, 0xB9, 0xA5, 0xE4, 0xC4, 0xE2, 0xC2, 0xE3, 0xC3, 0xE1, 0xC1, 0,
    1,  0x62, 0x42, 0,
    1,  0x7A, 0x5A, 0xBF, 0xAF, 0x9E, 0x8E, 0x9F, 0x8F, 0,
    2,  0x63, 0x43, 0xE7, 0xC7, 0xE8, 0xC8, 0xE6, 0xC6, 0,
    3,  0x64, 0x44, 0xF0, 0xD0, 0xEF, 0xCF, 0,
    4,  0x65, 0x45, 0xEA, 0xCA, 0xEB, 0xCB, 0xEC, 0xCC, 0xE9, 0xC9, 0,
    5,  0x66, 0x46, 0,
    6,  0x67, 0x47, 0,
    6,  0x78, 0x58, 0,
    7,  0x68, 0x48, 0,
    8,  0x69, 0x49, 0xEE, 0xCE, 0xED, 0xCD, 0,
    9,  0x6A, 0x4A, 0,
    9,  0x6B, 0x4B, 0,
    10, 0x6C, 0x4C, 0xB3, 0xA3, 0xBE, 0xBC, 0xE5, 0xC5, 0,
    11, 0x6D, 0x4D, 0,
    12, 0x6E, 0x4E, 0xF2, 0xD2, 0xF1, 0xD1, 0,
    13, 0x6F, 0x4F, 0xF5, 0xD5, 0xF6, 0xD6, 0xF4, 0xD4, 0xF3, 0xD3, 0,
    14, 0x70, 0x50, 0,
    15, 0x71, 0x51, 0,
    15, 0x76, 0x56, 0,
    16, 0x72, 0x52, 0xF8, 0xD8, 0xE0, 0xC0, 0,
    17, 0x73, 0x53, 0xBA, 0xAA, 0x9A, 0x8A, 0x9C, 0x8C, 0,
    18, 0x74, 0x54, 0xFE, 0xDE, 0x9D, 0x8D, 0,
    19, 0x75, 0x55, 0xF9, 0xD9, 0xFB, 0xDB, 0xFC, 0xDC, 0xFA, 0xDA, 0,
    20, 0x77, 0x57, 0,
    21, 0x79, 0x59, 0xFD, 0xDD, 0,
    22, 0x22, 0x22, 0x27, 0x60, 0x82, 0x84, 0x8B, 0x91, 0x92, 0x93, 0x94, 0x9B, 0xAB, 0xB4, 0xBB, 0,
    23, 0x2F, 0x2F, 0x5C, 0,
    23, 0x2E, 0x2E, 0x2C, 0,
    0,
};

namespace {
constexpr unsigned char kSharpS = 0xDF;
constexpr unsigned char kAsterisk = 0x2A;
// Groups from this id on list single variants, those below it pairs; reading one kind as the other
// would fold the wrong bytes.
constexpr int kPunctuationFirstId = 22;

// One group of a list, as a view over its bytes.
struct Group {
  int id;
  unsigned char base;
  unsigned char otherCase;
  // Points into the group list itself, so the list must outlive the view.
  const unsigned char* variants; // pairs in a letter group, singles in a punctuation group
  int variantBytes;
  bool isLetter() const { return id < kPunctuationFirstId; }
};

// Calls visit(group) for every group of the list.
template <typename Visit>
void forEachGroup(const unsigned char* list, Visit visit) {
  const unsigned char* p = list;
  // The first group has id 0, the same value as the end mark, so it is entered without the test. A
  // list therefore needs at least one group, and no later group may use id 0. Variants cannot
  // contain 0 either, since 0 ends the group.
  for (bool first = true; first || *p; first = false) {
    Group g;
    g.id = *p++;
    g.base = *p++;
    g.otherCase = *p++;
    g.variants = p;
    while (*p) ++p;
    g.variantBytes = static_cast<int>(p - g.variants);
    ++p;
    visit(g);
  }
}
}  // namespace

void CodePage::select(int pageNumber) {
  page = pageNumber;
  // Must come first: the filler loop below takes a zero entry as unassigned, so bits left from an
  // earlier page would count as assigned.
  for (uint32_t& bits : signatureBits) bits = 0;
  groups = kWesternGroups;
  displayName = nullptr;
  if (pageNumber == 1250) {
    groups = kCentralEuropeanGroups;
    displayName = "central europe";
  } else if (pageNumber == 1252) {
    displayName = "western europe";
  }
  if (displayName) {
    logMessage("using codepage %d (%s)", pageNumber, displayName);
  } else {
    logMessage("accent insensitive search may not work");
    logMessage("because codepage %d is not supported.", pageNumber);
  }
  forEachGroup(groups, [this](const Group& g) {
    // Ids 0 to 23 land on bits 8 to 31. Groups with the same id share a bit: b and z, both id 1,
    // get 1 << 9.
    uint32_t bit = 1u << (g.id + 8);
    signatureBits[g.base] = bit;
    signatureBits[g.otherCase] = bit;
    for (int i = 0; i < g.variantBytes; ++i) signatureBits[g.variants[i]] = bit;
  });
  // Bit 25 is that of id 17, so sharp s counts as an s.
  signatureBits[kSharpS] = 1u << 25;
  int k = 17;
  for (int c = 0; c < 256; ++c) {
    // The asterisk keeps 0 and adds nothing to a pair's signature.
    if (c == kAsterisk || signatureBits[c] != 0) continue;
    signatureBits[c] = 1u << (k + 8);
    // Bytes outside the groups are dealt out in turn over the same 24 bits: byte 0 gets bit 25,
    // byte 6 bit 31, byte 7 bit 8.
    k = (k + 1) % 24;
  }
  // Needs the finished single-byte bits. The order of the two bytes does not matter: 0x6261 and
  // 0x6162 both give 0x300.
  for (int pair = 0; pair < 65536; ++pair) signaturePairs[pair] = signatureBits[pair & 0xFF] | signatureBits[pair >> 8];
}

const unsigned char* CodePage::groupTable() const {
  if (groups) return groups;
  // Use without a selected list is logged only once start-up is complete; the Western list serves
  // in either case.
  if (engine.startupComplete) logError(0, "internal #2183101");
  return kWesternGroups;
}

// Example with the Western pair 0xE9, 0xC9 of e: 0xC9 becomes 0x65 when neither case nor accent
// counts, 0xE9 when only accent does, 0x45 when only case does, and stays 0xC9 when both do.
void buildFoldTable(FoldTable& table, bool caseSignificant, bool accentSignificant,
                    bool punctuationSignificant) {
  unsigned char* t = table.map;
  for (int c = 0; c < 256; ++c) t[c] = 0;
  forEachGroup(codePage.groupTable(), [&](const Group& g) {
    t[g.base] = g.base;
    if (g.isLetter()) {
      t[g.otherCase] = caseSignificant ? g.otherCase : g.base;
      for (int i = 0; i + 1 < g.variantBytes; i += 2) {
        unsigned char lower = g.variants[i], upper = g.variants[i + 1];
        if (accentSignificant) {
          t[lower] = lower;
          t[upper] = caseSignificant ? upper : lower;
        } else {
          t[lower] = g.base;
          t[upper] = caseSignificant ? g.otherCase : g.base;
        }
      }
    } else {
      for (int i = 0; i < g.variantBytes; ++i) {
        unsigned char v = g.variants[i];
        t[v] = punctuationSignificant ? v : g.base;
      }
    }
  });
  // Sharp s is in no group, so it needs its own rule; it becomes a lower-case s even when case
  // counts.
  if (!accentSignificant) t[kSharpS] = 's';
  // Zero marks bytes no group has set; they map to themselves. Entry 0 stays 0, so NUL remains the
  // only byte that folds to NUL.
  for (int c = 1; c < 256; ++c) {
    if (t[c] == 0) t[c] = static_cast<unsigned char>(c);
  }
}

// Only case is folded: 0x41 becomes 0x61 and 0xC9 becomes 0xE9, while backslash and slash stay
// distinct.
FoldTable& makeCaseFoldTable(FoldTable& table) {
  buildFoldTable(table, false, true, true);
  return table;
}

void foldString(const FoldTable& table, char* text) {
  // Works in place and keeps the length. The unsigned view matters because a signed char above
  // 0x7F would give a negative index.
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = table.map[*p];
}

