// base/ShellQueries.cpp - special folders and the archive type's registration.
#include "base/ShellQueries.h"

#include <cstring>

#include <windows.h>
#include <shlobj.h>

#include "base/PlatformSeams.h"

namespace {

constexpr const char* kArchiveType = "KavrinArchive";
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

int specialFolder(int folderId, char* path, int size) {
  return platformSeams.specialFolder(folderId, path, size);
}

char* programFilesDir(char* buffer, int size) {
  if (specialFolder(CSIDL_PROGRAM_FILES, buffer, size) != 0 && buffer && size > 0) buffer[0] = 0;
  return buffer;
}

bool isArchiveTypeRegistered() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "KavrinArchive\\shell\\open", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool isExtensionAssociated(const char* extension) {
  HKEY key;
  if (!extension || RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  bool bound = valueIsArchiveType(key, nullptr) || valueIsArchiveType(key, "KavrinBackupEntry");
  RegCloseKey(key);
  return bound;
}
