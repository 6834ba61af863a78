// base/EngineShutdown.cpp - the engine's release of its process-wide state at exit.
#include "base/EngineShutdown.h"

#include <cstdlib>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"

// Frees what the engine holds process-wide, as a fixed sequence of 15 traced steps run by one
// call. Most of the work sits behind function pointers collected in this hooks object; a pointer
// left null turns its step into a no-op. Only the number text and the table of created folders are
// released directly here.
EngineShutdownHooks engineShutdownHooks;
StringTable createdDirs;
int createdDirCount = 0;

namespace {
void traceStep(int number, const char* name) {
  // Called before the step it names, so the last number logged is a step that was entered, not one
  // known to have finished.
  if (traceMode) logMessage("[blue] shutdown.%d %s", number, name);
}

void run(void (*step)()) {
  if (step) step();
}

void runWithReason(void (*step)(const char*), const char* reason) {
  if (step) step(reason);
}

void freeTextBuffers() {
  run(engineShutdownHooks.freeCommandBuffers);
  std::free(engine.numberText);
  // With the pointer null, a second pass does not free the same block twice.
  engine.numberText = nullptr;
}

void emptyCreatedDirs() {
  if (createdDirs.numberOfEntries() > 0 && currentToolOptions.verbose >= 1) {
    printWarning("createddirs list has remaining entries:\n");
    createdDirs.dump(0);
  }
  // The reset runs at any verbosity; only the report above depends on verbose.
  createdDirs.resetEntries();
}
}  // namespace

void clearCache(int, const char* reason) { runWithReason(engineShutdownHooks.clearFileCache, reason); }

void freeEngineLists() { run(engineShutdownHooks.freeEngineLists); }

void shutdownEngine() {
  const EngineShutdownHooks& h = engineShutdownHooks;
  traceStep(1, "lists");
  freeEngineLists();
  traceStep(2, "contextdump");
  run(h.freeContextDump);
  traceStep(3, "fileset");
  run(h.freeFileSet);
  traceStep(4, "redirects");
  run(h.resetRedirectMap);
  traceStep(5, "cache");
  clearCache(0, "sd");
  traceStep(6, "connections");
  runWithReason(h.closeConnections, "sd");
  traceStep(7, "parmtokens");
  run(h.deleteParameterTokens);
  traceStep(8, "buffers");
  freeTextBuffers();
  traceStep(9, "chain");
  run(h.freeCommandChain);
  traceStep(10, "contextring");
  run(h.releaseContextRing);
  traceStep(11, "strings");
  run(h.emptyStringTable);
  traceStep(12, "vars");
  run(h.freeAllVars);
  traceStep(13, "createddirs");
  emptyCreatedDirs();
  traceStep(14, "unbuffered");
  run(h.releaseUnbufferedBlock);
  traceStep(15, "sockets");
  run(h.clearTcpSysInit);
  run(h.cleanupSockets);
}
