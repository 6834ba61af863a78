// config/ConfigFile.h - helpers of the configuration file format: value escapes, script bodies,
// line writing, control type words, and the built-in default text.
#pragma once

#include <cstdio>

// The configuration text used when no file exists (LF line ends).
const char* defaultConfigText();
// The first lines of a file the writer creates without any loaded text.
const char* newConfigFileHeader();

// ';' becomes "\x3b" and a backslash two backslashes. The output stops 20 characters before the
// buffer end. Returns the buffer.
char* escapeConfigValue(const char* text, char* buffer, int size);
// The reverse ("\x3b" in either case, two backslashes); the same bound. Returns the buffer.
char* unescapeConfigValue(const char* text, char* buffer, int size);
// Removes from every line as many leading blanks and TABs (at most) as the first line has.
void stripCommonIndent(char* text);
// Writes every line of the text (split at CR LF, CR or LF) as three blanks, the line and CR LF;
// an empty line follows when the last line holds a printable character or the text is empty.
// false when a write failed.
bool writeScriptBody(const char* text, FILE* file);
// Writes the line up to its first CR or LF (at most length characters), then CR LF: the
// characters written, CR LF included; "int. #211301" and 9 for a negative length.
int writeConfigLine(const char* line, int length, FILE* file);

// "action" "1", "scope" "2", "hotkey" "3", "book" "4"; "1".."4" pass; else "".
const char* controlTypeNumber(const char* word);
// "1".."4" to the word; else "".
const char* controlTypeKeyword(const char* number);
// "1".."4" to "action button", "scope button", "hotkey", "bookmark script"; else "control".
const char* controlTypeTitle(const char* number);
// Only white space, with at least two LFs.
bool hasTwoLineBreaks(const char* text);
