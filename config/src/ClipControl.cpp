// config/ClipControl.cpp - the clipboard automation switches.
#include "config/ClipControl.h"

// Keeps the automation switches together, so they are tested and cleared as one, and steps the
// clipboard read delay upward.
bool ClipControl::anyActive() const {
  return autoReload || autoAppend || fileNameMonitoring || searchInView[0] || searchInView[1] ||
         searchInView[2];
}

void ClipControl::clear() {
  autoReload = autoAppend = 0;
  fileNameMonitoring = 0;
  searchInView[0] = searchInView[1] = searchInView[2] = 0;
}

// A delay at or above readDelays[2] stays and gives false.
bool ClipControl::raiseLevel() {
  if (readDelay < readDelays[1]) {
    readDelay = readDelays[1];
    return true;
  }
  if (readDelay < readDelays[2]) {
    readDelay = readDelays[2];
    return true;
  }
  return false;
}
