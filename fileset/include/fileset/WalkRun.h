// fileset/WalkRun.h - one walk and what it carries from its start to its end: the file set it
// walks, the sink that receives what it finds (whose context is the walk's target: a store load,
// a tool command), the counters it adds up and the stop request it polls.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "fileset/FileSet.h"
#include "fileset/WalkSink.h"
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

// Made by the caller of a walk for the length of the call and handed to every step of it; the
// thread that walks owns it meanwhile. The sink must outlive the run.
struct WalkRun {
  explicit WalkRun(const WalkSink& walkSink) : sink(walkSink) {}
  WalkRun(const WalkRun&) = delete;
  WalkRun& operator=(const WalkRun&) = delete;

  const WalkSink& sink;                                  // where the walk hands its results
  FileSet* fileSet = &::fileSet;                         // the roots and masks walked, not owned
  const std::atomic<uint8_t>* stopRequest = &::stopRequest; // polled between files and folders
  WalkCounters counters;                                 // files, folders and bytes walked, added up
  const SnapSettings* snapSettings = nullptr;            // the caller's; none: the tool options'
};

// The run's snapshot settings: the caller's, else those of the current tool options (also
// without a run).
inline SnapSettings snapSettingsOf(const WalkRun* run) {
  if (run && run->snapSettings) return *run->snapSettings;
  const ToolOptions& o = currentToolOptions;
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
