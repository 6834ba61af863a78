// config/PendingBase.h - small private versions of base library functions that the
// configuration needs before the base library offers them. Each serves until the base function
// of the same name exists; then the base one replaces it and this file goes.
#pragma once

#include <cstdint>

namespace pendingbase {
// The whole file in a new buffer (std::free it) with at least 10 zero bytes behind the data, its
// size in size; none when it cannot be read ("file not found: %s" unless quiet, "cannot read: %s"
// as engine errors).
char* loadFile(const char* path, bool quiet, int64_t* size);
// The full path of the first existing file of that name: in the current folder unless skipped,
// then in the PATH folders in order; none when nothing exists ("no PATH variable found.\n"
// without PATH). The result lives in a thread-local buffer.
const char* findInPath(const char* name, bool skipCurrentFolder);
// The memory limit of the file cache becomes megabytes * 1,048,576 bytes; a result below
// 10,000,000 bytes gives "ignoring memlimit, illegal value: %d" and changes nothing.
void setMemLimit(int64_t megabytes);
int64_t memLimit();   // bytes, 314,572,800 until set
bool memLimitSet();
// Strict decoding of the slash escapes (blank, two backslashes, \t \n \r \q, \x with two hex
// digits, \d with three decimal digits) in place: 0, or 9 after an engine error message.
int decodeSlashPatterns(char* buffer, int* length);
}  // namespace pendingbase
