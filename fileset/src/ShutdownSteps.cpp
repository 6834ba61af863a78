// fileset/ShutdownSteps.cpp - the file set's steps of the engine shutdown.
#include "fileset/ShutdownSteps.h"

#include "base/Array.h"

#include "fileset/FolderParams.h"
#include "fileset/SnapProducer.h"
#include "fileset/WalkState.h"

void freeEngineLists() {
  folderParams.grepWords.resetRows();
  folderParams.binaryExtensions.resetRows();
  walkState.fileList.reset();
}

void freeCommandBuffers() {
  (void)walkState.setReferenceDir(nullptr);
  clearSnapTargets();
}
