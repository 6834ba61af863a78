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
unsigned char* buildUpperTable(unsigned char* table);

extern unsigned char germanCaseTable[256];
