// vfs/src/CoiText.h - owned text copies of the virtual file layer (malloc'ed, freed with free).
#pragma once

#include <cstdlib>
#include <cstring>

// A copy of the text, or none when there is none or memory runs out.
inline char* dupText(const char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(length));
  if (copy) std::memcpy(copy, text, length);
  return copy;
}

// Replaces *slot by a copy of text (none clears it). False when the copy could not be made;
// the slot is then empty.
inline bool replaceText(char** slot, const char* text) {
  std::free(*slot);
  *slot = dupText(text);
  return !text || *slot;
}
