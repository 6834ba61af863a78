// fileset/bench/WalkBench.cpp - times a snapshot walk over a folder text: the snap output hook
// only counts bytes, so the figures are those of the walk and the producer alone.
#include <windows.h>
#include <psapi.h>

#include <cinttypes>
#include <cstring>
#include <cstdio>
#include <string>

#include "base/CaseMap.h"
#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/Progress.h"
#include "fileset/FolderParams.h"
#include "base/ToolOptions.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"

namespace {
// What the sink received: its context.
struct StreamCount {
  int64_t bytes = 0;   // bytes, line ends included
  int64_t pieces = 0;  // pieces
};

int countPiece(void* context, const char* text, int length, bool addLineEnd) {
  StreamCount& count = *static_cast<StreamCount*>(context);
  count.bytes += length > 0 ? length : static_cast<int64_t>(std::strlen(text));
  if (addLineEnd) ++count.bytes;
  ++count.pieces;
  return 0;
}

int quietProgress(void*, Coi*, uint32_t, uint32_t, uint32_t, uint32_t, const char*) { return 0; }

size_t peakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: walk_bench FOLDERTEXT...\n");
    return 1;
  }
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  initCharsetTables();
  // The viewer has no console to poll for Escape; neither does the timed walk.
  platformSeams.consoleKey = [](int) { return -1; };
  setSnapHeaderFlags(0xFFFF);
  resetWalkInput();
  resetScanStat();
  if (processFlatDirParms(nullptr, text.c_str(), 1) != 0) return 9;
  StreamCount count;
  WalkSink sink;
  sink.context = &count;
  sink.snapOutput = countPiece;
  sink.progress = quietProgress;
  WalkRun run(sink, fileSet, walkState, currentToolOptions, commandChain);
  int64_t start = perfCounter();
  int rc = walkFileSet(run, walkcmd::kSnapshot);
  int32_t folders = run.counters.folders;
  int64_t ms = perfElapsedMs(start);
  double seconds = static_cast<double>(ms) / 1000.0;
  std::printf("walk: rc=%d files=%d folders=%d lines=%d stream=%" PRId64 " bytes pieces=%" PRId64
              " ms=%" PRId64 " MB/s=%.1f files/s=%.0f peak=%zu KB\n",
              rc, scanStat.numberOfFiles(), folders, currentToolOptions.snapLines, count.bytes,
              count.pieces, ms, static_cast<double>(currentToolOptions.bytesDone) / 1e6 / seconds,
              scanStat.numberOfFiles() / seconds, peakWorkingSet() / 1024);
  return rc;
}
