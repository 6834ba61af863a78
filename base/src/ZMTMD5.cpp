// base/ZMTMD5.cpp - the engine's message digest object.
#include "base/ZMTMD5.h"

#include <cstring>

void ZMTMD5::reset() {
  byteCount_ = 0;
  std::memset(digest_, 0, sizeof digest_);
}

void ZMTMD5::update(const void* bytes, int64_t length) {
  (void)bytes;
  if (length > 0) byteCount_ += static_cast<uint64_t>(length);
}

const unsigned char* ZMTMD5::digest() { return digest_; }
