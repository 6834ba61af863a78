// controls/ShellIntegration.cpp - registry and shell queries of the Explorer registration.
#include "controls/ShellIntegration.h"

#include <cstring>

#include <windows.h>
#include <shlobj.h>

ShellIntegration shellIntegration;

namespace {

constexpr const char* kArchiveType = "KavrinArchive";
constexpr int kMinPathSize = 260;
constexpr DWORD kValueRead = 100;  // bytes read of a value

bool valueIsArchiveType(HKEY key, const char* valueName) {
  char value[kValueRead + 1] = {};
  DWORD size = kValueRead;
  DWORD type = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
      ERROR_SUCCESS)
    return false;
  value[size < kValueRead ? size : kValueRead] = 0;
  return std::strcmp(value, kArchiveType) == 0;
}

}  // namespace

int ShellIntegration::specialFolder(int folderId, char* path, int size) {
  if (path && size > 0) path[0] = 0;
  if (!path || size < kMinPathSize) return 10;
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &list)) || !list) return 11;
  bool found = SHGetPathFromIDListA(list, path);
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) {
    if (!found) path[0] = 0;
    return found ? 13 : 12;
  }
  allocator->Free(list);
  allocator->Release();
  if (!found) {
    path[0] = 0;
    return 12;
  }
  return 0;
}

char* ShellIntegration::programFilesDir(char* buffer, int size) {
  char* target = buffer ? buffer : programFiles;
  int room = buffer ? size : static_cast<int>(sizeof programFiles);
  if (specialFolder(CSIDL_PROGRAM_FILES, target, room) != 0 && room > 0) target[0] = 0;
  return target;
}

bool ShellIntegration::isArchiveTypeRegistered() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "KavrinArchive\\shell\\open", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool ShellIntegration::isExtensionAssociated(const char* extension) {
  HKEY key;
  if (!extension || RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  bool bound = valueIsArchiveType(key, nullptr) || valueIsArchiveType(key, "KavrinBackupEntry");
  RegCloseKey(key);
  return bound;
}
