// base/src/TimeTexts.cpp - times as text, relative time words and date texts.
#include "base/TimeTexts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "CalendarText.h"
#include "base/Clock.h"
#include "base/EnginePrint.h"
#include "base/ToolOptions.h"

namespace {
constexpr int kTimeTextSize = 190;

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 1..12 for the English month name at the start of the text (case-sensitive), else 0.
unsigned monthAt(const char* text) {
  for (unsigned i = 0; i < 12; ++i) {
    if (std::strncmp(text, kMonthNames[i], 3) == 0) return i + 1;
  }
  return 0;
}

int currentYear() {
  struct tm fields = {};
  return localTime64(getTimeNow(), &fields) ? fields.tm_year + 1900 : 1970;
}

// Calendar fields read from a date text; unset fields stay 0.
struct DateFields {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads the fields by the text's length: 0, or 9 after the form's message. shown receives the
// part of the text that the invalid-date message shows.
int scanDateText(const char* text, int length, bool quiet, DateFields& f, const char** shown) {
  *shown = text;
  switch (length) {
    case 24:
    case 26:
    case 30:
      f.day = static_cast<unsigned>(std::atoi(text));
      f.month = monthAt(text + 3);
      if (f.month == 0) {
        if (!quiet) printNote("unknown date/time locale: %s\n", text);
        return 9;
      }
      if (std::sscanf(text + 7, "%4u %2u:%2u:%2u", &f.year, &f.hour, &f.minute, &f.second) != 4) {
        if (!quiet) printNote("wrong date/time format.0: %s\n", text);
        return 9;
      }
      *shown = text + 7;
      return 0;
    case 19:
      if (std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                      &f.second) != 6) {
        return printError("wrong date/time format.1: %s\n", text) + 9;
      }
      return 0;
    case 14:
      if (std::sscanf(text, "%4u%2u%2u%2u%2u%2u", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                      &f.second) != 6) {
        return printError("wrong date/time format.2: %s\n", text) + 9;
      }
      return 0;
    case 12:
      f.month = monthAt(text);
      if (f.month == 0) return printError("wrong date/time format.3: %s\n", text) + 9;
      *shown = text + 4;
      // "Jan 15 10:20" of the current year, or "Jan 15  2023".
      if (std::sscanf(text + 4, "%2u %2u:%2u", &f.day, &f.hour, &f.minute) == 3) {
        f.year = static_cast<unsigned>(currentYear());
        return 0;
      }
      f.hour = f.minute = 0;
      if (std::sscanf(text + 4, "%2u  %4u", &f.day, &f.year) == 2) return 0;
      return printError("wrong date/time format.4: %s\n", text) + 9;
    case 11:
      f.month = monthAt(text);
      if (f.month == 0) return printError("wrong date/time format.5: %s\n", text) + 9;
      *shown = text + 4;
      if (std::sscanf(text + 4, "%2u %4u", &f.day, &f.year) != 2) {
        return printError("wrong date/time format.6: %s\n", text) + 9;
      }
      return 0;
    case 10:
      if (std::sscanf(text, "%4u-%2u-%2u", &f.year, &f.month, &f.day) != 3) {
        return printError("wrong date format.7: %s\n", text) + 9;
      }
      return 0;
    case 8:
      if (std::sscanf(text, "%4u%2u%2u", &f.year, &f.month, &f.day) != 3) {
        return printError("wrong date format.8: %s\n", text) + 9;
      }
      return 0;
    default:
      return printError("wrong date and/or time format.9: \"%s\"\n", text) + 9;
  }
}

int checkDateFields(const DateFields& f, const char* text, int length) {
  if (f.year <= 1969) return printError("unexpected year: %u\n", f.year) + 9;
  if (f.month < 1 || f.month > 12) {
    return printError("unexpected month: %u in \"%s\" %d\n", f.month, text, length) + 9;
  }
  if (f.day < 1 || f.day > 31) return printError("unexpected day: %u\n", f.day) + 9;
  if (f.hour > 23) return printError("unexpected hour: %u\n", f.hour) + 9;
  if (f.minute > 59) return printError("unexpected minute: %u\n", f.minute) + 9;
  if (f.second > 59) return printError("unexpected second: %u\n", f.second) + 9;
  return 0;
}
// Seconds of 0001-01-01 00:00:00 and of 9999-12-31 23:59:59: the years a date text shows with
// four digits.
constexpr int64_t kFirstDateTime = -62135596800LL;
constexpr int64_t kLastDateTime = 253402300799LL;

// The UTC calendar fields of a time in the years 1..9999 (proleptic Gregorian calendar), for
// the times the run-time library refuses: those before 1970 and after its year 3000.
bool civilFields(int64_t time, struct tm* fields) {
  if (time < kFirstDateTime || time > kLastDateTime) return false;
  int64_t days = time / 86400, seconds = time % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // Days since 1970-01-01 to year, month and day, counted in 400-year eras from 0000-03-01.
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t dayOfEra = z - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  *fields = {};
  fields->tm_year = static_cast<int>(year - 1900);
  fields->tm_mon = static_cast<int>(month - 1);
  fields->tm_mday = static_cast<int>(day);
  fields->tm_hour = static_cast<int>(seconds / 3600);
  fields->tm_min = static_cast<int>(seconds / 60 % 60);
  fields->tm_sec = static_cast<int>(seconds % 60);
  return true;
}

// The calendar fields of a time as timeAsText shows it. Outside the library's range a local
// time is the UTC time moved by the zone's standard offset (no daylight saving is known there).
bool breakDownTime(int64_t time, bool asUtc, struct tm* fields) {
  if (asUtc ? utcTime64(time, fields) : localTime64(time, fields)) return true;
  if (asUtc) return civilFields(time, fields);
  _tzset();
  return civilFields(time - static_cast<int64_t>(_timezone), fields);
}
}  // namespace

