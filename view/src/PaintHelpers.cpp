// view/PaintHelpers.cpp - small text helpers of the painter.
#include "view/PaintHelpers.h"

#include <cstring>

#include "base/Strings.h"

const char* skipPlatformLines(const char* text, bool linuxMode) {
  const char* p = text;
  while (strBegins(p, "x:") || strBegins(p, linuxMode ? "w:" : "u:")) {
    const char* end = std::strchr(p, '\n');
    if (!end) return p + std::strlen(p);
    p = end + 1;
  }
  if (strBegins(p, linuxMode ? "u:" : "w:") || strBegins(p, "b:")) return p + 2;
  return p;
}

void normalizeHotkeyName(const char* hotkey, char* buffer, int size) {
  if (size <= 0) return;
  struct Word {
    const char* word;
    const char* shortForm;
  } static const words[] = {
      {"ctrl+", "c"}, {"shift+", "s"},   {"alt+", "a"}, {"xbutton", "xb"},
      {"mbutton", "mb"}, {"num", "n"}, {"down", "d"}, {"up", ""},
  };
  int limit = size - 20;
  int n = 0;
  const char* p = hotkey ? hotkey : "";
  while (*p && n < limit) {
    const Word* match = nullptr;
    for (const Word& w : words) {
      if (strBegins(p, w.word)) {
        match = &w;
        break;
      }
    }
    if (!match) {
      buffer[n++] = *p++;
      continue;
    }
    for (const char* s = match->shortForm; *s; ++s) buffer[n++] = *s;
    p += std::strlen(match->word);
  }
  buffer[n < size ? n : size - 1] = 0;
}
