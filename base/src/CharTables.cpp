// base/CharTables.cpp - separator and word character flags.
#include "base/CharTables.h"

#include "base/CaseMap.h"

// Derives separator and word flags for byte values from isAlnumChar; character 0 is neither, and
// "_" joins words.
CharTableSet charTables;

void SeparatorChars::init() {
  flags[0] = 0;
  for (int c = 1; c < 256; ++c) flags[c] = isAlnumChar(c) ? 0 : 1;
}

void WordChars::init() {
  flags[0] = 0;
  for (int c = 1; c < 256; ++c) flags[c] = (isAlnumChar(c) || c == '_') ? 1 : 0;
}
