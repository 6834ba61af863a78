// base/WideName.h - a file name held in its 8-bit and its wide form.
#pragma once

#include <cstdint>

// Least form until the file-name modes are built: converts through the ANSI code page.
class WideName {
public:
  void fromNarrow(const char* name);
  void fromWide(const wchar_t* name);
  // The wide form, or none when no form was given or the conversion failed.
  const wchar_t* wide();
  // The 8-bit form, or none when no form was given or the conversion failed.
  const char* narrow();
  bool failed() const { return failed_; }

private:
  char narrow_[1020] = {};
  wchar_t wide_[1001] = {};
  int source_ = 0;      // 1 narrow given, 2 wide given
  bool failed_ = false;
};
