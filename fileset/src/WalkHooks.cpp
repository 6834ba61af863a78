// fileset/WalkHooks.cpp - the walk's hook slots and the tool commands' handler slots.
#include "fileset/WalkHooks.h"

#include "fileset/WalkCommands.h"

// Defines the callback slots, which start out empty, and one reset that clears the hooks and the
// copy flag. The two handler tables are not touched by that reset.
SnapOutputHook snapOutputHook = nullptr;
ProgressHook progressHook = nullptr;
ContentHook contentHook = nullptr;
AcceptHook acceptHook = nullptr;
FileHook fileHook = nullptr;
bool copySnapfiles = false;

FileCommandHandler fileCommandHandlers[kWalkCommandTypes] = {};
FolderCommandHandler folderCommandHandlers[kWalkCommandTypes] = {};

void resetWalkHooks() {
  snapOutputHook = nullptr;
  progressHook = nullptr;
  contentHook = nullptr;
  acceptHook = nullptr;
  fileHook = nullptr;
  copySnapfiles = false;
}
