// scripts/ScriptRunner.h - the helpers of the script runner (View::runScript).
#pragma once

// The indentation width of the white space from start up to end (or to the first other
// character): a blank counts 1, a TAB 8 and sets *tabSeen.
int countIndent(const char* start, const char* end, bool* tabSeen);
// Moves the cursor over blanks, TABs, CRs and LFs: true when text remains.
bool skipSpaceCursor(const char** cursor);
// When the text at the cursor begins with the word, moves the cursor behind it: true.
bool consumePrefix(const char** cursor, const char* word);
