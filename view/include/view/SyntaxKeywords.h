// view/SyntaxKeywords.h - the built-in keyword sets of syntax colouring and the word readers
// that look words up in them.
#pragma once

#include <cstdint>

class KeyMap;

// The ten built-in keyword sets, two per built-in syntax type (1 C and C++, 2 Java, 3 SQL,
// 4 CSS, 5 JavaScript and HTML): the words of the first set of a type are coloured "c", those
// of the second "b". A set that could not be built is none.
struct SyntaxKeywordSets {
  static constexpr int kTypes = 5;
  KeyMap* sets[kTypes * 2] = {};  // owned; [2 * (type - 1)] first, [2 * (type - 1) + 1] second
  bool built = false;             // initSyntaxKeywords ran since the last free
};

extern SyntaxKeywordSets syntaxKeywordSets;

// Builds the ten sets once (a second call while they exist does nothing). A set whose words
// cannot be inserted is left out after the error "syntax highlight setup error".
void initSyntaxKeywords();
// Frees every set; initSyntaxKeywords may build them again.
void freeSyntaxKeywords();
// A new key map holding every word of the null-terminated list, compared with or without case;
// none (after the error "syntax highlight setup error") when a word cannot be inserted.
KeyMap* makeKeywordSet(const char* const* words, bool caseSensitive);
// The first set (second false) or second set (second true) of a built-in type 1..5; none for
// another type or a set that failed.
const KeyMap* syntaxKeywordSet(int type, bool second);
// Copies the first character of text and then up to 39 further letters or digits into out;
// the word length when it is at least minLength, below 40 and not followed by a letter, digit
// or "_", else 0. A buffer below 80 bytes logs "int. #12292351" and gives 0.
int readKeywordAt(const char* text, int minLength, char* out, int outSize);
// length when the set holds the first length characters of word, else 0 (also for no set).
int keywordLength(const char* word, int length, const KeyMap* set);
// The length of the first word of the null-terminated list that the text begins with, counting
// only a run of letters, digits and "_" of minLength up to 30 characters that the word covers
// exactly; exact case compares the first two characters first. 0 when none fits.
int matchWordList(const char* text, const char* const* words, bool exactCase, int minLength);
// True for the characters that continue a word: letters, digits and "_".
bool isSyntaxWordChar(char c);
