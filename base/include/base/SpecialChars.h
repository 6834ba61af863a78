// base/SpecialChars.h - the engine's wildcard, negation, placeholder and path separator.
#pragma once

// Process-wide; set during start-up or option parsing, read-only afterwards.
struct SpecialChars {
  char negation = '!';     // a mask that begins with it is negative; '!' is always accepted
  char placeholder = '$';  // placeholder of command templates
  char wildcard = '*';     // '*' is always accepted as well
  bool slashIsPathSep = false; // linux syntax: '/' separates paths too
  int linuxSyntax = 0;     // level given to setLinuxSyntax
};
extern SpecialChars specialChars;

void initWildChar();             // "ZMT_CONFIG" "wildstar:" sets the wildcard
void setLinuxSyntax(int level);  // '/', ':' and '#'; level above 1 also makes '%' the wildcard
bool isWildChar(int c);
bool isNotChar(int c);
bool isWildMask(const char* text); // exactly one wildcard character
bool isPathSep(int c);
