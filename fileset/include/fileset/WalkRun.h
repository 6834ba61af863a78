// fileset/WalkRun.h - one walk and what it carries from its start to its end: the file set it
// walks, the walk state, tool options and command chain it reads and updates, the sink that
// receives what it finds (whose context is the walk's target: a store load, a tool command), the
// counters it adds up, the folders it is in and the stop request it polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "vfs/OfficeText.h"

class Coi;

// The counters passed down the recursion.
struct WalkCounters {
  int32_t files = 0;       // files processed
  int32_t folders = 0;     // folders walked
  int64_t bytes = 0;       // bytes processed
  int64_t spare = 0;       // a spare value for the commands
  int64_t newestTime = 0;  // newest time seen below
};

// The wrap and binary settings a snapshot takes from its caller instead of the tool options: a
// reload reads its text unwrapped, a binary file as extracted text, whatever the options say.
struct SnapSettings {
  int32_t wrapWidth = 0;       // wrap width of snapped lines, 0 none
  int32_t wrapLimit = 80;      // width of the lines of extracted text
  bool rewrap = false;         // every file as extracted text
  bool includeBinary = false;  // binary files as extracted text
};

// What identifies a folder on its volume, so that a link back into the walked path is seen.
struct FolderIdentity {
  bool asked = false;   // the identity was looked up
  bool known = false;   // the lookup succeeded
  uint32_t volume = 0;  // volume serial number
  uint64_t index = 0;   // file index on the volume
};

// A folder of the walked path; its identity is looked up only when a folder link is met, so
// that a walk without links pays nothing for it.
struct WalkPathFolder {
  std::string name;     // the folder's name
  FolderIdentity id;    // its identity once asked
};

// Made by the caller of a walk for the length of the call and handed to every step of it; the
// thread that walks owns it meanwhile. The caller names what the walk reads and updates; all of
// it, and the sink, must outlive the run.
struct WalkRun {
  WalkRun(const WalkSink& walkSink, FileSet& walkedSet, WalkState& walkState,
          ToolOptions& toolOptions, CommandChain& walkChain)
      : sink(walkSink), fileSet(&walkedSet), state(walkState), options(toolOptions),
        chain(walkChain) {}
  WalkRun(const WalkRun&) = delete;
  WalkRun& operator=(const WalkRun&) = delete;

  const WalkSink& sink;              // where the walk hands its results
  FileSet* fileSet;                  // the roots and masks walked, not owned
  WalkState& state;                  // command type, refusal, reference folder, traces, single files
  ToolOptions& options;              // the options the walk selects, counts and snaps by
  CommandChain& chain;               // the file names a chained command hands the walk
  const std::atomic<uint8_t>* stopRequest = &::engine.stopRequest; // polled between files and folders
  WalkCounters counters;             // files, folders and bytes walked, added up
  std::vector<WalkPathFolder> path;  // the folders from the root down to the one being listed
  const SnapSettings* snapSettings = nullptr;  // the caller's; none: the run's tool options
};

// The run's snapshot settings: the caller's, else those of the run's tool options (of the
// current ones without a run).
inline SnapSettings snapSettingsOf(const WalkRun* run) {
  if (run && run->snapSettings) return *run->snapSettings;
  const ToolOptions& o = run ? run->options : currentToolOptions;
  return SnapSettings{o.wrapWidth, o.wrapLimit, o.rewrap != 0, o.includeBinary != 0};
}

// For the length of the scope the office conversion of the file's content shows its pieces to
// the run sink's raw-line function (nowhere without one); the file's receiver before comes back
// afterwards.
class RawLineScope {
public:
  RawLineScope(const WalkRun& run, Coi* file);
  ~RawLineScope();
  RawLineScope(const RawLineScope&) = delete;
  RawLineScope& operator=(const RawLineScope&) = delete;

private:
  Coi* file_;
  RawLineSink sink_;                // the run sink's raw-line function and context
  const RawLineSink* previous_;     // the file's receiver before the scope
};
