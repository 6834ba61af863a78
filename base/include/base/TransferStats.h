// base/TransferStats.h - the one record of the current network activity that the viewer's
// status line shows, and the scope that names an activity.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/Clock.h"

// Written by the network code on the loader worker, read by painting on the user-interface
// thread: every access takes the record's lock, and readers get copies, never pointers into it.
class TransferStats {
public:
  static constexpr int kLabelMax = 200;

  // Clears the label; with a label copies up to 200 characters of it and starts the clock, with
  // none the start tick becomes 0. The counts stay.
  void begin(const char* label, int64_t now = getTickMs());
  // False when no activity is set. Otherwise true with a copy of the label (cut to labelSize-1
  // characters; label may be none) and, with a start tick of 0, three zeros, else now - start,
  // the bytes and the expected bytes. Every out may be none.
  bool get(char* label, int labelSize, int64_t* elapsedMs, uint64_t* bytes, uint64_t* expected,
           int64_t now = getTickMs()) const;
  void addBytes(uint64_t count);
  void setExpected(uint64_t count);
  void clearCounts();

private:
  mutable std::mutex lock_;
  char label_[kLabelMax + 1] = {};  // activity, empty = none
  int64_t startTick_ = 0;           // 0 without activity
  uint64_t bytes_ = 0;              // bytes transferred
  uint64_t expected_ = 0;           // announced size, 0 = none announced
};

extern TransferStats transferStats;

// Names the activity of the network code on the global record ("read tcp", "connect ftp" ...)
// from its construction on; its destruction leaves the record as it is.
class TransferScope {
public:
  explicit TransferScope(const char* label);
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;
};

// The operations on the global record.
bool getTransferStats(char* label, int labelSize, int64_t* elapsedMs, uint64_t* bytes,
                      uint64_t* expected);
void addTransferBytes(uint64_t count);
void setTransferExpected(uint64_t count);
void clearTransferCounts();
// No activity and zero counts; at the start of a load and when a virtual file opens or closes.
void resetTransferStats();
