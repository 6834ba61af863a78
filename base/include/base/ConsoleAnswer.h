// base/ConsoleAnswer.h - one-character answers typed at the console.
#pragma once

// The next character from standard input, CR and LF skipped; -1 at the end of the input (so
// a program without a console gets -1 at once).
int readAnswerChar();
