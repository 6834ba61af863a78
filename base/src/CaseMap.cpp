// base/CaseMap.cpp - case of characters and comparison without case.
#include "base/CaseMap.h"

int lowerChar(int c) {
  c &= 0xFF;
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int upperChar(int c) {
  c &= 0xFF;
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

bool isAlphaChar(int c) {
  c &= 0xFF;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAlnumChar(int c) { return isAlphaChar(c) || ((c & 0xFF) >= '0' && (c & 0xFF) <= '9'); }

int compareNocaseN(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    int x = lowerChar(static_cast<unsigned char>(a[i]));
    int y = lowerChar(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
    if (!x) return 0;
  }
  return 0;
}

int compareNocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = lowerChar(static_cast<unsigned char>(*a));
    int y = lowerChar(static_cast<unsigned char>(*b));
    if (x != y || !x) return x - y;
  }
}
