// toolcmds/src/CommandSettings.cpp - the per-command settings and counters.
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolRun.h"

void resetCommandState() {
  toolRun.settings = CommandSettings();
  toolRun.counters = CommandCounters();
}
