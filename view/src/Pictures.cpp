// view/Pictures.cpp - the built-in pictures of the help text, their staging bitmap and the
// background image.
#include "view/Pictures.h"

#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "view/JpegDecoder.h"

namespace {

// kPicture_<name> byte arrays and PICTURE_ROWS, drawn at build time.
#include "PictureData.inc"

}  // namespace

// Decodes the built-in JPEG pictures into 24-bit pixels, owns the staging bitmap they are painted
// through, and builds a screen-sized background bitmap. preparePictures creates the stage first
// and decodes only if that worked; findPicture then looks up a picture by name. The table, the
// stage and the background are shared globals, each with its own release function. A null data
// pointer ends the table rows in use.
BackgroundImage backgroundImage;
PictureStage pictureStage;

// sizeof gives the byte count only if each entry names a real array, not a pointer. PICTURE_ROWS
// may list at most kRows entries.
PictureTable builtInPictureTable() {
  PictureTable table;
  int i = 0;
#define KAVRIN_PICTURE_ROW(name_, array_)                        \
  table.rows[i].data = array_;                                   \
  table.rows[i].size = static_cast<int32_t>(sizeof array_);     \
  table.rows[i].name = name_;                                    \
  ++i;
  PICTURE_ROWS(KAVRIN_PICTURE_ROW)
#undef KAVRIN_PICTURE_ROW
  return table;
}

PictureTable pictureTable = builtInPictureTable();

// After one failure the failed flag stops further attempts, and freePictureStage does not clear
// it.
void createPictureStage() {
  if (pictureStage.exists || pictureStage.failed) return;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  // Made from the screen context, because a bitmap compatible with a new memory context would be
  // monochrome.
  HBITMAP bitmap =
      screen ? CreateCompatibleBitmap(screen, PictureStage::kWidth, PictureStage::kHeight) : nullptr;
  if (screen) ReleaseDC(desktop, screen);
  if (!bitmap) {
    pictureStage.failed = true;
    return;
  }
  pictureStage.bitmap = bitmap;
  pictureStage.exists = true;
}

void freePictureStage() {
  if (pictureStage.bitmap) DeleteObject(pictureStage.bitmap);
  pictureStage.bitmap = nullptr;
  pictureStage.exists = false;
}

// Runs once until freePictures resets loadedCount, which counts the rows visited, failed ones
// included. The result is true even if pictures failed, so whether one is usable has to be asked
// through findPicture's complete.
bool loadPictures() {
  if (pictureTable.loadedCount != 0) return true;
  int i = 0;
  for (; i < PictureTable::kRows && pictureTable.rows[i].data; ++i) {
    PictureRow& row = pictureTable.rows[i];
    const char* name = row.name ? row.name : "";
    if (row.size <= 0) {
      logError(2, "pic %s not available", name);
      continue;
    }
    int width = 0, height = 0, components = 0;
    uint8_t* pixels = decodeJpegMemory(row.data, static_cast<size_t>(row.size), &width, &height,
                                       &components);
    // Painting hands the rows over as packed 24-bit rows: three components are required.
    if (pixels && components != 3) {
      std::free(pixels);
      pixels = nullptr;
    }
    if (!pixels) {
      row.width = row.height = 0;
      logError(2, "pic %s failed to load", name);
      continue;
    }
    const int64_t count = static_cast<int64_t>(width) * height;
    for (int64_t k = 0; k < count; ++k) {
      // Swaps the outer bytes because 24-bit DIB pixels start with blue: 10, 20, 30 becomes 30,
      // 20, 10.
      uint8_t red = pixels[k * 3];
      pixels[k * 3] = pixels[k * 3 + 2];
      pixels[k * 3 + 2] = red;
    }
    // The row owns the buffer from here on; freePictures releases it.
    row.pixels = pixels;
    row.width = width;
    row.height = height;
  }
  pictureTable.loadedCount = i;
  return true;
}

void preparePictures() {
  createPictureStage();
  if (pictureStage.exists && pictureTable.loadedCount == 0) (void)loadPictures();
}

// Width and height stay in the rows, so findPicture still reports them, but complete turns false
// because pixels is null.
void freePictures() {
  if (pictureTable.loadedCount == 0) return;
  for (PictureRow& row : pictureTable.rows) {
    std::free(row.pixels);
    row.pixels = nullptr;
  }
  pictureTable.loadedCount = 0;
}

