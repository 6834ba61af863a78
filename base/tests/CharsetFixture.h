// base/tests/CharsetFixture.h - pins the engine's code pages and the case options for a test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/CaseMap.h"
#include "base/CodePageMap.h"
#include "base/ToolOptions.h"

// Selects ANSI 1252 and OEM 850 for the engine and zip-name maps with every case option off;
// restores the system pages and default options afterwards.
class CharsetFixture : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    selectPages(1252, 850);
  }
  void TearDown() override {
    currentToolOptions.reset();
    selectPages(0, 0);
  }
  static void selectPages(unsigned ansi, unsigned oem) {
    codePageMaps.engineCodePageMap.setAnsiPage(ansi);
    codePageMaps.engineCodePageMap.setOemPage(oem);
    codePageMaps.zipNameCodePageMap.setAnsiPage(ansi);
    codePageMaps.zipNameCodePageMap.setOemPage(oem);
    initCharsetTables();
  }
};

// The bytes of a text as a string, so that embedded NULs and high bytes compare exactly.
inline std::string bytes(const char* text, int length = -1) {
  return length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
}
