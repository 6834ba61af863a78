// base/CodePageMap.cpp - OEM and ANSI code page conversions.
#include "base/CodePageMap.h"

CodePageMap engineCodePageMap;

int CodePageMap::ansiToOem(char* text, int* changed, bool keep) {
  (void)text;
  (void)changed;
  (void)keep;
  return 0;
}

int CodePageMap::oemToAnsi(char* text, int* changed, bool keep) {
  (void)text;
  (void)changed;
  (void)keep;
  return 0;
}
