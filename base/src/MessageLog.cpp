// base/MessageLog.cpp - the viewer's message log.
#include "base/MessageLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"

// Holds the log lines in fixed slots, newest in slot 0, each with a time stamp. The logging
// functions format their text and pass it to storeLine, which shifts the slots and interprets the
// marks at the start of the text. One mutex, taken through MessageLogLock, guards the shared
// buffers and slots. snapshotMessageLog joins the lines into one heap text, which
// takeMessageLogSnapshot hands over.
MessageLog messageLog;

namespace {
// Recursive because logError and logErrorLine hold the lock while calling logMessage, which takes
// it again.
std::recursive_mutex& logMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Stores one formatted text (which it may change) as the newest line. Caller holds the lock.
void storeLine(char* text) {
  MessageLog& log = messageLog;
  if (!text[0]) {
    text[0] = ' ';
    text[1] = '\0';
  }
  for (char* p = text; *p; ++p) {
    if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
  }
  // A provisional newest line is overwritten in place; otherwise all lines and stamps move down
  // one slot and the oldest drops out.
  if (!log.provisional) {
    std::memmove(log.lines[1], log.lines[0], sizeof log.lines[0] * (MessageLog::kSlots - 1));
    std::memmove(&log.stamps[1], &log.stamps[0], sizeof log.stamps[0] * (MessageLog::kSlots - 1));
  }
  const char* cursor = text;
  int64_t bonus = 0;
  bool provisional = false;
  // The marks are read in this order: '~', '!', then a tag. "~!hello" stores "hello" as
  // provisional, stamped 10000 ms ahead.
  if (*cursor == '~') {
    ++cursor;
    provisional = true;
  }
  if (*cursor == '!') {
    ++cursor;
    bonus = 10000;
  }
  // This replaces the bonus of '!', and the tag stays in the stored text. "[silent] " is cut off
  // instead and puts the stamp in the past: -30000, or -20000 after '!'.
  if (strBegins(cursor, "[error] ")) bonus = 5000;
  if (strBegins(cursor, "[silent] ")) {
    cursor += 9;
    bonus -= 30000;
  }
  // A line of the log is never empty: an empty slot would end the list for every reader.
  if (!*cursor) cursor = " ";
  size_t len = std::strlen(cursor);
  // A text that is too long loses its beginning and keeps its end.
  if (len > MessageLog::kMaxLine) cursor += len - MessageLog::kMaxLine;
  copyString(log.lines[0], cursor, MessageLog::kSlotSize);
  log.stamps[0] = getTickMs() + bonus;
  log.provisional = provisional;
}
}  // namespace

MessageLogLock::MessageLogLock() { logMutex().lock(); }
MessageLogLock::~MessageLogLock() { logMutex().unlock(); }

void clearMessageLog() {
  MessageLogLock lock;
  for (int i = 0; i < MessageLog::kSlots; ++i) {
    messageLog.lines[i][0] = '\0';
    messageLog.stamps[i] = 0;
  }
  messageLog.provisional = false;
}

void logMessage(const char* format, ...) {
  MessageLogLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(messageLog.formatBuffer, sizeof messageLog.formatBuffer, format, args);
  va_end(args);
  storeLine(messageLog.formatBuffer);
}

int logError(int kind, const char* format, ...) {
  // The engine's text is copied under the print lock before the log lock is taken, so the two
  // locks only ever nest as print lock, then log lock.
  char engineText[MessageLog::kFormatSize + 1];
  engineText[0] = '\0';
  if (kind == 1) copyLastErrorText(engineText, sizeof engineText);

  MessageLogLock lock;
  // The message needs its own buffer: logMessage formats into formatBuffer, which must not also be
  // the source of its argument.
  char* buffer = messageLog.errorBuffer;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof messageLog.errorBuffer, format, args);
  va_end(args);
  // Only kind 1 adds the engine's last error; storeLine later turns the line breaks into blanks.
  if (kind == 1) {
    appendFormat(buffer, sizeof messageLog.errorBuffer, "\n\n%s", engineText);
  }
  if (kind == 2) {
    logMessage("[error] %s", buffer);
  } else {
    logMessage("[error] error: %s", buffer);
  }
  return 0;
}

void logErrorLine(const char* format, ...) {
  MessageLogLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(messageLog.errorBuffer, sizeof messageLog.errorBuffer, format, args);
  va_end(args);
  logMessage("[error] error: %s", messageLog.errorBuffer);
}

void snapshotMessageLog() {
  MessageLogLock lock;
  size_t total = 0;
  // Counts down so that the text runs from oldest to newest. Each line takes 2 bytes more for
  // "\r\n", and the extra 10 bytes below cover the terminator.
  for (int i = MessageLog::kSlots - 1; i >= 0; --i) {
    if (messageLog.lines[i][0]) total += std::strlen(messageLog.lines[i]) + 2;
  }
  char* text = static_cast<char*>(std::malloc(total + 10));
  // When memory runs out, the previous snapshot stays in place.
  if (!text) return;
  char* p = text;
  for (int i = MessageLog::kSlots - 1; i >= 0; --i) {
    if (!messageLog.lines[i][0]) continue;
    size_t n = std::strlen(messageLog.lines[i]);
    std::memcpy(p, messageLog.lines[i], n);
    p += n;
    *p++ = '\r';
    *p++ = '\n';
  }
  *p = '\0';
  std::free(messageLog.snapshot);
  messageLog.snapshot = text;
}

char* takeMessageLogSnapshot() {
  MessageLogLock lock;
  char* text = messageLog.snapshot;
  // Ownership passes to the caller, who must release the text with free; a second call returns
  // null until a new snapshot is made.
  messageLog.snapshot = nullptr;
  return text;
}

bool hasMessageLogSnapshot() {
  MessageLogLock lock;
  return messageLog.snapshot != nullptr;
}

int onEngineMessage(int kind, const char* text) {
  switch (kind) {
    case 1:
      logMessage("[error] error: %s", text);
      break;
    case 2:
      logMessage("[note] warn: %s", text);
      break;
    case 3:
      if (strBegins(text, "cache cleared")) {
        // This notice is logged in trace mode only.
        if (engine.traceMode) logMessage("%s", text);
      } else {
        logMessage("[blue] %s", text);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Returns a pointer into the live slot without locking, so the text is stable only while the
// caller holds a MessageLogLock.
const char* messageLogLine(int slot) {
  if (slot < 0 || slot >= MessageLog::kSlots) return "";
  return messageLog.lines[slot];
}

int64_t messageLogStamp(int slot) {
  if (slot < 0 || slot >= MessageLog::kSlots) return 0;
  return messageLog.stamps[slot];
}
