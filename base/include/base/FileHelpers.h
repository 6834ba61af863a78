// base/FileHelpers.h - the engine's plain file operations: whole-file loading and saving, output
// folder creation, path tests, line-end trimming, hex text to bytes, byte search and the
// registry of the one file open for writing.
#pragma once

#include <cstdint>
#include <cstdio>

#include <windows.h>

class KeyMap;
class StringTable;

// Whole files. The buffer holds the data followed by at least 10 zero bytes (file size + 14
// bytes); the caller frees it with std::free. No loader returns a partial buffer.

// None when the file cannot be read: "file not found: %s" (size unknown), "out of memory: %s\n",
// "cannot read: %s\n" (open) and "cannot read: %s (%d %d)\n" (short read) as engine errors; the
// first, third and fourth only without quiet.
char* loadFile(const char* path, bool quiet);
// The same, also giving the size; a file whose size cannot be read gives none silently, the
// other failures are reported.
char* loadFileData(const char* path, int64_t* size);
// Reads standard input to its end into one buffer with 100 bytes of room behind the data,
// terminated; "out of memory" and none when memory runs out.
char* loadStdinData(int64_t* size);
// Writes the data with the fopen mode: 0; 9 "cannot write: %s\n" (open); 10 "cannot fully write
// (disk full?): %s\n" (short write).
[[nodiscard]] int saveFile(const char* path, const void* data, int64_t length, const char* mode);

// fopen of a name in the engine's file-name mode: through the name's wide form while wide file
// names are in use ("-uname", "-tname"), through its "\\?\" form when it needs one. The file,
// or none when it cannot be opened or the name has no wide form.
FILE* openFileByName(const char* name, const char* mode);

// Positions the file; only SEEK_SET is supported, any other origin gives
// "internal: myfseek: supports only SEEK_SET" and 9. 0 or 9.
[[nodiscard]] int myfseek(FILE* file, int64_t position, int origin);

// Text and path helpers.
void stripTrailingCR(char* text);       // removes one trailing CR
// Cuts the text at its first LF, then at its first CR.
void removeLineEnd(char* text);
void toWindowsSlashes(char* text);      // every "/" becomes a backslash, in place
// Removes the read-only attribute: 0; 9 when the attributes cannot be read or written.
[[nodiscard]] int clearReadOnly(const char* path);
// Compares ignoring case: a name that ends with a backslash must equal the path; otherwise the
// path must be the name followed by one backslash.
bool equalsDirName(const char* path, const char* name);
// Writes the text framed by backslashes (none added where it has one): 0; 9 "buffer overflow
// #213461 %d" for a size below 100; 10 "buffer overflow #213462 %d %d" below the length + 4.
[[nodiscard]] int wrapInBackslashes(const char* text, char* target, int size);
// Two backslashes, a server name and at most one trailing backslash.
bool isUncServerName(const char* path);
bool isUncServerNameW(const wchar_t* path);
bool isDirW(const wchar_t* path);       // an existing folder
// Creates one folder, through the wide API when wide file names are in use and narrowOnly is
// clear: the system's result, 0 on success.
int makeDir(const char* path, bool narrowOnly);

// Output folders. Folder paths of up to 4095 characters; a longer path is refused with
// "cannot create dir, path too long: %.200s...\n" and 9 before anything is created.

// Creates every missing folder of the path (of its folder part unless pathIsFolder); bare
// drives, UNC server and share roots and existing folders are skipped. Each created folder goes
// into created when given. 0; 9 "cannot create dir: %s\n".
[[nodiscard]] int createOutDirTree(const char* path, KeyMap* created, bool pathIsFolder);
// The same through wide folder names; a failure adds the note "... trying wmkdir: %s\n".
[[nodiscard]] int createOutDirTreeW(const char* path, KeyMap* created, bool pathIsFolder);
// Joins folder and name and creates every missing folder of the result, recording each in
// createdDirs. 0 or 9.
[[nodiscard]] int createDirTree(const char* folder, const char* name);
// The folders made by createDirTree ("createddirs"); the shutdown empties it.
extern StringTable createdDirs;
// The shutdown's step for that table: with verbose level 1 or more a warning
// ("createddirs list has remaining entries:\n") and a dump when it still holds entries, then
// the table is emptied.
void emptyCreatedDirs();

// Pairs of hex digits into count bytes: 0 exactly count bytes and the text ended; 1 an odd digit
// at the end; 2 a character that is no hex digit; 3 text remains or fewer bytes were made.
int hexToBytes(const char* hex, unsigned char* target, int count);
// The first occurrence of the pattern in the data, or none; an empty pattern is found at the
// start.
const void* findBytes(const void* pattern, int64_t patternLength, const void* data,
                      int64_t dataLength);

// The one file open for writing, removed when the console break ends the process.
void registerWriteFile(FILE* file, const char* name);
void unregisterWriteFile(FILE* file);
// "unexpected: file left open for write: %s\n" as a warning while a file is registered.
void warnOpenWriteFile();
// Closes and deletes the registered file.
void removeOpenWriteFile();
// Opens the file; a failed "wb" open of an existing file clears its read-only attribute and
// tries once more. A successful open is registered unless another file is ("open for write on
// %s not registered\n" as a warning).
FILE* openForWrite(const char* name, const char* mode);

// The existing file opened for reading in order, others free to read, write, rename or delete
// it meanwhile; INVALID_HANDLE_VALUE (the system error set) when it cannot be opened.
HANDLE openForSharedReading(const char* name);
// Unregisters the file when it is the registered one and closes it: fclose's result.
int closeWriteFile(FILE* file);

// Sets whether the console break ends the process, for its lifetime; back on at its end.
class BreakExitScope {
public:
  explicit BreakExitScope(bool exitOnBreak);
  ~BreakExitScope();
  BreakExitScope(const BreakExitScope&) = delete;
  BreakExitScope& operator=(const BreakExitScope&) = delete;
};

// Console break handler for Ctrl+C and Ctrl+Break: raises the stop request and restores the
// console colour; with exit-on-break on it removes the registered half-written file and ends the
// process with exit code 8. Other events are not handled.
BOOL WINAPI onConsoleBreak(DWORD event);
