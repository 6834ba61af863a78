// textstore/CodePage.h - the active code page: its letter and punctuation groups and the signature
// bit of every character.
#pragma once

#include <cstdint>

#include "textstore/FoldTable.h"

class CodePage {
public:
  // Chooses the group list and display name for the page, logs the choice and fills the
  // signature bits. Start-up calls it once with the system's ANSI code page.
  void select(int page);
  // The selected group list; the western list before select ran (reported as an internal error
  // once start-up has completed).
  const unsigned char* groupTable() const;
  // OR of the signature bits of the text's characters; 0 for an empty text.
  uint32_t signatureOf(const char* text) const {
    uint32_t bits = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      bits |= signatureBits[*p];
    }
    return bits;
  }

  int32_t page = 0;                     // the number given to select
  const char* displayName = nullptr;    // "western europe", "central europe" or none
  const unsigned char* groups = nullptr;// the group list in use; none until select ran
  uint32_t signatureBits[256] = {};     // one of bits 8..31 per character; "*" has none
  // The signature bits of every two characters, the first in the low byte of the index: a line
  // is signed two bytes a lookup.
  uint32_t signaturePairs[65536] = {};
  // A-Z and the German capitals to lower case (buildUpperTable), whatever page is selected.
  FoldTable germanCaseTable = germanCaseTableOf();
};

extern CodePage codePage;

// The signature of a text under the active code page.
inline uint32_t textSignature(const char* text) { return codePage.signatureOf(text); }

// The group lists: per group its id, base, other case, variant bytes (pairs in letter groups),
// a 0 byte; a further 0 byte ends the list from the second group on.
extern const unsigned char kWesternGroups[];
extern const unsigned char kCentralEuropeanGroups[];
