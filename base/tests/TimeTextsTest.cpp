// base/tests/TimeTextsTest.cpp - time texts, relative times, date texts, size values and
// console answers. The tests run with TZ=UTC; some switch the C library to a zone with
// daylight saving for a moment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "base/ConsoleAnswer.h"
#include "base/EngineGlobals.h"
#include "base/SizeValue.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "TestSupport.h"

namespace {

// Pins the exact results of the time, size and console input functions, mostly through tables of
// cases that a loop runs one by one. The fixture gives each test an empty message list, default
// options and a recording engine callback, so a test can compare both the returned value and the
// engine messages it caused. Expected times are literal epoch seconds or come from utcSeconds,
// which takes calendar values with a 1-based month and converts them without any local zone. Zone
// tests change TZ through a ZoneScope that restores it when the test ends, and the console test
// replaces stdin and points it at NUL afterwards.
int64_t utcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  struct tm f = {};
  f.tm_year = year - 1900;
  f.tm_mon = month - 1;
  f.tm_mday = day;
  f.tm_hour = hour;
  f.tm_min = minute;
  f.tm_sec = second;
  return _mkgmtime64(&f);
}

class TimeTextsTest : public ::testing::Test {
protected:
  // The message list and the options outlive a single test, so both are cleared here; otherwise
  // joinedMessages() would also return what an earlier test recorded.
  void SetUp() override {
    recordedMessages().clear();
    currentToolOptions.reset();
    engine.MessageCallback = recordMessage;
  }
  // Takes the recorder out again and drops option changes such as utcTimes = 1, which would
  // otherwise turn later local times into UTC.
  void TearDown() override {
    engine.MessageCallback = nullptr;
    currentToolOptions.reset();
  }
};

