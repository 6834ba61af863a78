// base/TableMemory.h - the one allocation helper of the engine's containers and its failure
// switch for tests.
#pragma once

#include <atomic>
#include <cstddef>

// Allocates bytes for a container's arrays, rows and entry copies. Returns none when memory runs
// out or the failure switch fires; then "out of memory: %s" with the site name is reported as an
// engine error. The memory is released with std::free.
void* tableAlloc(size_t bytes, const char* site);
// A heap copy of text made through tableAlloc; none for a none text or when the copy fails
// (reported).
char* tableCopyText(const char* text, const char* site);

// Tests only: when above 0, every tableAlloc counts it down and the call that brings it to 0
// fails; 0 (the initial value) leaves allocation alone. So 1 fails the next allocation, 2 the
// one after it.
extern std::atomic<int> tableAllocFailCountdown;
