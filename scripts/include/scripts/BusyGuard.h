// scripts/BusyGuard.h - the scope guard of the count of running user commands.
#pragma once

#include <cstdint>

#include "scripts/UserCommand.h"

// Adds one to the counter for its lifetime.
class BusyGuard {
public:
  explicit BusyGuard(int32_t& counter = userCommandRuns.running) : counter_(counter) { ++counter_; }
  ~BusyGuard() { --counter_; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

private:
  int32_t& counter_;
};
