// base/FileHelpers.cpp - small helpers of the engine's file I/O.
#include "base/FileHelpers.h"

#include <cstring>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"

void removeLineEnd(char* text) {
  char* p = std::strchr(text, '\n');
  if (p) *p = '\0';
  p = std::strchr(text, '\r');
  if (p) *p = '\0';
}

BOOL WINAPI onConsoleBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopRequest.store(1);
  setTextColor(-1);
  return TRUE;
}
