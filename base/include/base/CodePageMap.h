// base/CodePageMap.h - a pair of OEM and ANSI code pages with conversion tables.
#pragma once

// Least form until the tables are built: conversions leave the text as it is.
class CodePageMap {
public:
  // Converts the text in place; counts changed characters into changed when given. Returns the
  // number of characters that had no form in the other page.
  int ansiToOem(char* text, int* changed = nullptr, bool keep = false);
  int oemToAnsi(char* text, int* changed = nullptr, bool keep = false);
};

extern CodePageMap engineCodePageMap; // the engine's pages (console, case maps, options)
