// vfs/CoiPaths.h - joining paths, their roots, and the folder search of the file system.
#pragma once

#include <cstdint>

#include "base/RelativePaths.h"  // isAbsolutePath
#include "vfs/Coi.h"

// The root of a path in a thread-local 512-byte buffer (the next call overwrites it): scheme,
// host and "/" of a URL; drive, ':' and the separators after it; else the leading separators.
const char* pathRootOf(const char* path);
// Joins folder and name into target: '\' between them unless the folder is empty or ends in
// ':' or '\'. With a counter, a name beginning with '\' goes to the folder's drive (counter 1)
// and each leading "..\" climbs one folder (counter + 3). Returns 0.
int joinPath(char* target, int size, const char* folder, const char* name,
             int* counter = nullptr);
// folder, '\' (unless it ends in ':' or '\'), "zz-shadow-01", '\' and name.
void shadowPath(char* target, int size, const char* folder, const char* name);

// The run time's 64-bit folder search, narrow or wide by the file-name mode, and wide in the
// "\\?\" form for a mask too long for the plain calls; wideSearch tells which (for the
// following fsFindNext). A wide name converted back lossily sets lossy to 1. A handle, or -1 when
// nothing is found.
intptr_t fsFindFirst(const char* mask, FsFindRecord* record, int* lossy, bool* wideSearch);
// 0 with the next record, non-zero at the end.
int fsFindNext(intptr_t handle, FsFindRecord* record, int* lossy, bool wideSearch);
void fsFindClose(intptr_t handle);
