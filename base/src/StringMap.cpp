// base/StringMap.cpp - sorted map from owned text keys to owned texts.
#include "base/StringMap.h"

#include <cstdlib>

#include "base/Numbers.h"
#include "base/TableMemory.h"

namespace {
// The numeric key of a StringMap: the digits behind the byte 1 of numberToKey.
struct NumberKey {
  explicit NumberKey(int64_t number) { numberToKey(number, bytes); }
  // The text lies inside the object, so a temporary NumberKey lasts for the one call expression
  // and its text must not be kept.
  const char* text() const { return bytes + 1; }
  char bytes[18];
};
}  // namespace

int StringMap::putStr(const char* key, const char* text) {
  char* copy = tableCopyText(text, "stringmap");
  if (text && !copy) return 9;
  // The old text is fetched before put overwrites its slot but freed after put has succeeded. A
  // failed put thus keeps it alive, and text may be the old value itself.
  char* replaced = const_cast<char*>(get(key));
  if (put(key, copy) != 0) {
    std::free(copy);
    return 9;
  }
  std::free(replaced);
  return 0;
}

int StringMap::removeStr(const char* key) {
  int index = 0;
  if (!isset(key)) return 1;
  // Frees the text while the entry still leads to it; the same lookup yields the index that
  // removeAt needs.
  std::free(const_cast<char*>(get(key, &index)));
  return removeAt(index);
}

int StringMap::putStrNum(int64_t number, const char* text) {
  return putStr(NumberKey(number).text(), text);
}

const char* StringMap::getStrNum(int64_t number) const {
  return getOr(NumberKey(number).text(), nullptr);
}

int StringMap::removeStrNum(int64_t number) { return removeStr(NumberKey(number).text()); }

const char* StringMap::igetStrNum(int index, int64_t* number) const {
  const char* key = nullptr;
  const char* text = iget(index, &key);
  if (number) *number = key ? decodeHex(key) : 0;
  return text;
}

void StringMap::reset() {
  // The texts go first, as they are reached through the entries that KeyMap::reset gives up.
  for (int i = 0; i < size(); ++i) std::free(const_cast<char*>(iget(i)));
  KeyMap::reset();
}
