// view/FontSet.cpp - the fonts of the program.
#include "view/FontSet.h"

FontSet fontSet;

void createFonts() {}
