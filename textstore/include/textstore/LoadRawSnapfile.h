// textstore/LoadRawSnapfile.h - the fast load of a snapfile written in raw form, and the walk
// callback that lists or deletes cached download files.
#pragma once

#include <cstdint>

class Coi;
class TextStore;
struct LoadViewSink;

// Reads a snapfile written in raw form (",raw," in its header; every record a ":file:" line
// with "size=", the name line and that many bytes) record by record into blocks of the store,
// then finishes the store; every 500 ms the view gets the row "   %ld files, %lu mb" (row 7).
// 0; 9 after a reported failure.
int fastLoadRawSnapfile(TextStore* store, const char* path, const LoadViewSink& view);

// What a walk over the download disk cache with removeCachedFile does and did: the context of
// that file hook.
struct CachedFileWalk {
  bool remove = false;   // delete the files (else list them)
  int32_t files = 0;     // files listed or deleted
  int64_t bytes = 0;     // their bytes
};
// The file hook (WalkSink::file) of that walk, context a CachedFileWalk: lists a cached download
// file ("[blue] %.110s (%ld MB)") or deletes it ("[blue] deleted: %s", "cannot delete: %s");
// with remove a folder other than the cache root is removed ("cannot remove dir: %s"). Counts
// into the CachedFileWalk. 0.
int removeCachedFile(void* context, Coi* file);
