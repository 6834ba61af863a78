// controls/ShellIntegration.h - Explorer registration: the folder command, the archive file
// type and its extensions, special folders, the last error of a registry change, and the
// desktop shortcut.
#pragma once

#include <cstdint>

#include <windows.h>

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

  // Writes the KavrinArchive type with the running executable as its open command: always 0
  // (a key that can't be created leaves the type unregistered, unreported).
  int registerArchiveType();
  // Deletes the KavrinArchive keys from the command key up, each failure ignored: always 0.
  int unregisterArchiveType();
  // Writes Folder\shell\Kavrin and its command for the executable: 0; 11 when a write fails.
  int registerFolderCommand(const char* exePath);
  // Deletes Folder\shell\Kavrin\command, then Folder\shell\Kavrin: always 0.
  int unregisterFolderCommand();
  // Points the extension (".zip") at KavrinArchive, keeping the user's own default value in
  // KavrinBackupEntry (a second binding keeps the first backup): 0; 10 "cannot write registry".
  int associateExtension(const char* extension);
  // Undoes associateExtension: the key goes when it holds only the binding, else the backup
  // comes back as default value: 0; 9 "cannot change registry".
  int unassociateExtension(const char* extension);
  int setExtensionAssociation(const char* extension, bool bind);
  // Binds or releases every extension of group 1..4 in table order: the result of the last
  // one; 9 for any other group, nothing touched.
  int setExtensionGroup(int group, bool bind);
  // Formats the error text (cut at 190 characters) and marks it pending: 0.
  int setError(const char* format, ...);
  // The pending error text once (the mark is cleared); none when nothing is pending.
  const char* takeError();
};

extern ShellIntegration shellIntegration;

// Drops a pending error text of the Explorer registration.
void clearSetupPending();

// Creates or opens the key for writing and sets the string value (none: the default value):
// 0; 10 when the key can't be created, 11 when the value can't be set.
int writeRegistryString(HKEY root, const char* keyPath, const char* valueName, const char* text);
// Deletes the key (it must have no subkeys): 0; 10 on failure.
int deleteRegistryKey(HKEY root, const char* keyPath);
// Subkeys or values of an open key; 0 when it can't be queried.
int regSubKeyCount(HKEY key);
int regValueCount(HKEY key);

// Answers of createDesktopShortcut besides 0 written and 9.
namespace desktopshortcut {
constexpr int kExists = 4;     // a non-folder desktop item of that name exists (nothing written)
constexpr int kNotSaved = 10;  // the link can't be saved as a file
}  // namespace desktopshortcut

// A shortcut named name.lnk on the desktop to the target: 0 written; desktopshortcut::kExists;
// 9 the shell link object can't be created; desktopshortcut::kNotSaved. Target, working folder
// and arguments may each be absent.
int createDesktopShortcut(HWND owner, const char* target, const char* name,
                          const char* workingFolder, const char* arguments);
