// base/LongPath.h - the "\\?\" form of paths too long for the plain file calls.
#pragma once

#include <string>

#include <sys/stat.h>

// Paths longer than this go to the wide file calls in their "\\?\" form; the plain calls stop
// near 260 characters, a folder mask (folder, '\', '*') a little earlier.
constexpr int kShortPathMax = 240;

// The "\\?\" wide form of a file-system path that the plain calls cannot take: longer than
// kShortPathMax characters, or a file in a folder named like a DOS device (namesDosDevice),
// which the plain calls would open as the device. Converted by the file-name mode (the ANSI page
// without one), made absolute, "/" read as '\', "." and ".." folded, "\\server\share" as
// "\\?\UNC\server\share". False for a shorter path, a path that has the form already, a URL,
// and a name without a wide form; the caller then makes its usual call, which reports the
// failure.
bool longPathForm(const char* name, std::wstring* wide);

// The last part of a path with a folder part is a DOS device name (CON, PRN, AUX, NUL, COM1..9,
// LPT1..9, CONIN$, CONOUT$, in any case, with any extension): "dir\nul.dat". A bare device name
// ("nul") is false: typed alone it means the device.
bool namesDosDevice(const char* name);

// The C library's 64-bit status of a "\\?\" path, which its own stat does not take: the mode
// bits it would give (read for all, write unless read-only, run and the folder bit for folders).
// 0, or -1 when the path cannot be asked.
int statLongPath(const std::wstring& path, struct _stat64* status);