// In the flags, 1 selects the compact form without punctuation, 2 parts its date and time halves
// with a blank, and 4 makes the separator a TAB. So 1 | 2 gives "19700101 000000" and 1 | 2 | 4
// puts the TAB in the same place.
TEST_F(TimeTextsTest, TimeAsTextForms) {
  struct Case {
    const char* name;
    int64_t time;
    int flags;
    // When false, the time is shown in the local zone. With TZ=UTC both values give the same
    // digits, so the table can mix them freely.
    bool utc;
    const char* expected;
  } cases[] = {
      {"epoch", 0, 0, true, "1970-01-01 00:00:00"},
      {"compact", 0, 1, true, "19700101000000"},
      {"compact halves with TAB", 0, 1 | 2 | 4, true, "19700101\t000000"},
      {"compact halves with blank", 0, 1 | 2, true, "19700101 000000"},
      {"TAB between date and time", 1705314030, 4, true, "2024-01-15\t10:20:30"},
      {"local time is UTC here", 1705314030, 0, false, "2024-01-15 10:20:30"},
      // Times the run-time library refuses to break down are still real dates.
      {"a second before the epoch", -1, 0, false, "1969-12-31 23:59:59"},
      {"a day before the epoch", -86400, 0, true, "1969-12-31 00:00:00"},
      {"a second before the epoch, compact", -1, 1, true, "19691231235959"},
      {"lowest 32-bit time", -2147483648LL, 0, true, "1901-12-13 20:45:52"},
      {"first second of year 1", -62135596800LL, 0, true, "0001-01-01 00:00:00"},
      {"past the library's year 3000", 32535244800LL, 0, true, "3001-01-01 08:00:00"},
      {"year 5138", 100000000000LL, 0, false, "5138-11-16 09:46:40"},
      {"last second of year 9999", 253402300799LL, 0, true, "9999-12-31 23:59:59"},
      // Beyond the four-digit years a time shows as the nearest one the text can hold, never
      // as an impossible date.
      {"a second after year 9999", 253402300800LL, 0, false, "9999-12-31 23:59:59"},
      {"a second before year 1", -62135596801LL, 0, true, "0001-01-01 00:00:00"},
      {"far out", 100000000000000LL, 0, true, "9999-12-31 23:59:59"},
      {"far before", -1439331572715250679LL, 0, true, "0001-01-01 00:00:00"},
      {"the lowest time", INT64_MIN, 0, false, "0001-01-01 00:00:00"},
      {"the lowest time, compact", INT64_MIN, 1, true, "00010101000000"},
      {"the highest time", INT64_MAX, 0, false, "9999-12-31 23:59:59"},
      {"the highest time, compact", INT64_MAX, 1, true, "99991231235959"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(timeAsText(c.time, c.flags, c.utc), c.expected);
  }
}

// In a TZ value the sign counts westwards, so "CET-1CEST" is one hour ahead of UTC: 10:20:30 UTC
// shows as 11:20:30. Second -1 therefore already falls into 1970 locally, and only -3601 shows as
// the last second of 1969.
TEST_F(TimeTextsTest, TimeAsTextFollowsUtcOption) {
  ZoneScope zone("CET-1CEST");
  EXPECT_STREQ(timeAsText(1705314030, 0, false), "2024-01-15 11:20:30");
  EXPECT_STREQ(timeAsText(-1, 0, false), "1970-01-01 00:59:59") << "before the epoch, in standard time";
  EXPECT_STREQ(timeAsText(-3601, 0, false), "1969-12-31 23:59:59");
  // Local year 9999 ends an hour before UTC year 9999: later local times show as its last second.
  EXPECT_STREQ(timeAsText(253402300799LL - 3601, 0, false), "9999-12-31 23:59:58");
  // Adding the hour to 253402300799 - 3599 lands one second past local year 9999, so the text
  // stays at the last second. The line before, two seconds earlier, still shows its true :58.
  EXPECT_STREQ(timeAsText(253402300799LL - 3599, 0, false), "9999-12-31 23:59:59");
  EXPECT_STREQ(timeAsText(253402300799LL, 0, false), "9999-12-31 23:59:59");
  EXPECT_STREQ(timeAsText(-62135596800LL, 0, false), "0001-01-01 01:00:00");
  // The zone offset must not disturb the clamping at the ends of the 64-bit range: the lowest time
  // shows as 00:00:00, not as 01:00:00.
  EXPECT_STREQ(timeAsText(INT64_MIN, 0, false), "0001-01-01 00:00:00");
  // The option wins over a false utc argument: the same call that gave 11:20:30 above now gives
  // the UTC time.
  currentToolOptions.utcTimes = 1;
  EXPECT_STREQ(timeAsText(1705314030, 0, false), "2024-01-15 10:20:30");
}

// The returned pointer refers to a buffer that the next call on the same thread may overwrite. The
// other thread's pointer is compared only as an address after join(), since its buffer need not
// outlive the thread; reading mine again shows that the second call left it alone.
TEST_F(TimeTextsTest, TimeAsTextBufferIsPerThread) {
  const char* mine = timeAsText(0, 0, true);
  const char* theirs = nullptr;
  std::thread other([&] { theirs = timeAsText(1705314030, 0, true); });
  other.join();
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ(mine, "1970-01-01 00:00:00");
}

TEST_F(TimeTextsTest, RelativeTimeWords) {
  int64_t now = getTimeNow();
  struct tm today = {};
  ASSERT_NE(utcTime64(now, &today), nullptr);
  // tm_mon counts from 0 while utcSeconds expects months from 1, hence the + 1. Leaving out the
  // hour, minute and second gives the start of the UTC day.
  int64_t midnight = utcSeconds(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  struct Case {
    const char* name;
    bool expected;
    int64_t time;  // expected time (the current time when false)
  } cases[] = {
      {"now", true, now},
      {"today", true, midnight},
      {"tomonth", true, utcSeconds(today.tm_year + 1900, today.tm_mon + 1, 1)},
      {"toyear", true, utcSeconds(today.tm_year + 1900, 1, 1)},
      {"3d", true, now - 259200},
      {"10h", true, now - 36000},
      {"5m", true, now - 300},
      {"999s", true, now - 999},
      {"7", false, now},
      {"12345d", false, now},
      {"xd", false, now},
      {"3w", false, now},
      {"yesterday", false, now},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t out = 0;
    EXPECT_EQ(parseRelativeTime(c.name, &out), c.expected);
    // The clock may move on between getTimeNow() above and the parser's own reading, so two
    // seconds of difference are accepted. Refused words are checked too: they must still store the
    // current time, unlike parseDateTime, which leaves its output alone on failure.
    EXPECT_NEAR(static_cast<double>(out), static_cast<double>(c.time), 2.0);
  }
  EXPECT_EQ(joinedMessages(), "");
}

// Success is 0 and a refusal is 9 with one message, whose kind is 3 for the two malformed zone
// forms and 1 for the others. Some accepted texts are easy to misread: "GMT+01:00" gives the same
// time as plain "GMT", so the offset is not applied; "Dec 31 23:59" takes the current year; and
// 2023-02-31 rolls over to 3 March, because only days outside 1 to 31 are refused.
TEST_F(TimeTextsTest, DateTextForms) {
  struct tm now = {};
  ASSERT_NE(utcTime64(getTimeNow(), &now), nullptr);
  int thisYear = now.tm_year + 1900;
  struct Case {
    const char* text;
    int rc;
    int64_t time;          // expected when rc is 0
    const char* messages;  // expected engine messages
  } cases[] = {
      {"15 Jan 2024 10:20:30 GMT", 0, 1705314030, ""},
      {"15 Jan 2024 10:20:30 +0000", 0, 1705314030, ""},
      {"15 Jan 2024 10:20:30 GMT+01:00", 0, 1705314030, ""},
      {"15 Foo 2024 10:20:30 GMT", 9, 0, "3:unknown date/time locale: 15 Foo 2024 10:20:30 GMT"},
      {"15 Jan 2024 10-20-30 GMT", 9, 0, "3:wrong date/time format.0: 15 Jan 2024 10-20-30 GMT"},
      {"2024-01-15 10:20:30", 0, 1705314030, ""},
      {"2024/01/15 10:20:30", 9, 0, "1:wrong date/time format.1: 2024/01/15 10:20:30"},
      {"20240115102030", 0, 1705314030, ""},
      {"abcdefghijklmn", 9, 0, "1:wrong date/time format.2: abcdefghijklmn"},
      {"Dec 31 23:59", 0, utcSeconds(thisYear, 12, 31, 23, 59), ""},
      {"Jan 15  2023", 0, utcSeconds(2023, 1, 15), ""},
      {"Foo 15  2023", 9, 0, "1:wrong date/time format.3: Foo 15  2023"},
      {"Jan xx  2023", 9, 0, "1:wrong date/time format.4: Jan xx  2023"},
      {"Jan 15 2023", 0, utcSeconds(2023, 1, 15), ""},
      {"Foo 15 2023", 9, 0, "1:wrong date/time format.5: Foo 15 2023"},
      {"Jan xx 2023", 9, 0, "1:wrong date/time format.6: Jan xx 2023"},
      {"2023-03-05", 0, 1677974400, ""},
      {"2023.03.05", 9, 0, "1:wrong date format.7: 2023.03.05"},
      {"20230305", 0, 1677974400, ""},
      {"abcdefgh", 9, 0, "1:wrong date format.8: abcdefgh"},
      {"2024-01-15 10:20:3", 9, 0, "1:wrong date and/or time format.9: \"2024-01-15 10:20:3\""},
      {"", 9, 0, "1:wrong date and/or time format.9: \"\""},
      {"2023-02-31", 0, utcSeconds(2023, 3, 3), ""},
      {"1970-01-01", 0, 0, ""},
      {"1969-12-31 23:59:59", 9, 0, "1:unexpected year: 1969"},
      {"2024-13-15 10:20:30", 9, 0, "1:unexpected month: 13 in \"2024-13-15 10:20:30\" 19"},
      {"2024-00-15", 9, 0, "1:unexpected month: 0 in \"2024-00-15\" 10"},
      {"2024-01-32", 9, 0, "1:unexpected day: 32"},
      {"2024-01-00", 9, 0, "1:unexpected day: 0"},
      {"2024-01-15 24:00:00", 9, 0, "1:unexpected hour: 24"},
      {"2024-01-15 10:60:00", 9, 0, "1:unexpected minute: 60"},
      {"2024-01-15 10:20:60", 9, 0, "1:unexpected second: 60"},
      {"3001-01-01", 9, 0, "1:invalid date/time: 3001-01-01 (1101 0 1)"},
      {"01 Jan 3001 00:00:00 GMT", 9, 0, "1:invalid date/time: 3001 00:00:00 GMT (1101 0 1)"},
      {"Jan 01  3001", 9, 0, "1:invalid date/time: 01  3001 (1101 0 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    recordedMessages().clear();
    // A start value that no case expects, so a write on the failure path would show up.
    int64_t out = 4711;
    EXPECT_EQ(parseDateTime(c.text, &out, false, false), c.rc);
    EXPECT_EQ(out, c.rc == 0 ? c.time : 4711) << "a failure leaves the time unchanged";
    EXPECT_EQ(joinedMessages(), c.messages);
  }
}

// The third argument silences the kind 3 messages that the same two texts produce in
// DateTextForms; the result is still 9.
TEST_F(TimeTextsTest, QuietLeavesOutTheNotesOfTheZoneForm) {
  int64_t out = 0;
  EXPECT_EQ(parseDateTime("15 Foo 2024 10:20:30 GMT", &out, true, false), 9);
  EXPECT_EQ(parseDateTime("15 Jan 2024 10-20-30 GMT", &out, true, false), 9);
  EXPECT_EQ(joinedMessages(), "");
}

// With utc true the fields are read as UTC even while the zone has daylight saving. With false,
// 12:00 in July lies two hours before 12:00 UTC (7200 seconds), and a January time only one hour
// (3600).
TEST_F(TimeTextsTest, UtcFieldsInDaylightSavingTime) {
  ZoneScope zone("CET-1CEST");
  struct Case {
    const char* text;
    bool utc;
    int64_t expected;
  } cases[] = {
      {"2024-07-01 12:00:00", true, 1719835200},          // summer, fields taken as UTC
      {"2024-01-15 10:20:30", true, 1705314030},          // winter
      {"2024-07-01 12:00:00", false, 1719835200 - 7200},  // local summer time
      {"2024-01-15 10:20:30", false, 1705314030 - 3600},  // local standard time
      {"01 Jul 2024 12:00:00 GMT", true, 1719835200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.utc ? " utc" : " local"));
    int64_t out = 0;
    EXPECT_EQ(parseDateTime(c.text, &out, false, c.utc), 0);
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_EQ(localUtcOffset(1719835200), 3600) << "the standard offset, also in summer";
}

// Without a ZoneScope the zone is UTC again, so the offset that was 3600 in the test above is 0
// here, in winter and in summer.
TEST_F(TimeTextsTest, LocalUtcOffsetInUtc) {
  EXPECT_EQ(localUtcOffset(1705314030), 0);
  EXPECT_EQ(localUtcOffset(1719835200), 0);
}

// Lower-case units are powers of 1000 and upper-case ones powers of 1024: 5m is 5000000, 5M is 5 *
// 1048576 = 5242880. The largest whole G value is 8589934591, because 8589934592 * 2^30 is exactly
// 2^63 and no longer fits. Lenient mode forgives one unknown trailing letter, so "12x" gives 12,
// but not "1x2" or an empty text. Since negative sizes are refused, -1 can only mean failure.
TEST_F(TimeTextsTest, SizeValues) {
  // A format for snprintf: the %s takes the refused text, and the "|" is the separator that
  // joinedMessages() puts between the two messages.
  const char* kRefused = "1:unexpected -minsize= value: %s|3:supply a value like 1000 500k 100m 5M [k=kbyte,m=mbyte]";
  struct Case {
    const char* text;
    bool lenient;
    int64_t expected;
    bool reported;  // refused with the two messages
  } cases[] = {
      {"5M", false, 5242880, false},
      {"5m", false, 5000000, false},
      {"5k", false, 5000, false},
      {"5K", false, 5120, false},
      {"2g", false, 2000000000, false},
      {"2G", false, 2147483648LL, false},
      {"7b", false, 7, false},
      {"12", false, 12, false},
      {"0x10", false, 16, false},
      {"0x7fffffffffffffff", false, INT64_MAX, false},
      {"9223372036854775807", false, INT64_MAX, false},
      {"8589934591G", false, 8589934591LL * 1073741824LL, false},
      {"12x", false, -1, true},
      {"12x", true, 12, false},
      {"", false, -1, true},
      {"", true, -1, true},
      // Negative sizes and sizes beyond 64 bits are refused, not wrapped.
      {"-5", false, -1, true},
      {"-5k", true, -1, true},
      {"9223372036854775808", false, -1, true},
      {"8589934592G", false, -1, true},
      {"9000000000000000000k", false, -1, true},
      {"0x8000000000000000", false, -1, true},
      {"0x1ffffffffffffffff", false, -1, true},
      // Only a number with one optional unit is a size; anything else is refused whole.
      {"1x2", false, -1, true},
      {"1x2", true, -1, true},
      {"abc5", false, -1, true},
      {"M", false, -1, true},
      {"M", true, -1, true},
      {"5kM", false, -1, true},
      {"1.5G", false, -1, true},
      {"0xZZ", false, -1, true},
      {"0x", false, -1, true},
      {"0x10k", false, -1, true},
      {" 5", false, -1, true},
      {"5 ", false, -1, true},
      {"-", false, -1, true},
      {"+5k", false, 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"' << (c.lenient ? " lenient" : ""));
    recordedMessages().clear();
    EXPECT_EQ(parseSizeValue(c.text, "-minsize=", c.lenient), c.expected);
    // Stays empty for accepted values, so the comparison below also proves that they cause no
    // message.
    char expected[300] = "";
    if (c.reported) std::snprintf(expected, sizeof expected, kRefused, c.text);
    EXPECT_EQ(joinedMessages(), expected);
    recordedMessages().clear();
    parseSizeValue(c.text, nullptr, c.lenient);
    EXPECT_EQ(joinedMessages(), "") << "no option name, no message";
  }
}

// The file is written in binary mode so that the carriage return and both line feeds reach the
// reader unchanged. The first call has to pass over all three to return 'y', the second continues
// right behind it, and the third meets the end of the input and returns -1.
TEST_F(TimeTextsTest, AnswerCharSkipsLineEnds) {
  FILE* f = std::fopen("answer_input.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("\r\n\nyn", f);
  std::fclose(f);
  ASSERT_NE(std::freopen("answer_input.txt", "rb", stdin), nullptr);
  EXPECT_EQ(readAnswerChar(), 'y');
  EXPECT_EQ(readAnswerChar(), 'n');
  EXPECT_EQ(readAnswerChar(), -1);
  // Reopening stdin closes the answer file, which has to happen before remove(), as Windows does
  // not delete a file the C library still holds open.
  std::freopen("NUL", "rb", stdin);
  std::remove("answer_input.txt");
}

}  // namespace
