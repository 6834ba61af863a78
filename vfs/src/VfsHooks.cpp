// vfs/src/VfsHooks.cpp - the virtual file layer's services behind the base library's hooks.
#include "vfs/VfsHooks.h"

#include "base/EngineShutdown.h"
#include "base/FileQueries.h"
#include "config/ConfigServices.h"
#include "vfs/Coi.h"
#include "vfs/CoiPaths.h"
#include "vfs/FileCache.h"
#include "vfs/NetOptions.h"
#include "vfs/TCPCore.h"

void installVfsHooks() {
  virtualExistsHook = coiExists;
  engineShutdownHooks.clearFileCache = [](const char* reason) { fileCache.clear(reason); };
  configServices.setNetOption = setNetOption;
  configServices.isAbsolutePath = isAbsolutePath;
  configServices.setProxy = [](const char* host, int32_t port) { setProxy(host, port); };
}

bool coiExists(const char* name, bool foldersCount) {
  if (!name) return false;
  Coi coi(name);
  return coi.exists(foldersCount);
}
