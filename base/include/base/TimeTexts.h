// base/TimeTexts.h - times as text, and relative time words and date texts read back.
// Times are seconds since 1970-01-01 UTC; calendar fields are local time unless UTC is asked
// for (here or by "-utc" / "-gmt").
#pragma once

#include <cstdint>

// Flags of timeAsText.
namespace timetext {
constexpr int kCompact = 1;        // "%Y%m%d%H%M%S"
constexpr int kCompactSplit = 2;   // with kCompact: "%Y%m%d %H%M%S"
constexpr int kTab = 4;            // TAB instead of the blank between date and time
}  // namespace timetext

// "%Y-%m-%d %H:%M:%S" or a compact form. The text (at most 189 characters) lies in a buffer of
// the calling thread that its next call overwrites. A time before 0001-01-01 00:00:00 shows as
// that time, a time after 9999-12-31 23:59:59 (in the zone shown) as that one.
const char* timeAsText(int64_t time, int flags, bool utc);
// "now", "today", "tomonth", "toyear", or 2 to 4 characters of a number and d, h, m or s (that
// long ago): true with the time in out. Otherwise false, with the current time in out; also
// false after "cannot calc time: %s" when the result would be 0 or less.
bool parseRelativeTime(const char* text, int64_t* out);
// A date and time in one of the engine's forms (chosen by the text's length): 0 with the time
// in out; 9 reported, out unchanged. With utc the fields are taken as UTC.
[[nodiscard]] int parseDateTime(const char* text, int64_t* out, bool quiet, bool utc);
// The time minus its UTC calendar fields read back as local standard time.
int64_t localUtcOffset(int64_t time);
