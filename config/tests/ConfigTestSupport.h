// config/tests/ConfigTestSupport.h - a fresh item table and configuration object per test, the
// log lines written meanwhile, and what a writer put into a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/ConfigServices.h"
#include "config/KNConfig.h"
#include "fileset/ToolOptions.h"

class ConfigFixture : public ::testing::Test {
protected:
  void SetUp() override {
    resetConfigServices();
    config.~Config();
    new (&config) Config();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    ASSERT_EQ(config.replaceLists(), 0);
    globalToolOptions.reset();
    currentToolOptions.reset();
    clearMessageLog();
  }
  void TearDown() override { resetConfigServices(); }

  // The log lines, oldest first.
  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot)
      if (messageLogLine(slot)[0]) lines.push_back(messageLogLine(slot));
    return lines;
  }
  static std::string lastLog() { return messageLogLine(0); }
  static bool logged(const std::string& line) {
    for (const std::string& l : logLines())
      if (l == line) return true;
    return false;
  }

  // What write put into a file.
  static std::string written(const std::function<void(FILE*)>& write) {
    FILE* f = std::fopen("config-test-output.txt", "w+b");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    write(f);
    std::fflush(f);
    std::rewind(f);
    std::string text;
    int c;
    while ((c = std::fgetc(f)) != EOF) text += static_cast<char>(c);
    std::fclose(f);
    std::remove("config-test-output.txt");
    return text;
  }
};
