// base/Utf8Reader.cpp - reads code points from UTF-8 text.
#include "base/Utf8Reader.h"

#include <cstring>

Utf8Reader::Utf8Reader(const char* text, int length) {
  if (text) init(text, length);
}

void Utf8Reader::init(const char* text, int length) {
  data_ = reinterpret_cast<const unsigned char*>(text);
  pos_ = 0;
  len_ = length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

uint32_t Utf8Reader::nextChar() {
  if (pos_ >= len_) return 0;
  unsigned c = data_[pos_];
  int tail = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (c >= 0xF8) tail = 0;
  if (tail && pos_ + tail < len_ + 0) {
    uint32_t cp = c & (0x3F >> tail);
    bool ok = true;
    for (int i = 1; i <= tail; ++i) {
      unsigned t = data_[pos_ + i];
      if ((t & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (t & 0x3F);
    }
    if (ok) {
      pos_ += tail + 1;
      return cp;
    }
  }
  ++pos_;
  return c;
}
