// view/SearchTrigger.h - the process-wide values of the delayed search, the pointer test of the
// views, and the filtered view's builder that the search calls.
#pragma once

#include <cstdint>

#include <windows.h>

#include "config/ServiceSettings.h"  // searchDelayBase, extendedSearchDelay

class View;

// Timer ids of a view that the search arms.
constexpr UINT_PTR kSearchTimer = 1;        // the delayed search
constexpr UINT_PTR kFindMaskResetTimer = 14; // automatic reset of the find mask

// The first keystroke of a mask and a fixed search delay, when set.
struct SearchTiming {
  int64_t firstMaskKeystroke = 0;  // tick of the first mask edit of the run; 0 none yet
  int32_t searchDelayOverride = 0;  // ms for the next search; 0 none; cleared when timer 1 fires
};
extern SearchTiming searchTiming;

// True when the mouse pointer lies inside the window rectangle (edges included), and when the
// pointer position or the rectangle cannot be read.
bool cursorInWindow(HWND window);

