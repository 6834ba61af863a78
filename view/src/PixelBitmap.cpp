// view/PixelBitmap.cpp - pixel bitmaps, PNG decoding and alpha drawing; the skin sheet.
#include "view/PixelBitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "base/FileHelpers.h"
#include "base/MessageLog.h"
#include "base/Strings.h"

// Holds 32-bit images either in a DIB section with its own device context or in a heap block,
// fills them from PNG data, and draws, scales or saves them. loadPngFile hands the file's bytes to
// decodePng, which allocates storage if the size changed and writes the pixels. Drawing tries
// GdiAlphaBlend first and falls back to StretchBlt. The two modes differ in row order and byte
// order, which is why decoding and saving branch on useDib_. skinBitmap is the shared sheet in DIB
// mode, and plainCopy switches alpha blending off for all bitmaps.
PixelBitmap skinBitmap(true);
bool PixelBitmap::plainCopy = false;

// The function is looked up at run time. If it is missing, function_ stays null and alphaBlend
// returns 0, which callers take as the cue for StretchBlt.
AlphaBlendApi::AlphaBlendApi() {
  module_ = LoadLibraryA("gdi32.dll");
  if (module_)
    function_ = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(module_, "GdiAlphaBlend")));
}

// function_ points into this module, so the module has to stay loaded as long as the object is in
// use.
AlphaBlendApi::~AlphaBlendApi() {
  if (module_) FreeLibrary(module_);
}

BOOL AlphaBlendApi::alphaBlend(HDC dest, int destX, int destY, int destWidth, int destHeight,
                               HDC source, int sourceX, int sourceY, int sourceWidth,
                               int sourceHeight, BLENDFUNCTION blend) {
  if (!function_) return 0;
  return function_(dest, destX, destY, destWidth, destHeight, source, sourceX, sourceY,
                   sourceWidth, sourceHeight, blend);
}

// Built on the first call and kept until the program ends, so the lookup happens once.
AlphaBlendApi& alphaBlendApi() {
  static AlphaBlendApi api;
  return api;
}

namespace {

void bitmapError(const char* text) { std::printf("error: %s\n", text); }

// The read position of pngReadFromMemory.
struct MemoryReader {
  // position never passes size, so the unsigned size - position in the read check cannot wrap.
  const uint8_t* data;
  size_t size;
  size_t position;
};

// The library's messages are kept as the bitmap's error text instead of going to stderr.
void pngError(png_structp png, png_const_charp message) {
  // The error pointer is the errorText_ buffer that decodePng registered.
  auto* text = static_cast<char*>(png_get_error_ptr(png));
  if (text) copyString(text, message ? message : "", PixelBitmap::kErrorTextSize);
  // libpng does not allow an error handler to return. The jump lands at the setjmp in decodePng,
  // which destroys the reader.
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Comparing with the bytes left avoids a sum that could overflow. Null data arrives as size 0
  // and so fails on the first read.
  if (!reader || length > reader->size - reader->position) {
    png_error(png, "Read Error: Buffer Underflow");
    return;
  }
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

}  // namespace

PixelBitmap::PixelBitmap(bool useDib) : useDib_(useDib) {}

PixelBitmap::~PixelBitmap() { release(); }

void PixelBitmap::setError(int code, const char* text) {
  error_ = code;
  copyString(errorText_, text ? text : "", sizeof errorText_);
}

// GDI does not delete a bitmap that is still selected, so the context gets its original object
// back first.
void PixelBitmap::freeDib() {
  if (dc_ && replaced_) SelectObject(dc_, replaced_);
  replaced_ = nullptr;
  if (dib_) DeleteObject(dib_);
  dib_ = nullptr;
}

void PixelBitmap::freeDc() {
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
}

// The DIB goes before the context, because freeDib needs dc_ to deselect it. width_ and height_
// keep their old values, which is why decodePng also tests pixels_ before reusing storage.
void PixelBitmap::release() {
  if (useDib_) {
    freeDib();
    freeDc();
  } else {
    std::free(heap_);
    heap_ = nullptr;
  }
  pixels_ = nullptr;
}

int PixelBitmap::create(int32_t width, int32_t height) { return allocate(width, height); }

// Replaces the storage without keeping old pixels; returns 0, or 9 on failure. A bad size is
// refused before the old storage is touched. The limit keeps the byte count within int32:
// 20000x20000 passes, 30000x20000 does not. The new size is recorded only on success.
int PixelBitmap::allocate(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > INT32_MAX / 4) {
    bitmapError("cannot alloc bitmap");
    return 9;
  }
  if (useDib_) {
    freeDib();
    pixels_ = nullptr;
    // The context is kept from one size to the next; only the DIB is replaced.
    if (!dc_) {
      HDC desktop = GetDC(GetDesktopWindow());
      dc_ = CreateCompatibleDC(desktop);
      ReleaseDC(GetDesktopWindow(), desktop);
      if (!dc_) {
        bitmapError("cannot alloc DC");
        return 9;
      }
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
    void* bits = nullptr;
    dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib_ || !bits) {
      if (dib_) DeleteObject(dib_);
      dib_ = nullptr;
      bitmapError("cannot alloc bitmap");
      return 9;
    }
    pixels_ = static_cast<uint32_t*>(bits);
    // The context's original bitmap is remembered here for freeDib to put back.
    replaced_ = SelectObject(dc_, dib_);
    if (!replaced_) bitmapError("selectobject failed");
  } else {
    std::free(heap_);
    pixels_ = nullptr;
    size_t bytes = static_cast<size_t>(width) * height * 4;
    heap_ = static_cast<uint8_t*>(std::malloc(bytes + 12));
    if (!heap_) return 9;
    // A heap bitmap starts as opaque white, with all four bytes of each pixel at 255.
    std::memset(heap_, 0xFF, bytes);
    pixels_ = reinterpret_cast<uint32_t*>(heap_);
  }
  width_ = width;
  height_ = height;
  count_ = width * height;
  return 0;
}