// Divides each byte's distance to white: 55 at paleness 4 becomes 255 - 200 / 4 = 205. Paleness 1
// or less copies unchanged. Both buffers need pixels * 3 bytes.
void paleBackgroundPixels(const uint8_t* base, uint8_t* paled, int64_t pixels, int paleness) {
  if (!base || !paled) return;
  for (int64_t i = 0; i < pixels * 3; ++i) {
    int c = base[i];
    paled[i] = static_cast<uint8_t>(paleness > 1 ? 255 - (255 - c) / paleness : c);
  }
}

// Leaves size, paleness and the failed flag alone; buildBackgroundBitmap calls it first and reads
// the paleness afterwards.
void freeBackgroundBitmap() {
  BackgroundImage& image = backgroundImage;
  image.ready = 0;
  if (image.bitmap) DeleteObject(image.bitmap);
  image.bitmap = nullptr;
  std::free(image.basePixels);
  image.basePixels = nullptr;
  std::free(image.paledPixels);
  image.paledPixels = nullptr;
}

void buildBackgroundBitmap() {
  BackgroundImage& image = backgroundImage;
  freeBackgroundBitmap();
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
  // Releases the two contexts only. A bitmap or buffer already made stays in the image until the
  // next freeBackgroundBitmap.
  auto fail = [&](bool keepHeight) {
    image.width = 0;
    if (!keepHeight) image.height = 0;
    image.failed = 1;
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(desktop, screen);
  };
  if (!memory) return fail(false);
  image.width = GetDeviceCaps(memory, HORZRES);
  image.height = GetDeviceCaps(memory, VERTRES);
  image.bitmap = image.width > 0 && image.height > 0
                     ? CreateCompatibleBitmap(screen, image.width, image.height)
                     : nullptr;
  if (!image.bitmap) return fail(false);

  BITMAPINFOHEADER& header = image.header;
  header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = image.width;
  header.biHeight = image.height;  // positive: rows from the bottom up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // The system fills in the image size for these dimensions.
  GetDIBits(memory, image.bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&header),
            DIB_RGB_COLORS);
  // GetDIBits writes into the header, so the format is set again before SetDIBits relies on it.
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // DIB rows are padded to a multiple of 4 bytes: a width of 1366 needs 4098 bytes and takes 4100.
  if (header.biSizeImage == 0)
    header.biSizeImage = static_cast<DWORD>(((image.width * 3 + 3) & ~3) * image.height);
  const size_t size = header.biSizeImage;
  if (size == 0) return fail(true);

  image.basePixels = static_cast<uint8_t*>(std::malloc(size));
  image.paledPixels = static_cast<uint8_t*>(std::malloc(size));
  if (!image.basePixels || !image.paledPixels) return fail(true);
  std::memset(image.basePixels, 255, size);
  int64_t pixels = static_cast<int64_t>(image.width) * image.height;
  if (pixels * 3 > static_cast<int64_t>(size)) pixels = static_cast<int64_t>(size) / 3;
  // Copied whole first, because paling covers just pixels * 3 bytes and padding can make the
  // buffer larger.
  std::memcpy(image.paledPixels, image.basePixels, size);
  paleBackgroundPixels(image.basePixels, image.paledPixels, pixels, image.paleness);
  // SetDIBits requires that the bitmap is not selected into a context, so it is never selected
  // into memory here.
  SetDIBits(memory, image.bitmap, 0, static_cast<UINT>(image.height), image.paledPixels,
            reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteDC(memory);
  ReleaseDC(desktop, screen);
  image.ready = 1;
}

// The first row with the name wins. Outputs may be null and are left alone when nothing matches. A
// picture can be found yet not complete, for instance before loading.
bool findPicture(const char* name, int32_t* index, int32_t* width, int32_t* height, bool* complete) {
  if (!name) return false;
  for (int i = 0; i < PictureTable::kRows && pictureTable.rows[i].data; ++i) {
    const PictureRow& row = pictureTable.rows[i];
    if (!row.name || std::strcmp(row.name, name) != 0) continue;
    if (index) *index = i;
    if (width) *width = row.width;
    if (height) *height = row.height;
    if (complete) *complete = row.size > 0 && row.pixels && row.width > 0 && row.height > 0;
    return true;
  }
  return false;
}

// Steps through the list and wraps: 8 gives 10, and 20 gives 1. A value not in the list, such as
// 3, gives 10.
int32_t nextPaleness(int32_t paleness) {
  static const int32_t kSteps[] = {1, 2, 4, 6, 8, 10, 15, 20};
  constexpr int kCount = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);
  for (int i = 0; i < kCount; ++i) {
    if (kSteps[i] == paleness) return kSteps[(i + 1) % kCount];
  }
  return 10;
}
