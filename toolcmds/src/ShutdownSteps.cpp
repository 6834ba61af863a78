// toolcmds/ShutdownSteps.cpp - the engine shutdown: every library's release step in order.
#include "toolcmds/EngineShutdown.h"

#include <cstdlib>

#include "base/EngineGlobals.h"
#include "base/FileHelpers.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/ShutdownSteps.h"
#include "toolcmds/ContextRing.h"
#include "toolcmds/ListCommands.h"
#include "toolcmds/ToolCommands.h"
#include "vfs/ConCache.h"
#include "vfs/FileCache.h"
#include "vfs/TCPCore.h"

namespace {
void traceStep(int number, const char* name) {
  if (engine.traceMode) logMessage("[blue] shutdown.%d %s", number, name);
}
}  // namespace

// Each step skips what was never allocated or is already released, so the whole shutdown may run
// twice. The redirect step keeps only its place and trace line: no library keeps a redirect
// map.
void shutdownEngine() {
  traceStep(1, "lists");
  freeEngineLists();
  releaseListOutput();
  archiveFindings.lines.resetEntries();
  traceStep(2, "contextdump");
  releaseContextWorkBuffer();
  traceStep(3, "fileset");
  fileSet.freeAll();
  traceStep(4, "redirects");
  traceStep(5, "cache");
  clearCache(0, "sd");
  traceStep(6, "connections");
  conCache.closeAll(true);
  traceStep(7, "parmtokens");
  deleteParameterTokens();
  traceStep(8, "buffers");
  freeCommandBuffers();
  std::free(engine.numberText);
  engine.numberText = nullptr;
  traceStep(9, "chain");
  commandChain.freeAll();
  traceStep(10, "contextring");
  contextRing.release();
  traceStep(11, "strings");
  archiveFindings.staleArchives.resetEntries();
  traceStep(12, "vars");
  freeAllVars();
  traceStep(13, "createddirs");
  emptyCreatedDirs();
  traceStep(14, "unbuffered");
  releaseUnbufferedBlock();
  traceStep(15, "sockets");
  clearTcpSysInit();
  cleanupSockets();
}
