// view/tests/PicturesTest.cpp - decoding the built-in pictures once, the table's failure rows,
// the picture stage and the background image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <jpeglib.h>

#include "base/MessageLog.h"
#include "view/Pictures.h"

namespace {

// A JPEG of one colour written by the library into memory.
std::vector<uint8_t> solidJpeg(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // Must be set before jpeg_create_compress, which can already report errors through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null, the library allocates the buffer, and this function has to free it after
  // copying.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Full quality keeps the loss small enough for the tolerance of 2 used when the decoded colours
  // are compared.
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) row[x * 3] = red, row[x * 3 + 1] = green, row[x * 3 + 2] = blue;
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The size is final only after jpeg_finish_compress, and the copy must be made before out is
  // freed.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// Searches every slot for a part of a message, so a test can find an entry wherever later messages
// have moved it.
bool logged(const char* text) {
  for (int i = 0; i < MessageLog::kSlots; ++i)
    if (std::strstr(messageLogLine(i), text)) return true;
  return false;
}

class Pictures : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    // The decoded pixels hang on the rows of the table, so they are freed before the table is
    // replaced; the other way round their pointers would be lost. TearDown keeps the same order.
    freePictures();
    pictureTable = builtInPictureTable();
  }
  void TearDown() override {
    freePictures();
    pictureTable = builtInPictureTable();
    freePictureStage();
    // Resetting the whole structure also clears the failed flag, which one test sets by hand and
    // which would otherwise stop later tests from creating a stage.
    pictureStage = PictureStage{};
  }
};

