// base/OutOfMemory.h - the program's one allocation-failure report and what it leaves behind.
#pragma once

#include <cstdint>

// Logs "out of memory. (...)" as an error and, for the first 3 reports of the run, shows the
// same text with "the application may be unstable" in a box (engineNotifications.messageBox,
// caption "error:"). sizeHigh below 0 leaves the size out. Returns 0.
int reportOutOfMemory(int32_t site, int32_t sizeLow, int32_t sizeHigh);
// A failed allocation, and the boxes that said so.
struct OutOfMemoryState {
  // Set by the first reportOutOfMemory of the run; text blocks then keep their buffers on close.
  bool allocationFailed = false;
  // Number of reportOutOfMemory calls so far.
  int outOfMemoryReports = 0;
};
extern OutOfMemoryState outOfMemory;
