// base/src/FileCalls.h - name tests and file calls of the file-status code; the calls take the
// wide form of a name when the engine's wide file names are in use, else the 8-bit form.
#pragma once

#include <cctype>
#include <cstdio>

#include <sys/stat.h>
#include <windows.h>

// "\\server..." or "//server...".
inline bool isNetworkName(const char* name) {
  return (name[0] == '\\' && name[1] == '\\') || (name[0] == '/' && name[1] == '/');
}
inline bool hasDriveLetter(const char* name) {
  return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// fopen; none when the file cannot be opened or the name has no wide form.
FILE* openFileByName(const char* name, const char* mode);
// GetFileAttributesEx; on failure false with the system error in error (when given).
bool queryFileAttributes(const char* name, WIN32_FILE_ATTRIBUTE_DATA* data, DWORD* error);
// The existing file (a folder with backup semantics) opened for writing attributes only,
// without sharing; INVALID_HANDLE_VALUE with the system error set on failure.
HANDLE openForAttributes(const char* name, bool folder);
// SetFileAttributes; false with the system error set on failure.
bool setFileAttributesByName(const char* name, DWORD attributes);
// The C library's 64-bit stat: 0, or -1 when the name cannot be asked.
int statByName(const char* name, struct _stat64* status);
