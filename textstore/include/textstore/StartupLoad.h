// textstore/StartupLoad.h - the initial load of the program: one text read line by line, or a
// folder text parsed into the file set and loaded through the loader worker.
#pragma once

class Coi;
struct LoadViewSink;

// A result at or above this value asks start-up to end the program with the exit code
// result - kStartupExit (the box that says why was shown); an exit code of 0 is possible, so the
// code itself cannot be the result.
constexpr int kStartupExit = 0x10000;
inline bool startupLoadEnds(int result) { return result >= kStartupExit; }
inline int startupExitCode(int result) { return result - kStartupExit; }

// Single-text mode: reads the named text (coi, when start-up already opened it, else the name)
// into the store and finishes it, with the view's progress rows every half second, and logs the
// load summary. *autoReload (none allowed) is set when a snapfile was read with "snapautoreload"
// on ("[blue] snapfile auto reload." is logged). 0 when loaded or stopped; else kStartupExit plus
// the exit code: 0 after the "file not found" box, 9 when memory runs out.
int readStartupText(const LoadViewSink& view, Coi* coi, const char* name, bool* autoReload);
// Folder mode: parses the folder text into the file set (with the configured masks when
// argumentIsFolder, the single argument naming a folder, and "startuploadfilter" ask for them)
// and loads it on the loader worker, or adds the intro text when there is nothing to load; the
// store is finished. The first root goes to root (rootSize characters, empty without one). 0
// when loaded, stopped or nothing was found; else kStartupExit plus the exit code 0 after the
// box "Kavrin: wrong parameters", "error while loading" or "info" ("loading stopped,\nnothing
// to view.").
int loadStartupFolderText(const LoadViewSink& view, const char* folderText, bool argumentIsFolder,
                          char* root, int rootSize);
// A start-up load stopped before anything was loaded: the box "info" with "loading stopped,\n
// nothing to view."; kStartupExit plus the exit code 0.
int startupLoadStopped();
// After a folder load: the root becomes the workspace path, and the bookmark base is derived
// from it (the bookmark folder "zz-bookmarks" without a root) unless a bookmark folder is
// configured.
void applyStartupFolderRoot(const char* root);

// The file set's trace callback: kind 0 as it is, 1, 3, 5 blue, 2, 4, 6 as notes.
void fileSetTraceCallback(int kind, const char* text);
