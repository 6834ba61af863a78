// scripts/ScriptRunner.h - the helpers of the script runner (View::runScript).
#pragma once

// The indentation width of the white space from start up to end (or to the first other
// character): a blank counts 1, a TAB 8 and sets *tabSeen.
int countIndent(const char* start, const char* end, bool* tabSeen);
// Moves the cursor over blanks, TABs, CRs and LFs: true when text remains.
bool skipSpaceCursor(const char** cursor);
// When the text at the cursor begins with the word, moves the cursor behind it: true.
bool consumePrefix(const char** cursor, const char* word);
// Splits one parameter off a command text: a parameter in double quotes runs to the next
// quote, else to the next white space; white space behind it is skipped and the rest goes to
// *rest. 0; 9 with "missing closing quote on %s command." or "missing parameter after %s
// command." logged (the name is the command's).
int parseCommandParameter(const char* text, const char* commandName, char* parameter, int size,
                          const char** rest);
