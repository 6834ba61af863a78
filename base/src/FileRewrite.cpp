// base/src/FileRewrite.cpp - rewriting a file through a new file beside it, copied over it in
// place.
#include "base/FileRewrite.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <new>

#include "FileCalls.h"

namespace {
// copyInPlace allocates its buffer in this size, and copyRange relies on it by asking for no more
// per read.
constexpr DWORD kCopyBlock = 1 << 20;  // bytes per read and write of the copy

FILETIME asFileTime(uint64_t n) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(n);
  t.dwHighDateTime = static_cast<DWORD>(n >> 32);
  return t;
}
uint64_t asNumber(const FILETIME& t) {
  return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

bool seekTo(HANDLE file, int64_t at) {
  LARGE_INTEGER position;
  position.QuadPart = at;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

// WriteFile may take fewer bytes than offered, so the rest is offered again. A successful write of
// zero bytes counts as failure, since the loop would otherwise never end.
bool writeAll(HANDLE file, const char* bytes, DWORD count) {
  while (count > 0) {
    DWORD done = 0;
    if (!WriteFile(file, bytes, count, &done, nullptr) || done == 0) return false;
    bytes += done;
    count -= done;
  }
  return true;
}

// Copies the bytes [from, to) of source into target at the same offsets.
bool copyRange(HANDLE source, HANDLE target, int64_t from, int64_t to, char* block) {
  if (!seekTo(source, from) || !seekTo(target, from)) return false;
  for (int64_t at = from; at < to;) {
    // The remainder is compared as 64 bits before it is narrowed. A range of 2621440 bytes is
    // asked for as 1048576, 1048576 and 524288.
    DWORD want = to - at < kCopyBlock ? static_cast<DWORD>(to - at) : kCopyBlock;
    DWORD got = 0;
    // A successful read of zero bytes means the source ended before the range did, and the loop
    // could not advance.
    if (!ReadFile(source, block, want, &got, nullptr) || got == 0) return false;
    if (!writeAll(target, block, got)) return false;
    at += got;
  }
  return true;
}

// SetEndOfFile cuts or extends at the file pointer, so the seek has to come first.
bool cutAt(HANDLE file, int64_t length) { return seekTo(file, length) && SetEndOfFile(file) != 0; }

bool sizeOf(HANDLE file, int64_t* size) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(file, &n)) return false;
  *size = n.QuadPart;
  return true;
}

bool setTimes(HANDLE file, const FileTimes& times) {
  FILETIME c = asFileTime(times.created), a = asFileTime(times.accessed), w = asFileTime(times.written);
  return SetFileTime(file, &c, &a, &w) != 0;
}

// The copy into the existing original: one of the filerewrite codes.
int copyInPlace(HANDLE source, HANDLE target, const FileTimes* times) {
  // A failed allocation gives null instead of an exception and is reported while the target is
  // still untouched.
  std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlock]);
  int64_t oldSize = 0, newSize = 0;
  if (!block || !sizeOf(source, &newSize) || !sizeOf(target, &oldSize)) return filerewrite::kUnchanged;
  // The growth first: when the disk has no room for it, no old byte has been touched yet.
  if (newSize > oldSize && (!copyRange(source, target, oldSize, newSize, block.get()) ||
                            !FlushFileBuffers(target))) {
    // Cutting the file back may replace the last error, and replaceFileContent reads that error
    // for its caller.
    DWORD error = GetLastError();
    cutAt(target, oldSize);
    SetLastError(error);
    return filerewrite::kUnchanged;
  }
  // With 100 old and 150 new bytes, 100 to 150 went in above and 0 to 100 follow here. With 150
  // old and 100 new, 0 to 100 are copied and the tail is cut.
  const int64_t common = newSize < oldSize ? newSize : oldSize;
  // From here on old bytes are being overwritten, so a failure is kIncomplete and no longer
  // kUnchanged.
  if (!copyRange(source, target, 0, common, block.get())) return filerewrite::kIncomplete;
  if (newSize < oldSize && !cutAt(target, newSize)) return filerewrite::kIncomplete;
  // The caller deletes the fresh file after kDone, so the new bytes have to be on the disk before
  // that is reported.
  if (!FlushFileBuffers(target)) return filerewrite::kIncomplete;
  // After the last write, which sets the write time.
  if (times) setTimes(target, *times);
  return filerewrite::kDone;
}
}  // namespace

