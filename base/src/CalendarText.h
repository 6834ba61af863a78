// base/src/CalendarText.h - dates and clock times of broken-down fields as text. Written with
// snprintf rather than strftime, which refuses out-of-range fields such as all-zero ones.
#pragma once

#include <cstdio>
#include <ctime>

// "%Y-%m-%d", or "%Y%m%d" when compact.
inline void formatCalendarDate(const struct tm& fields, bool compact, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), compact ? "%04d%02d%02d" : "%04d-%02d-%02d",
                fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
}

// "%H:%M:%S", or "%H%M%S" when compact.
inline void formatCalendarClock(const struct tm& fields, bool compact, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), compact ? "%02d%02d%02d" : "%02d:%02d:%02d",
                fields.tm_hour, fields.tm_min, fields.tm_sec);
}
