// probe/ProbeLoad.h - a file read into the global text store as single-text mode reads it.
#pragma once

#include <cstdio>

// Selects the system code page and the configuration defaults, gives the store the syntax
// classes and clears the message log: 0; 9 when the configuration cannot be set up (said on
// stderr).
int setUpProbeStore();
// setUpProbeStore, then reads the file into textStore: a stream with a snapfile header line by line, any other text
// as one record named after the file. 0 with the result of TextStore::finishLoad in
// loadResult; 9 when the file cannot be read or the configuration cannot be set up (said on
// stderr).
int loadProbeFile(const char* name, int* loadResult);
// The message log, oldest first, as "log: " lines (on stderr unless told otherwise).
void printProbeLog(FILE* out = stderr);
// The global text store on stdout: "blocks=%d lines=%ld", then every line and one past the end
// as "number TAB text" (with attributes: "number TAB text TAB attribute word in hex").
void printProbeStore(bool attributes);
