// toolcmds/src/ToolRun.cpp - the tool command in work.
#include "toolcmds/ToolRun.h"

ToolRun toolRun;
