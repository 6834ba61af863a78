// vfs/FileModes.h - the read-only attribute from mode bits, and the last system error.
#pragma once

#include <cstdint>

// Mode bits without the valid mark 0x80000000 give 9; unreadable attributes 10; a write bit
// (0x80, 0x10, 0x2) clears read-only, none sets it: 0 (also unchanged), or 11 refused (with
// warn, "cannot set file attributes (%d): %s").
int applyModeToReadOnly(const char* name, uint32_t modeBits, bool warn);
// 1 no such file, 2 was not read-only, 0 cleared, 9 refused.
int removeReadOnly(const char* name);
int lastSystemError();
