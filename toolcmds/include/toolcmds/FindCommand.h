// toolcmds/FindCommand.h - the settings of the find command (execFind is in ToolCommands.h).
#pragma once

#include <string>
#include <vector>

struct FindSettings {
  std::vector<std::string> words;  // every word must occur in a line; none: every line matches
  bool lineNumbers = false;        // "   %04u " before each hit
  bool countAll = false;           // names mode counts every hit
  int maxLines = 0;                // lines read per file, 0 = all
};
extern FindSettings findSettings;

void resetFindSettings();
