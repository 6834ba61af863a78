// toolcmds/ToolRun.h - the state of one tool command run: what the command's option scan sets
// and what its handlers keep from one file of the walk to the next.
#pragma once

#include "toolcmds/FilterCommand.h"

// The tool command in work. The command front resets it before each command (of a chain,
// too); the walk's handlers read and fill it. The engine runs one tool command at a time, so
// there is one, toolRun.
struct ToolRun {
  FilterRun filter;  // the filter command
  // Back to a fresh command.
  void reset();
};
extern ToolRun toolRun;
