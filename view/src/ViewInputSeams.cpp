// view/ViewInputSeams.cpp - the process-wide input state and the services of the upper libraries
// that the input handling calls, unset until start-up.
#include "view/InputSeams.h"

#include <cstring>

#include "view/InputState.h"

// Keeps the input state shared by the whole process and the replaceable hooks around it.
// readModifierKeys fills the modifier flags through the keyDown hook; the two resets are separate,
// one for hooks and one for state.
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

namespace {
// GetKeyState sets the high bit for a pressed key, which makes the value negative.
bool keyStateDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }
}  // namespace

InputSeams inputSeams = [] {
  InputSeams seams;
  seams.keyDown = keyStateDown;
  return seams;
}();

void resetInputSeams() {
  inputSeams = InputSeams{};
  inputSeams.keyDown = keyStateDown;
}

void readModifierKeys() {
  bool (*down)(int) = inputSeams.keyDown ? inputSeams.keyDown : keyStateDown;
  shiftHeld = down(VK_SHIFT);
  ctrlHeld = down(VK_CONTROL);
  altHeld = down(VK_MENU);
  // AltGr reports Ctrl and Alt together, so Alt wins and no Ctrl command runs.
  if (altHeld) ctrlHeld = false;
}

void resetInputState() {
  shiftHeld = ctrlHeld = altHeld = false;
  leftButtonHeld = rightButtonHeld = middleButtonHeld = false;
  lastKeyDown = 0;
  clipChangeGuard = false;
  configCheckPending = false;
  wordDisplayActive = false;
}

// Length without trailing blanks, tabs and line ends: "ab \n" gives 2, null or all blanks 0.
int trimmedLength(const char* text) {
  if (!text) return 0;
  int length = static_cast<int>(std::strlen(text));
  while (length > 0) {
    char c = text[length - 1];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    --length;
  }
  return length;
}
