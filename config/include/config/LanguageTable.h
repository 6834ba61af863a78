// config/LanguageTable.h - the syntax-colouring languages that "<Language" blocks of the
// configuration file define, and the keyword lookup of painting.
#pragma once

#include <cstdint>

#include "base/LongTable.h"
#include "base/StringTable.h"

// One defined language: its extensions, remark markers, options and keyword groups 1..6.
class Language {
public:
  Language() = default;
  ~Language();
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;

  // Stores the extension list in lower case with a blank before and after it: 0; 9 after the
  // out-of-memory report.
  int setExtensions(const char* text);
  // Adds the word to group n (1..6): "&amp;", "&lt;" and "&gt;" become '&', '<', '>'; a word
  // already present gets the group's bit as well. The words stay sorted (by character code,
  // without case for a nocase language).
  void addKeyword(const char* word, int group);
  // Adds every white-space-separated word of the text.
  void addKeywordList(const char* text, int group);
  // The length of the longest keyword that the text at the position begins with, or 0; a
  // keyword ending in a letter or digit needs a non-alphanumeric character after it. groups
  // receives the keyword's group bits (bit n for group n). The text is NUL-terminated.
  int findKeyword(const char* text, int32_t* groups) const;
  // The length of the keyword there (0 none) and its class letter: group 6 'c', else 5 'b',
  // 1 'i', 2 'I', 3 'k', 4 'K' (the first present in this order).
  int keywordClass(const char* text, char* classLetter) const;
  int keywordCount() const { return keywords.numberOfEntries(); }
  // The keyword at index in sorted order and its group bits; none outside.
  const char* keywordAt(int index, int32_t* groups) const;

  char* name = nullptr;          // owned
  char* extensions = nullptr;    // owned; " ext1 ext2 " in lower case
  char* commentLine = nullptr;   // owned; "" when not given
  char* commentStart = nullptr;  // owned
  char* commentEnd = nullptr;    // owned
  uint8_t extendsXml = 0;        // adds its keywords to XML-style colouring
  uint8_t nocase = 0;            // keywords compared without case

private:
  // Order of two keywords: character codes, or lower case for a nocase language.
  int compareWords(const char* a, const char* b) const;

  StringTable keywords;          // owned words, sorted
  LongTable groups;              // group bits parallel to the keywords
};

class LanguageTable {
public:
  static constexpr int kMaxLanguages = 1010;
  static constexpr int kNameLimit = 190;   // attribute names below 190 characters
  static constexpr int kValueLimit = 590;  // attribute values below 590 characters

  LanguageTable() = default;
  ~LanguageTable() { freeAll(); }
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;

  // Parses the "<Language" block at the cursor and appends its language: 0 (also for a block
  // skipped for a missing or empty ext=), or an error number; the cursor moves behind what was
  // read and errorAt receives where the error was found. The text must be NUL-terminated.
  int parseLanguage(const char** cursor, const char** errorAt);
  // The language for a text by its name's extension, trying the remembered index first;
  // rememberedIndex (the text block's cached index, -1 none) is updated. None when no
  // language serves the extension.
  const Language* forText(const char* textName, int32_t* rememberedIndex);
  // Zeroes the table (languages are not freed).
  void clear();
  // Deletes every language and zeroes the table.
  void freeAll();
  void setScratchName(const char* text);

  int count() const { return count_; }
  const Language* at(int index) const {
    return index >= 0 && index < count_ ? languages_[index] : nullptr;
  }

private:
  int32_t count_ = 0;
  Language* languages_[kMaxLanguages] = {};
  char scratchName_[kNameLimit] = {};
};

// Reads name="value" at the cursor: 0, -1 when a '>' comes before any '=', 5 at the end of the
// text, 4 for a name of 190 characters or more, 6 without an opening and 7 without a closing
// double quote, 8 for a value of 590 characters or more. White space after the value is
// skipped; the cursor moves on.
int parseXmlAttribute(const char** cursor, char* name, char* value);
// Copy at most size - 1 characters of the length given and terminate: 0; 3 when cut.
int copyBoundedAttr(const char* text, int length, char* buffer, int size);
int copyBoundedName(const char* text, int length, char* buffer, int size);
