// view/tests/PaintTest.cpp - the pixel bitmap and its PNG decoding, JPEG decoding of damaged
// data, the colour helpers, the attribute colours, font measurement and row drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include <jpeglib.h>
#include <png.h>

#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "view/FontSet.h"
#include "view/JpegDecoder.h"
#include "config/HotkeyNames.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/View.h"
#include "PaintTestSupport.h"
#include "../src/ViewPaintChrome.h"

namespace {

// A PNG written by the library into memory.
struct PngSink {
  std::vector<uint8_t> bytes;
};

// libpng calls this for each piece of output, with the sink that makePng passed to
// png_set_write_fn. Appending keeps the pieces in order, so the vector grows into the whole file.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}
// Nothing to flush, because pngWrite has already put every byte it was given into the vector.
void pngFlush(png_structp) {}

// Encodes rows of bytes (channels per pixel as the colour type needs) as an 8-bit PNG.
std::vector<uint8_t> makePng(int width, int height, int colourType,
                             const std::vector<uint8_t>& pixels) {
  PngSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so without it a failed write would have
  // nowhere to return to. Both structures are freed and the caller gets an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &sink, pngWrite, pngFlush);
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes it out ahead of the pixel data.
  // It has two entries, so the pixel bytes of a palette image may only be 0 or 1.
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    png_set_PLTE(png, info, palette, 2);
  }
  png_write_info(png, info);
  // Bytes per pixel at 8 bits a channel, needed to step from row to row: a 3-pixel RGBA row is 3 x
  // 4 = 12 bytes, while grey and palette rows take one byte per pixel. The pixels vector must hold
  // height x width x channels bytes, as nothing here checks it.
  int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + y * width * channels));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return sink.bytes;
}

// 3 x 2 RGBA: opaque red, transparent green, half-transparent red; blue, white, black.
std::vector<uint8_t> samplePng() {
  return makePng(3, 2, PNG_COLOR_TYPE_RGBA,
                 {255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 128,  //
                  0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255});
}

TEST(PixelBitmap, DecodesRgbaOverWhiteInDibMode) {
  PixelBitmap bitmap(true);
  std::vector<uint8_t> png = samplePng();
  ASSERT_EQ(bitmap.decodePng(png.data(), png.size()), 0) << bitmap.errorText();
  EXPECT_EQ(bitmap.width(), 3);
  EXPECT_EQ(bitmap.height(), 2);
  EXPECT_EQ(bitmap.pixelAt(0, 0), 0xFFFF0000u);
  // Only the alpha is compared, since the colour left in a fully transparent pixel is not part of
  // what is promised here.
  EXPECT_EQ(bitmap.pixelAt(1, 0) >> 24, 0u) << "a transparent pixel keeps alpha 0";
  // (255 x 128) / 256 + (255 x 127) / 256 = 253 in red, 126 in green and blue.
  EXPECT_EQ(bitmap.pixelAt(2, 0), 0xFFFD7E7Eu);
  EXPECT_EQ(bitmap.pixelAt(0, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap.pixelAt(2, 1), 0xFF000000u);
  // Windows keeps DIB rows bottom-up: the top row of the image is the last stored row.
  EXPECT_EQ(bitmap.pixels()[3], 0xFFFF0000u);
  ASSERT_NE(bitmap.memoryDc(), nullptr);
  EXPECT_TRUE(bitmap.guardIntact());
}

TEST(PixelBitmap, HeapModeKeepsBytesInMemoryOrder) {
  PixelBitmap bitmap(false);
  std::vector<uint8_t> png = samplePng();
  ASSERT_EQ(bitmap.decodePng(png.data(), png.size()), 0);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(bitmap.pixels());
  // These 12 bytes are the top row, three pixels of four bytes. Nothing is blended in this mode:
  // the transparent green keeps its 255 and the half-transparent red stays 255, 0, 0 with alpha
  // 128, where DIB mode gave FD7E7E.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12),
            (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 128}));
}

