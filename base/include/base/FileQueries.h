// base/FileQueries.h - what the engine asks the file system: folders, existence, status, size,
// age, file times and volumes.
#pragma once

#include <cstdint>

// "-stest": folder checks are simulated from the name alone.
extern bool simulateDirChecks;

// True for "." and "..", and for a name that ends with '\' or ':'; false for an empty name.
// The name is not looked up.
bool looksLikeDir(const char* name);
// An existing folder. A name with '*' or '?' never is one. With simulateDirChecks: true exactly
// for "." and for names that contain "dir".
bool isDir(const char* name);
// The name exists; a folder counts only with foldersCount.
bool fileExists(const char* name, bool foldersCount);

// Status of a name; every out may be none. Flags 1: always through the attribute query (as for
// network share roots). rawStatus (at least 56 bytes) receives the C library's 64-bit stat
// record when that is used, else stays zeroed. Returns 0; -1 when the name cannot be asked;
// 9 "internal #1090: statbuf too small" for a short raw buffer.
[[nodiscard]] int getFileStat(const char* name, int32_t* isDir, int32_t* isReadable,
                              int32_t* isWritable, int64_t* mtime, int64_t* size,
                              int64_t* ctime = nullptr, int64_t* atime = nullptr,
                              void* rawStatus = nullptr, int rawSize = 0, int flags = 0);

int64_t getFileSize(const char* name);        // -1 when it cannot be asked
int64_t getFileSizeBySeek(const char* name);  // by seeking to the end; -1 when it cannot be opened
int64_t getFileTime(const char* name);        // the mtime, or 0
int64_t getFileAge(const char* name);         // now minus the mtime in seconds, or -1
// The writable flag when the status can be read; otherwise, with tryCreate, whether the file
// can be created (it is created and removed again), else true.
bool canWriteFile(const char* name, bool tryCreate);
// Sets the file's mtime and ctime to the time (0 keeps them): 0; 9 when the status cannot be
// read and a time was given ("cannot read file time: %s" as a note), or when writing failed.
[[nodiscard]] int setFileTime(const char* name, int64_t time);

// Volume of a root path ("C:\"): total bytes, bytes available to the caller, file system name,
// "%08lX %s" of serial number and label, serial number. The outs are -1 and empty first; 0, or
// 9 reported ("unable to get volume information for %s", "unable to get free space of %s").
[[nodiscard]] int getVolumeInfo(const char* root, int64_t* totalBytes, int64_t* freeBytes,
                                char* fileSystemName, int fileSystemSize, char* volumeText,
                                int volumeTextSize, uint32_t* serial);
// getVolumeInfo of the path's drive root (the current folder's drive for a path without one);
// -1 for a network path or when the current folder has no drive.
[[nodiscard]] int getPathVolumeInfo(const char* path, int64_t* totalBytes, int64_t* freeBytes,
                                    char* fileSystemName, int fileSystemSize, char* volumeText,
                                    int volumeTextSize, uint32_t* serial);
int64_t getFreeSpace(const char* path);       // free bytes of the path's volume, or -1
// Writes the source's times and attributes onto the target: 0; 9 reported.
[[nodiscard]] int copyFileTimes(const char* sourceName, const char* targetName, int traceNumber);
