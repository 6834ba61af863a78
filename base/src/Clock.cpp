// base/Clock.cpp - ticks, performance counter and time conversions.
#include "base/Clock.h"

#include <windows.h>

#include "base/EnginePrint.h"
#include "base/PlatformSeams.h"

namespace {
// Wraps the Windows tick count, performance counter, calendar conversions and 64-bit file
// positions. getTickMs and isRecentTick read a replaceable clock while systemTickMs asks Windows
// directly, so stamps of the two should not be mixed. Calendar times are seconds since 1970,
// converted to and from the 100-ns units of FILETIME.
constexpr int64_t kEpochDifference = 116444736000000000LL; // 1601 to 1970 in 100-ns units
}

// Every stamp reads the clock seam, so a test that replaces the clock moves all of them.
int64_t getTickMs() { return platformSeams.now(); }

int64_t systemTickMs() { return static_cast<int64_t>(GetTickCount64()); }

int64_t perfCounter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Returns at least 1, also when no counter is available, so the result can serve as a divisor.
int64_t perfElapsedMs(int64_t start) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 1;
  int64_t ms = (perfCounter() - start) * 1000 / frequency.QuadPart;
  return ms > 0 ? ms : 1;
}

double perfSeconds() {
  // The frequency is fixed while the system runs, so it is asked for once; 1.0 avoids a division
  // by zero.
  static const double frequency = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<double>(f.QuadPart) : 1.0;
  }();
  return static_cast<double>(perfCounter()) / frequency;
}

bool isRecentTick(int64_t stamp, int64_t windowMs) {
  // A stamp of 0 or less counts as not set.
  if (stamp <= 0) return false;
  return getTickMs() - stamp <= windowMs;
}

// A negative time cast to DWORD would become a wait of weeks.
void sleepMs(int ms) { Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms)); }

int64_t getTimeNow() { return static_cast<int64_t>(_time64(nullptr)); }

struct tm* localTime64(int64_t seconds, struct tm* out) {
  __time64_t t = seconds;
  return _localtime64_s(out, &t) == 0 ? out : nullptr;
}

struct tm* utcTime64(int64_t seconds, struct tm* out) {
  __time64_t t = seconds;
  return _gmtime64_s(out, &t) == 0 ? out : nullptr;
}

void timeToFileTime(int64_t seconds, FILETIME* out) {
  // Second 0 gives 116444736000000000, the start of 1970 as a FILETIME.
  uint64_t v = static_cast<uint64_t>(seconds * 10000000LL + kEpochDifference);
  out->dwLowDateTime = static_cast<DWORD>(v);
  out->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

int64_t fileTimeToTime(uint32_t low, uint32_t high) {
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  // The division drops fractions of a second.
  return (v - kEpochDifference) / 10000000LL;
}

int64_t fileTimeToTimeOf(const FILETIME& fileTime) {
  return fileTimeToTime(fileTime.dwLowDateTime, fileTime.dwHighDateTime);
}

int getFilePos(FILE* file, int64_t* position, const char* name) {
  int64_t p = _ftelli64(file);
  // On failure *position keeps its old value.
  if (p < 0) {
    printError("getpos failed on %s\n", name);
    return 9;
  }
  *position = p;
  return 0;
}

int setFilePos(FILE* file, int64_t position, const char* name) {
  if (_fseeki64(file, position, SEEK_SET) != 0) {
    printError("setpos failed on %s\n", name);
    return 9;
  }
  return 0;
}
