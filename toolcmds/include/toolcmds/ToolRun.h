// toolcmds/ToolRun.h - the state of one tool command run: what the command's option scan sets
// and what its handlers keep from one file of the walk to the next.
#pragma once

#include <cstdint>

#include "base/FileStat.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/FilterCommand.h"
#include "toolcmds/FindCommand.h"
#include "toolcmds/RefScan.h"
#include "toolcmds/ReplaceCommand.h"
#include "toolcmds/ZipCommands.h"
#include "vfs/CoiTable.h"

// The tool command in work, one record per command. The command front puts each part back to
// its start before a command (of a chain, too) as that command needs it; the option scan fills
// it and the walk's handlers read and update it. The engine runs one tool command at a time, so
// there is one, toolRun.
struct ToolRun {
  CommandSettings settings;   // what the command's own option scan sets
  CommandCounters counters;   // the counters of the walk
  FilterRun filter;           // the filter command
  FindSettings find;          // the find command's settings
  ReplaceTable replace;       // the replace command's patterns
  RefScanState refs;          // the reference scan's targets, sources and settings
  // The list lines of a sorted listing (settings.listSortKey): each entry's info text is
  // "%05u " with the length of the columns, then the columns and the (quoted) name. Emptied by
  // releaseListOutput and the engine shutdown.
  CoiTable listOutput;
  uint32_t listedFiles = 0;   // list lines handed to the sorted table or a chain since the last
                              // releaseListOutput
  FileStat touchReference;    // the reference record of touch's copy mode ("-from=")
  ZipRun zip;                 // zipto's archive and pack's byte count
};
extern ToolRun toolRun;
