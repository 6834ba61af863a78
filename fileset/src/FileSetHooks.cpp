// fileset/FileSetHooks.cpp - this library's part in the base library's hooks.
#include "fileset/FileSetHooks.h"

#include "base/EngineGlobals.h"
#include "base/EngineShutdown.h"
#include "base/RelativePaths.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/SnapProducer.h"
#include "fileset/WalkState.h"
#include "vfs/CoiTable.h"

namespace {
void (*earlierEngineLists)() = nullptr;  // a step another library installed before this one

void freeEngineListsStep() {
  grepWords.resetRows();
  binaryExtensions.resetRows();
  fileList.reset();
  if (earlierEngineLists) earlierEngineLists();
}

void freeCommandBuffersStep() {
  (void)setReferenceDir(nullptr);
  clearSnapTargets();
}

int currentRootOfFileSet(const char** root) {
  *root = fileSet.currentRoot(true);
  return 0;
}
}  // namespace

void installFileSetHooks() {
  fileSetRootHook = currentRootOfFileSet;
  engine.chain.collectsText = [] { return commandChain.nextGetsText != 0; };
  engine.chain.addLine = [](const char* text, const char* attributes, int flags) {
    (void)chainAddLine(text, attributes, flags);
  };
  EngineShutdownHooks& h = engineShutdownHooks;
  if (h.freeEngineLists != freeEngineListsStep) {
    earlierEngineLists = h.freeEngineLists;
    h.freeEngineLists = freeEngineListsStep;
  }
  h.freeFileSet = [] { fileSet.freeAll(); };
  h.deleteParameterTokens = deleteParameterTokens;
  h.freeCommandBuffers = freeCommandBuffersStep;
  h.freeCommandChain = [] { commandChain.freeAll(); };
}
