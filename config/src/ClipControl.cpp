// config/ClipControl.cpp - the clipboard automation switches.
#include "config/ClipControl.h"

bool ClipControl::anyActive() const {
  return autoReload || autoAppend || fileNameMonitoring || searchInView[0] || searchInView[1] ||
         searchInView[2];
}

void ClipControl::clear() {
  autoReload = autoAppend = 0;
  fileNameMonitoring = 0;
  searchInView[0] = searchInView[1] = searchInView[2] = 0;
}
