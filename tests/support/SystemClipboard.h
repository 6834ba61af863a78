// tests/support/SystemClipboard.h - the clipboard's text as another program reads it.
#pragma once

#include <windows.h>

#include <string>

inline std::string systemClipboardText() {
  std::string text;
  if (!::OpenClipboard(nullptr)) return "(cannot open)";
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(data))) text = p;
    ::GlobalUnlock(data);
  } else {
    text = "(no text)";
  }
  ::CloseClipboard();
  return text;
}
