// editor/LiveCounts.h - the counts of the editor's live objects, process-wide.
#pragma once

#include <cstdint>

// What the edit buffers and text editors of the process count of themselves: a buffer while it
// exists, an editor from its init to its release.
struct LiveCounts {
  int32_t buffers = 0;  // edit buffers alive
  int32_t editors = 0;  // text editors initialised and not yet released
};

extern LiveCounts liveCounts;
