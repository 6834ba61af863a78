// scripts/BusyGuard.h - the count of running user commands and its scope guard.
#pragma once

#include <cstdint>

// Above 0 while a user command or script runs; exit refuses meanwhile.
extern int32_t userCommandsRunning;

// Adds one to the counter for its lifetime.
class BusyGuard {
public:
  explicit BusyGuard(int32_t& counter = userCommandsRunning) : counter_(counter) { ++counter_; }
  ~BusyGuard() { --counter_; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

private:
  int32_t& counter_;
};
