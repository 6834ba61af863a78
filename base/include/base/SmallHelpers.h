// base/SmallHelpers.h - index clamping, rectangles, little-endian readers, whole-file copy and
// crash counters used by the painter, the views and the copy commands.
#pragma once

#include <atomic>
#include <cstdint>

#include <windows.h>

inline bool inRange(int value, int low, int high) { return low <= value && value <= high; }
// 0 when low is negative or count is not positive; else value raised to low and, when it is not
// below count, count-1.
int clampIndex(int value, int low, int count);
int clampIndexInPlace(int* value, int low, int count);
void setRectSize(RECT* rect, int x, int y, int width, int height);
void setRect(RECT* rect, int left, int top, int right, int bottom);
uint16_t readLE16(const void* bytes);
uint32_t readLE32(const void* bytes);
int hexPairValue(const char* text);
// Copies a whole file in 100,000-byte chunks. Quiet 0 reports every failure, 1 all but a missing
// source, 2 only write failures. 0, or 9 (a partial target is deleted). A target that is the
// source file itself is refused (always reported) and both stay as they were.
[[nodiscard]] int copyFile(const char* source, const char* target, int quiet);
void installCrashCounters();
extern std::atomic<int> crashSignalCount;
