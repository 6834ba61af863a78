// view/PixelBitmap.h - 32-bit pixel bitmaps decoded from PNG, drawn with per-pixel alpha; the
// skin sprite sheet.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// Least form until the pixel bitmap is built: decoding only checks the PNG signature.
class PixelBitmap {
public:
  explicit PixelBitmap(bool useDib);
  ~PixelBitmap();
  PixelBitmap(const PixelBitmap&) = delete;
  PixelBitmap& operator=(const PixelBitmap&) = delete;

  // Decodes a PNG held in memory: 0, or an error code (also kept in the bitmap).
  int decodePng(const uint8_t* data, size_t size);
  void release();
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

private:
  bool useDib_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t error_ = 0;
};

// The skin sprite sheet, decoded at start-up from the built-in 800 x 800 PNG.
extern PixelBitmap skinBitmap;
