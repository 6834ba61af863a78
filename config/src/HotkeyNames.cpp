// config/HotkeyNames.cpp - the short forms of hotkey names.
#include "config/HotkeyNames.h"

#include <cstring>

#include "base/Strings.h"

namespace {

// One replacement of the hotkey texts; modifier bits only for the button label.
struct HotkeyWord {
  const char* word;
  const char* shortForm;
  int modifier;
};

// Copies the hotkey with the words replaced, stopping 20 characters before the buffer's end.
void shortenHotkey(const char* hotkey, char* buffer, int size, const HotkeyWord* words,
                   int wordCount, int* modifiers) {
  if (modifiers) *modifiers = 0;
  if (size <= 0) return;
  int limit = size - 20;
  int n = 0;
  const char* p = hotkey ? hotkey : "";
  while (*p && n < limit) {
    const HotkeyWord* match = nullptr;
    for (int i = 0; i < wordCount; ++i) {
      if (strBegins(p, words[i].word)) {
        match = &words[i];
        break;
      }
    }
    if (!match) {
      buffer[n++] = *p++;
      continue;
    }
    for (const char* s = match->shortForm; *s && n < size - 1; ++s) buffer[n++] = *s;
    if (modifiers) *modifiers |= match->modifier;
    p += std::strlen(match->word);
  }
  buffer[n < size ? n : size - 1] = 0;
}

}  // namespace

void normalizeHotkeyName(const char* hotkey, char* buffer, int size) {
  static const HotkeyWord words[] = {
      {"ctrl+", "c", 0},     {"shift+", "s", 0}, {"alt+", "a", 0}, {"xbutton", "xb", 0},
      {"mbutton", "mb", 0}, {"num", "n", 0},    {"down", "d", 0}, {"up", "", 0},
  };
  shortenHotkey(hotkey, buffer, size, words, 8, nullptr);
}

void hotkeyLabel(const char* hotkey, char* buffer, int size, int* modifiers) {
  static const HotkeyWord words[] = {
      {"ctrl+", "", 1},     {"shift+", "", 2}, {"alt+", "", 4}, {"xbutton", "x", 0},
      {"mbutton", "m", 0}, {"num", "n", 0},   {"down", "d", 0}, {"up", "", 0},
  };
  shortenHotkey(hotkey, buffer, size, words, 8, modifiers);
}
