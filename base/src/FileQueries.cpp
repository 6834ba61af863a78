// base/src/FileQueries.cpp - folder, existence, status, size, time and volume queries.
#include "base/FileQueries.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <windows.h>

#include "FileCalls.h"
#include "base/Clock.h"
#include "base/EnginePrint.h"
#include "base/FileStat.h"
#include "base/Strings.h"

// While this is set, isDir answers from the spelling of the name and does not ask the file system.
// The other queries in this file ignore it.
bool simulateDirChecks = false;

namespace {
constexpr int kSetTimeTrace = 2111;  // trace number of setFileTime's write

const char* findSeparator(const char* text) { return std::strpbrk(text, "\\/"); }
}  // namespace

// Judges by spelling alone, without touching the disk: "c:" counts as a folder, while "c:/" does
// not, since a forward slash at the end is not accepted.
bool looksLikeDir(const char* name) {
  if (!name || !name[0]) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return true;
  char last = lastChar(name);
  return last == '\\' || last == ':';
}

bool isDir(const char* name) {
  if (!name || !name[0]) return false;
  if (simulateDirChecks) return std::strcmp(name, ".") == 0 || std::strstr(name, "dir") != nullptr;
  // A wildcard cannot be part of a real name, so a pattern is turned down before the system is
  // asked.
  if (std::strpbrk(name, "*?")) return false;
  int32_t folder = 0;
  return getFileStat(name, &folder, nullptr, nullptr, nullptr, nullptr) == 0 && folder != 0;
}

// A name whose status cannot be read is reported as absent, whatever the cause. For a folder the
// answer is foldersCount itself.
bool fileExists(const char* name, bool foldersCount) {
  int32_t folder = 0;
  if (getFileStat(name, &folder, nullptr, nullptr, nullptr, nullptr) != 0) return false;
  return !folder || foldersCount;
}

// Fills the outputs whose pointers are not null, either from the attribute query (bit 0 of flags,
// or a share root) or from the stat call. Returns 0, or -1 with the single outputs untouched, so
// callers preset them, or 9 when rawStatus is too small.
int getFileStat(const char* name, int32_t* isDir, int32_t* isReadable, int32_t* isWritable,
                int64_t* mtime, int64_t* size, int64_t* ctime, int64_t* atime, void* rawStatus,
                int rawSize, int flags) {
  // Cleared ahead of the checks, so the block reads as zeros after a -1 and also after the
  // attribute query, which does not fill it.
  if (rawStatus && rawSize > 0) std::memset(rawStatus, 0, static_cast<size_t>(rawSize));
  if (!name || !name[0]) return -1;
  bool attributeQuery = (flags & 1) != 0;
  if (isNetworkName(name)) {
    // The search starts past the two leading separators. In \\srv\share\x, afterServer is the one
    // before "share" and afterShare the one before "x".
    const char* afterServer = findSeparator(name + 2);
    if (!afterServer) return -1;
    // The stat call cannot ask a share root.
    const char* afterShare = findSeparator(afterServer + 1);
    // \\srv\share with or without a closing separator goes to the attribute query, while
    // \\srv\share\x goes on to stat.
    if (!afterShare || afterShare[1] == '\0') attributeQuery = true;
  }

  if (attributeQuery) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!queryFileAttributes(name, &data, nullptr)) return -1;
    if (isDir) *isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The attributes hold no flag for reading, so a successful query counts as readable.
    if (isReadable) *isReadable = 1;
    if (isWritable) *isWritable = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    if (size) {
      *size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    }
    if (mtime) *mtime = fileTimeToTimeOf(data.ftLastWriteTime);
    if (ctime) *ctime = fileTimeToTimeOf(data.ftCreationTime);
    if (atime) *atime = fileTimeToTimeOf(data.ftLastAccessTime);
    return 0;
  }

  struct _stat64 status;
  if (statByName(name, &status) != 0) return -1;
  if (isDir) *isDir = (status.st_mode & _S_IFDIR) != 0;
  if (isReadable) *isReadable = (status.st_mode & _S_IREAD) != 0;
  if (isWritable) *isWritable = (status.st_mode & _S_IWRITE) != 0;
  if (mtime) *mtime = status.st_mtime;
  if (size) *size = status.st_size;
  if (ctime) *ctime = status.st_ctime;
  if (atime) *atime = status.st_atime;
  if (rawStatus) {
    // The single outputs are already set here, so they are valid even when 9 is returned. The raw
    // block then stays zeroed.
    if (rawSize < static_cast<int>(sizeof status)) {
      printError("internal #1090: statbuf too small\n");
      return 9;
    }
    std::memcpy(rawStatus, &status, sizeof status);
  }
  return 0;
}

// Failure is -1, because 0 is the proper size of an empty file.
int64_t getFileSize(const char* name) {
  int64_t size = 0;
  return getFileStat(name, nullptr, nullptr, nullptr, nullptr, &size) == 0 ? size : -1;
}

int64_t getFileSizeBySeek(const char* name) {
  FILE* file = openFileByName(name, "rb");
  if (!file) return -1;
  // The position after seeking to the end is the size. The 64-bit calls keep it right beyond 2 GB.
  int64_t size = _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1;
  std::fclose(file);
  return size;
}

