// base/ValueTable.h - growable table of integers (first 10 slots, then doubling), the common
// part of LongTable and NumTable.
#pragma once

#include <cstdint>

// Instantiated for int32_t (LongTable) and int64_t (NumTable) only; used only through them.
template <class T>
class ValueTable {
public:
  ValueTable(const ValueTable&) = delete;
  ValueTable& operator=(const ValueTable&) = delete;

  // Appends (index -1 or used) or inserts at index 0..used after moving the later values up.
  // 0; 9 when growing fails or the index is outside -1..used (reported), the table unchanged.
  [[nodiscard]] int addEntry(T value, int index = -1);
  int numberOfEntries() const { return used_; }
  // Frees the values; capacity and used become 0.
  void resetEntries();
  // 0 when used and capacity are consistent, else the number of the broken rule.
  int check() const;

protected:
  explicit ValueTable(const char* site) : site_(site) {}
  ~ValueTable() { resetEntries(); }
  bool isValidIndex(int index) const { return index >= 0 && index < used_; }

  const char* site_;      // names the table in out-of-memory reports
  int capacity_ = 0;      // slots allocated in values_
  int used_ = 0;          // values in use, 0..capacity_
  T* values_ = nullptr;   // values 0..used_-1
};

extern template class ValueTable<int32_t>;
extern template class ValueTable<int64_t>;
