// view/PixelBitmap.h - 32-bit pixel bitmaps decoded from PNG, drawn with per-pixel alpha; the
// skin sprite sheet.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// "GdiAlphaBlend" of gdi32.dll, looked up once on first use.
class AlphaBlendApi {
public:
  AlphaBlendApi();
  ~AlphaBlendApi();
  AlphaBlendApi(const AlphaBlendApi&) = delete;
  AlphaBlendApi& operator=(const AlphaBlendApi&) = delete;

  // The call's result when the function was found, else 0 (failure).
  BOOL alphaBlend(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source,
                  int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                  BLENDFUNCTION blend);
  bool available() const { return function_ != nullptr; }

private:
  using Function = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
  HMODULE module_ = nullptr;
  Function function_ = nullptr;
};

// The singleton, created on first use.
AlphaBlendApi& alphaBlendApi();

// One 32-bit image, pixels 0xAARRGGBB. With the DIB flag the pixels live in a DIB section
// selected into a memory context (rows stored bottom-up); without it in a heap buffer (rows
// top-down, bytes R, G, B, A in memory order after decoding).
class PixelBitmap {
public:
  static constexpr uint32_t kGuard = 0xaa9988aa;
  static constexpr int kErrorTextSize = 81;
  // Decoder errors.
  static constexpr int kErrorReader = 10;     // creating the PNG reader failed
  static constexpr int kErrorInfo = 11;       // creating its info record failed
  static constexpr int kErrorDamaged = 12;    // the library reported an error
  static constexpr int kErrorNoRows = 13;
  static constexpr int kErrorStorage = 14;    // allocating the pixels failed
  static constexpr int kErrorChannels = 20;   // fewer than three channels

  explicit PixelBitmap(bool useDib);
  ~PixelBitmap();
  PixelBitmap(const PixelBitmap&) = delete;
  PixelBitmap& operator=(const PixelBitmap&) = delete;

  // Decodes a PNG held in memory: 0, or an error code (also kept in the bitmap with its text).
  // A bitmap that already has the image's size keeps its storage.
  int decodePng(const uint8_t* data, size_t size);
  // Loads a PNG file whole and decodes it: 9 when it cannot be read.
  int loadPngFile(const char* path);
  // Frees the storage; the pixel pointer becomes none, the sizes stay.
  void release();
  // allocate: 0, or 9 after "error: %s" on the standard output ("cannot alloc DC", "cannot
  // alloc bitmap"); heap pixels start opaque white.
  int create(int32_t width, int32_t height);
  int allocate(int32_t width, int32_t height);

  // The pixel unchanged when its alpha is 255, else each channel pixel x alpha / 256 +
  // background x (255 - alpha) / 256 with alpha 255.
  static uint32_t blendPixel(uint32_t pixel, uint32_t background);
  // Row y counts from the top in both modes; an index outside the pixels is ignored.
  void putPixel(int32_t x, int32_t y, uint32_t value);
  void setPixel(int32_t x, int32_t y, uint32_t value) { putPixel(x, y, value); }
  // The pixel at x, y (top-down); 0 outside.
  uint32_t pixelAt(int32_t x, int32_t y) const;
  bool inRange(int64_t index) const { return pixels_ && index >= 0 && index < count_; }

  // Draws a rectangle of the bitmap (DIB mode only, else 9): with "GdiAlphaBlend", constant
  // alpha 255 - transparency and per-pixel alpha, unless plain copy is switched on or the
  // blend fails; then StretchBlt. A negative source width or height takes the destination's.
  int blendTo(HDC dest, int destX, int destY, int destWidth, int destHeight, int sourceX,
              int sourceY, int sourceWidth, int sourceHeight, int transparency);

  // Pixel values 0xAARRGGBB.
  static uint32_t makePixel(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
  }
  static uint32_t swapRedBlue(uint32_t v) {
    return (v & 0xFF00FF00u) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF);
  }
  static uint32_t alphaOf(uint32_t v) { return v >> 24; }
  static uint32_t redOf(uint32_t v) { return (v >> 16) & 0xFF; }
  static uint32_t greenOf(uint32_t v) { return (v >> 8) & 0xFF; }
  static uint32_t blueOf(uint32_t v) { return v & 0xFF; }

  // Encodes the pixels as an 8-bit PNG (RGBA) and writes it in binary mode: 0; 9 when the
  // encoder failed ("PNGError: %s"); 10 "cannot write: %s"; 11 "cannot full write: %s (disk
  // full?)".
  int savePngFile(const char* path);
  // The source bitmap scaled into the rectangle: between two DIB bitmaps with "GdiAlphaBlend"
  // (StretchBlt when that fails or in plain-copy mode), else by bilinear resampling with the
  // alpha channel interpolated alike. 0; 9 without pixels.
  int copyScaledFrom(const PixelBitmap& source, int x, int y, int width, int height);
  int copyWholeFrom(const PixelBitmap& source) {
    return copyScaledFrom(source, 0, 0, width_, height_);
  }
  // A filled or framed rectangle in one opaque colour (0xRRGGBB); a filled one of more than
  // 400 x 250 pixels at the origin logs "!# big DrawRect call, screen blanked".
  void drawRect(int x, int y, int width, int height, uint32_t colour, bool filled);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t pixelCount() const { return count_; }
  static int bytesPerPixel() { return 4; }
  uint32_t* pixels() const { return pixels_; }
  HDC memoryDc() const { return dc_; }
  bool usesDib() const { return useDib_; }
  int error() const { return error_; }
  const char* errorText() const { return errorText_; }
  bool guardIntact() const { return guard_ == kGuard; }

  // Painting turns this on in linux mode: sprites are copied without alpha blending.
  static bool plainCopy;

private:
  void freeDib();
  void freeDc();
  void setError(int code, const char* text);

  bool useDib_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t count_ = 0;
  uint32_t* pixels_ = nullptr;      // DIB bits or the heap buffer
  uint8_t* heap_ = nullptr;         // the heap buffer (heap mode)
  HDC dc_ = nullptr;                // memory context of the DIB section
  HBITMAP dib_ = nullptr;
  HGDIOBJ replaced_ = nullptr;      // what the DIB section replaced in the context
  int error_ = 0;
  char errorText_[kErrorTextSize] = {};
  uint32_t guard_ = kGuard;
};

// The skin sprite sheet, decoded at start-up from the built-in 800 x 800 PNG.
extern PixelBitmap skinBitmap;
