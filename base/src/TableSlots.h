// base/src/TableSlots.h - growth, insertion and removal in the containers' slot arrays.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"
#include "base/TableMemory.h"

// The capacity after growing: first when the array is empty, else twice the capacity; 0 when
// that would overflow.
inline int grownCapacity(int capacity, int first) {
  if (capacity <= 0) return first;
  return capacity > INT_MAX / 2 ? 0 : capacity * 2;
}

// A new array of newCapacity slots that holds the first used slots of slots; none when memory
// runs out (reported). The old array is left alone.
template <class T>
T* copyToLarger(const T* slots, int used, int newCapacity, const char* site) {
  if (newCapacity <= 0) {
    printError("out of memory: %s\n", site);
    return nullptr;
  }
  T* larger = static_cast<T*>(tableAlloc(sizeof(T) * static_cast<size_t>(newCapacity), site));
  if (larger && used > 0) std::memcpy(larger, slots, sizeof(T) * static_cast<size_t>(used));
  return larger;
}

// Makes room for one more slot when used has reached the capacity. false when memory runs out;
// the array is then unchanged.
template <class T>
bool growForAdd(T*& slots, int& capacity, int used, int first, const char* site) {
  if (used < capacity) return true;
  int newCapacity = grownCapacity(capacity, first);
  T* larger = copyToLarger(slots, used, newCapacity, site);
  if (!larger) return false;
  std::free(slots);
  slots = larger;
  capacity = newCapacity;
  return true;
}

// An add index is -1 (append) or 0..used; anything else is reported and refused.
inline bool isAddIndex(int index, int used) {
  if (index == -1 || (index >= 0 && index <= used)) return true;
  printError("illegal add index: %d\n", index);
  return false;
}

// Stores value at index (-1 appends), moving the later slots up. Room must exist.
template <class T>
void insertSlot(T* slots, int& used, int index, T value) {
  if (index < 0 || index > used) index = used;
  if (index < used) {
    std::memmove(slots + index + 1, slots + index, sizeof(T) * static_cast<size_t>(used - index));
  }
  slots[index] = value;
  ++used;
}

// Closes the gap at index (0..used-1), moving the later slots down.
template <class T>
void removeSlot(T* slots, int& used, int index) {
  std::memmove(slots + index, slots + index + 1, sizeof(T) * static_cast<size_t>(used - index - 1));
  --used;
}

// 0 when capacity and used fit together: 1 used out of 0..capacity, 2 an array missing or
// present against the capacity.
template <class T>
int checkSlots(const T* slots, int capacity, int used) {
  if (used < 0 || used > capacity) return 1;
  if ((slots == nullptr) != (capacity == 0)) return 2;
  return 0;
}

// Appends (index -1) or inserts a plain value: 0; 9 on a bad index or when growing fails, the
// array then unchanged.
template <class T>
int addSlotValue(T*& slots, int& capacity, int& used, T value, int index, const char* site) {
  if (!isAddIndex(index, used)) return 9;
  if (!growForAdd(slots, capacity, used, 10, site)) return 9;
  insertSlot(slots, used, index, value);
  return 0;
}
