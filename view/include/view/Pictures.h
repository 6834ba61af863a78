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

// Creates the 800 x 600 staging bitmap once; a failure is remembered and never retried.
// Least form until pictures are drawn: nothing.
void createPictureStage();
// Decodes the embedded pictures on first use; always true. Least form until the pictures are
// built in: nothing is decoded.
bool loadPictures();
