// base/LongTable.cpp - growable table of 32-bit integers.
#include "base/LongTable.h"

#include "base/EnginePrint.h"

// Reads and writes single slots by checked index; a bad index is reported and changes nothing, and
// getEntry then returns -1, which may also be a stored value.
int LongTable::updateEntry(int32_t value, int index) {
  if (!isValidIndex(index)) return printError("wrong index for updateEntry: %d\n", index) + 9;
  values_[index] = value;
  return 0;
}

int32_t LongTable::getEntry(int index, int traceNumber) const {
  if (isValidIndex(index)) return values_[index];
  printError("illegal LongTable index: %d %d tline %d\n", index, used_, traceNumber);
  return -1;
}
