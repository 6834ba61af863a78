// fileset/WalkSink.h - where a walk hands its snap stream, its progress, the converter's raw
// pieces, whole files in fast-load mode and the steps of a tool command: one record of functions
// and the context they are called with, given to a walk in its WalkRun.
#pragma once

#include <cstdint>

class Coi;
class SortedFileList;
struct WalkCounters;

constexpr int kWalkCommandTypes = 64;  // command types 0..63
constexpr int kSinkOwnTypes = 50;      // types 50..63 belong to the sink: it gets their folder items

// Every function gets the sink's context first; a function left empty is not called (the walk
// then does what it does without a receiver: the snap stream goes to the engine's own snap
// output file, progress to the console status).
struct WalkSink {
  void* context = nullptr;  // handed to every function, not owned

  // One piece of the snap stream: length 0 means up to the NUL; addLineEnd asks for the line
  // end. The text is not kept after the call. 0 goes on; non-zero ends the current file.
  int (*snapOutput)(void* context, const char* text, int length, bool addLineEnd) = nullptr;
  // Progress: the file being snapped (none for the final report), files, lines, megabytes,
  // skipped binary files and the text of their last extensions. 0 goes on; non-zero ends the
  // current file.
  int (*progress)(void* context, Coi* file, uint32_t files, uint32_t lines, uint32_t megabytes,
                  uint32_t skipped, const char* extensions) = nullptr;
  // Takes over the content of a text file, after its record's header and name are known and
  // before the stream opens it: reads it itself (also later, on a thread of its own) and stores
  // what the snap stream would give. *lines and *bytes: what it has read by its answer, for the
  // walk's counts (a reader that ends later adds its counts itself). *taken false: nothing was
  // read and the stream goes on as without it. Its answer is the file's.
  int (*content)(void* context, Coi* file, const char* header, const char* name, int32_t* lines,
                 int64_t* bytes, bool* taken) = nullptr;
  // Non-zero: the named file is not snapped.
  int (*accept)(void* context, const char* name) = nullptr;
  // The per-file result of command type 3; without one every file answers 9.
  int (*file)(void* context, Coi* file) = nullptr;
  // Pieces of the text the office converter measures and writes, for a loading display; the
  // answer is not used.
  int (*rawLine)(void* context, const char* text, int length) = nullptr;
  // The tool command that runs the walk: the per-file step of command types other than 2
  // (snapshot), 3 (the per-file hook above) and 6 (snapfile targets), which this library does
  // itself: the file, its "-to" / "-tomake" target (none without one), the level and the walk's
  // counters; its per-file result. Without one every file answers 0.
  int (*fileCommand)(void* context, Coi* file, const char* target, int level,
                     WalkCounters& counters) = nullptr;
  // The folder step of the command: the folder, the level, the counters and the folder's list.
  // Without one it answers 0.
  int (*folderCommand)(void* context, Coi* folder, int level, WalkCounters& counters,
                       SortedFileList* list) = nullptr;
  bool copySnapfiles = false;  // an existing snapfile is copied into the stream instead of skipped
};
