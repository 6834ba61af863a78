// base/src/ConsoleAnswer.cpp - one-character answers typed at the console.
#include "base/ConsoleAnswer.h"

#include <cstdio>

int readAnswerChar() {
  int c;
  do {
    c = std::getchar();
  } while (c == '\r' || c == '\n');
  return c == EOF ? -1 : c;
}
