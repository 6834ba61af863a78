// base/ZMTMD5.h - the engine's message digest object.
#pragma once

#include <cstdint>

// Least form until the digest is built: counts the bytes fed, digest all zero.
class ZMTMD5 {
public:
  ZMTMD5() { reset(); }
  void reset();
  void update(const void* bytes, int64_t length);
  const unsigned char* digest();
  uint64_t byteCount() const { return byteCount_; }

private:
  uint64_t byteCount_ = 0;
  unsigned char digest_[16] = {};
};
