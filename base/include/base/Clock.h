// base/Clock.h - the millisecond tick, the performance counter and time conversions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include <windows.h>

int64_t getTickMs();                 // the clock seam's tick (ms, 64 bits): the clock of all stamps
int64_t systemTickMs();              // the system tick since start, the clock seam's default
int64_t perfCounter();               // high-resolution counter
int64_t perfElapsedMs(int64_t start); // ms since start, always at least 1
double perfSeconds();                // the high-resolution counter in seconds (for timings)
inline int64_t perfTicks() { return perfCounter(); }
inline int64_t perfTicksToMs(int64_t start) { return perfElapsedMs(start); }
// False for a stamp of 0 or less; else true when now - stamp is at most the window (64-bit
// difference: a 32-bit one would wrap after 24.8 days of uptime).
bool isRecentTick(int64_t stamp, int64_t windowMs);
void sleepMs(int ms);
int64_t getTimeNow();                // seconds since 1970
// Broken-down time of a 64-bit time into out; none when it cannot be converted.
struct tm* localTime64(int64_t seconds, struct tm* out);
struct tm* utcTime64(int64_t seconds, struct tm* out);

void timeToFileTime(int64_t seconds, FILETIME* out); // 100-ns units since 1601
int64_t fileTimeToTime(uint32_t low, uint32_t high);
int64_t fileTimeToTimeOf(const FILETIME& fileTime);

// 64-bit file positions; on failure "getpos failed on %s" / "setpos failed on %s" and 9.
[[nodiscard]] int getFilePos(FILE* file, int64_t* position, const char* name);
[[nodiscard]] int setFilePos(FILE* file, int64_t position, const char* name);
