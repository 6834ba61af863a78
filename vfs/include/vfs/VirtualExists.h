// vfs/VirtualExists.h - whether a name exists as the virtual file layer sees it.
#pragma once

// Coi::exists of a new object for the name: office-document parts, network names and archive
// entries count as existing without looking; a folder counts only with foldersCount.
bool virtualFileExists(const char* name, bool foldersCount);
