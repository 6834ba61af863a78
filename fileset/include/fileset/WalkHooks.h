// fileset/WalkHooks.h - the hook slots through which a walk hands its stream, its progress and,
// in fast-load mode, whole files to the loader that installed them.
#pragma once

#include <cstdint>

class Coi;

// One piece of the snap stream: length 0 means up to the NUL; addLineEnd asks for the line end.
// The text is not kept after the call. 0 goes on; non-zero ends the current file.
using SnapOutputHook = int (*)(const char* text, int length, bool addLineEnd);
// Progress: the file being snapped (none for the final report), files, lines, megabytes, skipped
// binary files and the text of their last extensions. 0 goes on; non-zero ends the current file.
using ProgressHook = int (*)(Coi* file, uint32_t files, uint32_t lines, uint32_t megabytes,
                             uint32_t skipped, const char* extensions);
// Reads a whole text file itself and gives its line and byte counts; its answer is the file's.
using ContentHook = int (*)(const char* name, int32_t* lines, int64_t* bytes);
// Non-zero: the named file is not snapped.
using AcceptHook = int (*)(const char* name);
// The per-file result of command type 3.
using FileHook = int (*)(Coi* file);

// Empty slots are not installed. The office text converter's rawLineHook lives in vfs.
extern SnapOutputHook snapOutputHook;
extern ProgressHook progressHook;
extern ContentHook contentHook;
extern AcceptHook acceptHook;
extern FileHook fileHook;
extern bool copySnapfiles;  // an existing snapfile is copied into the stream instead of skipped

// Empties every slot and clears copySnapfiles.
void resetWalkHooks();
