// base/src/FileCalls.h - name tests and file calls of the file-status code; the calls take the
// wide form of a name when the engine's wide file names are in use, else the 8-bit form.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <windows.h>

#include "base/FileHelpers.h"

// "\\server..." or "//server...".
inline bool isNetworkName(const char* name) {
  return (name[0] == '\\' && name[1] == '\\') || (name[0] == '/' && name[1] == '/');
}
inline bool hasDriveLetter(const char* name) {
  return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// The wide form of a name: through the file-name mode of the options when one is on, else from
// the ANSI page. False when the name has none.
bool wideFormByMode(const char* name, std::wstring* wide);

// CreateFile with the given access, sharing, disposition and flags; INVALID_HANDLE_VALUE with
// the system error set on failure (also for a name without a wide form).
HANDLE createFileByName(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags);
// DeleteFile and MoveFileEx; false with the system error set on failure.
bool deleteFileByName(const char* name);
bool moveFileByName(const char* from, const char* to, DWORD flags);
// GetFileAttributesEx; on failure false with the system error in error (when given).
bool queryFileAttributes(const char* name, WIN32_FILE_ATTRIBUTE_DATA* data, DWORD* error);
// The existing file (a folder with backup semantics) opened for writing attributes only,
// without sharing; INVALID_HANDLE_VALUE with the system error set on failure.
HANDLE openForAttributes(const char* name, bool folder);
// SetFileAttributes; false with the system error set on failure.
bool setFileAttributesByName(const char* name, DWORD attributes);
// The C library's 64-bit stat: 0, or -1 when the name cannot be asked.
int statByName(const char* name, struct _stat64* status);
