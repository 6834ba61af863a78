// scripts/ExternalCommands.cpp - helpers around external commands and configuration reloads.
#include "scripts/ExternalCommands.h"

#include <cstring>

#include "base/MessageLog.h"

int compareOptionalText(const char* a, const char* b) {
  if (!a && !b) return 0;
  if (!b) return 1;
  if (!a) return 2;
  return std::strcmp(a, b) == 0 ? 0 : 1;
}

void logLineCallback(const char* text) { logMessage("%s", text ? text : ""); }