TEST(PixelBitmap, DecodeFailuresAndTheirCodes) {
  std::vector<uint8_t> good = samplePng();
  // The first half still begins with a valid signature, so decoding starts and then runs out of
  // data.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  // It starts with the first four bytes of the PNG signature, but the four that follow are wrong.
  std::vector<uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    int code;
    const char* text;
  } cases[] = {
      {"palette", makePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}), 20,
       "greyscale PNG images are not supported"},
      {"grey", makePng(2, 1, PNG_COLOR_TYPE_GRAY, {0, 255}), 20,
       "greyscale PNG images are not supported"},
      {"cut in the middle", cut, 12, "Read Error: Buffer Underflow"},
      {"garbage", garbage, 12, nullptr},
      {"empty", {}, 12, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelBitmap bitmap(true);
    // The empty case hands over a size of 0, and possibly a null pointer with it, and must come
    // back with the same code as other unreadable data.
    EXPECT_EQ(bitmap.decodePng(c.data.data(), c.data.size()), c.code);
    EXPECT_EQ(bitmap.error(), c.code);
    // Cases without a text check the code alone. Palette and grey images share both code 20 and
    // its message.
    if (c.text) {
      EXPECT_STREQ(bitmap.errorText(), c.text);
    }
  }
}

TEST(PixelBitmap, SameSizeDecodeReusesStorage) {
  PixelBitmap bitmap(true);
  std::vector<uint8_t> png = samplePng();
  ASSERT_EQ(bitmap.decodePng(png.data(), png.size()), 0);
  uint32_t* before = bitmap.pixels();
  ASSERT_EQ(bitmap.decodePng(png.data(), png.size()), 0);
  // An equal pointer shows that a decode of the same size writes into the storage already there
  // instead of allocating it anew.
  EXPECT_EQ(bitmap.pixels(), before);
}

// The sum divides by 256, so it loses a little: transparent black over white gives 255 x 255 / 256
// = 254, hence 0xFE. Opaque pixels have to bypass the sum, because 0x12 x 255 / 256 would come out
// as 0x11. The result is opaque in each of these cases, even for a transparent input.
TEST(PixelBitmap, BlendPixel) {
  struct Case {
    uint32_t pixel, background, expected;
  } cases[] = {
      {0xFF123456u, 0xFFFFFFu, 0xFF123456u},   // opaque stays
      {0x80FF0000u, 0xFFFFFFu, 0xFFFD7E7Eu},   // half red over white
      {0x00000000u, 0xFFFFFFu, 0xFFFEFEFEu},   // transparent black over white
      {0x80FFFFFFu, 0x000000u, 0xFF7F7F7Fu},   // half white over black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixel);
    EXPECT_EQ(PixelBitmap::blendPixel(c.pixel, c.background), c.expected);
  }
}

TEST(PixelBitmap, PutPixelWritesTheTopRowAtYZeroInBothModes) {
  for (bool dib : {true, false}) {
    SCOPED_TRACE(dib ? "dib" : "heap");
    PixelBitmap bitmap(dib);
    ASSERT_EQ(bitmap.allocate(4, 3), 0);
    bitmap.setPixel(1, 0, 0xFF010203u);
    bitmap.putPixel(2, 2, 0xFF040506u);
    // Column 4 is one past the end of a 4-pixel row. Without a bounds check the write would land
    // in a neighbouring row rather than fail visibly.
    bitmap.putPixel(4, 0, 0xFFFFFFFFu);   // outside: ignored
    bitmap.putPixel(-1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.pixelAt(1, 0), 0xFF010203u);
    EXPECT_EQ(bitmap.pixelAt(2, 2), 0xFF040506u);
    // A DIB stores the top row last: with 3 rows of 4 pixels, (1, 0) lies at 2 x 4 + 1 = 9. In
    // heap mode the top row comes first, so the index is 1.
    int topStored = dib ? 2 * 4 + 1 : 1;
    EXPECT_EQ(bitmap.pixels()[topStored], 0xFF010203u);
    // Reading outside the bitmap gives 0, not a pixel of another row.
    EXPECT_EQ(bitmap.pixelAt(4, 0), 0u);
  }
}

