// controls/EventLogDisplay.h - how the message lines of the views are shown: fading by age, or
// as the event log, every line whole and without fading.
#pragma once

#include <cstdint>

// Process-wide; painting reads shown, the message icon of a view changes both.
struct EventLogDisplay {
  int32_t mode = 0;    // 0 off: lines fade; 1 shown while the mouse is on the icon; 2 until clicked
  bool shown = false;  // the log is drawn: all lines, none cut at 400 pixels, none faded
};
extern EventLogDisplay eventLogDisplay;
