// fileset/TreeWalk.h - the tree walk over the file set: roots, folders in listing order, the
// file selection by masks, size, type, time and reference folder, and the per-file dispatch.
#pragma once

#include <cstdint>

#include "fileset/WalkRun.h"

class Coi;
class CoiTable;
class SortedFileList;

// Command types of the walk.
namespace walkcmd {
constexpr int32_t kMd5Gento = 1;      // md5gento: the digest list of the files
constexpr int32_t kSnapshot = 2;      // the snapshot command
constexpr int32_t kFileHook = 3;      // the per-file hook
constexpr int32_t kDetab = 4;         // detab
constexpr int32_t kEntab = 5;         // entab
constexpr int32_t kSnapTargets = 6;   // the snapfile target list
constexpr int32_t kHttpText7 = 7;     // no command now; a type a download is loaded for
constexpr int32_t kList = 8;          // list
constexpr int32_t kStat = 9;          // stat
constexpr int32_t kTouch = 10;        // touch
constexpr int32_t kFind = 11;         // the find command's folder count
constexpr int32_t kRun = 13;          // the run command
constexpr int32_t kRefSource = 16;    // refs: the reference folder's pass
constexpr int32_t kRefTarget = 17;    // refs: the pass over the files compared with it
constexpr int32_t kDeblank = 18;      // deblank
constexpr int32_t kHexDump = 22;      // hexdump
constexpr int32_t kAlias = 25;        // alias
constexpr int32_t kReplace = 26;      // replace, streamed
constexpr int32_t kReplaceInMemory = 27;  // replace of other lengths, the file in memory
constexpr int32_t kScanTab = 30;      // scantab
constexpr int32_t kFilter = 31;       // filter
constexpr int32_t kPrint = 32;        // print
constexpr int32_t kDelete = 33;       // delete
constexpr int32_t kVersion = 35;      // version
constexpr int32_t kHttpText40 = 40;   // no command now; a type a download is loaded for
constexpr int32_t kListSum = 43;      // listsum
}  // namespace walkcmd

// Every step gets the run it belongs to: its file set, walk state, options, command chain, sink
// and stop request.
// walkAllTrees, then for the snapshot command with a progress hook one final report. The walk's
// files, folders and bytes are added to the run's counters. 0, or 9 when refused or stopped by a
// result.
[[nodiscard]] int walkFileSet(WalkRun& run, int32_t type);
// One report to the run's progress hook (after direct walks).
void reportWalkProgress(WalkRun& run);
// The list of single files, then every root of the run's file set; the counts are added to the
// run's counters. Sets the run state's commandType. 0; 9 when its walkRefused is set or a
// per-file result reached the stop level (which then sets walkRefused).
[[nodiscard]] int walkAllTrees(WalkRun& run, int32_t type);
// Walks single files and folders of a list; explicitly named binary files are snapped.
[[nodiscard]] int walkFileList(WalkRun& run, CoiTable& list, int32_t type, WalkCounters& counters);
// Walks one folder (or a single file given as root) in listing order. 0 or the stopping result.
[[nodiscard]] int execSingleDir(WalkRun& run, Coi* folder, int level, WalkCounters& counters,
                                SortedFileList* list);
// Selects the file and runs the command of the run state's commandType on it: its result; 0
// when not selected.
[[nodiscard]] int execSingleFile(WalkRun& run, Coi* file, int level, WalkCounters& counters);
// The folder step of the command type. 0 or its result.
[[nodiscard]] int execSingleDirItem(WalkRun& run, Coi* folder, int level, WalkCounters& counters,
                                    SortedFileList* list);
// The path equals the file set's current root, ignoring case ("internal 812064" without a root
// text).
bool isWalkRoot(const FileSet& set, const char* path);
// The folder lists nothing but "." and ".." (also when it cannot be listed).
bool isEmptyDir(const char* path);
// Command type 3: the run's file hook's answer, 9 without one.
int execFileHook(WalkRun& run, Coi* file);

constexpr int kExpressionValueSize = 790;  // the buffer of fileExpressionValue

// The value of the expression name for the engine walk state's currentFile: "file.name" its
// name, "file.relname" the part after the last '\' or ':', "file.path" the name up to its last '\', "file.base" the
// relname without its last extension, "file.ext" the text after its last '.' (empty when none).
// At most *outLength - 1 characters (and kExpressionValueSize); *outLength receives the length.
// 0; 9 after "missing outlen parameter for expression output function", "invalid parameters for
// expression output function" or "missing filename data for expression output function".
[[nodiscard]] int fileExpressionValue(const char* name, char* out, int* outLength);
// The console line of a long walk: "%04u %4.4s %4.4s %03u %.*s " (files, action, kind,
// percentage, the last 40 characters of the folder) padded with blanks to column 76 and ended by
// CR, or by LF with "-verbose=2" when the action is neither "scan" nor "----".
void printWalkStatus(unsigned files, const char* action, const char* kind, unsigned percent,
                     const char* folder);
