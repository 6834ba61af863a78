// vfs/src/BaseStandIns.h - the few base services the virtual file layer needs before the base
// library offers them; small private versions in a namespace of their own.
#pragma once

#include <cstdint>

namespace vfsbase {

// The part of path below root; the path unchanged (with a warning when it does not lie below
// root) for an empty root, ".", an http root or a path outside; "" for the root itself.
const char* relativePath(const char* root, const char* path);
// True for a name that must not be extracted: 513 characters or more, empty, absolute, a drive
// name, ".", "..", "./", or one that climbs with ".."; without subfolders also any name with a
// separator. Backslashes count as '/'.
bool isUnsafeRelPath(const char* name, bool subfoldersAllowed);
// The whole file in a new malloc'ed buffer (size + 14 bytes, zero bytes behind the data) with
// its size; none when the size cannot be read (silently), memory runs out or reading fails
// (reported).
char* loadFileData(const char* path, int64_t* size);
// Clears the engine's transfer record of the current operation.
void resetTransferStats();
// The engine's stop test: the stop request.
bool userInterrupted(bool quiet, bool wait);
int getQuietLevel();  // 0, 1 or 2
bool infoEnabled();   // output not quiet and informational notes on

}  // namespace vfsbase
