// fileset/ShutdownSteps.cpp - the file set's steps of the engine shutdown.
#include "fileset/ShutdownSteps.h"

#include "base/Array.h"

#include "fileset/FolderParams.h"
#include "fileset/SnapProducer.h"
#include "fileset/WalkState.h"

void freeEngineLists() {
  grepWords.resetRows();
  binaryExtensions.resetRows();
  fileList.reset();
}

void freeCommandBuffers() {
  (void)setReferenceDir(nullptr);
  clearSnapTargets();
}