const char* timeAsText(int64_t time, int flags, bool utc) {
  // Called on the user-interface thread and, through the zip reader, on the loader thread.
  thread_local char text[kTimeTextSize];
  struct tm fields = {};
  bool asUtc = utc || currentToolOptions.utcTimes;
  // A time beyond the four-digit years shows the nearest time the text can hold: all-zero
  // fields would read as the impossible date 1900-01-00.
  if (!breakDownTime(time, asUtc, &fields))
    (void)civilFields(time < 0 ? kFirstDateTime : kLastDateTime, &fields);
  bool compact = (flags & timetext::kCompact) != 0;
  char date[40], clock[40];
  formatCalendarDate(fields, compact, date, sizeof date);
  formatCalendarClock(fields, compact, clock, sizeof clock);
  const char* between = (flags & timetext::kTab) ? "\t" : " ";
  if (compact && !(flags & timetext::kCompactSplit)) between = "";
  std::snprintf(text, sizeof text, "%s%s%s", date, between, clock);
  return text;
}

bool parseRelativeTime(const char* text, int64_t* out) {
  int64_t now = getTimeNow();
  *out = now;
  if (!text) return false;
  size_t length = std::strlen(text);
  bool word = std::strcmp(text, "today") == 0 || std::strcmp(text, "tomonth") == 0 ||
              std::strcmp(text, "toyear") == 0;
  int64_t result = now;
  if (word) {
    struct tm fields = {};
    if (!localTime64(now, &fields)) {
      printError("cannot calc time: %s\n", text);
      return false;
    }
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    if (text[2] != 'd') fields.tm_mday = 1;          // tomonth, toyear
    if (text[2] == 'y') fields.tm_mon = 0;           // toyear
    fields.tm_isdst = -1;                            // the system decides for that day
    result = _mktime64(&fields);
  } else if (std::strcmp(text, "now") != 0) {
    if (length < 2 || length > 4) return false;
    char unit = text[length - 1];
    int64_t factor = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : 0;
    if (factor == 0) return false;
    char* end = nullptr;
    long count = std::strtol(text, &end, 10);
    if (end != text + length - 1) return false;
    result = now - count * factor;
  }
  if (result <= 0) {
    printError("cannot calc time: %s\n", text);
    return false;
  }
  *out = result;
  return true;
}

int parseDateTime(const char* text, int64_t* out, bool quiet, bool utc) {
  if (!text) text = "";
  int length = static_cast<int>(std::strlen(text));
  DateFields f;
  const char* shown = text;
  if (scanDateText(text, length, quiet, f, &shown) != 0) return 9;
  if (checkDateFields(f, text, length) != 0) return 9;

  struct tm fields = {};
  fields.tm_year = static_cast<int>(f.year) - 1900;
  fields.tm_mon = static_cast<int>(f.month) - 1;
  fields.tm_mday = static_cast<int>(f.day);
  fields.tm_hour = static_cast<int>(f.hour);
  fields.tm_min = static_cast<int>(f.minute);
  fields.tm_sec = static_cast<int>(f.second);
  fields.tm_isdst = -1;
  // UTC fields are converted as UTC: adding the standard-time offset to a local conversion
  // would be an hour off for dates in daylight-saving time.
  int64_t result = utc ? _mkgmtime64(&fields) : _mktime64(&fields);
  bool epoch = f.year == 1970 && f.month == 1 && f.day == 1;
  if (result < 0 || (result == 0 && !epoch)) {
    return printError("invalid date/time: %s (%d %d %d)\n", shown, static_cast<int>(f.year) - 1900,
                      static_cast<int>(f.month) - 1, static_cast<int>(f.day)) + 9;
  }
  *out = result;
  return 0;
}

int64_t localUtcOffset(int64_t time) {
  struct tm fields = {};
  if (!utcTime64(time, &fields)) return 0;
  fields.tm_isdst = 0;
  int64_t back = _mktime64(&fields);
  return back == -1 ? 0 : time - back;
}
