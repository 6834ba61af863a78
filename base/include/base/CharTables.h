// base/CharTables.h - separator and word character flags of the active code page.
#pragma once

// Every character 1..255 that is neither a letter nor a digit of the active code page.
struct SeparatorChars {
  unsigned char flags[256] = {};
  void init();
  bool is(unsigned char c) const { return flags[c] != 0; }
};

// Every letter and digit of the active code page, and '_'.
struct WordChars {
  unsigned char flags[256] = {};
  void init();
  bool is(unsigned char c) const { return flags[c] != 0; }
};

// The separator and word characters of the run.
struct CharTableSet {
  SeparatorChars separatorChars{};
  WordChars wordChars{};
};
extern CharTableSet charTables;
