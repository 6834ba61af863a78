// config/ClipControl.h - the clipboard automation settings, kept in the configuration object.
#pragma once

#include <cstdint>

struct ClipControl {
  static constexpr int kTextSize = 200;  // texts of at most 189 characters
  static constexpr int kTextChars = 189;

  uint8_t autoReload = 0;                // reload "// clip" on every clipboard change
  uint8_t autoAppend = 0;                // append to "// clip" on every change
  uint8_t searchInView[3] = {};          // run the masks of views 1..3 on every change
  uint8_t viewOnTop = 0;                 // a searching view is put on top of all windows
  uint8_t addSeparator = 0;              // "clipaddsep": appended blocks get the separator line
  uint32_t minLines = 1;                 // "clipminlines"
  uint8_t allowDuplicates = 0;           // "clipallowdups"
  uint8_t jumpToStart = 1;               // "clipreloadtop"
  uint8_t jumpToEnd = 0;                 // "clipreloadbottom"
  uint32_t fileNameMonitoring = 0;       // "scanclipurl": 0 off, 1 offer to open, 2 to append
  // Read delays are timer periods in milliseconds: wide enough for the configured 500.
  uint32_t readDelay = 0;                // current clipboard read delay
  uint32_t readDelays[3] = {0, 200, 500}; // initial, fallback and maximum read delay
  char separator[kTextSize] =
      "===============================================================-=-=-=-=-";
  char configuredFindMasks[3][kTextSize] = {"$clipline", "class *$clipline NOT ;",
                                            "::$clipline"};
  char findMasks[3][kTextSize] = {"$clipline", "class *$clipline NOT ;", "::$clipline"};
  char configuredPathMasks[3][kTextSize] = {};
  char pathMasks[3][kTextSize] = {};

  // Auto reload, auto append, file name monitoring or one of the three view searches is on.
  bool anyActive() const;
  // Switches those six off.
  void clear();
  // Raises the read delay to the next configured level (the second value when below it, else
  // the third when below it): false when it is at the highest already.
  bool raiseLevel();
};
