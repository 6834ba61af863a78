// bookmarks/ControlScripts.h - running the script of a user control, and the records of the
// controls run last.
#pragma once

#include <cstdint>

#include "config/UserControl.h"

class View;

// What a "run-recent-" statement finds a control again by.
struct RecentControl {
  uint8_t used = 0;
  char type[40] = {};
  char title[190] = {};
  char parameters[190] = {};
};

// The control whose script ran last and the tick its run ended (the action buttons show a
// control that ran within the last half second).
struct ControlRun {
  int slot = -1;
  int64_t tick = 0;
};

// What the control runs of the process leave behind: the records "run-recent-" finds controls
// again by, the last run and the button clicks the action buttons mark, and whether a
// "run-recent-" statement is running. Set by runscript, the script runner and the button bar.
struct ControlRunState {
  // Recent records: [0] any type but hotkey, [1] action button, [2] scope button, [3] hotkey,
  // [4] bookmark script.
  RecentControl recent[5];
  ControlRun last;                             // the control whose script ran last
  int64_t clickTicks[UserControl::kSlots] = {};  // last click on each control's button; 0 never
  bool runningRecent = false;                  // a "run-recent-" statement runs a control
  bool usedRunRecent = false;                  // the running script used a "run-recent-" statement
};
extern ControlRunState controlRuns;

// Stamps the tick of a click on the control's button with now.
void stampControlClick(int slot);
// The control in the slot (-1: any control) ran, or its button was clicked, within the last
// half second.
bool controlRanRecently(int slot);

// Slot 0..49 runs the script of that user control; slot -1 runs the given code with the given
// parameter text. 9 on a refusal (logged as an error); 1 after the script ran. The parameters
// are split into the view's script parameters.
int runscript(View* view, int slot, const char* code, const char* parameters);
// Splits the text (190 characters) into at most 10 parameters: blanks, TABs, CRs and LFs
// separate them, a parameter in double quotes may hold blanks. 0; 9 for a missing closing
// quote ("unclosed quote in parameter").
int splitScriptParameters(View* view, const char* text);