TEST(PixelBitmap, SavedPngDecodesToTheSamePixels) {
  PixelBitmap bitmap(true);
  ASSERT_EQ(bitmap.allocate(3, 2), 0);
  const uint32_t values[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                              0xFF102030u, 0xFFFFFFFFu, 0x00000000u};
  // Fills row by row from the top: i = 4 goes to column 1, row 1.
  for (int i = 0; i < 6; ++i) bitmap.putPixel(i % 3, i / 3, values[i]);
  char path[MAX_PATH];
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  // With 0 as its number this call picks an unused name and also creates the file, so the save
  // below writes over an existing empty file.
  GetTempFileNameA(folder, "kvp", 0, path);
  ASSERT_EQ(bitmap.savePngFile(path), 0);
  PixelBitmap back(true);
  ASSERT_EQ(back.loadPngFile(path), 0) << back.errorText();
  // Deleted before the pixels are compared, so a mismatch below does not leave the file in the
  // temp folder.
  DeleteFileA(path);
  ASSERT_EQ(back.width(), 3);
  // Stops at five because the sixth pixel is transparent. Its colour need not survive the round
  // trip, so only its alpha is checked afterwards.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.pixelAt(i % 3, i / 3), values[i]) << i;
  EXPECT_EQ(back.pixelAt(2, 1) >> 24, 0u);
  // A path that cannot be opened must give code 10. This relies on the folder not existing on the
  // machine that runs the test.
  EXPECT_EQ(bitmap.savePngFile("Z:\\no\\such\\folder\\x.png"), 10);
}

TEST(PixelBitmap, ScaledCopyAndRectangles) {
  PixelBitmap source(false);
  ASSERT_EQ(source.allocate(2, 1), 0);
  source.putPixel(0, 0, 0xFF000000u);
  source.putPixel(1, 0, 0xFFFFFFFFu);
  PixelBitmap target(false);
  ASSERT_EQ(target.allocate(3, 1), 0);
  ASSERT_EQ(target.copyWholeFrom(source), 0);
  EXPECT_EQ(target.pixelAt(0, 0), 0xFF000000u);
  // Two pixels are stretched over three. The ends keep their exact colours and the middle one is
  // mixed halfway between 0x00 and 0xFF, giving 0x80, so the copy interpolates rather than
  // repeating the nearest pixel.
  EXPECT_EQ(target.pixelAt(1, 0), 0xFF808080u);
  EXPECT_EQ(target.pixelAt(2, 0), 0xFFFFFFFFu);

  PixelBitmap box(false);
  ASSERT_EQ(box.allocate(4, 4), 0);
  // The colour is given without alpha, yet the pixels read back as opaque. The last argument
  // chooses between a frame (false) and a filled rectangle.
  box.drawRect(0, 0, 4, 4, 0x123456, false);
  EXPECT_EQ(box.pixelAt(0, 0), 0xFF123456u);
  EXPECT_EQ(box.pixelAt(3, 3), 0xFF123456u);
  // The white inside also shows that a newly allocated bitmap starts out as opaque white.
  EXPECT_EQ(box.pixelAt(1, 1), 0xFFFFFFFFu) << "a framed rectangle leaves its inside";
  // Only the second and fourth bytes change places; alpha 0x11 and green 0x33 stay where they are.
  EXPECT_EQ(PixelBitmap::swapRedBlue(0x11223344u), 0x11443322u);
  EXPECT_EQ(PixelBitmap::makePixel(1, 2, 3, 4), 0x01020304u);
}

