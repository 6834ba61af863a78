// vfs/VfsHooks.h - the services of the virtual file layer that the base library reaches through
// its hook slots.
#pragma once

// Sets virtualExistsHook to coiExists. Start-up calls it once.
void installVfsHooks();
// Coi::exists of a new object for the name: office parts and network names exist without
// looking; a folder counts only with foldersCount.
bool coiExists(const char* name, bool foldersCount);
