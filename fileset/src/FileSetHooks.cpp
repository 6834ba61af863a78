// fileset/FileSetHooks.cpp - this library's part in the base library's hooks.
#include "fileset/FileSetHooks.h"

#include "base/RelativePaths.h"
#include "fileset/FileSet.h"

namespace {
int currentRootOfFileSet(const char** root) {
  *root = fileSet.currentRoot(true);
  return 0;
}
}  // namespace

void installFileSetHooks() {
  fileSetRootHook = currentRootOfFileSet;
}
