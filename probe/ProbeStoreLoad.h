// probe/ProbeStoreLoad.h - a file read into the text store as the probe's subcommands need it.
#pragma once

// Reads FILE into textStore as single-text mode feeds it (a file that is not a snapfile becomes
// one record behind the default header), with the code page and configuration defaults set up.
// The result of TextStore::finishLoad; 9 when the file cannot be read.
int loadProbeStore(const char* name);
