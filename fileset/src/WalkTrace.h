// fileset/src/WalkTrace.h - the subsystem's "] ..." trace lines, printed only in debug mode.
#pragma once

#include "base/EnginePrint.h"
#include "base/FormatAttr.h"
#include "base/ToolOptions.h"

#include <cstdarg>
#include <cstdio>

inline bool walkTraceOn() { return currentToolOptions.debug != 0; }

// Formats at most 4,096 characters and prints them through the engine's plain output.
inline void walkTrace(const char* format, ...) KV_PRINTF(1, 2);
inline void walkTrace(const char* format, ...) {
  if (!walkTraceOn()) return;
  char text[4097];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  printMessage("%s", text);
}
