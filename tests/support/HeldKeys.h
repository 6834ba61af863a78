// tests/support/HeldKeys.h - keys held down in the calling thread's own key state, the state
// GetKeyState reads, for a scope: a test sends its window messages with the modifiers down as
// the program itself finds them.
#pragma once

#include <windows.h>

#include <initializer_list>

class HeldKeys {
public:
  explicit HeldKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int key : keys) state[key & 0xFF] = 0x80;
    ::SetKeyboardState(state);
  }
  ~HeldKeys() {
    BYTE state[256] = {};
    ::SetKeyboardState(state);
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
};
