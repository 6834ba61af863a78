// scripts/UserCommand.h - the expansion of "$" variables in user command texts, and the record
// of menu commands that user commands sent.
#pragma once

#include <cstdint>

class View;

// Capacity of the expanded text (the view's output buffer holds 100 bytes more).
constexpr int kUserCommandChars = 4096;

// Expands the variables of text, as seen from the view that runs the command, into out (at
// most kUserCommandChars characters). With flags 4 a text that begins with '"' is a quoted
// string (\" inside stands for a quote, the next plain quote ends it). 0 expanded; 5 a variable
// could not be filled (shown already); 9 overflow or a bad parameter number (logged);
// status::kNothing "$webroot" of a name that is no http name (shown; the command does nothing).
// A value is copied as it is and never expanded again. delayed is set when a picked mouse text
// stays highlighted by timer 9.
int expandUserCommand(View* view, const char* text, int kind, int flags, char* out, int* delayed);

// Menu commands sent by user commands while recording is on (the probe reads them).
struct UserCommandTrace {
  static constexpr int kEntries = 64;
  bool recording = false;
  int count = 0;           // entries kept, at most kEntries
  int view[kEntries] = {}; // 1-based number of the target view
  int id[kEntries] = {};   // command id
};
// What the process keeps of the user commands and scripts it runs.
struct UserCommandRuns {
  int32_t running = 0;     // above 0 while a user command or script runs; exit refuses meanwhile
  UserCommandTrace trace;  // the menu commands they sent while recording
};
extern UserCommandRuns userCommandRuns;
