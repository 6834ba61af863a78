// vfs/CoiNames.h - the office and archive extension lists and the kind tests of names.
#pragma once

#include <cstdint>

constexpr int kArchiveExtensionSlots = 77;  // slots of the archive extension list
constexpr int kArchiveExtensionMax = 73;    // entries the list may hold
constexpr int kBuiltinArchiveExtensions = 42;

// The name ends with an office extension (any case); for an http or https name the text from
// the last '?' on is ignored.
bool isOfficeByExt(const char* name);
// The same against the archive extensions; with debug it prints "arc.byext: %s [%d]" or
// "noarc.byext: %s [%d]".
bool isArchiveByExt(const char* name, int traceNumber);
// False for a mask that begins with the negation character, else isArchiveByExt.
bool isArchiveMask(const char* mask, int traceNumber);
// isArchiveByExt; else, with probeArchives, a content probe (which never finds an archive).
bool isArchiveFile(const char* name);
bool archivesEnabled();  // archiveLevel of the current options is not 0

// Reads "ZMT_ZIP_EXT" on its first call and appends its extensions (later calls do nothing).
void addArchiveExtsFromEnv();
// Appends the extensions found in text: each '.' with the run of letters and digits after it.
// Past 73 entries it prints "Error: too many extensions in ZMT_ZIP_EXT" on standard error.
void addArchiveExts(const char* text);
// Back to the 42 built-in extensions (tests).
void resetArchiveExts();
int archiveExtensionCount();
const char* archiveExtension(int index);  // none outside the list
int officeExtensionCount();
const char* officeExtension(int index);   // none outside the list

// The name's last length characters equal the extension ignoring ASCII case.
bool hasExtensionNocase(const char* name, int length, const char* extension);
// False for 0..7, 11 and 14..25; true for every other byte.
bool isTextLikeByte(unsigned char c);
// The office separator that splits the name, searched from the start (a UNC name's own leading
// "\\" is skipped); none when there is none.
const char* findOfficeSeparator(const char* name);
// The same, the last one.
const char* findLastOfficeSeparator(const char* name);
// Cuts the text at its last office separator: the position of the cut, or none.
char* cutSubPath(char* text);