// Mixes each colour channel with the background by the pixel's alpha and returns an opaque result.
// 0x80FF0000 over white gives red 127 + 126 = 253 and green and blue 126, so 0xFFFD7E7E. Dividing
// by 256 rounds down, which is why alpha 255 returns early to stay exact.
uint32_t PixelBitmap::blendPixel(uint32_t pixel, uint32_t background) {
  uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel;
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t c = (pixel >> shift) & 0xFF;
    uint32_t b = (background >> shift) & 0xFF;
    result |= ((c * alpha) / 256 + (b * (255 - alpha)) / 256) << shift;
  }
  return result;
}

// y counts from the top in both modes, and DIB rows are stored from the bottom up. In a DIB of
// width 4 and height 10, x 2 and y 0 mean row 9 and index 38. Positions outside are ignored, so
// callers need not clip.
void PixelBitmap::putPixel(int32_t x, int32_t y, uint32_t value) {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  int32_t row = useDib_ ? height_ - 1 - y : y;
  int64_t index = x + static_cast<int64_t>(row) * width_;
  if (inRange(index)) pixels_[index] = value;
}

// Uses the same row flip as putPixel. A position outside returns 0, which cannot be told from a
// stored 0.
uint32_t PixelBitmap::pixelAt(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
  int32_t row = useDib_ ? height_ - 1 - y : y;
  int64_t index = x + static_cast<int64_t>(row) * width_;
  return inRange(index) ? pixels_[index] : 0;
}

