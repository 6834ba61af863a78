// fileset/WalkState.h - the tree walk's process-wide state beside the option records: the
// command type, the sticky refusal, the reference folder, the selection traces and the list of
// single files.
#pragma once

#include <cstdint>

class Coi;
#include "vfs/CoiTable.h"

// Bits of referenceMode.
namespace refmode {
constexpr int32_t kAdded = 1;        // take files the reference folder lacks
constexpr int32_t kContent = 2;      // take files whose content differs
constexpr int32_t kTimeOnly = 4;     // take files that differ only in time
}  // namespace refmode

// Bits of selectionTrace.
namespace seltrace {
constexpr int32_t kMasks = 1;        // the mask matcher's "file-" and "dir-" lines
constexpr int32_t kSelection = 2;    // the include and exclude lines of the file selection
}  // namespace seltrace

extern int32_t commandType;          // command of the running walk; set when a walk starts
extern int32_t walkRefused;          // once set, every walk answers 9 at once; the viewer clears it
extern int32_t worstFileResult;      // worst result of a file or folder step (the walk's own refusals too) since its reset
extern Coi* currentFile;             // the file execSingleFile works on, or none
extern bool allowNewFiles;           // a named file without status is taken as "[new file]\r\n"
// The modification time such a new file is given: its text then reads as not on disk yet.
constexpr int64_t kNewFileTime = 123;
extern int32_t referenceMode;        // refmode bits of "-sincedir" and its variants
extern bool referenceByName;         // the reference name is the walked name ("-incref")
extern bool ignoreTimeDiff;          // time differences alone do not count ("-ignoretime")
extern int32_t referenceDirsFound;   // reference folders found by the folder step
extern int32_t referenceDirsMissing; // reference folders missing at the folder step
extern int32_t selectionTrace;       // seltrace bits of "-tracesel", "-tracedir", "-tracefile"
extern bool sameOutputWarned;        // "same output used twice" was given in this run
extern CoiTable fileList;            // single files from the folder text, walked before the trees

constexpr int kPreviousTargetSize = 4096;
extern char previousTarget[kPreviousTargetSize]; // the last "-to" target

// The reference folder of "-sincedir" and its variants (an owned copy), or none.
const char* referenceDir();
// Replaces the reference folder with a copy of the text (none clears it). 0, or 9 when the
// copy cannot be made (reported).
[[nodiscard]] int setReferenceDir(const char* folder);

void setCurrentFile(Coi* file);
void clearCurrentFile();
