// view/PixelBitmap.cpp - pixel bitmaps and the skin sheet.
#include "view/PixelBitmap.h"

#include <cstring>

PixelBitmap skinBitmap(true);

PixelBitmap::PixelBitmap(bool useDib) : useDib_(useDib) {}

PixelBitmap::~PixelBitmap() { release(); }

int PixelBitmap::decodePng(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  error_ = (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) ? 1 : 0;
  return error_;
}

void PixelBitmap::release() {}
