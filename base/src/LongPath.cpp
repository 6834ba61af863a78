// base/src/LongPath.cpp - the "\\?\" form of paths too long for the plain file calls.
#include "base/LongPath.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/WideName.h"

namespace {
// 1970-based seconds of a file time.
int64_t secondsOf(const FILETIME& time) {
  uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// Where the last part of a path begins: behind its last '\\', '/' or drive colon; 0 when the
// name has no folder part.
size_t lastPartStart(const char* name) {
  size_t start = 0;
  for (size_t i = 0; name[i]; ++i) {
    if (name[i] == '\\' || name[i] == '/' || (i == 1 && name[i] == ':')) start = i + 1;
  }
  return start;
}
}  // namespace

bool namesDosDevice(const char* name) {
  if (!name) return false;
  size_t start = lastPartStart(name);
  if (start == 0) return false;
  // The system reads the part up to its first dot or colon, blanks at its end dropped.
  const char* part = name + start;
  size_t n = 0;
  while (part[n] && part[n] != '.' && part[n] != ':') ++n;
  while (n > 0 && part[n - 1] == ' ') --n;
  char base[8] = {};
  if (n < 3 || n > 7) return false;
  for (size_t i = 0; i < n; ++i) base[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (std::strcmp(base, device) == 0) return true;
  }
  return n == 4 && (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool longPathForm(const char* name, std::wstring* wide) {
  if (!name || !wide) return false;
  size_t length = std::strlen(name);
  const bool device = namesDosDevice(name);
  if (length <= static_cast<size_t>(kShortPathMax) && !device) return false;
  if (std::strncmp(name, "\\\\?\\", 4) == 0 || std::strstr(name, "://")) return false;
  std::wstring given;
  if (useWideFileNames()) {
    WideName holder;
    holder.fromNarrow(name);
    const wchar_t* converted = holder.wide();
    if (!converted) return false;
    given = converted;
  } else {
    int units = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, static_cast<int>(length),
                                      nullptr, 0);
    if (units <= 0) return false;
    given.resize(static_cast<size_t>(units));
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, static_cast<int>(length), given.data(),
                          units);
  }
  for (wchar_t& unit : given) {
    if (unit == L'/') unit = L'\\';
  }
  // A device name is made absolute through its folder alone: given whole, the system answers
  // with the device ("\\.\NUL") instead of the file.
  std::wstring lastPart;
  if (device) {
    size_t cut = given.find_last_of(L"\\");
    if (cut == std::wstring::npos) cut = given.find(L':');
    if (cut == std::wstring::npos) return false;
    lastPart = given.substr(cut + 1);
    given.resize(cut + 1);  // "C:\" and "C:" keep their meaning, "dir\" reads as "dir"
  }
  DWORD need = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (need == 0) return false;
  std::vector<wchar_t> full(need + 1);
  DWORD made = ::GetFullPathNameW(given.c_str(), need + 1, full.data(), nullptr);
  if (made == 0 || made > need) return false;
  std::wstring absolute(full.data(), made);
  if (device) {
    if (absolute.empty() || absolute.back() != L'\\') absolute += L'\\';
    absolute += lastPart;
  }
  if (absolute.compare(0, 4, L"\\\\?\\") == 0) {
    *wide = absolute;
  } else if (absolute.compare(0, 2, L"\\\\") == 0) {
    *wide = L"\\\\?\\UNC\\" + absolute.substr(2);
  } else {
    *wide = L"\\\\?\\" + absolute;
  }
  return true;
}

int statLongPath(const std::wstring& path, struct _stat64* status) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  std::memset(status, 0, sizeof *status);
  bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  unsigned mode = _S_IREAD | (_S_IREAD >> 3) | (_S_IREAD >> 6);
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) mode |= _S_IWRITE | (_S_IWRITE >> 3) | (_S_IWRITE >> 6);
  if (folder) mode |= _S_IFDIR | _S_IEXEC | (_S_IEXEC >> 3) | (_S_IEXEC >> 6);
  else mode |= _S_IFREG;
  status->st_mode = static_cast<unsigned short>(mode);
  status->st_nlink = 1;
  if (!folder) status->st_size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  status->st_mtime = secondsOf(data.ftLastWriteTime);
  status->st_atime = secondsOf(data.ftLastAccessTime);
  status->st_ctime = secondsOf(data.ftCreationTime);
  return 0;
}
