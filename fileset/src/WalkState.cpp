// fileset/WalkState.cpp - the tree walk's process-wide state.
#include "fileset/WalkState.h"

#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"
#include "vfs/CoiTable.h"

int32_t commandType = 0;
int32_t walkRefused = 0;
int32_t worstFileResult = 0;
Coi* currentFile = nullptr;
bool allowNewFiles = false;
int32_t referenceMode = 0;
bool referenceByName = false;
bool ignoreTimeDiff = false;
int32_t referenceDirsFound = 0;
int32_t referenceDirsMissing = 0;
int32_t selectionTrace = 0;
bool sameOutputWarned = false;
CoiTable fileList;
char previousTarget[kPreviousTargetSize] = {};

namespace {
char* referenceFolder = nullptr;  // owned copy, or none
}  // namespace

const char* referenceDir() { return referenceFolder; }

int setReferenceDir(const char* folder) {
  char* copy = nullptr;
  if (folder) {
    size_t length = std::strlen(folder);
    copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return printError("out of memory: %s\n", folder) + 9;
    std::memcpy(copy, folder, length + 1);
  }
  std::free(referenceFolder);
  referenceFolder = copy;
  return 0;
}

void setCurrentFile(Coi* file) { currentFile = file; }
void clearCurrentFile() { currentFile = nullptr; }