// Failure gives 0, which looks like a time at the start of 1970. getFileAge therefore checks the
// status itself.
int64_t getFileTime(const char* name) {
  int64_t mtime = 0;
  return getFileStat(name, nullptr, nullptr, nullptr, &mtime, nullptr) == 0 ? mtime : 0;
}

int64_t getFileAge(const char* name) {
  int64_t mtime = 0;
  if (getFileStat(name, nullptr, nullptr, nullptr, &mtime, nullptr) != 0) return -1;
  return getTimeNow() - mtime;
}

// For an existing file the write flag decides. For one without a status, tryCreate false answers
// true untested, and tryCreate true makes an empty file and removes it again.
bool canWriteFile(const char* name, bool tryCreate) {
  int32_t writable = 0;
  if (getFileStat(name, nullptr, nullptr, &writable, nullptr, nullptr) == 0) return writable != 0;
  if (!tryCreate) return true;
  FILE* file = openFileByName(name, "wb");
  if (!file) return false;
  std::fclose(file);
  std::remove(name);
  return true;
}

// A time of 0 writes the times back as they were read, and then an unreadable file counts as
// success (0). With another time it gives 9.
int setFileTime(const char* name, int64_t time) {
  FileStat status;
  if (status.readFrom(name, false, true) != 0) {
    printNote("cannot read file time: %s\n", name);
    return time != 0 ? 9 : 0;
  }
  if (time != 0) {
    // writeTo uses these second counts just when timeSource is 0. Without that reset it would
    // write the system times stored by readFrom and ignore the new time.
    status.mtime = time;
    status.ctime = time;
    status.timeSource = 0;  // the access time goes back as read, from its seconds
  }
  // The write's result is passed on: a failed write is no success.
  return status.writeTo(name, kSetTimeTrace, true);
}

// The outputs are preset to "unknown" values before the first query. If just the free-space query
// fails, names and serial are already filled while the byte counts stay -1.
int getVolumeInfo(const char* root, int64_t* totalBytes, int64_t* freeBytes, char* fileSystemName,
                  int fileSystemSize, char* volumeText, int volumeTextSize, uint32_t* serial) {
  if (totalBytes) *totalBytes = -1;
  if (freeBytes) *freeBytes = -1;
  if (serial) *serial = 0xFFFFFFFFu;
  if (fileSystemName && fileSystemSize > 0) fileSystemName[0] = '\0';
  if (volumeText && volumeTextSize > 0) volumeText[0] = '\0';

  char label[190] = {};
  char system[190] = {};
  DWORD number = 0, maxComponent = 0, systemFlags = 0;
  if (!GetVolumeInformationA(root, label, sizeof label, &number, &maxComponent, &systemFlags,
                             system, sizeof system)) {
    printError("unable to get volume information for %s\n", root);
    return 9;
  }
  if (fileSystemName) copyString(fileSystemName, system, fileSystemSize);
  if (volumeText) {
    // Eight hex digits, a space, up to 189 label characters and the terminator make 199 bytes,
    // which fit into these 206.
    char text[16 + sizeof label];
    std::snprintf(text, sizeof text, "%08lX %s", static_cast<unsigned long>(number), label);
    copyString(volumeText, text, volumeTextSize);
  }
  if (serial) *serial = number;

  ULARGE_INTEGER available, total, totalFree;
  if (!GetDiskFreeSpaceExA(root, &available, &total, &totalFree)) {
    printError("unable to get free space of %s\n", root);
    return 9;
  }
  if (totalBytes) *totalBytes = static_cast<int64_t>(total.QuadPart);
  // This is the space open to the calling user, which a quota can make smaller than totalFree.
  if (freeBytes) *freeBytes = static_cast<int64_t>(available.QuadPart);
  return 0;
}

int getPathVolumeInfo(const char* path, int64_t* totalBytes, int64_t* freeBytes,
                      char* fileSystemName, int fileSystemSize, char* volumeText,
                      int volumeTextSize, uint32_t* serial) {
  char root[4] = {'?', ':', '\\', '\0'};
  if (hasDriveLetter(path)) {
    root[0] = path[0];
  } else if (isNetworkName(path)) {
    return -1;
  } else {
    char current[MAX_PATH + 1] = {};
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    // A length of at least the buffer size means the folder did not fit and is not in the buffer.
    // A current folder on a share has no drive letter to use.
    if (length == 0 || length >= sizeof current || !hasDriveLetter(current)) return -1;
    root[0] = current[0];
  }
  return getVolumeInfo(root, totalBytes, freeBytes, fileSystemName, fileSystemSize, volumeText,
                       volumeTextSize, serial);
}

int64_t getFreeSpace(const char* path) {
  int64_t total = -1, available = -1;
  if (getPathVolumeInfo(path, &total, &available, nullptr, 0, nullptr, 0, nullptr) != 0) return -1;
  return available;
}

int copyFileTimes(const char* sourceName, const char* targetName, int traceNumber) {
  FileStat status;
  int rc = status.readFrom(sourceName, false, false);
  // readFrom is silent about a missing status but prints an attribute failure itself, so a message
  // is added here for the first case alone.
  if (rc == statread::kNoStatus) printError("cannot read file time: %s\n", sourceName);
  if (rc != 0) return 9;
  // With timesOnly false the target receives the source's attributes as well as its times.
  return status.writeTo(targetName, traceNumber, false);
}
