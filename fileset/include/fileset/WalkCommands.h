// fileset/WalkCommands.h - the walk's command switch for the tool commands above this library:
// handler slots by command type that the tool commands fill at start-up.
#pragma once

#include <cstdint>

class Coi;
class SortedFileList;
struct WalkCounters;

constexpr int kWalkCommandTypes = 64;  // command types 0..63

// A per-file handler: the file, its "-to" / "-tomake" target (none without one), the level and
// the walk's counters; its per-file result.
using FileCommandHandler = int (*)(Coi* file, const char* target, int level, WalkCounters& counters);
// A folder-step handler: the folder, the level, the counters and the folder's list.
using FolderCommandHandler = int (*)(Coi* folder, int level, WalkCounters& counters,
                                     SortedFileList* list);

// An empty slot answers 0, as a command type without a handler does. Types 2 (snapshot), 3 (the
// per-file hook) and 6 (snapfile targets) are handled by this library and never read here.
extern FileCommandHandler fileCommandHandlers[kWalkCommandTypes];
extern FolderCommandHandler folderCommandHandlers[kWalkCommandTypes];
