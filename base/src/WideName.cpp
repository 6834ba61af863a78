// base/WideName.cpp - a file name in its 8-bit and its wide form.
#include "base/WideName.h"

#include <windows.h>

#include "base/Strings.h"

void WideName::fromNarrow(const char* name) {
  *this = WideName();
  copyString(narrow_, name, 1010);
  source_ = 1;
}

void WideName::fromWide(const wchar_t* name) {
  *this = WideName();
  int n = 0;
  while (n < 1000 && name[n]) {
    wide_[n] = name[n];
    ++n;
  }
  wide_[n] = 0;
  source_ = 2;
}

const wchar_t* WideName::wide() {
  if (source_ == 0) return nullptr;
  if (source_ == 1) {
    failed_ = MultiByteToWideChar(CP_ACP, 0, narrow_, -1, wide_, 1001) == 0;
    if (failed_) return nullptr;
  }
  return wide_;
}

const char* WideName::narrow() {
  if (source_ == 0) return nullptr;
  if (source_ == 2) {
    failed_ = WideCharToMultiByte(CP_ACP, 0, wide_, -1, narrow_, 1020, nullptr, nullptr) == 0;
    if (failed_) return nullptr;
  }
  return narrow_;
}
