// base/tests/EngineMessageTest.h - a fixture that catches engine messages through the callback
// and resets the container allocation switch and the options.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/TableMemory.h"
#include "base/ToolOptions.h"

class EngineMessageTest : public ::testing::Test {
protected:
  void SetUp() override {
    caught().clear();
    resetEnginePrintState();
    currentToolOptions.reset();
    tableAllocFailCountdown = 0;
    catchMessages();
  }
  void TearDown() override {
    engine.MessageCallback = nullptr;
    currentToolOptions.reset();
    tableAllocFailCountdown = 0;
  }
  // Engine messages from here on as "error: text", "warn: text" or "note: text".
  static void catchMessages() { engine.MessageCallback = record; }
  // The messages since the last call as "error: text" or "warn: text", joined by "|".
  static std::string takeMessages() {
    std::string all = caught();
    caught().clear();
    return all;
  }

private:
  static std::string& caught() {
    static std::string text;
    return text;
  }
  static int record(int kind, const char* text) {
    if (!caught().empty()) caught() += "|";
    caught() += kind == 1 ? "error: " : kind == 2 ? "warn: " : "note: ";
    caught() += text;
    return 0;
  }
};
