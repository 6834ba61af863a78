// view/Pictures.h - the embedded pictures, their staging bitmap and the background image.
#pragma once

#include <cstdint>

#include <windows.h>

class View;

// The desktop-sized background picture: a white image made pale. Nothing switches it on.
struct BackgroundImage {
  uint8_t enabled = 0;           // a background picture is shown; nothing sets it
  uint8_t ready = 0;             // the bitmap holds the paled image
  uint8_t failed = 0;            // the bitmap or its blocks could not be made
  int32_t width = 0;             // desktop resolution
  int32_t height = 0;
  HBITMAP bitmap = nullptr;      // compatible with the desktop window, width x height, owned
  BITMAPINFOHEADER header = {};  // 24 bits per pixel, rows from the bottom up
  uint8_t* basePixels = nullptr; // the unpaled image, owned; header.biSizeImage bytes
  uint8_t* paledPixels = nullptr; // the image made pale, owned; the same size
  int32_t paleness = 5;          // 1..30
};

extern BackgroundImage backgroundImage;

// The paleness after a step of Ctrl+Shift+B: 1, 2, 4, 6, 8, 10, 15, 20 and back to 1; any other
// value becomes 10.
int32_t nextPaleness(int32_t paleness);

// One built-in picture: its JPEG bytes and, once decoded, its pixels.
struct PictureRow {
  const uint8_t* data = nullptr;  // a complete JFIF file; none ends the table
  int32_t size = 0;               // bytes of data
  const char* name = nullptr;     // as written in the "{pic:" tag
  uint8_t* pixels = nullptr;      // height rows of width x 3 bytes (blue, green, red), owned
  int32_t width = 0;              // 0 until decoded
  int32_t height = 0;
};

// The built-in pictures in table order, ending at the first row without data.
struct PictureTable {
  static constexpr int kRows = 32;
  PictureRow rows[kRows];
  int32_t loadedCount = 0;        // 0 until decoded, else the rows the last load passed over
};

extern PictureTable pictureTable;
// The table as the program starts with it: the nine built-in pictures, none decoded.
PictureTable builtInPictureTable();

// The bitmap through which painting copies picture rows into a back buffer.
struct PictureStage {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  HBITMAP bitmap = nullptr;       // compatible with the desktop window, owned
  bool exists = false;
  bool failed = false;            // the creation failed once; never tried again
};

extern PictureStage pictureStage;

// Looks a name up among the table's rows (exact comparison, in table order): false when no row
// has it; else true with its index and size, complete false for a row without data, size,
// name, decoded pixels, width or height.
bool findPicture(const char* name, int32_t* index, int32_t* width, int32_t* height, bool* complete);

// Creates the 800 x 600 staging bitmap once; a failure is remembered and never retried.
void createPictureStage();
// Deletes the staging bitmap; the failed flag stays.
void freePictureStage();
// Decodes every row of the table once (nothing while loadedCount is not 0), swapping each
// pixel to blue, green, red; a row without data or size logs "pic %s not available", one that
// cannot be decoded "pic %s failed to load" and keeps no pixels. Always true.
bool loadPictures();
// What the first help display does: creates the stage, then, while it exists, decodes the
// pictures (once). After a failed stage nothing is created or decoded again.
void preparePictures();
// Frees the decoded pixels of every row when pictures are loaded; loadedCount becomes 0.
void freePictures();

// Builds the background image (after freeing any previous one): a desktop-sized white 24-bit
// image made pale by its paleness; a bitmap or block that cannot be made marks it failed.
void buildBackgroundBitmap();
// Clears the ready flag and frees the bitmap and both blocks.
void freeBackgroundBitmap();
// The first pixels pixels (three bytes each) of base, made pale into paled: each channel c
// becomes 255 - (255 - c) / paleness when paleness is above 1, else it is copied.
void paleBackgroundPixels(const uint8_t* base, uint8_t* paled, int64_t pixels, int paleness);

// Paint pass: copies, for every text row of the view, the slice of each picture placed by the
// composition that covers the row, through the picture stage into dc (the back buffer); sets
// paint flag 4 when any was drawn. Nothing while the stage does not exist.
bool drawPictureRows(View& view, HDC dc);
