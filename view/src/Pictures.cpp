// view/Pictures.cpp - the embedded pictures and the background image.
#include "view/Pictures.h"

BackgroundImage backgroundImage;

void createPictureStage() {}

bool loadPictures() { return true; }
