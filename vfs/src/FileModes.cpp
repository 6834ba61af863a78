// vfs/src/FileModes.cpp - the read-only attribute from mode bits, and the last system error.
#include "vfs/FileModes.h"

#include <windows.h>

#include "base/EnginePrint.h"

// Turns Unix-style write permissions into the Windows read-only attribute: mode bits count only
// when the top bit is set, and a write bit for owner, group or others (0644 has 0x80) clears the
// attribute.
int applyModeToReadOnly(const char* name, uint32_t modeBits, bool warn) {
  if (!(modeBits & 0x80000000u)) return 9;
  DWORD attributes = ::GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 10;
  bool writable = (modeBits & (0x80 | 0x10 | 0x2)) != 0;
  DWORD wanted = writable ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
  if (wanted == attributes) return 0;
  if (::SetFileAttributesA(name, wanted)) return 0;
  if (warn) printWarning("cannot set file attributes (%d): %s", lastSystemError(), name);
  return 11;
}

// Returns 2 when the attribute was not set, so a caller can tell nothing to do from success.
int removeReadOnly(const char* name) {
  DWORD attributes = ::GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return 2;
  return ::SetFileAttributesA(name, attributes & ~FILE_ATTRIBUTE_READONLY) ? 0 : 9;
}

int lastSystemError() { return static_cast<int>(::GetLastError()); }
