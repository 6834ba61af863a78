// view/StartupLoad.h - the initial load of the program into a view: one text read on the
// user-interface thread, or a folder text loaded through the loader worker.
#pragma once

#include "textstore/StartupLoad.h"

class Coi;
class View;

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
