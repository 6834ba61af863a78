// base/LongTable.h - growable table of 32-bit integers (first 10 slots, then doubling).
#pragma once

#include <cstdint>

#include "base/ValueTable.h"

// addEntry, numberOfEntries, resetEntries and check as ValueTable has them.
class LongTable : public ValueTable<int32_t> {
public:
  LongTable() : ValueTable("longtable") {}

  // Replaces the value at index. 0; 9 on a bad index ("wrong index for updateEntry: %d").
  [[nodiscard]] int updateEntry(int32_t value, int index);
  // The value, or -1 on a bad index, which reports "illegal LongTable index: %d %d tline %d"
  // (index, used, traceNumber); a stored -1 looks the same.
  int32_t getEntry(int index, int traceNumber) const;
};