TEST(PixelBitmap, BlendToNeedsDibMode) {
  PixelBitmap heap(false);
  ASSERT_EQ(heap.allocate(2, 2), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  // A heap bitmap must be turned down with code 9 instead of being drawn.
  EXPECT_EQ(heap.blendTo(dc, 0, 0, 2, 2, 0, 0, 2, 2, 0), 9);
  DeleteDC(dc);
}

// A JPEG written by the library into memory.
std::vector<uint8_t> makeJpeg(int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so a failure here stops the
  // test run.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // As out is null, the library allocates the buffer itself and enlarges it as needed. It then
  // belongs to this function, and jpeg_destroy_compress does not free it.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that must be set first. The quality comes after, as
  // the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // All lines of the picture are the same, so one row buffer serves for each of them.
  std::vector<uint8_t> row(width * 3);
  for (int x = 0; x < width; ++x) {
    row[x * 3] = 10;
    row[x * 3 + 1] = 20;
    row[x * 3 + 2] = 200;
  }
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Only after jpeg_finish_compress do out and size describe the complete file, so the copy cannot
  // be taken earlier.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

TEST(JpegDecoder, CompletePictureGivesTopDownRgbRows) {
  std::vector<uint8_t> jpeg = makeJpeg(16, 8);
  int w = 0, h = 0, c = 0;
  uint8_t* pixels = decodeJpegMemory(jpeg.data(), jpeg.size(), &w, &h, &c);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(c, 3);
  // JPEG is lossy, hence the tolerance of 6. Finding about 10 at index 0 and about 200 at index 2
  // proves that red comes first.
  EXPECT_NEAR(pixels[0], 10, 6);
  EXPECT_NEAR(pixels[2], 200, 6);
  // The decoder's buffer belongs to the caller and is released with free, not delete.
  std::free(pixels);
}

TEST(JpegDecoder, DamagedDataEndsWithoutWaiting) {
  std::vector<uint8_t> jpeg = makeJpeg(64, 64);
  // The cases break off at different stages: among the picture data, within the header, right
  // after the start marker, and before any valid marker.
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"cut after two thirds", {jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3}},
      {"cut inside the header", {jpeg.begin(), jpeg.begin() + 30}},
      {"start marker only", {0xFF, 0xD8}},
      {"garbage after the start marker", {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A}},
      {"not a JPEG", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = -1, h = -1, comp = -1;
    // Finishing at all is the point: a source that reports "no data" forever would hang here.
    uint8_t* pixels = decodeJpegMemory(c.data.data(), c.data.size(), &w, &h, &comp);
    // Either outcome is accepted, a partly decoded picture or none. If there is a picture, it must
    // report the full size of 64 x 64, not the part that could be read.
    if (pixels) {
      EXPECT_EQ(w, 64);
      EXPECT_EQ(h, 64);
    }
    // The pointer may be null here, which free accepts.
    std::free(pixels);
  }
}

TEST(JpegDecoder, SidesAboveFiveThousandAreRefused) {
  // The limit includes 5000 and holds for width and height separately; the other side is kept at 1
  // so that the test pictures stay small.
  struct Case {
    int width, height;
    bool decoded;
  } cases[] = {{5000, 1, true}, {5001, 1, false}, {1, 5001, false}};
  for (const Case& c : cases) {
    // Puts both sides into one number for the failure message: 5001 x 1 shows as 50010001.
    SCOPED_TRACE(c.width * 10000 + c.height);
    std::vector<uint8_t> jpeg = makeJpeg(c.width, c.height);
    int w = 0, h = 0, comp = 0;
    uint8_t* pixels = decodeJpegMemory(jpeg.data(), jpeg.size(), &w, &h, &comp);
    EXPECT_EQ(pixels != nullptr, c.decoded);
    std::free(pixels);
  }
}

TEST(PaintColours, FadeToWhite) {
  EXPECT_EQ(fadeToWhite(RGB(0xFF, 0, 0), 0), RGB(0xFF, 0, 0));
  // Each channel moves the given percentage of its distance to 255, rounded down: 0 + 255 x 50 /
  // 100 = 127. Red is already at 255 and stays there.
  EXPECT_EQ(fadeToWhite(RGB(0xFF, 0, 0), 50), RGB(0xFF, 127, 127));
  EXPECT_EQ(fadeToWhite(RGB(0x90, 0x90, 0x90), 100), RGB(255, 255, 255));
  // 255 x 33 / 100 = 84.15, cut to 84.
  EXPECT_EQ(fadeToWhite(RGB(0, 0, 0xFF), 33), RGB(84, 84, 0xFF));
}

TEST(PaintColours, FadeRamp) {
  struct Case {
    int v;
    bool visible;
    int transparency;
  } cases[] = {
      {9, false, 77},     // below a
      {10, true, 255},    // a: fully transparent
      {15, true, 127},    // fading in
      {20, true, 0},      // b
      {30, true, 0},      // c
      {35, true, 128},    // fading out: 255 - 5 * 255 / 10
      {40, false, 77},    // d
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // Both start with values that reveal whether they were written. Outside the band visible
    // becomes false, but transparency must still be 77.
    bool visible = true;
    int transparency = 77;
    // Integer division makes the two slopes differ by one: at 15, 255 x 5 / 10 gives 127, while at
    // 35 the same 127 is subtracted from 255, giving 128.
    fadeRamp(c.v, 10, 20, 30, 40, &visible, &transparency);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(transparency, c.transparency);
  }
  bool visible = true;
  int transparency = 77;
  // Here a equals b, so the fade-in has no width to divide by. The value 5 lies below a and would
  // otherwise have cleared visible.
  fadeRamp(5, 10, 10, 30, 40, &visible, &transparency);  // empty band: nothing written
  EXPECT_TRUE(visible);
  EXPECT_EQ(transparency, 77);
}

using ConfiguredPaint = PaintConfigFixture;

TEST_F(ConfiguredPaint, AttributeColours) {
  // Two configurable entries get distinct colours, so the table below can tell where they turn up:
  // entry 1 as the text colour of code 'i', entry 9 as the background of code 28.
  config.syntaxColours[1] = RGB(1, 2, 3);
  config.syntaxColours[9] = RGB(4, 5, 6);
  struct Case {
    unsigned char code;
    COLORREF text, background;
    bool transparent;
  } cases[] = {
      {'x', RGB(0xAA, 0, 0), RGB(0xFF, 0xFF, 0xA0), false},
      {16, RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0, 0), false},
      {'n', RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xC0), false},
      {'s', RGB(0, 0, 0xFF), RGB(0xFF, 0xFF, 0x50), false},
      {'@', RGB(0, 0, 0), RGB(0xB0, 0xFF, 0xFF), false},
      {'i', RGB(1, 2, 3), RGB(0xFF, 0xFF, 0xFF), false},
      {28, RGB(0, 0, 0), RGB(4, 5, 6), false},
      {'E', RGB(0xAA, 0, 0), RGB(0xFF, 0xFF, 0xFF), true},
      {'z', RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF), false},  // not listed
      {' ', RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A code that is not listed gets black on opaque white, the same as a blank. Code 'E' also
    // reports a white background, but marks it as transparent.
    CellColours colours = attributeColours(c.code);
    EXPECT_EQ(colours.text, c.text);
    EXPECT_EQ(colours.background, c.background);
    EXPECT_EQ(colours.transparent, c.transparent);
  }
}

