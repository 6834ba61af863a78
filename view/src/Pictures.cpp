// view/Pictures.cpp - the embedded pictures and the background image.
#include "view/Pictures.h"

#include <cstring>

BackgroundImage backgroundImage;

void createPictureStage() {}

bool loadPictures() { return true; }

PictureTable pictureTable;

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
