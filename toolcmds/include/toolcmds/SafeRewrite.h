// toolcmds/SafeRewrite.h - rewriting a file through a new file beside it, moved over the
// original only after every write and the close succeeded.
#pragma once

#include <cstdio>
#include <string>

class SafeRewrite {
public:
  SafeRewrite() = default;
  ~SafeRewrite() { abandon(); }
  SafeRewrite(const SafeRewrite&) = delete;
  SafeRewrite& operator=(const SafeRewrite&) = delete;

  // Creates the new file beside path (binary). With keepTime the original's times (when it
  // exists) go to the result, and its hidden, system and archive attributes always do. 0; 9
  // when the original is write-protected or a folder, or the new file cannot be created (not
  // reported: the caller names the file in its own message).
  [[nodiscard]] int open(const char* path, bool keepTime);
  FILE* file() const { return file_; }
  bool isOpen() const { return file_ != nullptr; }
  // Writes all bytes: true, or false after a short write (the commit then fails).
  bool write(const void* data, size_t length);
  // Closes the new file and moves it over the original. 0; 9 when a write, the close or the
  // move failed (the original is then unchanged and the new file removed).
  [[nodiscard]] int commit();
  // Closes and removes the new file; the original stays as it was.
  void abandon();

private:
  FILE* file_ = nullptr;   // the new file while open
  std::string path_;       // the original
  std::string temp_;       // the new file beside it
  bool failed_ = false;    // a write failed
  bool keepTime_ = false;  // the result gets the original's times
  bool haveTimes_ = false; // the original's times were read
  unsigned long attributes_ = 0; // the original's attributes that the result takes over
  unsigned long long created_ = 0, accessed_ = 0, written_ = 0;  // FILETIME values
};
