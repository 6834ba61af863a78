// fileset/WalkCommands.cpp - the tool commands' handler slots.
#include "fileset/WalkCommands.h"

FileCommandHandler fileCommandHandlers[kWalkCommandTypes] = {};
FolderCommandHandler folderCommandHandlers[kWalkCommandTypes] = {};
