// controls/ShellIntegration.h - Explorer registration: the archive file type, the folder popup
// entry, special folders, and the last error of a registry change.
#pragma once

#include <cstdint>

struct ShellIntegration {
  char lastError[191] = {};       // text of the last failed registry change
  char programFiles[260] = {};    // Program Files path when the caller gives no buffer
  uint8_t pending = 0;            // an error text waits to be fetched
  char sourceFolder[260] = {};    // room of the install facilities that no command calls
  char installFolder[260] = {};
  char installReadBack[270] = {};
  uint8_t allUsers = 0;

  // The path of a special folder (a CSIDL) into the buffer, cleared first: 0; 10 when the size
  // is below 260, 11 when the folder's location can't be had, 12 when it has no file-system
  // path, 13 when the shell's allocator can't be had.
  int specialFolder(int folderId, char* path, int size);
  // The Program Files folder in the buffer, or in programFiles without one; empty when unknown.
  char* programFilesDir(char* buffer, int size);
  // KavrinArchive\shell\open can be opened for reading.
  bool isArchiveTypeRegistered();
  // The extension's default value or its KavrinBackupEntry value is "KavrinArchive"; false when
  // the key can't be opened.
  bool isExtensionAssociated(const char* extension);
};

extern ShellIntegration shellIntegration;
