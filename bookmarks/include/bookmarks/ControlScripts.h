// bookmarks/ControlScripts.h - running the script of a user control, and the records of the
// controls run last.
#pragma once

#include <cstdint>

class View;

// The record of a control run last, one per kind.
struct RecentControl {
  uint8_t used = 0;       // a control was recorded
  char type[41] = {};     // its type text
  char title[191] = {};   // its title
  char parms[191] = {};   // its parameter text
};

// Indexes of the records: by control type, and one for any type but hotkeys.
enum RecentKind { kRecentAnyButHotkey, kRecentActionButton, kRecentScopeButton, kRecentHotkey,
                  kRecentBookmarkScript, kRecentKinds };
extern RecentControl recentControls[kRecentKinds];
extern bool runningRecent;  // a "run-recent-" statement is running a control
extern bool usedRunRecent;  // the script that ran last used a "run-recent-" statement

// Runs the script of control slot 0..49, or with slot -1 the code with the parameter text
// (the script dialog's Test). Fills the view's script parameters first. 1 after the script
// ran; 9 refused (logged as an error).
int runscript(View* view, int controlSlot, const char* code, const char* parameters);
