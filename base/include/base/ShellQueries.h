// base/ShellQueries.h - what the program asks the shell and the registry without showing
// anything: special folders and the Explorer registration of the archive type.
#pragma once

// The path of a special folder (a CSIDL) into the buffer, cleared first, through
// platformSeams.specialFolder: 0; 10 when the size is below 260, 11 when the folder's location
// can't be had, 12 when it has no file-system path, 13 when the shell's allocator can't be had.
int specialFolder(int folderId, char* path, int size);
// The Program Files folder into the buffer; empty when unknown. Returns the buffer.
char* programFilesDir(char* buffer, int size);
// KavrinArchive\shell\open can be opened for reading.
bool isArchiveTypeRegistered();
// The extension's default value or its KavrinBackupEntry value is "KavrinArchive"; false when
// the key can't be opened.
bool isExtensionAssociated(const char* extension);
