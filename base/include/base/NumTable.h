// base/NumTable.h - growable table of 64-bit integers (first 10 slots, then doubling).
#pragma once

#include <cstdint>

#include "base/ValueTable.h"

// addEntry, numberOfEntries, resetEntries and check as ValueTable has them.
class NumTable : public ValueTable<int64_t> {
public:
  NumTable() : ValueTable("numtable") {}

  // Replaces the value at index. 0; 9 on a bad index ("illegal index for updateEntry: %d").
  [[nodiscard]] int updateEntry(int64_t value, int index);
  // The value, or -1 on a bad index, which reports "illegal NumTable index: %d %d tline %d"
  // (index, used, traceNumber); a stored -1 looks the same.
  int64_t getEntry(int index, int traceNumber) const;
};
