// view/Pictures.h - the embedded pictures, their staging bitmap and the background image.
#pragma once

#include <cstdint>

#include <windows.h>

struct BackgroundImage {
  uint8_t enabled = 0;           // a background picture is shown; nothing sets it
  uint8_t ready = 0;
  uint8_t failed = 0;
  int32_t width = 0;             // desktop resolution
  int32_t height = 0;
  HBITMAP bitmap = nullptr;
  BITMAPINFOHEADER header = {};
  uint8_t* basePixels = nullptr; // the unpaled image, owned
  uint8_t* paledPixels = nullptr; // the image made pale, owned
  int32_t paleness = 5;          // 1..30
};

extern BackgroundImage backgroundImage;

// One built-in picture: its JPEG bytes and, once decoded, its pixels.
struct PictureRow {
  const uint8_t* data = nullptr;  // a complete JFIF file; none ends the table
  int32_t size = 0;               // bytes of data
  const char* name = nullptr;     // as written in the "{pic:" tag
  uint8_t* pixels = nullptr;      // height rows of width x 3 bytes (blue, green, red), owned
  int32_t width = 0;              // 0 until decoded
  int32_t height = 0;
};

// The built-in pictures in table order, ending at the first row without data. Empty until the
// pictures are built in.
struct PictureTable {
  static constexpr int kRows = 32;
  PictureRow rows[kRows];
};

extern PictureTable pictureTable;

// Looks a name up among the table's rows (exact comparison, in table order): false when no row
// has it; else true with its index and size, complete false for a row without data, size,
// name, decoded pixels, width or height.
bool findPicture(const char* name, int32_t* index, int32_t* width, int32_t* height, bool* complete);

// Creates the 800 x 600 staging bitmap once; a failure is remembered and never retried.
// Least form until pictures are drawn: nothing.
void createPictureStage();
// Decodes the embedded pictures on first use; always true. Least form until the pictures are
// built in: nothing is decoded.
bool loadPictures();
