// probe/ProbeLoad.h - a file read into the global text store as single-text mode reads it, and
// the folder loads and appends as the program runs them, without a view.
#pragma once

#include <cstdint>
#include <cstdio>

struct LoadViewSink;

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

// A load's sink with the progress rows laid out as for the view the viewer would show the load
// in (600 pixels high, rows of 15 pixels, no font yet, in a frame 800 pixels wide).
LoadViewSink probeLoadSink();
// The start-up folder load under the busy mark (loadStartupFolderText on the loader worker),
// then its root made the workspace: 0, or loadStartupFolderText's kStartupExit result.
int runProbeFolderLoad(const LoadViewSink& sink, const char* folderText, bool argumentIsFolder);
// One append as the append command runs it: the texts behind the old ones, the note when none
// came, and the line the view moves to in *topLine (3 lines above the first new one; kept when
// none came). observer, when given, sees every stream line (plain files then take the stream
// instead of the fill workers). 0, 1 (stopped), or 9.
int runProbeAppend(const LoadViewSink& sink, const char* path, void (*observer)(const char*), int64_t* topLine);
// An append's observer that sets the stop request once more than records records have gone
// through it, counted over every append from this call on; nullptr for 0 (no stop).
using RecordObserver = void (*)(const char*);
RecordObserver stopAfterRecords(long records);