// FILE_FLAG_BACKUP_SEMANTICS lets the open succeed for folders too. The times are stored just on
// success.
bool readFileTimes(const char* path, FileTimes* times) {
  HANDLE h = createFileByName(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME c, a, w;
  bool ok = GetFileTime(h, &c, &a, &w) != 0;
  CloseHandle(h);
  if (!ok) return false;
  times->created = asNumber(c);
  times->accessed = asNumber(a);
  times->written = asNumber(w);
  return true;
}

// Tries path.kvnew0~ up to path.kvnew999~. CREATE_NEW tests and creates in one step, so two
// callers cannot get the same file. The caller owns the returned handle, which shares the file
// with nobody, and fresh is set just on success.
HANDLE createFileBeside(const char* path, std::string* fresh) {
  for (unsigned n = 0; n < 1000; ++n) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".kvnew%u~", n);
    std::string candidate = std::string(path) + suffix;
    HANDLE h = createFileByName(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) {
      *fresh = candidate;
      return h;
    }
    DWORD error = GetLastError();
    // A taken name leads to the next number. Another error, such as a denied folder, would come
    // back for every number, so it ends the search.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Accepts null and an empty name. The deletion can change the last error, so a caller that reports
// a cause has to save it first.
void removeFreshFile(const char* fresh) {
  if (fresh && *fresh) deleteFileByName(fresh);
}

// Ownership moves from handle to descriptor to stream, and after each step just the newest owner
// may be closed. On failure the new file is removed and null returned.
FILE* openFileBeside(const char* path, std::string* fresh) {
  HANDLE handle = createFileBeside(path, fresh);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    removeFreshFile(fresh->c_str());
    return nullptr;
  }
  FILE* file = _fdopen(descriptor, "wb");
  if (!file) {
    _close(descriptor);
    removeFreshFile(fresh->c_str());
  }
  return file;
}

// Takes over the stream and closes it on every path, so the caller must not use it afterwards.
int putFileInPlace(FILE* file, const std::string& fresh, const char* path) {
  // The C library may answer its close well even where the flush of its last bytes failed.
  bool complete = std::fflush(file) == 0 && !std::ferror(file);
  // The close must come before replaceFileContent: the file was opened without sharing, so a
  // second open would fail while the stream lives.
  if (std::fclose(file) != 0) complete = false;
  if (!complete) {
    removeFreshFile(fresh.c_str());
    // A failed stream is reported as a full disk, whatever the cause was.
    SetLastError(ERROR_DISK_FULL);
    return filerewrite::kUnchanged;
  }
  return replaceFileContent(fresh.c_str(), path, nullptr);
}

// A size of 0 skips the write loop and leaves path with empty content.
int rewriteFileWith(const char* path, const void* bytes, size_t size) {
  std::string fresh;
  HANDLE file = createFileBeside(path, &fresh);
  if (file == INVALID_HANDLE_VALUE) return filerewrite::kUnchanged;
  const char* at = static_cast<const char*>(bytes);
  bool complete = true;
  while (complete && size > 0) {
    // WriteFile counts in 32 bits, so the data goes out in pieces of at most 1 GiB: 2.5 GiB become
    // 1, 1 and 0.5.
    DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    // A short write ends the loop as a failure, so stepping on by the full piece is exact whenever
    // the loop continues.
    complete = WriteFile(file, at, piece, &written, nullptr) && written == piece;
    at += piece;
    size -= piece;
  }
  DWORD error = complete ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file) && complete) {
    complete = false;
    error = GetLastError();
  }
  if (!complete) {
    removeFreshFile(fresh.c_str());
    // A short write can come without an error code, and then a full disk is reported.
    SetLastError(error == ERROR_SUCCESS ? ERROR_DISK_FULL : error);
    return filerewrite::kUnchanged;
  }
  int replaced = replaceFileContent(fresh.c_str(), path, nullptr);
  return replaced;
}

// Uses up fresh: its bytes are copied over an existing file, which keeps that file's identity and
// security settings, or it is renamed when path does not exist. After kIncomplete it is left on
// disk.
int replaceFileContent(const char* fresh, const char* path, const FileTimes* times) {
  // Opening follows a symbolic link: the file written is the one the name stands for.
  HANDLE target = createFileByName(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (target == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // File-not-found alone shows that the name is free. A denied or locked target must not be
    // treated as a new file.
    if (error != ERROR_FILE_NOT_FOUND) {
      removeFreshFile(fresh);
      SetLastError(error);
      return filerewrite::kUnchanged;
    }
    // A new file: nothing to keep, the new one takes the name.
    if (times) {
      // A rename keeps a file's times, so they can be set on the fresh file beforehand. Failing to
      // set them does not stop the rewrite.
      HANDLE h = createFileByName(fresh, FILE_WRITE_ATTRIBUTES, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
      if (h != INVALID_HANDLE_VALUE) {
        setTimes(h, *times);
        CloseHandle(h);
      }
    }
    if (!moveFileByName(fresh, path, MOVEFILE_WRITE_THROUGH)) {
      removeFreshFile(fresh);
      return filerewrite::kUnchanged;
    }
    return filerewrite::kDone;
  }
  HANDLE source = createFileByName(fresh, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN);
  if (source == INVALID_HANDLE_VALUE) {
    CloseHandle(target);
    removeFreshFile(fresh);
    return filerewrite::kUnchanged;
  }
  int rc = copyInPlace(source, target, times);
  // Saved before the handles are closed and the fresh file is deleted, since those calls can
  // change it.
  DWORD error = GetLastError();
  CloseHandle(source);
  // A failed close puts the copied bytes in doubt, so kDone is lowered and the fresh file stays.
  if (!CloseHandle(target) && rc == filerewrite::kDone) {
    rc = filerewrite::kIncomplete;
    error = GetLastError();
  }
  // After an incomplete copy the fresh file is the one whole copy of the new content, so it must
  // survive.
  if (rc != filerewrite::kIncomplete) removeFreshFile(fresh);
  // The caller may name the cause.
  if (rc != filerewrite::kDone) SetLastError(error);
  return rc;
}
