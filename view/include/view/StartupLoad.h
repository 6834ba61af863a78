// view/StartupLoad.h - the initial load of the program: one text read on the user-interface
// thread, or a folder text loaded through the loader worker.
#pragma once

class Coi;
class View;

// A result at or above this value asks start-up to end the program with the exit code
// result - kStartupExit (the box that says why was shown); an exit code of 0 is possible, so the
// code itself cannot be the result.
constexpr int kStartupExit = 0x10000;
inline bool startupLoadEnds(int result) { return result >= kStartupExit; }
inline int startupExitCode(int result) { return result - kStartupExit; }

// Single-text mode: reads the named text (coi, when start-up already opened it, else the name)
// into the store inside a busy scope of the view. 0 when loaded or stopped; else kStartupExit
// plus the exit code: 0 after the "file not found" box (the view is destroyed), 9 when memory
// runs out.
int loadStartupText(View* view, Coi* coi, const char* name);
// Folder mode: parses the folder text into the file set and loads it on the loader worker.
// argumentIsFolder: the single argument named a folder. 0 when loaded, stopped or nothing was
// found (the intro text is added then); else kStartupExit plus the exit code 0 after the box
// "Kavrin: wrong parameters", "error while loading" or "info" ("loading stopped,\nnothing to
// view.").
int loadStartupFolder(View* view, const char* folderText, bool argumentIsFolder);
