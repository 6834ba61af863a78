// base/TableMemory.cpp - the containers' allocation helper.
#include "base/TableMemory.h"

#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"

// Hands out malloc memory for the containers and reports a failed request with the caller's site
// text. The countdown makes one chosen allocation fail: set to 3, two requests succeed, the third
// gets null and the count rests at 0.
std::atomic<int> tableAllocFailCountdown{0};

namespace {
// True when the test switch makes this allocation fail.
bool switchFires() {
  int left = tableAllocFailCountdown.load(std::memory_order_relaxed);
  if (left <= 0) return false;
  tableAllocFailCountdown.store(left - 1, std::memory_order_relaxed);
  return left == 1;
}
}  // namespace

void* tableAlloc(size_t bytes, const char* site) {
  // Zero bytes become one, because malloc(0) may return null, which would count as a failure.
  void* memory = switchFires() ? nullptr : std::malloc(bytes ? bytes : 1);
  if (!memory) printError("out of memory: %s\n", site);
  return memory;
}

char* tableCopyText(const char* text, const char* site) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(tableAlloc(length + 1, site));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}
