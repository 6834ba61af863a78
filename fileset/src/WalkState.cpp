// fileset/WalkState.cpp - the state the walks of a tool run share.
#include "fileset/WalkState.h"

#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"

// Holds the one shared walk state, which owns a heap copy of its reference folder.
WalkState walkState;

WalkState::~WalkState() { std::free(referenceFolder_); }

int WalkState::setReferenceDir(const char* folder) {
  char* copy = nullptr;
  if (folder) {
    size_t length = std::strlen(folder);
    copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return printError("out of memory: %s\n", folder) + 9;
    std::memcpy(copy, folder, length + 1);
  }
  // Freed only once the copy exists, so a failed allocation keeps the old folder; a null argument
  // just clears it.
  std::free(referenceFolder_);
  referenceFolder_ = copy;
  return 0;
}
