// toolcmds/src/SafeRewrite.cpp - rewriting files through a new file beside them.
#include "toolcmds/SafeRewrite.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

namespace {
unsigned long long asNumber(const FILETIME& t) {
  return static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}
FILETIME asFileTime(unsigned long long n) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(n);
  t.dwHighDateTime = static_cast<DWORD>(n >> 32);
  return t;
}
}  // namespace

int SafeRewrite::open(const char* path, bool keepTime) {
  abandon();
  // A write-protected original is not replaced behind its protection.
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return 9;
  }
  attributes_ = attributes == INVALID_FILE_ATTRIBUTES
                    ? 0
                    : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  path_ = path;
  keepTime_ = keepTime;
  haveTimes_ = false;
  failed_ = false;
  if (keepTime) {
    HANDLE h = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      FILETIME c, a, w;
      if (GetFileTime(h, &c, &a, &w)) {
        created_ = asNumber(c);
        accessed_ = asNumber(a);
        written_ = asNumber(w);
        haveTimes_ = true;
      }
      CloseHandle(h);
    }
  }
  // A name that does not exist yet, created exclusively so that no other file is overwritten.
  for (unsigned n = 0; n < 1000; ++n) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".kvnew%u~", n);
    std::string candidate = path_ + suffix;
    HANDLE h = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return 9;
    }
    CloseHandle(h);
    file_ = std::fopen(candidate.c_str(), "wb");
    if (!file_) {
      DeleteFileA(candidate.c_str());
      return 9;
    }
    temp_ = candidate;
    return 0;
  }
  return 9;
}

bool SafeRewrite::write(const void* data, size_t length) {
  if (!file_ || failed_) return false;
  if (length && std::fwrite(data, 1, length, file_) != length) failed_ = true;
  return !failed_;
}

int SafeRewrite::commit() {
  if (!file_) return 9;
  bool ok = !failed_ && std::fflush(file_) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && keepTime_ && haveTimes_) {
    HANDLE h = CreateFileA(temp_.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      FILETIME c = asFileTime(created_), a = asFileTime(accessed_), w = asFileTime(written_);
      SetFileTime(h, &c, &a, &w);
      CloseHandle(h);
    }
  }
  if (ok) {
    ok = MoveFileExA(temp_.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    DeleteFileA(temp_.c_str());
    temp_.clear();
    return 9;
  }
  if (attributes_) SetFileAttributesA(path_.c_str(), attributes_);  // hidden and system stay
  temp_.clear();
  return 0;
}

void SafeRewrite::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) DeleteFileA(temp_.c_str());
  temp_.clear();
}
