// base/FileRewrite.h - rewriting a file safely: the new content goes to a file of its own beside
// the original first, and only a complete new file is put in the original's place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <windows.h>

// A file's three times as FILETIME numbers.
struct FileTimes {
  uint64_t created = 0;   // creation time
  uint64_t accessed = 0;  // last access
  uint64_t written = 0;   // last write
};

// The times of an existing file or folder: true, or false when they cannot be read.
bool readFileTimes(const char* path, FileTimes* times);

// Creates a new file beside path for writing, named path + ".kvnewN~" with the first N from 0 for
// which no file exists (created exclusively: no other file is ever overwritten). The handle, with
// the name in *fresh; INVALID_HANDLE_VALUE (the system error set) when none can be created.
HANDLE createFileBeside(const char* path, std::string* fresh);

// What replaceFileContent answers.
namespace filerewrite {
constexpr int kDone = 0;          // path holds the new content; fresh is gone
constexpr int kUnchanged = 9;     // failed before any byte of path changed; fresh is removed
constexpr int kIncomplete = 10;   // failed while the old bytes were overwritten: path may be
                                  // incomplete, the new content is kept in fresh
}  // namespace filerewrite

// Puts the written and closed file fresh in the place of path. An existing path stays the file
// it is: the new bytes are copied into it in place, so that a symbolic link keeps pointing at it
// and its target gets the content, its hard links stay one file, and its mode, owner, attributes
// and creation time stay as they were. What the content grows by is written first, behind the
// old end, so that a full disk fails before an old byte is overwritten (the file is then cut
// back to its old length). A path that does not exist yet gets fresh by a rename. With times, the
// result gets those times. One of the filerewrite codes; nothing is reported.
[[nodiscard]] int replaceFileContent(const char* fresh, const char* path, const FileTimes* times);

// Removes a new file made by createFileBeside (after a failed write).
void removeFreshFile(const char* fresh);

// The same for a writer that writes through the C library: the new file beside path opened for
// writing (binary), its name in *fresh; null (the system error set) when none can be made.
FILE* openFileBeside(const char* path, std::string* fresh);
// Ends such a writer's file and puts it in path's place: every byte flushed and the file closed,
// else it is removed (kUnchanged, ERROR_DISK_FULL when a write failed); then replaceFileContent.
[[nodiscard]] int putFileInPlace(FILE* file, const std::string& fresh, const char* path);

// The whole rewrite of a file the program writes in one go (a settings or bookmark file): the
// bytes go to a new file beside path, which then takes path's place as replaceFileContent puts
// it. A filerewrite code; on kUnchanged the system error tells why (ERROR_DISK_FULL when the new
// file could not be written whole).
[[nodiscard]] int rewriteFileWith(const char* path, const void* bytes, size_t size);
