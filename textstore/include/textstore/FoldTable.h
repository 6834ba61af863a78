// textstore/FoldTable.h - 256-entry tables that give each character its search form.
#pragma once

// Indexed by a character code, giving the character's search form.
struct FoldTable {
  unsigned char map[256];
};

// Fills the table from the active code page's groups under the three switches.
void buildFoldTable(FoldTable& table, bool caseSignificant, bool accentSignificant,
                    bool punctuationSignificant);
// Folds case only: case not significant, accents and punctuation significant.
FoldTable& makeCaseFoldTable(FoldTable& table);
// Replaces every character of the text, up to its terminator, by its table entry.
void foldString(const FoldTable& table, char* text);
inline unsigned char mapChar(const unsigned char* map, unsigned char c) { return map[c]; }
// A-Z and the German capitals to lower case, everything else to itself.
constexpr unsigned char* buildUpperTable(unsigned char* table) {
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
  table[0xC4] = 0xE4;
  table[0xD6] = 0xF6;
  table[0xDC] = 0xFC;
  return table;
}
// The table buildUpperTable fills, made at compile time.
constexpr FoldTable germanCaseTableOf() {
  FoldTable table{};
  buildUpperTable(table.map);
  return table;
}
