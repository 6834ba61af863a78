// textstore/LoadThreads.h - the loader workers: the file loader of the load commands and the folder
// walk of the start-up load, each run on a thread of its own while the user-interface thread
// waits and keeps the windows alive.
#pragma once

#include <atomic>
#include <cstdint>

#include "fileset/WalkRun.h"

class StringTable;
class TextStore;
struct LoadViewSink;
struct StoreLoad;

// The parameters and results of the worker of one load (StoreLoad::job).
struct LoaderJob {
  static constexpr int kPathSize = 562;

  char fileLoaderPath[kPathSize] = {};       // the single path (without a list)
  StringTable* fileLoaderList = nullptr;     // the paths of a multi-selection, or none
  bool fileLoaderAppend = false;             // the load appends
  int32_t fileLoaderResult = 0;              // the file loader's result
  int32_t dirWalkType = 2;                   // command type given to walkFileSet
  int32_t dirWalkResult = 0;                 // the walk's result
  WalkCounters dirWalkCounters;              // what the walk counted: files, folders, bytes
  // The folder root or first file of a fresh load: the user-interface thread makes it the
  // workspace path and bookmark base after the worker has ended (the worker writes no
  // configuration). Empty when none.
  char workspaceRoot[kPathSize] = {};
};

// The process's loader worker: one load at a time. A worker owns the text store, the file set,
// the engine caches and the load it is given while its running flag is set; it writes its
// results into the load's job before it clears the flag (release), the user-interface thread
// reads them only after it has seen the flag clear (acquire).
struct LoaderWorker {
  static constexpr int kPathSize = LoaderJob::kPathSize;  // the longest path a load names

  std::atomic<bool> fileLoaderRunning{false}; // the file loader (or the source check) runs
  std::atomic<bool> dirWalkRunning{false};   // the start-up walk (or the start-up probe) runs
  std::atomic<int32_t> spinnerTick{0};       // counted up by every repaint of the wait loop
  std::atomic<uint32_t> userInterfaceThread{0}; // the thread that may show user interface
};
extern LoaderWorker loaderWorker;

// Either worker runs.
bool loaderThreadActive();

// Prepares the store for a load command: TextStore::loadBegin, then for a fresh load the header
// state 1 (the caller empties the store with everything that refers to its texts); otherwise
// (an append, or a load that loads nothing) "load: append text" for an append, the address index
// freed and the header state 2.
void beginStoreLoad(StoreLoad* load, TextStore* store, bool fresh, bool append);
// Ends a load command: takes the load's sink out, finishes the store (a failure turns a result
// of 0 into 9), logs the load summary when something was loaded (summary), clears the memory
// file cache ("lr") and makes the worker's root the workspace (applyWorkspaceRoot). The result.
int endStoreLoad(StoreLoad* load, TextStore* store, int result, bool summary);
// After an append that added texts (the store held blocksBefore of them before it): the line a
// view moves to, 3 lines above the first line of the first added text. It may lie before the
// store's first line; the view clamps it to its lines.
int64_t appendTopLine(TextStore* store, int blocksBefore);

// True when a load brought no text: the store holds as many texts as before it, or, after a
// fresh load (which starts from an empty store), only the intro text that finishing the empty
// store put in.
bool loadBroughtNoText(TextStore& store, int blocksBefore, bool fresh);
// The report of a load that brought no text: kNoTextLoaded for the view's message line (or the
// log), then logNoTextLoaded's "[note] directory empty, or contains binary files:" and
// "[blue] " with the path in the log.
extern const char* const kNoTextLoaded;
void logNoTextLoaded(const char* path);

// Before a fresh load empties the store: the single path, or at least one path of the list, is
// there. A network path is read into the memory file cache on a worker thread (the load then
// takes it from there); a local one must exist. 0 when so; else 9 with the first missing path
// in missing ("cannot load: ..." logged), and nothing is loaded.
int checkLoadSources(const LoadViewSink& view, const char* path, StringTable* list, char* missing,
                     int missingSize);
// Runs the file loader for the load (its sink receives the stream) on a new thread and waits
// for it (the load's view dispatches messages every 500 ms and repaints every 250 ms; the
// load-limit question is answered here); afterwards the view is told that the worker ended.
// Without a thread the work runs here. Returns the worker's result.
int runFileLoaderThreaded(StoreLoad& load, const char* path, StringTable* list, bool append);
// The file loader for the load: every path of the list (or the single path), a folder walked
// through the file set, a file snapped. 0; 1 stopped ("[note] file collection aborted"); 9 or
// the failing path's result.
int fileLoaderWork(StoreLoad& load);
// Runs walkFileSet with the command type and the load's sink on a new thread and waits like
// runFileLoaderThreaded (without the Escape wait). What the walk counted goes to counters (none
// allowed). Returns the walk's result.
int runDirWalkThreaded(StoreLoad& load, int32_t type, WalkCounters* counters);

// Runs work(context) on a new thread and waits like runDirWalkThreaded: the start-up's first
// look at a network argument reads it from its server, and the view stays alive meanwhile, so
// that Escape or the stop button can stop the read. Without a thread the work runs here.
void runStartupProbeThreaded(const LoadViewSink& view, void (*work)(void* context), void* context);

// The configured folder mask (blank-separated words) in the engine's form: words joined by one
// blank, "*" in front of every word without a leading "!". 0; 9 with "sub dir mask is too
// long" when a word does not fit with 10 characters to spare.
int toEngineDirMask(const char* mask, char* out, int outSize);
// The folder text a load hands the engine: "-dir \"PATH\" [MASK] [-file FILEMASK]", the path
// always one quoted token ("." when empty). 0; 9 with "path contains a double quote" for a path
// holding '"' (it could otherwise end the token and become options), or when the text does not
// fit (cut at outSize - 1, at most 1,990 characters).
int buildFolderText(const char* path, const char* dirMask, const char* fileMask, char* out,
                    int outSize);
// The path exists and is not a folder.
bool isPlainFile(const char* path);
// Makes the load's workspace root the workspace path and the bookmark base (the bookmark
// folder "zz-bookmarks" when none is configured); on the user-interface thread after a load.
void applyWorkspaceRoot(LoaderJob& job);
