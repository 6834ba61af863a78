// base/src/FileCalls.cpp - file calls through the 8-bit or the wide form of a name.
#include "FileCalls.h"

#include <cwchar>
#include <string>

#include "base/EngineGlobals.h"
#include "base/LongPath.h"
#include "base/WideName.h"

namespace {
// The wide form of a name, or none when it has none (the system error is then set).
const wchar_t* wideOf(WideName& holder, const char* name) {
  // The holder belongs to the caller, so that it is still alive while the returned pointer is in
  // use.
  holder.fromNarrow(name);
  const wchar_t* wide = holder.wide();
  if (!wide) SetLastError(ERROR_INVALID_NAME);
  return wide;
}

}  // namespace

bool wideFormByMode(const char* name, std::wstring* wide) {
  if (useWideFileNames()) {
    WideName holder;
    const wchar_t* converted = wideOf(holder, name);
    if (!converted) return false;
    *wide = converted;
    return true;
  }
  // The first call only asks for the size. Length -1 makes the count include the terminator: "abc"
  // gives 4, the second call fills 4 characters and the last resize leaves 3.
  int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (n <= 0) return false;
  wide->assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, &(*wide)[0], n);
  wide->resize(static_cast<size_t>(n - 1));
  return true;
}

FILE* openFileByName(const char* name, const char* mode) {
  wchar_t wideMode[8] = {};
  // At most 7 characters are copied, so the zeroed eighth ends the string.
  for (int i = 0; i < 7 && mode[i]; ++i) wideMode[i] = static_cast<unsigned char>(mode[i]);
  std::wstring longForm;
  // The long form is tried first, whatever the file-name mode; then comes the 8-bit call when wide
  // names are off, else the wide one. The create, delete, attribute query and stat calls below
  // choose in the same order.
  if (longPathForm(name, &longForm)) return _wfopen(longForm.c_str(), wideMode);
  if (!useWideFileNames()) return std::fopen(name, mode);
  WideName holder;
  const wchar_t* wide = wideOf(holder, name);
  if (!wide) return nullptr;
  return _wfopen(wide, wideMode);
}

HANDLE createFileByName(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  std::wstring longForm;
  if (longPathForm(name, &longForm)) {
    return CreateFileW(longForm.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }
  if (!useWideFileNames()) return CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
  WideName holder;
  const wchar_t* wide = wideOf(holder, name);
  // CreateFile's own failure value, which is not null, so callers need one test for both kinds of
  // failure.
  if (!wide) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide, access, share, nullptr, disposition, flags, nullptr);
}

bool deleteFileByName(const char* name) {
  std::wstring longForm;
  if (longPathForm(name, &longForm)) return DeleteFileW(longForm.c_str()) != 0;
  if (!useWideFileNames()) return DeleteFileA(name) != 0;
  WideName holder;
  const wchar_t* wide = wideOf(holder, name);
  // Without a wide form the system call is skipped, and the error set by wideOf is the one the
  // caller finds.
  return wide && DeleteFileW(wide) != 0;
}

namespace {
// Any name's wide form for the wide calls: its "\\?\" form when it needs one, else by the
// file-name mode, else from the ANSI page. False when it has none.
bool anyWideForm(const char* name, std::wstring* wide) {
  return longPathForm(name, wide) || wideFormByMode(name, wide);
}}  // namespace

bool moveFileByName(const char* from, const char* to, DWORD flags) {
  std::wstring source, target;
  // MoveFileExW takes both names wide, so they are converted even when wide names are off. The
  // error is set here because the ANSI conversion does not set this code itself.
  if (!anyWideForm(from, &source) || !anyWideForm(to, &target)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return MoveFileExW(source.c_str(), target.c_str(), flags) != 0;
}

bool queryFileAttributes(const char* name, WIN32_FILE_ATTRIBUTE_DATA* data, DWORD* error) {
  BOOL ok;
  std::wstring longForm;
  if (longPathForm(name, &longForm)) {
    ok = GetFileAttributesExW(longForm.c_str(), GetFileExInfoStandard, data);
  } else if (useWideFileNames()) {
    WideName holder;
    const wchar_t* wide = wideOf(holder, name);
    ok = wide && GetFileAttributesExW(wide, GetFileExInfoStandard, data);
  } else {
    ok = GetFileAttributesExA(name, GetFileExInfoStandard, data);
  }
  // The caller's error variable is written on failure only; after a success it still holds its
  // earlier value.
  if (!ok && error) *error = GetLastError();
  return ok != 0;
}

HANDLE openForAttributes(const char* name, bool folder) {
  // CreateFile opens a folder only when backup semantics are asked for.
  DWORD flags = folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  if (!useWideFileNames()) {
    return CreateFileA(name, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  }
  WideName holder;
  const wchar_t* wide = wideOf(holder, name);
  if (!wide) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool setFileAttributesByName(const char* name, DWORD attributes) {
  if (!useWideFileNames()) return SetFileAttributesA(name, attributes) != 0;
  WideName holder;
  const wchar_t* wide = wideOf(holder, name);
  return wide && SetFileAttributesW(wide, attributes) != 0;
}

int statByName(const char* name, struct _stat64* status) {
  std::wstring longForm;
  if (longPathForm(name, &longForm)) return statLongPath(longForm, status);
  if (!useWideFileNames()) return _stat64(name, status);
  WideName holder;
  const wchar_t* wide = wideOf(holder, name);
  // A name without a wide form gives stat's own failure value, though no stat call was made.
  return wide ? _wstat64(wide, status) : -1;
}
