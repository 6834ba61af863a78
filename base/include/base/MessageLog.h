// base/MessageLog.h - the viewer's message log: the last 100 lines, newest first, with display
// stamps; written by logMessage and logError from any thread.
#pragma once

#include "base/FormatAttr.h"

#include <cstdint>

struct MessageLog {
  static constexpr int kSlots = 100;      // lines kept
  static constexpr int kSlotSize = 200;   // characters per slot
  static constexpr int kMaxLine = 190;    // characters stored of a line (its tail)
  static constexpr int kFormatSize = 4096;

  char lines[kSlots][kSlotSize];  // slot 0 newest; the first empty slot ends the list
  int64_t stamps[kSlots];         // getTickMs at logging plus the prefix bonus
  bool provisional;               // slot 0 came from a "~" line: the next line overwrites it
  char formatBuffer[kFormatSize + 1]; // where logMessage formats
  char errorBuffer[kFormatSize + 1];  // where logError and logErrorLine format
  char* snapshot;                 // pending snapshot of snapshotMessageLog, or none
};

extern MessageLog messageLog;

// Guards messageLog; re-entrant. Readers (painter, fade timer) hold it while they read slots.
class MessageLogLock {
public:
  MessageLogLock();
  ~MessageLogLock();
  MessageLogLock(const MessageLogLock&) = delete;
  MessageLogLock& operator=(const MessageLogLock&) = delete;
};

void clearMessageLog();
// Adds one line: TAB, LF and CR become blanks; prefixes "~" (provisional), "!" (+10 s),
// "[error] " (+5 s, kept), "[silent] " (-30 s, removed); a long line keeps its last 190 characters.
void logMessage(const char* format, ...) KV_PRINTF(1, 2);
// Kind 2: "[error] %s"; other kinds "[error] error: %s"; kind 1 appends "\n\n" and the engine's
// last error text. Returns 0.
int logError(int kind, const char* format, ...) KV_PRINTF(2, 3);
// Formats into the log's error buffer (4096 characters) and logs it with "[error] error: %s".
void logErrorLine(const char* format, ...) KV_PRINTF(1, 2);
// Joins the non-empty slots, oldest first, each with CR LF, as the pending snapshot.
void snapshotMessageLog();
// Hands the pending snapshot to the caller (who frees it with std::free), or none.
char* takeMessageLogSnapshot();
bool hasMessageLogSnapshot();
// The engine's message callback: kind 1 error, 2 warning, 3 note. Returns 0.
int onEngineMessage(int kind, const char* text);

// Slot readers; a bad index yields an empty text and stamp 0. Take MessageLogLock around a
// sequence of reads that must agree.
const char* messageLogLine(int slot);
int64_t messageLogStamp(int slot);