TEST_F(Pictures, BuiltInPicturesDecodeOnceWithTheirSizes) {
  struct Expected {
    const char* name;
    int width;
    int height;
  } expected[] = {{"basekeys", 300, 200}, {"bmindent", 256, 93}, {"bmseq", 256, 100},
                  {"bookmarks", 336, 256}, {"dragex", 272, 133}, {"dragicon", 368, 168},
                  {"htile", 300, 264},     {"log", 336, 267},    {"logo", 300, 150}};
  // Starts as true, so the false expected below must have been written by findPicture. A picture
  // that is not decoded yet is still found by name, with a width of 0.
  bool complete = true;
  int32_t index = -1, width = -1, height = -1;
  ASSERT_TRUE(findPicture("logo", &index, &width, &height, &complete));
  EXPECT_FALSE(complete) << "not decoded before the first load";
  EXPECT_EQ(width, 0);

  EXPECT_TRUE(loadPictures());
  EXPECT_EQ(pictureTable.loadedCount, 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(expected[i].name);
    const PictureRow& row = pictureTable.rows[i];
    EXPECT_STREQ(row.name, expected[i].name);
    EXPECT_EQ(row.width, expected[i].width);
    EXPECT_EQ(row.height, expected[i].height);
    // At three bytes a pixel, a width divisible by 4 makes each row a multiple of 4 bytes, as
    // Windows bitmaps require: 300 x 3 = 900 needs no padding.
    EXPECT_EQ(row.width % 4, 0);
    EXPECT_NE(row.pixels, nullptr);
    ASSERT_TRUE(findPicture(expected[i].name, &index, &width, &height, &complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(index, i);
  }
  EXPECT_EQ(pictureTable.rows[9].data, nullptr) << "the table ends after nine rows";
  EXPECT_FALSE(logged("pic ")) << messageLogLine(0);

  // A second load decodes nothing again.
  const uint8_t* first = pictureTable.rows[0].pixels;
  EXPECT_TRUE(loadPictures());
  // The same pointer means that the pixels were kept, not freed and decoded again.
  EXPECT_EQ(pictureTable.rows[0].pixels, first);

  freePictures();
  // Freeing also puts the count back to 0, so a later load starts from the beginning.
  EXPECT_EQ(pictureTable.loadedCount, 0);
  EXPECT_EQ(pictureTable.rows[0].pixels, nullptr);
}

TEST_F(Pictures, FailedRowsAreLoggedAndTheOthersDecoded) {
  const std::vector<uint8_t> colour = solidJpeg(16, 8, 10, 20, 30);
  const std::vector<uint8_t> tooWide = solidJpeg(5001, 1, 0, 0, 0);
  const std::vector<uint8_t> widest = solidJpeg(5000, 1, 0, 0, 0);
  // The first two bytes are a valid JPEG start marker, so the failure comes from what follows it.
  const uint8_t garbage[] = {0xFF, 0xD8, 1, 2, 3, 4, 5, 6};
  pictureTable = PictureTable{};
  PictureRow* rows = pictureTable.rows;
  // The rows only point at the bytes of the local vectors, which therefore have to outlive
  // loadPictures.
  rows[0] = {colour.data(), static_cast<int32_t>(colour.size()), "colour"};
  rows[1] = {colour.data(), 0, "nosize"};
  rows[2] = {garbage, static_cast<int32_t>(sizeof garbage), "garbage"};
  rows[3] = {tooWide.data(), static_cast<int32_t>(tooWide.size()), "toowide"};
  rows[4] = {widest.data(), static_cast<int32_t>(widest.size()), "widest"};
  rows[5] = {colour.data(), static_cast<int32_t>(colour.size()), "after"};

  EXPECT_TRUE(loadPictures());
  // The count covers all six rows that were gone through, including the three that failed, so it
  // does not tell how many pictures can be shown.
  EXPECT_EQ(pictureTable.loadedCount, 6);
  EXPECT_TRUE(logged("pic nosize not available"));
  EXPECT_TRUE(logged("pic garbage failed to load"));
  EXPECT_TRUE(logged("pic toowide failed to load"));
  EXPECT_FALSE(logged("pic widest"));
  EXPECT_EQ(rows[1].pixels, nullptr);
  EXPECT_EQ(rows[2].pixels, nullptr);
  EXPECT_EQ(rows[3].pixels, nullptr);
  EXPECT_EQ(rows[4].width, 5000);
  ASSERT_NE(rows[5].pixels, nullptr) << "rows after failures are still decoded";

  // Red 10, green 20, blue 30 is stored blue first.
  ASSERT_NE(rows[0].pixels, nullptr);
  EXPECT_EQ(rows[0].width, 16);
  EXPECT_EQ(rows[0].height, 8);
  // The last of 16 x 8 = 128 pixels starts at byte 127 x 3 = 381. Checking both ends shows that
  // the whole picture was converted, not just its beginning.
  const uint8_t* last = rows[0].pixels + (16 * 8 - 1) * 3;
  for (const uint8_t* pixel : {static_cast<const uint8_t*>(rows[0].pixels), last}) {
    EXPECT_NEAR(pixel[0], 30, 2);
    EXPECT_NEAR(pixel[1], 20, 2);
    EXPECT_NEAR(pixel[2], 10, 2);
  }
  bool complete = true;
  // The outputs may be null when they are not wanted. A row that failed is still found, so callers
  // must look at complete before using its pixels.
  EXPECT_TRUE(findPicture("garbage", nullptr, nullptr, nullptr, &complete));
  EXPECT_FALSE(complete);
}

TEST_F(Pictures, StageIsCreatedOnceAndAFailureIsFinal) {
  preparePictures();
  ASSERT_TRUE(pictureStage.exists);
  EXPECT_NE(pictureStage.bitmap, nullptr);
  EXPECT_EQ(pictureTable.loadedCount, 9) << "the first display decodes the pictures";
  HBITMAP bitmap = pictureStage.bitmap;
  BITMAP info = {};
  ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 800);
  EXPECT_EQ(info.bmHeight, 600);
  // Called directly this time, so the stage's own check for an existing bitmap is tested, not only
  // that of preparePictures.
  createPictureStage();
  EXPECT_EQ(pictureStage.bitmap, bitmap) << "created once";
  freePictureStage();
  EXPECT_FALSE(pictureStage.exists);
  EXPECT_EQ(pictureStage.bitmap, nullptr);

  // After a failed creation nothing is created or decoded again.
  freePictures();
  // Simulates a failed creation. preparePictures must look at this flag before decoding, since
  // pictures without a stage to draw on would be wasted work; the count staying 0 proves it.
  pictureStage.failed = true;
  preparePictures();
  EXPECT_FALSE(pictureStage.exists);
  EXPECT_EQ(pictureTable.loadedCount, 0);
}

TEST(BackgroundImage, PaleningOfTheChannels) {
  struct Case {
    const char* name;
    int paleness;
    uint8_t in[3];
    uint8_t out[3];
  } cases[] = {{"paleness 5", 5, {0, 255, 100}, {204, 255, 224}},
               {"paleness 1 copies", 1, {0, 255, 100}, {0, 255, 100}},
               {"paleness 30", 30, {0, 30, 254}, {247, 248, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[4] = {1, 1, 1, 77};
    // Each channel's distance to 255 is divided by the paleness, rounding down: for 100 at
    // paleness 5, 155 / 5 = 31 and 255 - 31 = 224. A paleness of 1 therefore changes nothing. The
    // count of 1 means one pixel of three bytes, so the fourth byte must stay 77.
    paleBackgroundPixels(c.in, out, 1, c.paleness);
    EXPECT_EQ(out[0], c.out[0]);
    EXPECT_EQ(out[1], c.out[1]);
    EXPECT_EQ(out[2], c.out[2]);
    EXPECT_EQ(out[3], 77) << "only the given pixels";
  }
}

TEST(BackgroundImage, BuildMakesAWhiteDesktopSizedImage) {
  // Keeps the global image aside, pointers included. It is cleared next so that the build does not
  // free what the saved copy still refers to.
  BackgroundImage saved = backgroundImage;
  backgroundImage = BackgroundImage{};
  buildBackgroundBitmap();
  ASSERT_EQ(backgroundImage.failed, 0);
  EXPECT_EQ(backgroundImage.ready, 1);
  EXPECT_EQ(backgroundImage.enabled, 0) << "building does not switch it on";
  EXPECT_GT(backgroundImage.width, 0);
  EXPECT_GT(backgroundImage.height, 0);
  const BITMAPINFOHEADER& header = backgroundImage.header;
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biHeight, backgroundImage.height) << "rows from the bottom up";
  // Rows are padded to a multiple of 4 bytes: a width of 1366 gives 4098 bytes, rounded up to
  // 4100.
  const size_t stride = (static_cast<size_t>(backgroundImage.width) * 3 + 3) & ~size_t{3};
  EXPECT_GE(header.biSizeImage, stride * backgroundImage.height);
  ASSERT_NE(backgroundImage.basePixels, nullptr);
  ASSERT_NE(backgroundImage.paledPixels, nullptr);
  EXPECT_EQ(backgroundImage.basePixels[0], 255);
  // The last byte of the buffer is checked, so the paling must have covered the whole image,
  // padding included.
  EXPECT_EQ(backgroundImage.paledPixels[header.biSizeImage - 1], 255) << "white stays white";
  // A second build frees the first.
  buildBackgroundBitmap();
  EXPECT_EQ(backgroundImage.ready, 1);
  freeBackgroundBitmap();
  EXPECT_EQ(backgroundImage.ready, 0);
  EXPECT_EQ(backgroundImage.bitmap, nullptr);
  EXPECT_EQ(backgroundImage.basePixels, nullptr);
  EXPECT_EQ(backgroundImage.paledPixels, nullptr);
  // Puts the earlier image back, now that the one built here has been freed.
  backgroundImage = saved;
}

}  // namespace

namespace {

// Ctrl+Shift+B steps the paleness through its cycle; any other value comes back to 10.
TEST(BackgroundImage, PalenessStepsThroughItsCycle) {
  struct Case {
    int32_t from, to;
  } cases[] = {{1, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 15}, {15, 20}, {20, 1}, {5, 10}, {30, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    // The eight values form a closed loop, with 20 leading back to 1. Values outside it, such as 5
    // and 30, enter it at 10 and go on to 15 with the next step.
    EXPECT_EQ(nextPaleness(c.from), c.to);
  }
}

}  // namespace
