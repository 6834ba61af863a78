// base/ValueTable.cpp - growable table of integers.
#include "base/ValueTable.h"

#include "TableSlots.h"

// Adds and checks entries through shared slot helpers that receive the block, its capacity and its
// used count, frees the block on reset, and is instantiated for 32-bit and 64-bit integers.
template <class T>
int ValueTable<T>::addEntry(T value, int index) {
  return addSlotValue(values_, capacity_, used_, value, index, site_);
}

template <class T>
void ValueTable<T>::resetEntries() {
  std::free(values_);
  values_ = nullptr;
  capacity_ = 0;
  used_ = 0;
}

template <class T>
int ValueTable<T>::check() const {
  return checkSlots(values_, capacity_, used_);
}

template class ValueTable<int32_t>;
template class ValueTable<int64_t>;
