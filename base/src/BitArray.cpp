// base/BitArray.cpp - zeroed bit arrays.
#include "base/BitArray.h"

unsigned char* newBitArray(int n) {
  if (n < 0) n = 0;
  return static_cast<unsigned char*>(std::calloc(n / 8 + 5, 1));
}
