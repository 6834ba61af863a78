// view/InputState.cpp - the process-wide keyboard and mouse state of the views.
#include "view/InputState.h"

#include <cstring>

#include <windows.h>

#include "base/PlatformSeams.h"

bool shiftHeld = false;
bool ctrlHeld = false;
bool altHeld = false;
bool leftButtonHeld = false;
bool rightButtonHeld = false;
bool middleButtonHeld = false;
int32_t lastKeyDown = 0;
bool clipChangeGuard = false;
bool configCheckPending = false;
bool wordDisplayActive = false;
View* viewUnderMouse = nullptr;

void readModifierKeys() {
  bool (*down)(int) = platformSeams.keyDown;
  shiftHeld = down(VK_SHIFT);
  ctrlHeld = down(VK_CONTROL);
  altHeld = down(VK_MENU);
  if (altHeld) ctrlHeld = false;
}

void resetInputState() {
  shiftHeld = ctrlHeld = altHeld = false;
  leftButtonHeld = rightButtonHeld = middleButtonHeld = false;
  lastKeyDown = 0;
  clipChangeGuard = false;
  configCheckPending = false;
  wordDisplayActive = false;
  viewUnderMouse = nullptr;
}