// Returns 0 or one of the kError codes, with the message in errorText_. Existing storage is reused
// when the size matches, so a reload of the same size keeps the DIB and its context.
int PixelBitmap::decodePng(const uint8_t* data, size_t size) {
  setError(0, "");
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, errorText_, pngError, pngWarning);
  if (!png) {
    setError(kErrorReader, "cannot create PNG reader");
    return error_;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    setError(kErrorInfo, "cannot create PNG info");
    return error_;
  }
  MemoryReader reader = {data, data ? size : 0, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // Set directly instead of through setError, so that the text pngError has already stored
    // survives.
    error_ = kErrorDamaged;
    if (!errorText_[0]) copyString(errorText_, "damaged PNG data", sizeof errorText_);
    return error_;
  }
  png_set_read_fn(png, &reader, pngReadFromMemory);
  // The identity transform converts nothing, so palette images arrive with one channel and are
  // refused below together with greyscale ones.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);

  png_bytepp rows = png_get_rows(png, info);
  int32_t w = static_cast<int32_t>(png_get_image_width(png, info));
  int32_t h = static_cast<int32_t>(png_get_image_height(png, info));
  int channels = png_get_channels(png, info);
  int depth = png_get_bit_depth(png, info);
  int code = 0;
  if (channels < 3) {
    code = kErrorChannels;
    setError(code, "greyscale PNG images are not supported");
  } else if (!rows || h <= 0 || w <= 0) {
    code = kErrorNoRows;
    setError(code, "PNG image without rows");
  } else if (depth != 8) {
    // 16-bit samples would be read as bytes of the wrong pixels.
    code = kErrorChannels;
    setError(code, "only 8-bit PNG images are supported");
  } else if ((w != width_ || h != height_ || !pixels_) && allocate(w, h) != 0) {
    code = kErrorStorage;
    setError(code, "cannot allocate PNG pixels");
  }
  if (code == 0) {
    if (useDib_) {
      for (int32_t y = 0; y < h; ++y) {
        const png_byte* p = rows[y];
        for (int32_t x = 0; x < w; ++x, p += channels) {
          uint32_t value = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
          if (channels >= 4) {
            uint32_t alpha = p[3];
            // Partly transparent pixels are flattened onto white and stored with alpha 255; only
            // alpha 0 leaves the top byte at 0.
            value = blendPixel(value | (alpha << 24), 0xFFFFFF);
            if (alpha == 0) value &= 0x00FFFFFF;
          } else {
            value |= 0xFF000000u;
          }
          putPixel(x, y, value);
        }
      }
    } else {
      // Heap storage takes the bytes in the order R, G, B, A with alpha untouched and rows from
      // the top down. DIB values are 0xAARRGGBB instead, so the same pixel has different uint32
      // values in the two modes.
      uint8_t* out = reinterpret_cast<uint8_t*>(pixels_);
      uint8_t* end = out + static_cast<size_t>(count_) * 4;
      for (int32_t y = 0; y < h && out < end; ++y) {
        const png_byte* p = rows[y];
        for (int32_t x = 0; x < w && out < end; ++x, p += channels) {
          *out++ = p[0];
          *out++ = p[1];
          *out++ = p[2];
          *out++ = channels >= 4 ? p[3] : 255;
        }
      }
    }
  }
  // Frees the rows as well, so the pixels have to be copied before this point.
  png_destroy_read_struct(&png, &info, nullptr);
  return code;
}

int PixelBitmap::loadPngFile(const char* path) {
  int64_t size = 0;
  char* data = loadFileData(path, &size);
  if (!data) return 9;
  // decodePng copies what it needs, so the file data can be freed right afterwards whatever the
  // result. A file that cannot be loaded gives 9.
  int code = decodePng(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size));
  std::free(data);
  return code;
}

// Works in DIB mode only and returns 9 without a context. Transparency runs from 0 for full
// strength to 255 for invisible, on top of the alpha in the pixels.
int PixelBitmap::blendTo(HDC dest, int destX, int destY, int destWidth, int destHeight,
                         int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                         int transparency) {
  if (!useDib_ || !dc_) return 9;
  // A negative source size means the destination size, so the copy is not scaled.
  if (sourceWidth < 0) sourceWidth = destWidth;
  if (sourceHeight < 0) sourceHeight = destHeight;
  if (!plainCopy) {
    BLENDFUNCTION blend = {};
    blend.BlendOp = AC_SRC_OVER;
    blend.BlendFlags = 0;
    // Turned round and limited to a byte: transparency 100 gives 155, 300 gives 0 and -10 gives
    // 255.
    int constant = 255 - transparency;
    blend.SourceConstantAlpha = static_cast<BYTE>(constant < 0 ? 0 : constant > 255 ? 255 : constant);
    blend.AlphaFormat = AC_SRC_ALPHA;
    if (alphaBlendApi().alphaBlend(dest, destX, destY, destWidth, destHeight, dc_, sourceX,
                                   sourceY, sourceWidth, sourceHeight, blend))
      return 0;
  }
  // Reached with plainCopy set or after a failed blend. It copies the pixels as they are, so alpha
  // and transparency have no effect.
  StretchBlt(dest, destX, destY, destWidth, destHeight, dc_, sourceX, sourceY, sourceWidth,
             sourceHeight, SRCCOPY);
  return 0;
}

