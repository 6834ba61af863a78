// base/SpecialChars.cpp - the engine's special characters.
#include "base/SpecialChars.h"

#include <cstdlib>
#include <cstring>

SpecialChars specialChars;

// Takes the one character right behind "wildstar:", a key of nine characters, hence p[9];
// "wildstar:+" makes '+' the wildcard, and a text that ends at the colon changes nothing.
void initWildChar() {
  const char* config = std::getenv("ZMT_CONFIG");
  if (!config) return;
  const char* p = std::strstr(config, "wildstar:");
  if (p && p[9]) specialChars.wildcard = p[9];
}

void setLinuxSyntax(int level) {
  specialChars.linuxSyntax = level;
  specialChars.slashIsPathSep = true;
  specialChars.negation = ':';
  specialChars.placeholder = '#';
  // '*' goes on matching beside '%', since isWildChar tests it apart from this setting.
  if (level > 1) specialChars.wildcard = '%';
}

bool isWildChar(int c) { return c == '*' || c == specialChars.wildcard; }
bool isNotChar(int c) { return c == '!' || c == specialChars.negation; }

bool isWildMask(const char* text) { return text && text[0] && isWildChar(text[0]) && !text[1]; }

bool isPathSep(int c) { return c == '\\' || (c == '/' && specialChars.slashIsPathSep); }
