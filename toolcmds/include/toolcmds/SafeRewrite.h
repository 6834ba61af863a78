// toolcmds/SafeRewrite.h - rewriting a file through a new file beside it, which takes the
// original's place only after every write and the close succeeded.
#pragma once

#include <cstdio>
#include <string>

#include "base/FileRewrite.h"

class SafeRewrite {
public:
  SafeRewrite() = default;
  ~SafeRewrite() { abandon(); }
  SafeRewrite(const SafeRewrite&) = delete;
  SafeRewrite& operator=(const SafeRewrite&) = delete;

  // Creates the new file beside path (binary). With keepTime the original's times (when it
  // exists) go to the result. 0; 9 when the original is write-protected or a folder, or the new
  // file cannot be created (not reported: the caller names the file in its own message).
  [[nodiscard]] int open(const char* path, bool keepTime);
  FILE* file() const { return file_; }
  bool isOpen() const { return file_ != nullptr; }
  // Writes all bytes: true, or false after a short write (the commit then fails).
  bool write(const void* data, size_t length);
  // Closes the new file and copies it over the original in place (replaceFileContent: a link
  // keeps writing its target, the file keeps its mode and attributes). 0; 9 when a write, the
  // close or the copy failed: the original is unchanged and the new file removed, or, when the
  // copy failed while it overwrote the original, the new file is kept and the warning "%s was
  // not fully rewritten, its new content is kept in: %s" names it.
  [[nodiscard]] int commit();
  // Closes and removes the new file; the original stays as it was.
  void abandon();

private:
  FILE* file_ = nullptr;   // the new file while open
  std::string path_;       // the original
  std::string temp_;       // the new file beside it
  bool failed_ = false;    // a write failed
  bool haveTimes_ = false; // the result gets the original's times
  FileTimes times_;        // those times
};
