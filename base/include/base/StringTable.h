// base/StringTable.h - growable table of owned texts (first 10 slots, then doubling).
#pragma once

// Entries are heap copies owned by the table, or none. A pointer handed out stays valid until
// that entry is set or removed or the table is reset; growing never moves the texts.
// A typed entry is one text whose first character is a type letter: 's' text, 'i' number.
class StringTable {
public:
  StringTable() = default;
  ~StringTable() { resetEntries(); }
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // Stores a copy of text (none stays none) at the end (index -1 or used), or at index 0..used
  // after moving the entries from there up by one; stored receives the copy. 0; 9 when memory
  // runs out or the index is outside -1..used (reported), the table then unchanged.
  [[nodiscard]] int addEntry(const char* text, int index = -1, const char** stored = nullptr);
  // Appends type followed by text (none counts as empty). 0; 9 when memory runs out.
  [[nodiscard]] int addTypedEntry(const char* text, char type);
  // Replaces the entry at index with a copy of text. 0; 9 on a bad index ("illegal set index")
  // or when memory runs out, the entry then unchanged.
  [[nodiscard]] int setEntry(int index, const char* text);
  [[nodiscard]] int setTypedEntry(int index, const char* text, char type);
  // The stored text (not a copy); none for a none entry. A bad index reports
  // "illegal StringTable index: %d tline=%d used=%d" with traceNumber and yields none.
  const char* getEntry(int index, int traceNumber) const;
  // Frees the entry and moves the following ones down. 0; 9 on a bad index, silently.
  [[nodiscard]] int removeEntry(int index);
  // Index of the first entry equal byte for byte to text, else -1; none entries never match.
  int findEntry(const char* text) const;
  int numberOfEntries() const { return used_; }
  // true for 0..used-1; a negative index also warns "illegal index: %d".
  bool isValidIndex(int index) const;
  // Frees every entry and the row array.
  void resetEntries();
  // Prints the table and each entry ("<null>" for none), indented by indent blanks.
  void dump(int indent) const;
  // 0 when used and capacity are consistent, else the number of the broken rule.
  int check() const;

private:
  // Makes a typed copy: type, then text. none when memory runs out.
  static char* makeTypedText(const char* text, char type);
  // Stores an entry already copied; frees it and returns 9 when the table cannot take it.
  int addCopy(char* copy, int index, const char** stored);
  // Replaces the entry at index with an entry already copied, or frees it on a bad index.
  int setCopy(int index, char* copy);

  int capacity_ = 0;       // slots allocated in rows_
  int used_ = 0;           // entries in use, 0..capacity_
  char** rows_ = nullptr;  // entries 0..used_-1, owned texts or none
};
