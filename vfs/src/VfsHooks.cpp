// vfs/src/VfsHooks.cpp - the virtual file layer's services behind the base library's hooks.
#include "vfs/VfsHooks.h"

#include "base/FileQueries.h"
#include "vfs/Coi.h"

void installVfsHooks() {
  virtualExistsHook = coiExists;
}

bool coiExists(const char* name, bool foldersCount) {
  if (!name) return false;
  Coi coi(name);
  return coi.exists(foldersCount);
}
