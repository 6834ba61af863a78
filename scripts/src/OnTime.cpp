// scripts/OnTime.cpp - the timed "on time" statements: the value of the time of day.
#include "scripts/OnTime.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "view/View.h"

namespace {

// Longest statement looked at; the working copy is cut to this size.
constexpr int kStatementChars = 189;
constexpr int kOnTimeTimer = 7;
constexpr int kOnTimePeriodMs = 10000;

bool isWordEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// "time 08:30" becomes "time" and the result points at "08:30". Without a following word the
// result is none: a text that ends with its first word stays untouched, while "time " still loses
// its blank.
char* cutFirstWord(char* text) {
  if (!text || !*text || isWordEnd(*text)) return nullptr;
  char* p = text;
  while (*p && !isWordEnd(*p)) ++p;
  if (!*p) return nullptr;
  *p++ = 0;
  while (isWordEnd(*p)) ++p;
  return *p ? p : nullptr;
}

void pickOnTimeValue(const StringTable* statements, int hour, int minute, char* value, int size) {
  if (value && size > 0) value[0] = 0;
  if (!statements) return;
  int bestHours = 100;
  int bestMinutes = 100;
  for (int i = 0; i < statements->numberOfEntries(); ++i) {
    const char* entry = statements->getEntry(i, 0);
    if (!entry) continue;
    char copy[kStatementChars + 1];
    // The words are cut apart in place, so this works on a copy and the table keeps its text for
    // the next pass.
    copyString(copy, entry, sizeof copy);
    char* first = copy;
    char* second = cutFirstWord(first);
    char* third = second ? cutFirstWord(second) : nullptr;
    if (!second || !third) continue;
    // Besides finding the value, this call ends the third word, which the comparison with
    // "background" below depends on.
    char* fourth = cutFirstWord(third);
    if (!strBegins(first, "time")) {
      logMessage("config: wrong syntax: on %s", entry);
      continue;
    }
    // Five characters are needed for the fixed positions below: "08:30" gives hour 8 from the
    // start and minute 30 from offset 3, whereas "8:30" is logged and skipped.
    if (std::strlen(second) != 5) {
      logMessage("config: wrong syntax: on time %s", second);
      continue;
    }
    int statementHour = std::atoi(second);
    int statementMinute = std::atoi(second + 3);
    int dh = hour - statementHour;
    int dm = minute - statementMinute;
    if (dh < 0 || dh > bestHours) continue;
    bool taken = (dh < bestHours && dm >= 0) || (dh == bestHours && dm >= 0 && dm < bestMinutes);
    if (!taken) continue;
    bestHours = dh;
    bestMinutes = dm;
    if (std::strcmp(third, "background") != 0) {
      logMessage("config: wrong on syntax: %s", third);
      continue;
    }
    if (fourth) {
      size_t length = 0;
      while (fourth[length] && !isWordEnd(fourth[length])) ++length;
      // Only the first word of the value counts; what follows it is dropped.
      fourth[length] = 0;
      copyString(value, fourth, size);
    }
  }
}

void View::applyOnTimeStatements() {
  if (!config.onStatements) return;
  struct tm now = {};
  // Without a local time the former value stays.
  if (!localTime64(getTimeNow(), &now)) return;
  pickOnTimeValue(config.onStatements, now.tm_hour, now.tm_min, onTimeValue, sizeof onTimeValue);
  repaint(0);
}

// Other "on" statements do not arm the timer: one entry beginning with "time" is enough, and the
// first scan runs before the timer's first period.
bool startOnTimeStatements(View* view) {
  const StringTable* list = config.onStatements;
  if (!view || !list) return false;
  for (int i = 0; i < list->numberOfEntries(); ++i) {
    const char* entry = list->getEntry(i, 0);
    if (entry && strBegins(entry, "time")) {
      view->applyOnTimeStatements();
      view->armTimer(kOnTimeTimer, kOnTimePeriodMs);
      return true;
    }
  }
  return false;
}
