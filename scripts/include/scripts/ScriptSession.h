// scripts/ScriptSession.h - what a view keeps of the control script it runs: its parameters.
#pragma once

#include <cstdint>

struct ScriptSession {
  int32_t scriptParamCount = 0;     // parameters of the running control script
  char scriptParams[10][191] = {};
  char scriptParamText[191] = {};   // the whole parameter text
};
