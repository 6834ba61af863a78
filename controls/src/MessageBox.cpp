// controls/MessageBox.cpp - the program's message box.
#include "controls/MessageBox.h"

#include "base/Strings.h"

MessageBoxSettings messageBoxSettings;

namespace {

using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

// The system box is bound when first needed.
MessageBoxFn systemMessageBox() {
  static MessageBoxFn bound = [] {
    HMODULE user = LoadLibraryA("user32.dll");
    // Through a plain pointer: the looked-up address has no function type of its own.
    void* address = user ? reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxA")) : nullptr;
    return reinterpret_cast<MessageBoxFn>(address);
  }();
  return bound;
}

}  // namespace

int messageBox(HWND owner, const char* text, const char* caption, unsigned type) {
  MessageBoxSettings& s = messageBoxSettings;
  ++s.boxesAsked;
  copyString(s.lastText, text ? text : "", sizeof s.lastText);
  copyString(s.lastCaption, caption ? caption : "", sizeof s.lastCaption);
  s.lastType = type;
  if (s.answer != 0) return s.answer;
  MessageBoxFn show = systemMessageBox();
  if (!show) return IDCANCEL;
  int pressed = show(owner, text, caption, type);
  return pressed ? pressed : IDCANCEL;
}
