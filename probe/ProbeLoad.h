// probe/ProbeLoad.h - a file read into the global text store as single-text mode reads it.
#pragma once

// Selects the system code page and the configuration defaults, clears the message log and
// reads the file into textStore: a stream with a snapfile header line by line, any other text
// as one record named after the file. 0 with the result of TextStore::finishLoad in
// loadResult; 9 when the file cannot be read or the configuration cannot be set up (said on
// stderr).
int loadProbeFile(const char* name, int* loadResult);
// The message log, oldest first, as "log: " lines on stderr.
void printProbeLog();
