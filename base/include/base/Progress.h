// base/Progress.h - when progress is worth reporting: interval timers, the tree walk's scan
// counts, one file copy's progress, the throughput of a run and the console stop test.
#pragma once

#include <cstdint>

#include "base/Clock.h"

// True at most once per interval. Times are getTickMs ticks; tests pass their own.
class IntervalTimer {
public:
  explicit IntervalTimer(int intervalMs = 1000) { setInterval(intervalMs); }
  // Sets the interval; the timer is unarmed again (the next isDue is true) and hits are 0.
  void setInterval(int intervalMs);
  // False while armed and now lies before the next due time; otherwise the timer re-arms for
  // now + interval, counts a hit and answers true (so the first call is always true).
  bool isDue(int64_t now = getTickMs());
  int hits() const { return hits_; }

private:
  int intervalMs_ = 1000;  // the interval
  int64_t nextDue_ = 0;    // tick of the next true answer, 0 = never armed
  int hits_ = 0;           // true answers so far
};

// File and skip counts of a tree walk. Count-based reports fall at the 1st, 3rd, 6th, 10th ...
// file (the step grows by one at each); a time check every eleventh call reports when more than
// a second passed since the last report.
class ScanStat {
public:
  ScanStat() { reset(); }
  void reset();
  // Counts a file; true when a report is due.
  bool countFile(int64_t now = getTickMs());
  // Counts a skipped file and remembers its extension (the name from its last ".", cut to its
  // last four characters) in a ring of three slots unless a slot holds it already; true when a
  // report is due.
  bool countSkipped(const char* name, int64_t now = getTickMs());
  // The time check: false on ten calls out of eleven; on the eleventh, true when more than
  // 1,000 ms passed since the last report (which it then marks).
  bool isReportDue(int64_t now = getTickMs());
  void markReported();
  int numberOfFiles() const { return files_; }
  int numberOfSkipped() const { return skipped_; }
  // The three slots of five blank-padded characters as one text of 15 characters.
  const char* skippedExtensions() const { return extensions_; }

private:
  // Counts one; true at a count-based report (the step then grows) or when the time check
  // reports.
  bool countUp(int* count, int atReport, int* step, int64_t now);

  int files_;               // files counted
  int skipped_;             // files skipped
  int64_t lastTick_;        // the tick read by the last time check
  int fileStep_;            // files between two count-based reports
  int filesAtReport_;       // files at the last report
  int skipStep_;            // skipped files between two count-based reports
  int skippedAtReport_;     // skipped at the last report
  int64_t reportTick_;      // time of the last report
  int countdown_;           // calls left before the next time check
  char extensions_[16];     // three slots of five characters, terminated behind the third
  int slot_;                // the slot written last
};

extern ScanStat scanStat;  // the tree walk's counts

// Resets scanStat and the engine's line count of the current load.
void resetScanStat();
// The time check on scanStat.
bool isScanReportDue();

// The progress of one file copy: its name as far as the status line shows it and a once-a-second
// pace.
class TransferInfo {
public:
  explicit TransferInfo(int kind) : kind_(kind) {}
  ~TransferInfo();
  TransferInfo(const TransferInfo&) = delete;
  TransferInfo& operator=(const TransferInfo&) = delete;

  // Keeps a copy of the name, the visible width (read at each call of the name accessors) and
  // the total (negative: unknown); the next report falls a second from now. 0; 9 with
  // "out of memory: finfo\n" as an engine error when the copy fails.
  [[nodiscard]] int start(const char* name, const int* visibleWidth, int64_t total,
                          int64_t now = getTickMs());
  bool hasTotal() const { return total_ >= 0; }
  // True at most once a second: when now has reached the next report tick, which then moves to
  // now + 1,000.
  bool secondPassed(int64_t now = getTickMs());
  // done * 100 / total; 100 for a total of 0 or less.
  int64_t percentDone(int64_t done) const;
  // "..." when the name is longer than the visible width, else "".
  const char* namePrefix() const;
  // The last visible-width characters of the name (all of it when it fits; "" without a name).
  const char* nameTail() const;
  int kind() const { return kind_; }

private:
  int visibleWidth() const;

  int kind_;                         // given at construction
  char* name_ = nullptr;             // owned copy
  int nameLength_ = 0;               // its length
  const int* visibleWidth_ = nullptr; // visible name width of the status line
  int64_t startTick_ = 0;            // tick of start
  int64_t nextReport_ = 0;           // tick of the next secondPassed
  int64_t total_ = 0;                // total size, negative when unknown
};

// Prints width blanks and a CR.
void clearStatusLine(int width);
// Milliseconds since the engine's run start (engine.runStartTick; 0 there means the tick 0).
int64_t elapsedMsec();
// The bytes done divided by elapsedMsec, an elapsed time of 0 counting as 1.
int64_t bytesPerMsec();
int64_t mbytesPerSec();

// The character of the next console key event of the kind (0 any, 1 presses, 2 releases), or -1
// when there is none, no console input or the next event is of another kind.
int pollConsoleKey(int kind);

// The engine's stop test: true when the stop request is set, or when Escape is pressed (unless
// "-noesckey"): then, unless quiet, "[stopped by user]" is printed once per run; with wait, it
// waits in 200 ms steps while Escape keeps arriving; the stop request is set. Enter prints the
// local time as "--- %H:%M:%S ---" unless quiet and answers false.
bool userInterrupted(bool quiet, bool wait);
