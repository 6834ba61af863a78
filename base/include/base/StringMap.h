// base/StringMap.h - sorted map from owned text keys to owned texts.
#pragma once

#include <cstdint>

#include "base/KeyMap.h"

// A KeyMap whose values are heap copies owned by the map, or none. Its numeric keys are the
// 16 upper-case hex digits alone, without the leading byte 1.
class StringMap : private KeyMap {
public:
  StringMap() = default;
  ~StringMap() { reset(); }

  using KeyMap::check;
  using KeyMap::isset;
  using KeyMap::setCaseSensitive;
  using KeyMap::setReversed;
  using KeyMap::size;

  // The readers of KeyMap, giving the owned texts.
  const char* get(const char* key, int* index = nullptr) const {
    return static_cast<const char*>(KeyMap::get(key, index));
  }
  const char* getOr(const char* key, const char* fallback) const {
    return static_cast<const char*>(KeyMap::getOr(key, const_cast<char*>(fallback)));
  }
  const char* iget(int index, const char** key = nullptr) const {
    return static_cast<const char*>(KeyMap::iget(index, key));
  }

  // Stores a copy of text (none stays none) under key; a replaced text is freed. 0; 9 when
  // memory runs out, the map then unchanged.
  [[nodiscard]] int putStr(const char* key, const char* text);
  // Frees the key's text and removes the key. 0; 1 when absent.
  int removeStr(const char* key);
  // The text at index and its key; none and none outside 0..count-1.
  const char* igetStr(int index, const char** key = nullptr) const { return iget(index, key); }
  // The same with the numeric key of number; getStrNum gives none when absent.
  [[nodiscard]] int putStrNum(int64_t number, const char* text);
  const char* getStrNum(int64_t number) const;
  int removeStrNum(int64_t number);
  // The text at index; number receives the key read as hex (0 outside 0..count-1).
  const char* igetStrNum(int index, int64_t* number = nullptr) const;
  // Frees every text, then empties the map as KeyMap::reset does.
  void reset();
};
