// fileset/WalkState.h - what the walks of a tool run share beside the option records: the command
// type, the sticky refusal, the reference folder, the selection traces, the list of single files
// and the notes given once. The folder text and the options fill it; a walk reads and updates the
// record its WalkRun is given.
#pragma once

#include <cstdint>

#include "vfs/CoiTable.h"

class Coi;

// Bits of WalkState::referenceMode.
namespace refmode {
constexpr int32_t kAdded = 1;        // take files the reference folder lacks
constexpr int32_t kContent = 2;      // take files whose content differs
constexpr int32_t kTimeOnly = 4;     // take files that differ only in time
}  // namespace refmode

// Bits of WalkState::selectionTrace.
namespace seltrace {
constexpr int32_t kMasks = 1;        // the mask matcher's "file-" and "dir-" lines
constexpr int32_t kSelection = 2;    // the include and exclude lines of the file selection
}  // namespace seltrace

// The modification time a new file is given: its text then reads as not on disk yet.
constexpr int64_t kNewFileTime = 123;
constexpr int kPreviousTargetSize = 4096;

class WalkState {
public:
  WalkState() = default;
  ~WalkState();
  WalkState(const WalkState&) = delete;
  WalkState& operator=(const WalkState&) = delete;

  int32_t commandType = 0;          // command of the running walk; set when a walk starts
  int32_t walkRefused = 0;          // once set, every walk answers 9 at once; the viewer clears it
  int32_t worstFileResult = 0;      // worst result of a file or folder step since its reset (the
                                    // walk's own refusals too)
  Coi* currentFile = nullptr;       // the file execSingleFile works on, or none
  bool allowNewFiles = false;       // a named file without status is taken as "[new file]\r\n"
  int32_t referenceMode = 0;        // refmode bits of "-sincedir" and its variants
  bool referenceByName = false;     // the reference name is the walked name ("-incref")
  bool ignoreTimeDiff = false;      // time differences alone do not count ("-ignoretime")
  int32_t referenceDirsFound = 0;   // reference folders found by the folder step
  int32_t referenceDirsMissing = 0; // reference folders missing at the folder step
  int32_t selectionTrace = 0;       // seltrace bits of "-tracesel", "-tracedir", "-tracefile"
  bool sameOutputWarned = false;    // "same output used twice" was given in this run
  bool strictNotesShown = false;    // the "-nostrict" notes of a command mask were given
  CoiTable fileList;                // single files from the folder text, walked before the trees
  char previousTarget[kPreviousTargetSize] = {}; // the last "-to" target

  // The reference folder of "-sincedir" and its variants (an owned copy), or none.
  const char* referenceDir() const { return referenceFolder_; }
  // Replaces the reference folder with a copy of the text (none clears it). 0, or 9 when the
  // copy cannot be made (reported).
  [[nodiscard]] int setReferenceDir(const char* folder);

  void setCurrentFile(Coi* file) { currentFile = file; }
  void clearCurrentFile() { currentFile = nullptr; }

private:
  char* referenceFolder_ = nullptr;  // owned copy, or none
};

// The engine's walk state: the one the tool engine's folder text and options fill, and that the
// program's walks are given.
extern WalkState walkState;
