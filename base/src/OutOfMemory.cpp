// base/OutOfMemory.cpp - the allocation-failure report.
#include "base/OutOfMemory.h"

#include <cstdio>

#include <windows.h>

#include "base/EngineNotifications.h"
#include "base/MessageLog.h"

// Records that an allocation failed, logs each report and shows a message box for the first three
// only, so repeated failures do not flood the user.
OutOfMemoryState outOfMemory;

int reportOutOfMemory(int32_t site, int32_t sizeLow, int32_t sizeHigh) {
  outOfMemory.allocationFailed = true;
  char text[300];
  // A negative sizeHigh leaves the size out of the text; otherwise only the low part is shown.
  int n = sizeHigh < 0 ? std::snprintf(text, sizeof text, "out of memory. (%ld)", static_cast<long>(site))
                       : std::snprintf(text, sizeof text, "out of memory. (%ld, %ld)",
                                       static_cast<long>(site), static_cast<long>(sizeLow));
  // n is used as an offset below, so a formatting error must not make it negative.
  if (n < 0) n = 0;
  std::snprintf(text + n, sizeof text - n, "%s",
                "\n\nthe application may be unstable,\na restart is recommended.");
  if (++outOfMemory.outOfMemoryReports <= 3) engineNotifications.messageBox(text, "error:", MB_OK);
  logError(0, "%s", text);
  return 0;
}
