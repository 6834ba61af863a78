// config/tests/ConfigTestSupport.h - a fresh item table and configuration object per test, the
// log lines written meanwhile, what a writer put into a file, and fixture files in a folder of
// their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"

class ConfigFixture : public ::testing::Test {
protected:
  // The tests run as on a machine without shell folders: no documents folder, no Program Files.
  static int noSpecialFolder(int, char* path, int size) {
    if (path && size > 0) path[0] = 0;
    return 11;
  }

  void SetUp() override {
    resetServiceSettings();
    resetEngineNotifications();
    resetPlatformSeams();
    platformSeams.specialFolder = noSpecialFolder;
    resetStartSwitches();
    engine.traceMode = false;
    SetEnvironmentVariableA("KAVRIN_CONFIG", nullptr);
    config.~Config();
    new (&config) Config();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    ASSERT_EQ(config.replaceLists(), 0);
    globalToolOptions.reset();
    currentToolOptions.reset();
    clearMessageLog();
  }
  void TearDown() override {
    resetServiceSettings();
    resetEngineNotifications();
    resetPlatformSeams();
    resetStartSwitches();
    engine.traceMode = false;
  }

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

  // A path in the fixture folder: a new, empty folder below the system's temporary folder,
  // made on first use. Process ids come round again under wine, so a name is taken only when
  // its folder did not exist yet.
  static std::string fixturePath(const std::string& name) {
    static std::string folder;
    if (folder.empty()) {
      char temp[MAX_PATH + 1] = {};
      GetTempPathA(sizeof temp, temp);
      std::string base = std::string(temp) + "kavrin-config-tests-" +
                         std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount64());
      for (int n = 0; folder.empty(); ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) folder = candidate;
        if (n > 1000) folder = candidate;  // give up on freshness rather than loop forever
      }
    }
    return folder + "\\" + name;
  }
  static void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  static std::string readFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "[missing]";
    int c;
    while ((c = std::fgetc(f)) != EOF) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
  // Writes the text as the configuration file and loads it.
  static int loadText(const std::string& text, const std::string& name = "config.txt") {
    std::string path = fixturePath(name);
    writeFile(path, text);
    config.setConfigPath(path.c_str());
    return config.load(false);
  }
  // Saves to a second file and returns what was written ("[missing]" when nothing was).
  static std::string saveText(const std::string& name = "saved.txt", int* result = nullptr) {
    std::string path = fixturePath(name);
    std::remove(path.c_str());
    config.setConfigPath(path.c_str());
    int rc = config.save();
    if (result) *result = rc;
    return readFile(path);
  }
  // The text up to the first section the writer regenerates.
  static std::string beforeSections(const std::string& text) {
    size_t at = text.find("<KNContext>");
    return at == std::string::npos ? text : text.substr(0, at);
  }
  static std::string section(const std::string& text, const std::string& open, const std::string& close) {
    size_t from = text.find(open);
    size_t to = text.find(close, from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) return "[none]";
    return text.substr(from, to + close.size() - from);
  }
};

