// base/EnvPaths.h - where the engine finds things outside itself: the program search along
// PATH, the tool's home folder, the memory limit, the process id and the folder where the
// viewer's file dialogs open.
#pragma once

#include <cstdint>

// The full path of the first existing file of the name: in the current folder (unless
// skipCurrent), then in each PATH folder in order ("." entries only without skipCurrent).
// None when nothing exists; without PATH "no PATH variable found.\n" and none. The result lies
// in a thread-local buffer that the next call overwrites.
const char* findInPath(const char* name, bool skipCurrent);
// findInPath of the name with each PATHEXT extension (lower-cased), printing each hit as "%s\n"
// unless quiet; without PATHEXT one findInPath of the name. The number of hits.
int findInPathExt(const char* name, bool quiet);
// "ZMT_PATH" when it names one of the PATH folders (trailing backslashes aside), status 0;
// otherwise "ZMT_PATH folder '%s' not found in PATH" with two notes, status 9 and none.
const char* checkToolPath(int* status);

// The tool's home folder: "ZMT_HOME", else "%s\.zmthome" under "LOCALAPPDATA".
class HomeDir {
public:
  HomeDir();  // reads the environment
  // False when a home folder is known; otherwise true, warning the first time.
  bool isMissing();
  // The folder, a backslash and the name, after creating its missing parent folders unless
  // noCreate; none when the folder is missing or the folders cannot be made. The text stays
  // valid until the next call.
  const char* makePath(const char* name, bool noCreate);
  const char* filePath(const char* name) { return makePath(name, true); }
  const char* folder() const { return folder_; }

private:
  bool warned_ = false;     // the missing folder was reported
  char folder_[512] = {};   // the home folder, empty when none
  char path_[512] = {};     // the last made path
};

extern HomeDir homeDir;

// The engine's memory limit, read by the file cache.
struct MemoryLimit {
  int64_t bytes = 314572800;  // 300 megabytes of 1,048,576 bytes
  bool set = false;           // set by "-memlimit=" or the viewer's "maxcache"
};
extern MemoryLimit memoryLimit;

// The limit becomes megabytes * 1,048,576 bytes (64-bit) and is marked set: 0. A result below
// 10,000,000 bytes gives "ignoring memlimit, illegal value: %d", changes nothing and answers 9.
int setMemLimit(int megabytes);

// The operating system's id of this process.
unsigned currentProcessId();

// 9 with "missing arguments. type \"zmt\" without parms for help.\n" when count is below the
// minimum, else 0.
int checkArgCount(int count, int minimum);

// The folder where the viewer's file-open and folder dialogs start: the path made full (cut at
// its last backslash with cut), or the current working folder without a path. A path longer than the
// folder buffer leaves the folder as it was.
void setOpenDialogFolder(const char* path, bool cut);
const char* openDialogFolder();