namespace {

// The growing memory block of the PNG writer; it refuses to run closer than 10 bytes to its end.
struct MemoryWriter {
  // savePngFile allocates this block once at its full size and frees it; the writer only moves
  // used forward.
  uint8_t* data;
  size_t size;
  size_t used;
  bool overflow;
};

// Appends the encoder's output at used. A block that does not fit raises a libpng error, which
// ends encodeRows with false.
void pngWriteToMemory(png_structp png, png_bytep bytes, png_size_t length) {
  auto* writer = static_cast<MemoryWriter*>(png_get_io_ptr(png));
  if (writer->used + length + 10 > writer->size) {
    writer->overflow = true;
    png_error(png, "Write Error: Buffer Overflow");
    return;
  }
  std::memcpy(writer->data + writer->used, bytes, length);
  writer->used += length;
}

void pngFlushNothing(png_structp) {}

// Must not return either; the jump goes to the setjmp in encodeRows.
void pngWriteError(png_structp png, png_const_charp message) {
  std::printf("PNGError: %s\n", message ? message : "");
  png_longjmp(png, 1);
}

void pngWriteWarning(png_structp, png_const_charp message) {
  std::printf("PNGWarn: %s\n", message ? message : "");
}

// Runs the encoder over the rows; false after an encoder error.
bool encodeRows(png_structp png, png_infop info, MemoryWriter* writer, uint8_t** rows,
                int32_t width, int32_t height) {
  // Having setjmp in its own function keeps the caller's locals out of its reach: after a jump,
  // savePngFile still has valid pointers to free.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, writer, pngWriteToMemory, pngFlushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_8 significant = {};
  significant.red = significant.green = significant.blue = significant.alpha = 8;
  png_set_sBIT(png, info, &significant);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

// Encodes in memory first, so the file is not opened unless encoding succeeded. Returns 0, 9 for
// missing input, lack of memory or an encoder error, 10 if the file cannot be opened and 11 if
// writing is incomplete.
int PixelBitmap::savePngFile(const char* path) {
  if (!pixels_ || !path) return 9;
  size_t rowBytes = static_cast<size_t>(width_) * 4;
  // Room for the raw pixels plus 1000 bytes: 100x50 gives 400 * 50 + 1000 = 21000.
  MemoryWriter writer = {nullptr, rowBytes * height_ + 1000, 0, false};
  writer.data = static_cast<uint8_t*>(std::malloc(writer.size));
  uint8_t* image = static_cast<uint8_t*>(std::malloc(rowBytes * height_));
  uint8_t** rows = static_cast<uint8_t**>(std::malloc(sizeof(uint8_t*) * height_));
  int code = 0;
  if (!writer.data || !image || !rows) {
    std::printf("out of memory\n");
    code = 9;
  } else {
    // Rows from the top down as R, G, B, A, read through the row flip of DIB mode.
    for (int32_t y = 0; y < height_; ++y) {
      rows[y] = image + y * rowBytes;
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t v = pixelAt(x, y);
        uint8_t* p = rows[y] + x * 4;
        if (useDib_) {
          p[0] = static_cast<uint8_t>(redOf(v));
          p[1] = static_cast<uint8_t>(greenOf(v));
          p[2] = static_cast<uint8_t>(blueOf(v));
          p[3] = static_cast<uint8_t>(alphaOf(v));
        } else {
          // Heap pixels already lie in PNG byte order with the top row first, so they are copied
          // directly.
          std::memcpy(p, &pixels_[x + static_cast<int64_t>(y) * width_], 4);
        }
      }
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriteError, pngWriteWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || !encodeRows(png, info, &writer, rows, width_, height_)) code = 9;
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
  if (code == 0) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
      std::printf("cannot write: %s\n", path);
      code = 10;
    } else {
      if (std::fwrite(writer.data, 1, writer.used, file) != writer.used) {
        std::printf("cannot full write: %s (disk full?)\n", path);
        code = 11;
      }
      // Buffered bytes may reach the disk only on closing, so a failed close counts as an
      // incomplete write.
      if (std::fclose(file) != 0 && code == 0) code = 11;
    }
  }
  std::free(rows);
  std::free(image);
  std::free(writer.data);
  return code;
}

