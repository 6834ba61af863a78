// view/StartupLoad.h - the initial load of the program: one text read on the user-interface
// thread, or a folder text loaded through the loader worker.
#pragma once

class Coi;
class View;

// Single-text mode: reads the named text (coi, when start-up already opened it, else the name)
// into the store inside a busy scope of the view. 0 when loaded or stopped; else the exit code
// start-up ends with, after the box that says why.
int loadStartupText(View* view, Coi* coi, const char* name);
// Folder mode: parses the folder text into the file set and loads it on the loader worker.
// argumentIsFolder: the single argument named a folder. 0 when loaded, stopped or nothing was
// found (the intro text is added then); else the exit code start-up ends with.
int loadStartupFolder(View* view, const char* folderText, bool argumentIsFolder);
