// base/Utf8Reader.h - reads code points from UTF-8 text.
#pragma once

#include <cstdint>

// Least form until the full reader is built: decodes well-formed sequences, takes any other
// byte as the code point of its own value.
class Utf8Reader {
public:
  explicit Utf8Reader(const char* text = nullptr, int length = -1);
  void init(const char* text, int length);
  bool hasMore() const { return pos_ < len_; }
  // The next code point, or 0 at the end or at a NUL byte.
  uint32_t nextChar();

private:
  const unsigned char* data_ = nullptr;
  int pos_ = 0;
  int len_ = 0;
};