TEST_F(ConfiguredPaint, LineSpacingNeverMakesTheHeightZero) {
  struct Case {
    int height, spacing, expected;
  } cases[] = {{14, -14, 14}, {14, -4, 10}, {14, 0, 14}, {14, 3, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    // A spacing of -14 on a height of 14 would leave 0, and the row count is found by dividing by
    // the line height, so the unspaced height is kept instead.
    EXPECT_EQ(spacedHeight(c.height, c.spacing), c.expected);
  }
}

TEST_F(ConfiguredPaint, FaceNameIsCutToTwentyOneCharacters) {
  ASSERT_EQ(KNConfig::setFontName(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 0);
  LOGFONTA font;
  ASSERT_TRUE(fontDescription(0, &font, nullptr));
  // The letters A to U make 21 characters, fewer than the 31 that lfFaceName could hold.
  EXPECT_STREQ(font.lfFaceName, "ABCDEFGHIJKLMNOPQRSTU");
  KNConfig::setFontName(4, "");
  EXPECT_FALSE(fontDescription(4, &font, nullptr));
}

TEST_F(ConfiguredPaint, MissingFontNameKeepsTheSlotAndLogs) {
  createFonts();
  HFONT menu = fontSet.menufont;
  ASSERT_NE(menu, nullptr);
  KNConfig::setFontName(4, "");
  clearMessageLog();
  createFonts();
  // The handle made by the first createFonts stays in its slot, neither replaced nor cleared, so
  // the menu still has a font to draw with.
  EXPECT_EQ(fontSet.menufont, menu);
  EXPECT_STREQ(messageLogLine(0), "[error] no menufont defined");
}

TEST_F(ConfiguredPaint, MeasureUsesTheSelectedFontAndItsSpacing) {
  createFonts();
  HDC dc = CreateCompatibleDC(nullptr);
  auto view = std::make_unique<View>();
  view->clientWidth = 800;
  view->clientHeight = 600;
  view->measureFont(dc, "test");
  ASSERT_GT(view->charWidth, 0);
  int plain = view->lineHeight;
  // The line must be higher than 4 pixels, because a spacing of -4 is applied further down and has
  // to leave a positive height.
  ASSERT_GT(plain, 4);
  // 18 pixels are taken off each side before dividing, and only whole cells count: with characters
  // 8 pixels wide, (800 - 18) / 8 gives 97 columns.
  EXPECT_EQ(view->rows, (600 - 18) / plain + ((600 - 18) % plain >= plain ? 1 : 0));
  EXPECT_EQ(view->visibleColumns, (800 - 18) / view->charWidth);
  KNConfig::setInt(ConfId::kMainFontSpacing, -4);
  view->measureFont(dc, "test");
  EXPECT_EQ(view->lineHeight, plain - 4);
  // The large bookmark font changes only the bookmark metrics.
  int textHeight = view->lineHeight;
  // The fixture's TearDown resets fontSwitches, so this change does not reach the next test.
  serviceSettings.fontSwitches.bookFontSize = 2;
  view->measureFont(dc, "test");
  EXPECT_EQ(view->lineHeight, textHeight);
  EXPECT_EQ(view->bookFontMetrics[0].width, 10);
  DeleteDC(dc);
}

TEST_F(ConfiguredPaint, GeometryRefusesImpossibleRowCounts) {
  auto view = std::make_unique<View>();
  view->clientWidth = 800;
  view->clientHeight = 50;  // raised to 100
  view->charWidth = 8;
  // After the height is raised, (100 - 18) / 60 leaves a single row. That count is not stored:
  // rows reads 20 and an error is logged.
  view->lineHeight = 60;   // one row: refused
  view->recalcGeometry();
  EXPECT_EQ(view->clientHeight, 100);
  EXPECT_EQ(view->rows, 20);
  EXPECT_STREQ(messageLogLine(0), "[error] vertical size overflow");
  view->charWidth = 0;
  view->recalcGeometry();
  EXPECT_STREQ(messageLogLine(0), "recalc.y failed");
}


TEST_F(ConfiguredPaint, RowDrawingColoursBackgroundsCursorsAndLimits) {
  auto view = std::make_unique<View>();
  view->charWidth = 8;
  view->lineHeight = 16;
  PixelCanvas canvas(200, 40);
  char text[View::kRowChars + 1] = {};
  char attrs[View::kRowChars + 1] = {};
  // Both arrays run in parallel, one attribute code per character: cells 0 and 1 have code n, 2
  // and 3 code x, 4 to 7 code z, and cell 8 code e.
  std::memcpy(text, "ab cd  ef", 9);
  std::memcpy(attrs, "nnxxzzzze", 9);
  int clip = 0;
  ASSERT_EQ(view->drawLineChars(canvas.dc(), 0, 0, 9, &clip, text, attrs, 2), 0);
  EXPECT_EQ(canvas.at(1, 1), 0xFFFFC0u) << "code n background";
  EXPECT_EQ(canvas.at(8 * 3 + 1, 1), 0xFFFFA0u) << "code x background";
  EXPECT_EQ(canvas.at(8 * 8 + 3, 15), 0xFF9000u) << "mask cursor underline";
  // A clip of 0 on entry sets no limit. On return it holds the right edge of what was drawn, 72
  // pixels for nine cells.
  EXPECT_EQ(clip, 9 * 8);

  clearMessageLog();
  // 801 characters are over the limit, so the call returns 9 and logs an error.
  EXPECT_EQ(view->drawLineChars(canvas.dc(), 0, 0, 801, &clip, text, attrs, 2), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] int. #2191101");

  // A positive clip stops at the first cell starting right of it.
  PixelCanvas clipped(200, 40);
  std::memcpy(attrs, "nnnnnnnnn", 9);
  clip = 20;
  view->drawLineChars(clipped.dc(), 0, 0, 9, &clip, text, attrs, 2);
  // With the clip at 20, cell 2 starts at 16 and is still drawn in full, while cell 3 starts at 24
  // and ends the drawing. Cell 4, sampled at x = 33, therefore keeps the white of the canvas.
  EXPECT_EQ(clipped.at(8 * 2 + 1, 1), 0xFFFFC0u);
  EXPECT_EQ(clipped.at(8 * 4 + 1, 1), 0xFFFFFFu);
}

TEST_F(ConfiguredPaint, NegativeSpacingFillsBackgroundsBelowTheOffset) {
  KNConfig::setInt(ConfId::kMainFontSpacing, -3);
  auto view = std::make_unique<View>();
  view->charWidth = 8;
  view->lineHeight = 16;
  PixelCanvas canvas(100, 40);
  char text[View::kRowChars + 1] = "abc";
  char attrs[View::kRowChars + 1] = "nnn";
  int clip = 0;
  view->drawLineChars(canvas.dc(), 0, 0, 3, &clip, text, attrs, 2);
  // With a negative spacing the fill does not begin at the top of the line: y = 1 keeps the canvas
  // white, while y = 14 has the background of code n.
  EXPECT_EQ(canvas.at(1, 1), 0xFFFFFFu) << "above the fill offset";
  EXPECT_EQ(canvas.at(1, 14), 0xFFFFC0u);
}

TEST_F(ConfiguredPaint, BrushesAreCachedByColour) {
  auto view = std::make_unique<View>();
  PixelCanvas canvas(10, 10);
  // Empties the cache first, so brushes left by earlier tests do not add to the counts below.
  freePaintResources();
  for (int i = 0; i < 500; ++i) view->fillRect(canvas.dc(), 0, 0, 5, 5, RGB(i % 3, 0, 0));
  EXPECT_EQ(cachedBrushCount(), 3);
  // Green is 1 here, so none of these 250 colours matches the three already cached. Brushes use up
  // GDI handles, which are limited per process, so the cache has to stay within its slots however
  // many colours come by.
  for (int i = 0; i < 500; ++i) view->fillRect(canvas.dc(), 0, 0, 5, 5, RGB(i % 250, 1, 0));
  EXPECT_LE(cachedBrushCount(), kPaintCacheSlots);
  // The last i is 499, and 499 % 250 = 249 = 0xF9. The right colour shows that a brush is still
  // correct after the cache has had to give up older ones.
  EXPECT_EQ(canvas.at(1, 1), 0xF90100u) << "the last colour, RGB(249, 1, 0)";
  freePaintResources();
  EXPECT_EQ(cachedBrushCount(), 0);
}

TEST(PaintHelpers, ResetButtonRectsHidesEverySlot) {
  auto view = std::make_unique<View>();
  // The slots get real positions first, so the test cannot pass merely because they started out
  // hidden.
  view->chrome.closeButton.set(1, 2, 3, 4);
  view->chrome.lineEndButton.set(1, 2, 3, 4);
  view->chrome.stopShiftButton.set(1, 2, 3, 4);
  view->chrome.controlButtons[49].set(1, 2, 3, 4);
  view->chrome.infoRect.set(1, 2, 3, 4);
  view->resetButtonRects();
  for (const ButtonRect* r :
       {&view->chrome.closeButton, &view->chrome.lineEndButton, &view->chrome.stopShiftButton,
        &view->chrome.controlButtons[49], &view->chrome.infoRect}) {
    EXPECT_EQ(r->left, -1);
    EXPECT_EQ(r->bottom, -1);
  }
}

TEST(PaintHelpers, HotkeyLabel) {
  struct Case {
    const char* hotkey;
    const char* label;
    int modifiers;
  } cases[] = {
      {"ctrl+shift+f5", "f5", 3},
      {"alt+numdown", "nd", 4},
      {"xbutton1", "x1", 0},
      {"ctrl+up", "", 1},
      {"mbutton", "m", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hotkey);
    char buffer[40];
    // Starts at -1 to show that a hotkey without modifiers has 0 written for it. The bits add up:
    // ctrl 1, shift 2, alt 4, so ctrl+shift gives 3. For ctrl+up the label is empty, but the
    // modifier is still reported.
    int modifiers = -1;
    hotkeyLabel(c.hotkey, buffer, sizeof buffer, &modifiers);
    EXPECT_STREQ(buffer, c.label);
    EXPECT_EQ(modifiers, c.modifiers);
  }
}

TEST(PaintHelpers, SkinIconLookup) {
  clearMessageLog();
  // A number outside the table gives null and a log entry. Number 35 below gives null as well, so
  // callers must check the result in both cases.
  EXPECT_EQ(skinIcon(72), nullptr);
  EXPECT_STREQ(messageLogLine(0), "[error] wrong resid 72");
  EXPECT_EQ(skinIcon(35), nullptr);
  const SkinRect* stop = skinIcon(62);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->x, 145);
  EXPECT_EQ(stop->height, 23);
}

TEST(PaintChrome, ButtonSpritePositions) {
  struct Case {
    const char* name;
    bool on;
    int status, x, y;
  } cases[] = {
      {"case", false, 0, 263, 245},   {"case", true, 0, 263, 263},
      {"lreload", false, 0, 463, 390}, {"areload", true, 0, 463, 299},
      {"sub1", true, 0, 430, 409},    {"hid1", false, 0, 294, 427},
      {"", false, 0, 328, 427},       {"net1", false, 0, 507, 263},
      {"action", true, 0, 507, 281},  {"bogus", false, 9, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For an unknown name the call returns 9 and leaves both positions as they were, which is why
    // they start at -1.
    int x = -1, y = -1;
    EXPECT_EQ(buttonSpritePos(c.name, c.on, &x, &y), c.status);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  clearMessageLog();
  ButtonRect slot;
  // The device context is null, so an unknown name must be turned down before anything is drawn.
  // The slot stays hidden and cannot catch clicks for a button that is not there.
  EXPECT_EQ(drawButton(nullptr, "bogus", false, nullptr, 0, 0, &slot, 40), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] no button: bogus");
  EXPECT_EQ(slot.left, -1);
}

TEST_F(ConfiguredPaint, ToggleMainFontSwitchesAndRecordsTheItems) {
  clearMessageLog();
  // Each toggle changes the live switch and both configuration items, which must always be
  // opposite: when font 2 is in use, the item for font 1 is off. A second toggle brings all three
  // back.
  toggleMainFont(nullptr);
  EXPECT_EQ(serviceSettings.fontSwitches.mainFont2Selected, 1);
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseMainFont2), 1);
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont1Chosen), 0);
  toggleMainFont(nullptr);
  EXPECT_EQ(serviceSettings.fontSwitches.mainFont2Selected, 0);
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont1Chosen), 1);
  // The bookmark font has a switch and a pair of items of its own, kept in step in the same way.
  toggleBookFont(nullptr);
  EXPECT_TRUE(largeBookmarkFont());
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseBookFont2), 1);
  EXPECT_EQ(KNConfig::getInt(ConfId::kBookFont1Chosen), 0);
}

}  // namespace
