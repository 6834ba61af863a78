// view/tests/PaintTestSupport.h - a fresh configuration with its defaults for the painting
// tests, and the fonts freed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <new>

#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "view/FontSet.h"

class PaintConfigFixture : public ::testing::Test {
protected:
  void SetUp() override {
    config.~Config();
    new (&config) Config();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    clearMessageLog();
  }
  void TearDown() override {
    freeFonts();
    fontSet = FontSet{};
  }
};
