// base/TransferStats.cpp - the record of the current network activity.
#include "base/TransferStats.h"

#include "base/Strings.h"

// Holds the one record of the running network transfer, with lock_ taken in each method here so
// that counting and showing may happen on different threads. begin() with a label opens an
// activity and with null closes it, and get() returns false while the label is empty. The byte
// counts are separate: begin() does not touch them, clearCounts() does.
TransferStats transferStats;

void TransferStats::begin(const char* label, int64_t now) {
  std::lock_guard<std::mutex> hold(lock_);
  label_[0] = '\0';
  if (label) {
    copyString(label_, label, sizeof label_);
    startTick_ = now;
  } else {
    startTick_ = 0;
  }
}

bool TransferStats::get(char* label, int labelSize, int64_t* elapsedMs, uint64_t* bytes,
                        uint64_t* expected, int64_t now) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (!label_[0]) return false;
  if (label) copyString(label, label_, labelSize);
  // A start tick of 0 means not started: time and counts are then given as 0, though the label is
  // still returned.
  bool started = startTick_ != 0;
  if (elapsedMs) *elapsedMs = started ? now - startTick_ : 0;
  if (bytes) *bytes = started ? bytes_ : 0;
  if (expected) *expected = started ? expected_ : 0;
  return true;
}

void TransferStats::addBytes(uint64_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  bytes_ += count;
}

void TransferStats::setExpected(uint64_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  expected_ = count;
}

void TransferStats::clearCounts() {
  std::lock_guard<std::mutex> hold(lock_);
  bytes_ = 0;
  expected_ = 0;
}

TransferScope::TransferScope(const char* label) { transferStats.begin(label); }

bool getTransferStats(char* label, int labelSize, int64_t* elapsedMs, uint64_t* bytes,
                      uint64_t* expected) {
  return transferStats.get(label, labelSize, elapsedMs, bytes, expected);
}

void addTransferBytes(uint64_t count) { transferStats.addBytes(count); }
void setTransferExpected(uint64_t count) { transferStats.setExpected(count); }
void clearTransferCounts() { transferStats.clearCounts(); }

// Closing comes first, so a reader that gets in between the two locks finds no activity instead of
// zeroed counts under the old label.
void resetTransferStats() {
  transferStats.begin(nullptr);
  transferStats.clearCounts();
}
