// toolcmds/src/CommandSettings.cpp - the per-command settings and counters.
#include "toolcmds/CommandSettings.h"

CommandSettings commandSettings;
CommandCounters commandCounters;

void resetCommandState() {
  commandSettings = CommandSettings();
  commandCounters = CommandCounters();
}
