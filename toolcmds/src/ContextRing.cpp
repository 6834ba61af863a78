// toolcmds/src/ContextRing.cpp - the filter command's context ring.
#include "toolcmds/ContextRing.h"

ContextRing contextRing;

void ContextRing::release() {
  for (int i = 0; i < kSlots; ++i) {
    delete[] slots[i];
    slots[i] = nullptr;
    used[i] = false;
  }
  writeIndex = 0;
}
