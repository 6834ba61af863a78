// toolcmds/src/ContextRing.cpp - the filter command's context ring.
#include "toolcmds/ContextRing.h"

#include <cstring>
#include <new>

ContextRing contextRing;

void ContextRing::release() {
  for (int i = 0; i < kSlots; ++i) {
    delete[] slots[i];
    slots[i] = nullptr;
    used[i] = false;
  }
  writeIndex = 0;
}

void ContextRing::reset() {
  for (bool& flag : used) flag = false;
}

void ContextRing::put(const char* line) {
  if (!slots[writeIndex]) {
    slots[writeIndex] = new (std::nothrow) char[kSlotSize];
    if (!slots[writeIndex]) return;
  }
  size_t n = strnlen(line, kLineCharacters);
  std::memcpy(slots[writeIndex], line, n);
  slots[writeIndex][n] = '\0';
  used[writeIndex] = true;
  writeIndex = (writeIndex + 1) % kSlots;
}

const char* ContextRing::get(int n) const {
  if (n <= 0 || n > kSlots) return nullptr;
  int index = writeIndex;
  for (int step = 0; step < n; ++step) {
    index = index == 0 ? kSlots - 1 : index - 1;
    if (!used[index]) return nullptr;
  }
  return slots[index];
}
