// base/KeyMap.cpp - sorted map from owned text keys to caller-owned pointers.
#include "base/KeyMap.h"

#include <cstdlib>
#include <cstring>

#include "TableSlots.h"
#include "base/CaseMap.h"
#include "base/EnginePrint.h"
#include "base/Numbers.h"
#include "base/Strings.h"

namespace {
// Keeps two parallel arrays, keys_ and values_, sorted by key, so a lookup is a binary search and
// an index walks the entries in order. The lookups, put and remove rely on bfind, which gives the
// last compare result and the slot it probed; put turns the pair into an insert position. Keys are
// copied in and freed here, while values are bare pointers that are never freed. The number
// variants encode the number as a text key and call the text methods.
constexpr const char* kSite = "keymap";
constexpr int kNumericKeySize = 18;  // byte 1, 16 hex digits, terminator
}  // namespace

void KeyMap::setCaseSensitive(bool flag) {
  // The arrays are sorted by the current rule, so changing it with entries present would make
  // bfind miss keys. Setting the same value again is allowed.
  if (count_ > 0 && flag != caseSensitive_) {
    printError("int. 187281701\n");
    return;
  }
  caseSensitive_ = flag;
}

void KeyMap::setReversed(bool flag) {
  if (count_ > 0 && flag != reversed_) {
    printError("int. 187281702\n");
    return;
  }
  reversed_ = flag;
}

int KeyMap::compareKeys(const char* a, const char* b) const {
  int result = caseSensitive_ ? std::strcmp(a, b) : compareNocase(a, b);
  return reversed_ ? -result : result;
}

// Returns the order of key against the slot left in *probe, 0 meaning found. With keys "b" and
// "d", looking for "c" probes slot 1 (less), then slot 0 (greater), so put inserts at 0 + 1. An
// empty map gives -1 and slot 0.
int KeyMap::bfind(const char* key, int* probe) const {
  int low = 0;
  int high = count_;
  int middle = 0;
  int result = -1;
  while (high != low) {
    if (high < low) {
      printError("int. 187281850\n");
      result = -1;
      break;
    }
    middle = low + (high - low) / 2;
    result = compareKeys(key, keys_[middle]);
    if (result < 0) {
      high = middle;
    } else if (result > 0) {
      low = middle + 1;
    } else {
      break;
    }
  }
  *probe = middle;
  return result;
}

bool KeyMap::growForPut() {
  // Keeps at least 10 slots spare after the insert, which check() tests as rule 4. A new map has
  // capacity 0 and so allocates here on its first put.
  if (count_ < capacity_ - 10) return true;
  int newCapacity = grownCapacity(capacity_, 20);
  char** keys = copyToLarger(keys_, count_, newCapacity, kSite);
  if (!keys) return false;
  // Both copies exist before either old array is freed, so a failed allocation leaves the map as
  // it was.
  void** values = copyToLarger(values_, count_, newCapacity, kSite);
  if (!values) {
    std::free(keys);
    return false;
  }
  std::free(keys_);
  std::free(values_);
  keys_ = keys;
  values_ = values;
  capacity_ = newCapacity;
  return true;
}

int KeyMap::put(const char* key, void* value) {
  if (!key) key = "";
  if (!growForPut()) return 9;
  int probe = 0;
  int result = bfind(key, &probe);
  if (result == 0) {
    // The old value pointer is simply overwritten; releasing what it pointed to is up to the
    // caller.
    values_[probe] = value;
    return 0;
  }
  char* copy = tableCopyText(key, kSite);
  if (!copy) return 9;
  int at = result > 0 ? probe + 1 : probe;
  // The key array is shifted with a copy of the count, so that count_ moves once, together with
  // the values.
  int keyCount = count_;
  insertSlot(keys_, keyCount, at, copy);
  insertSlot(values_, count_, at, value);
  return 0;
}

void* KeyMap::get(const char* key, int* index) const {
  int probe = 0;
  int result = bfind(key ? key : "", &probe);
  // The slot is written on a miss too; there it is the last one probed, not always the insert
  // position.
  if (index) *index = probe;
  if (result != 0) return nullptr;
  if (probe < 0 || probe >= count_) {
    printError("int. 187281919\n");
    return nullptr;
  }
  return values_[probe];
}

void* KeyMap::getOr(const char* key, void* fallback) const {
  void* value = get(key);
  // A key stored with a null value also yields the fallback; isset tells the two cases apart.
  return value ? value : fallback;
}

bool KeyMap::isset(const char* key) const {
  int probe = 0;
  return bfind(key ? key : "", &probe) == 0;
}

int KeyMap::remove(const char* key) {
  int probe = 0;
  if (bfind(key ? key : "", &probe) != 0) return 1;
  return removeAt(probe);
}

int KeyMap::removeAt(int index) {
  if (index < 0 || index >= count_) return 9;
  std::free(keys_[index]);
  int keyCount = count_;
  removeSlot(keys_, keyCount, index);
  removeSlot(values_, count_, index);
  return 0;
}

void* KeyMap::iget(int index, const char** key) const {
  bool inside = index >= 0 && index < count_;
  if (key) *key = inside ? keys_[index] : nullptr;
  return inside ? values_[index] : nullptr;
}

int KeyMap::putNum(int64_t number, void* value) {
  char key[kNumericKeySize];
  numberToKey(number, key);
  return put(key, value);
}

void* KeyMap::getNum(int64_t number, int* index) const {
  char key[kNumericKeySize];
  numberToKey(number, key);
  return get(key, index);
}

bool KeyMap::issetNum(int64_t number) const {
  char key[kNumericKeySize];
  numberToKey(number, key);
  return isset(key);
}

int KeyMap::removeNum(int64_t number) {
  char key[kNumericKeySize];
  numberToKey(number, key);
  return remove(key);
}

void* KeyMap::igetNum(int index, int64_t* number) const {
  const char* key = nullptr;
  void* value = iget(index, &key);
  int64_t decoded = 0;
  // Byte 1 in front marks a key made by numberToKey. A text key reports an error and decodes to 0,
  // but its value is still returned.
  if (key && key[0] == 1) {
    decoded = decodeHex(key + 1);
  } else if (key) {
    printError("wrong keymap key for index %d\n", index);
  }
  if (number) *number = decoded;
  return value;
}

int64_t KeyMap::decodeHex(const char* digits) {
  uint64_t value = 0;
  for (int i = 0, digit; i < 16 && (digit = hexDigitValue(digits[i])) >= 0; ++i) {
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return static_cast<int64_t>(value);
}

void KeyMap::reset() {
  for (int i = 0; i < count_; ++i) std::free(keys_[i]);
  std::free(keys_);
  std::free(values_);
  keys_ = nullptr;
  values_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  // The order flags fall back to their defaults too, so a caller needing another order must set
  // them again before the next put.
  caseSensitive_ = true;
  reversed_ = false;
}

int KeyMap::check() const {
  if (int rule = checkSlots(keys_, capacity_, count_)) return rule;
  if ((values_ == nullptr) != (keys_ == nullptr)) return 3;
  if (capacity_ > 0 && capacity_ - count_ < 10) return 4;
  for (int i = 0; i < count_; ++i) {
    if (!keys_[i]) return 5;
    // Equal neighbours fail as well, since put never stores a key twice.
    if (i > 0 && compareKeys(keys_[i - 1], keys_[i]) >= 0) return 6;
  }
  return 0;
}
