// base/NumTable.cpp - growable table of 64-bit integers.
#include "base/NumTable.h"

#include "base/EnginePrint.h"

// Reads and writes single 64-bit slots by checked index; a bad index is reported and changes
// nothing, and getEntry then returns -1, which may also be stored.
int NumTable::updateEntry(int64_t value, int index) {
  if (!isValidIndex(index)) return printError("illegal index for updateEntry: %d\n", index) + 9;
  values_[index] = value;
  return 0;
}

int64_t NumTable::getEntry(int index, int traceNumber) const {
  if (isValidIndex(index)) return values_[index];
  printError("illegal NumTable index: %d %d tline %d\n", index, used_, traceNumber);
  return -1;
}
