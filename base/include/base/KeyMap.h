// base/KeyMap.h - sorted map from owned text keys to caller-owned pointers, found by binary
// search.
#pragma once

#include <cstdint>

// Keys are heap copies owned by the map, kept in ascending order of the map's comparison (byte
// order as unsigned characters, or compareNocase under the case map active at the call;
// negated when reversed). No two keys compare equal. Values are never owned.
// A 64-bit number is stored under the numeric key: the byte 1 and 16 upper-case hex digits.
// A none key counts as the empty key. Lookups allocate nothing.
class KeyMap {
public:
  KeyMap() = default;
  ~KeyMap() { reset(); }
  KeyMap(const KeyMap&) = delete;
  KeyMap& operator=(const KeyMap&) = delete;

  // Empties the map as reset does.
  void init() { reset(); }
  // Select the comparison and the order; only while the map is empty (a change on a filled
  // map is reported as an internal error and ignored, since the order would break).
  void setCaseSensitive(bool flag);
  void setReversed(bool flag);
  // Inserts a copy of key with value, or replaces the value of an existing key (the old value
  // is not freed, the stored spelling of the key is kept). 0; 9 when memory runs out, the
  // entries then unchanged.
  [[nodiscard]] int put(const char* key, void* value);
  // The value, or none when the key is absent; index receives the found index, or the last
  // probed index on a miss (0 on an empty map).
  void* get(const char* key, int* index = nullptr) const;
  // The value, or fallback when the key is absent or its value is none.
  void* getOr(const char* key, void* fallback) const;
  // true when the key is present, also with a none value.
  bool isset(const char* key) const;
  // Frees the stored key and closes the gap. 0; 1 when the key is absent.
  int remove(const char* key);
  // The same for index 0..count-1. 0; 9 for an index outside, silently.
  int removeAt(int index);
  int size() const { return count_; }
  // The value at index in sorted order and its stored key; none and none for an index outside
  // 0..count-1.
  void* iget(int index, const char** key = nullptr) const;

  // The keyed operations with the numeric key of number.
  [[nodiscard]] int putNum(int64_t number, void* value);
  void* getNum(int64_t number, int* index = nullptr) const;
  bool issetNum(int64_t number) const;
  int removeNum(int64_t number);
  // The value at index; number receives the key's 16 hex digits decoded. A key without the
  // leading byte 1 reports "wrong keymap key for index %d" and gives 0; an index outside
  // 0..count-1 gives none and 0.
  void* igetNum(int index, int64_t* number = nullptr) const;

  // Frees every key and both arrays (not the values); the map is as constructed again,
  // case-sensitive and ascending.
  void reset();
  // 0 when counts, arrays and the strict order of the keys hold, else the number of the broken
  // rule.
  int check() const;

protected:
  // The number read from hex digits up to the first other character.
  static int64_t decodeHex(const char* digits);

private:
  // Binary search: the last comparison (0 found, -1 on an empty map) and the last probe index.
  int bfind(const char* key, int* probe) const;
  int compareKeys(const char* a, const char* b) const;
  // Makes at least 10 slots free after the coming insert. false when memory runs out.
  bool growForPut();

  int capacity_ = 0;           // slots in both arrays
  int count_ = 0;              // entries in use
  char** keys_ = nullptr;      // owned keys 0..count_-1, sorted
  void** values_ = nullptr;    // the value of the key with the same index, not owned
  bool caseSensitive_ = true;  // compare bytes; false: compareNocase
  bool reversed_ = false;      // comparison negated: descending order
};
