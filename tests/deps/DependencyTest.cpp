// tests/deps/DependencyTest.cpp - zlib, minizip, libpng and libjpeg work as linked: each
// round-trips data made here.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <png.h>
#include <zlib.h>

namespace {
// About 5,490 bytes: the 200 lines differ only in their number, so the text deflates well.
std::string sampleText() {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "line " + std::to_string(i) + " of the sample text\n";
  return s;
}

TEST(Zlib, RawDeflateRoundTrip) {
  std::string input = sampleText();
  // The whole output must fit, since deflate gets one call and no second buffer. compressBound
  // gives the worst case and 64 bytes are added as slack.
  std::vector<unsigned char> packed(compressBound(input.size()) + 64);
  z_stream z = {};
  // Negative window bits mean raw deflate without the zlib header and trailer, so inflateInit2
  // below must be given -15 as well.
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  // With Z_FINISH, Z_STREAM_END means that all input was taken and all output fitted; a full
  // buffer would give Z_OK and fail here.
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  size_t packedSize = z.total_out;
  deflateEnd(&z);
  EXPECT_LT(packedSize, input.size() / 4);

  std::vector<char> output(input.size() + 16);
  z_stream u = {};
  ASSERT_EQ(inflateInit2(&u, -15), Z_OK);
  u.next_in = packed.data();
  u.avail_in = static_cast<uInt>(packedSize);
  u.next_out = reinterpret_cast<Bytef*>(output.data());
  u.avail_out = static_cast<uInt>(output.size());
  ASSERT_EQ(inflate(&u, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(std::string(output.data(), u.total_out), input);
  inflateEnd(&u);
  // 0xCBF43926 is the standard check value of CRC-32 for the digits 1 to 9.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>("123456789"), 9), 0xCBF43926u);
}

TEST(Minizip, WritesAndReadsAnEntryWithPassword) {
  const char* name = "deps-test.zip";
  std::string text = sampleText();
  zipFile zf = zipOpen64(name, APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  zip_fileinfo info = {};
  // The password encryption header carries part of the entry's CRC and goes out ahead of the data,
  // so the CRC of the plain text has to be known before the entry is opened.
  unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  ASSERT_EQ(zipOpenNewFileInZip3_64(zf, "word/document.xml", &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    "secret", crc, 0),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zf, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  // zipClose writes the central directory, which unzOpen64 needs to find the entry, so the archive
  // has to be closed before it is reopened.
  ASSERT_EQ(zipClose(zf, "comment"), ZIP_OK);

  unzFile uf = unzOpen64(name);
  ASSERT_NE(uf, nullptr);
  unz_global_info64 global;
  ASSERT_EQ(unzGetGlobalInfo64(uf, &global), UNZ_OK);
  EXPECT_EQ(global.number_entry, 1u);
  char comment[32] = {};
  // The result is the number of bytes copied: "comment" has 7.
  EXPECT_EQ(unzGetGlobalComment(uf, comment, sizeof comment), 7);
  unz_file_info64 fileInfo;
  char entryName[64];
  ASSERT_EQ(unzGetCurrentFileInfo64(uf, &fileInfo, entryName, sizeof entryName, nullptr, 0, nullptr, 0), UNZ_OK);
  EXPECT_STREQ(entryName, "word/document.xml");
  // The build keeps decryption in: a password-protected entry opens and reads back.
  ASSERT_EQ(unzOpenCurrentFilePassword(uf, "secret"), UNZ_OK);
  std::vector<char> buffer(text.size() + 16);
  int n = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
  // A negative n is an error code; taken as length 0 it gives an empty string, which fails the
  // comparison instead of becoming a huge length.
  EXPECT_EQ(std::string(buffer.data(), n > 0 ? n : 0), text);
  // Closing after all data was read also compares the CRC, so a damaged entry shows up here.
  EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK);
  EXPECT_EQ(unzGoToNextFile(uf), UNZ_END_OF_LIST_OF_FILE);
  unzClose(uf);
  std::remove(name);
}

// Writing appends to bytes and leaves readPos at 0, so the same object can be handed from the
// encoder to the decoder without a rewind.
struct MemoryStream {
  std::vector<unsigned char> bytes;
  size_t readPos = 0;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<MemoryStream*>(png_get_io_ptr(png));
  s->bytes.insert(s->bytes.end(), data, data + length);
}

void pngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<MemoryStream*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp point of the reading test, so the copy below
  // runs only when length bytes are left.
  if (s->readPos + length > s->bytes.size()) png_error(png, "short read");
  std::memcpy(data, s->bytes.data() + s->readPos, length);
  s->readPos += length;
}

TEST(Libpng, DecodesFromMemoryThroughReadCallback) {
  const int w = 3, h = 2;
  unsigned char pixels[h][w * 4];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &pixels[y][x * 4];
      // The channels vary with column and row so that swapped channels or rows are noticed: x = 2,
      // y = 1 gives 80, 100, 7, 155.
      p[0] = static_cast<unsigned char>(40 * x);
      p[1] = static_cast<unsigned char>(100 * y);
      p[2] = 7;
      p[3] = static_cast<unsigned char>(255 - 50 * x);
    }
  MemoryStream stream;
  png_structp wp = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop wi = png_create_info_struct(wp);
  // A libpng error in the calls below lands here again with a nonzero value, which fails the
  // assertion.
  ASSERT_EQ(setjmp(png_jmpbuf(wp)), 0);
  png_set_write_fn(wp, &stream, pngWrite, nullptr);
  png_set_IHDR(wp, wi, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // libpng keeps these row pointers rather than the pixels, so rows and pixels must live until
  // png_write_png is done.
  png_bytep rows[h] = {pixels[0], pixels[1]};
  png_set_rows(wp, wi, rows);
  png_write_png(wp, wi, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&wp, &wi);

  png_structp rp = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ASSERT_NE(rp, nullptr);
  png_infop ri = png_create_info_struct(rp);
  ASSERT_EQ(setjmp(png_jmpbuf(rp)), 0);
  png_set_read_fn(rp, &stream, pngRead);
  png_read_png(rp, ri, PNG_TRANSFORM_IDENTITY, nullptr);
  ASSERT_EQ(png_get_image_width(rp, ri), static_cast<png_uint_32>(w));
  ASSERT_EQ(png_get_image_height(rp, ri), static_cast<png_uint_32>(h));
  // The rows belong to ri and must be compared before png_destroy_read_struct frees them.
  png_bytepp out = png_get_rows(rp, ri);
  for (int y = 0; y < h; ++y) EXPECT_EQ(std::memcmp(out[y], pixels[y], w * 4), 0) << "row " << y;
  png_destroy_read_struct(&rp, &ri, nullptr);
}

struct JpegError {
  // Must stay the first member: jpegErrorExit casts the pointer to the manager back to the whole
  // JpegError.
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so control leaves through the jump buffer, which
// the caller must have set with setjmp.
void jpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

TEST(Libjpeg, DecodesFromMemoryWithLongjmpErrorExit) {
  const int w = 16, h = 8;
  std::vector<unsigned char> gray(w * h);
  // A ramp from 0 to 240 in steps of 16, the same in every row: i = 17 is column 1 and gives 16.
  for (int i = 0; i < w * h; ++i) gray[i] = static_cast<unsigned char>((i % w) * 16);

  jpeg_compress_struct c;
  JpegError cerr;
  c.err = jpeg_std_error(&cerr.manager);
  jpeg_create_compress(&c);
  unsigned char* encoded = nullptr;
  unsigned long encodedSize = 0;
  // Starting from a null buffer, libjpeg allocates the output itself. Pointer and size are final
  // after jpeg_finish_compress, and the memory outlives the compressor until the free at the end.
  jpeg_mem_dest(&c, &encoded, &encodedSize);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so it has to be set first.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &gray[c.next_scanline * w];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  ASSERT_GT(encodedSize, 100u);

  jpeg_decompress_struct d;
  JpegError derr;
  d.err = jpeg_std_error(&derr.manager);
  // Has to follow jpeg_std_error, which fills in all handlers and would overwrite this one.
  derr.manager.error_exit = jpegErrorExit;
  jpeg_create_decompress(&d);
  ASSERT_EQ(setjmp(derr.jump), 0);
  jpeg_mem_src(&d, encoded, encodedSize);
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&d);
  EXPECT_EQ(static_cast<int>(d.output_width), w);
  EXPECT_EQ(static_cast<int>(d.output_height), h);
  std::vector<unsigned char> out(w * h);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[d.output_scanline * w];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  // JPEG is lossy, so values may differ by up to 8, half the step between columns; an image
  // shifted by one column would still fail.
  for (int i = 0; i < w * h; ++i) EXPECT_NEAR(out[i], gray[i], 8) << "pixel " << i;

  // A truncated stream ends through the error exit instead of crashing.
  jpeg_decompress_struct bad;
  JpegError berr;
  bad.err = jpeg_std_error(&berr.manager);
  berr.manager.error_exit = jpegErrorExit;
  jpeg_create_decompress(&bad);
  volatile bool failed = false;
  if (setjmp(berr.jump) == 0) {
    // The first 20 bytes end before any image data. With TRUE, jpeg_read_header treats a missing
    // image as an error, so it leaves through jpegErrorExit and setjmp returns 1.
    jpeg_mem_src(&bad, encoded, 20);
    jpeg_read_header(&bad, TRUE);
  } else {
    failed = true;
  }
  jpeg_destroy_decompress(&bad);
  EXPECT_TRUE(failed);
  // Freed last because the good and the truncated decoder both read straight from this buffer.
  free(encoded);
}
}  // namespace
