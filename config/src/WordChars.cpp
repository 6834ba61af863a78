// config/WordChars.cpp - word characters.
#include "config/WordChars.h"

#include "base/CaseMap.h"

// Accepts alphanumerics or an underscore in the low byte; picking uses the same test.
bool isWordChar(int c) { return isAlnumChar(c) || (c & 0xFF) == '_'; }

bool isPickWordChar(int c) { return isWordChar(c); }
