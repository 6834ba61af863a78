// toolcmds/FindCommand.h - the settings of the find command (execFind is in ToolCommands.h; its
// words are those of "-pat" in the folder text, every one must occur in a line).
#pragma once

#include <string>
#include <vector>

struct FindSettings {
  bool lineNumbers = false;        // "   %04u " before each hit
  bool countAll = false;           // names mode counts every hit
  int maxLines = 0;                // lines read per file, 0 = all
  bool uniqueFiles = false;        // a chain gets an archive's container once, not its entries
  bool binary = false;             // every file is searched as binary (its printable runs)
  bool binaryDetect = true;        // a file that tests binary is searched as binary
};

// Puts toolRun.find back to its defaults.
void resetFindSettings();
