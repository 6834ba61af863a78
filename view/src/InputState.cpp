// view/InputState.cpp - the process-wide keyboard and mouse state of the views.
#include "view/InputState.h"

#include <cstring>

#include <windows.h>

#include "base/PlatformSeams.h"

// Holds the keyboard and mouse state shared by all views; readModifierKeys refreshes the modifier
// flags through the platform's key query.
InputState inputState;

void readModifierKeys() {
  bool (*down)(int) = platformSeams.keyDown;
  inputState.shiftHeld = down(VK_SHIFT);
  inputState.ctrlHeld = down(VK_CONTROL);
  inputState.altHeld = down(VK_MENU);
  // Windows reports AltGr as Ctrl plus Alt, so with both down only altHeld stays set.
  if (inputState.altHeld) inputState.ctrlHeld = false;
}

void resetInputState() {
  inputState.shiftHeld = inputState.ctrlHeld = inputState.altHeld = false;
  inputState.leftButtonHeld = inputState.rightButtonHeld = inputState.middleButtonHeld = false;
  inputState.lastKeyDown = 0;
  inputState.clipChangeGuard = false;
  inputState.configCheckPending = false;
  inputState.wordDisplayActive = false;
  inputState.viewUnderMouse = nullptr;
}

