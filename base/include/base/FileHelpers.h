// base/FileHelpers.h - small helpers of the engine's file I/O.
#pragma once

// Cuts the text at its first LF, then at its first CR.
void removeLineEnd(char* text);

#include <windows.h>

// Console break handler for Ctrl+C and Ctrl+Break: raises the stop request and restores the
// console colour; other events are not handled.
BOOL WINAPI onConsoleBreak(DWORD event);
