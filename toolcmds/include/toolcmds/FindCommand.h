// toolcmds/FindCommand.h - the settings of the find command (execFind is in ToolCommands.h; its
// words are those of "-pat" in the folder text, every one must occur in a line).
#pragma once

#include <string>
#include <vector>

struct FindSettings {
  bool lineNumbers = false;        // "   %04u " before each hit
  bool countAll = false;           // names mode counts every hit
  int maxLines = 0;                // lines read per file, 0 = all
};
extern FindSettings findSettings;

void resetFindSettings();
