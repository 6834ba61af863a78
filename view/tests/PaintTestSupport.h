// view/tests/PaintTestSupport.h - a fresh configuration with its defaults for the painting
// tests, the fonts freed afterwards, and a canvas to draw into and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include <windows.h>

#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "view/FontSet.h"

// The configuration as after start-up with no file: its item table and defaults.
inline void freshConfig() {
  config.~Config();
  new (&config) Config();
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
}

class PaintConfigFixture : public ::testing::Test {
protected:
  void SetUp() override {
    freshConfig();
    clearMessageLog();
  }
  void TearDown() override {
    freeFonts();
    fontSet = FontSet{};
    serviceSettings.fontSwitches = FontSwitches{};
  }
};

// A white 32-bit top-down DIB selected into a memory context, read back pixel by pixel.
class PixelCanvas {
public:
  PixelCanvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) bits_[i] = 0xFFFFFF;
  }
  ~PixelCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // 0xRRGGBB at x, y.
  uint32_t at(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
  // Every pixel as 0xRRGGBB, rows from the top.
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out(bits_, bits_ + width_ * height_);
    for (uint32_t& v : out) v &= 0xFFFFFF;
    return out;
  }

private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_;
};
