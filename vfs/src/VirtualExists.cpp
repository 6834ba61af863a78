// vfs/VirtualExists.cpp - existence through the virtual file object.
#include "vfs/VirtualExists.h"

#include "vfs/Coi.h"

bool virtualFileExists(const char* name, bool foldersCount) {
  if (!name) return false;
  Coi coi(name);
  return coi.exists(foldersCount);
}