// Scales the whole source into the given rectangle. With two DIBs GDI does the work, blending by
// alpha unless plainCopy is set; otherwise the loop below replaces the destination pixels, alpha
// included.
int PixelBitmap::copyScaledFrom(const PixelBitmap& source, int x, int y, int width, int height) {
  if (!pixels_ || !source.pixels_ || width <= 0 || height <= 0) return 9;
  if (useDib_ && source.useDib_ && dc_ && source.dc_) {
    if (!plainCopy) {
      BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      if (alphaBlendApi().alphaBlend(dc_, x, y, width, height, source.dc_, 0, 0, source.width_,
                                     source.height_, blend))
        return 0;
    }
    StretchBlt(dc_, x, y, width, height, source.dc_, 0, 0, source.width_, source.height_,
               SRCCOPY);
    return 0;
  }
  // Bilinear: each destination pixel from the four source pixels around its position.
  for (int dy = 0; dy < height; ++dy) {
    // Maps first row to first row and last to last: 3 source rows onto 5 put dy 1 at 0.5, halfway
    // between rows 0 and 1. A height of 1 would divide by zero and uses row 0.
    double sy = height > 1 ? static_cast<double>(dy) * (source.height_ - 1) / (height - 1) : 0;
    int y0 = static_cast<int>(sy);
    // At the last row there is no next one, so the row is paired with itself.
    int y1 = y0 + 1 < source.height_ ? y0 + 1 : y0;
    double fy = sy - y0;
    for (int dx = 0; dx < width; ++dx) {
      double sx = width > 1 ? static_cast<double>(dx) * (source.width_ - 1) / (width - 1) : 0;
      int x0 = static_cast<int>(sx);
      int x1 = x0 + 1 < source.width_ ? x0 + 1 : x0;
      double fx = sx - x0;
      uint32_t p00 = source.pixelAt(x0, y0), p10 = source.pixelAt(x1, y0);
      uint32_t p01 = source.pixelAt(x0, y1), p11 = source.pixelAt(x1, y1);
      uint32_t value = 0;
      for (int shift = 0; shift <= 24; shift += 8) {
        double top = ((p00 >> shift) & 0xFF) * (1 - fx) + ((p10 >> shift) & 0xFF) * fx;
        double bottom = ((p01 >> shift) & 0xFF) * (1 - fx) + ((p11 >> shift) & 0xFF) * fx;
        // Adding 0.5 rounds to nearest, since the cast cuts off the fraction: 100 and 200 mixed
        // half and half give 150.
        uint32_t channel = static_cast<uint32_t>(top * (1 - fy) + bottom * fy + 0.5);
        value |= (channel > 255 ? 255 : channel) << shift;
      }
      // putPixel drops what falls outside, so the rectangle may overlap the bitmap's edges.
      putPixel(x + dx, y + dy, value);
    }
  }
  return 0;
}

// Without filled only a border one pixel wide is drawn: 8 of the 9 pixels of a 3x3 rectangle. A
// width or height of zero or less draws nothing. The large-rectangle message is only a log entry;
// drawing continues.
void PixelBitmap::drawRect(int x, int y, int width, int height, uint32_t colour, bool filled) {
  if (filled && x == 0 && y == 0 && width > 400 && height > 250)
    logMessage("!# big DrawRect call, screen blanked");
  // The top byte of colour is replaced by 255, so the rectangle is opaque whatever the caller
  // passes there.
  uint32_t value = 0xFF000000u | (colour & 0xFFFFFF);
  for (int yy = y; yy < y + height; ++yy) {
    for (int xx = x; xx < x + width; ++xx) {
      bool edge = yy == y || yy == y + height - 1 || xx == x || xx == x + width - 1;
      if (filled || edge) putPixel(xx, yy, value);
    }
  }
}
