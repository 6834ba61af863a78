// probe/ProbeBench.cpp - kvprobe bench: in-process benchmarks of the engine's hot paths on real
// text. `bench load` times the start-up folder load from the walk's start to a numbered, indexed
// store, several times in one process.
#include "ProbeBench.h"
#include <windows.h>
// The memory counters through kernel32, without the psapi library.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"

namespace {

// Every box is answered YES: a benchmark loads everything it is given.
int answerYes(const char*, const char*, unsigned) { return IDYES; }

double peakMb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.PeakWorkingSetSize) / 1048576.0;
}

// The argument as the program gets it on its command line: quoted when it holds a blank.
std::string commandWord(const char* argument) {
  std::string word = argument;
  return word.find_first_of(" \t") != std::string::npos ? "\"" + word + "\"" : word;
}

int loadUsage() {
  std::fprintf(stderr, "usage: kvprobe bench load [--repeat N] FOLDERTEXT...\n");
  return 1;
}

// Times a whole load: the store emptied, the folder text walked and stored, the store finished.
// The time of the best run, or -1 when the load failed.
int64_t timeOneLoad(const std::string& folderText) {
  textStore.clear();
  LoadViewSink sink;
  char root[1100];
  int64_t start = getTickMs();
  int rc = loadStartupFolderText(sink, folderText.c_str(), false, root, sizeof root);
  int64_t ms = getTickMs() - start;
  if (startupLoadEnds(rc)) return -1;
  return ms;
}

int runBenchLoad(int argc, char** argv) {
  int repeat = 1;
  std::string folderText;
  int words = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
      if (repeat < 1) return loadUsage();
    } else {
      if (words++) folderText += ' ';
      folderText += commandWord(argv[i]);
    }
  }
  if (words == 0) return loadUsage();
  if (setUpProbeStore() != 0) return 9;
  engineNotifications.messageBox = answerYes;
  engine.MessageCallback = onEngineMessage;
  setSnapHeaderFlags(0xFFFF);
  config.safeLoadLimitMb = 1 << 30;  // no load-limit question in the middle of a run

  std::vector<int64_t> times;
  for (int run = 0; run < repeat; ++run) {
    int64_t ms = timeOneLoad(folderText);
    if (ms < 0) {
      std::fprintf(stderr, "bench load: the load failed\n");
      printProbeLog(stderr);
      return 9;
    }
    times.push_back(ms);
  }
  std::vector<int64_t> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  int64_t best = sorted.front();
  int64_t median = sorted[sorted.size() / 2];
  double seconds = static_cast<double>(best > 0 ? best : 1) / 1000.0;
  double mbps = static_cast<double>(textStore.usedTotal) / 1e6 / seconds;
  int64_t lines = textStore.lineCount();
  // Index memory per line: the committed slots of the offsets and the attribute words.
  double perLine = lines > 0 ? static_cast<double>(textStore.lineCapacityTotal) *
                                   (sizeof(uint32_t) + sizeof(uint32_t)) / static_cast<double>(lines)
                             : 0;
  std::printf("load ms=%lld median_ms=%lld mbps=%.1f lines=%lld peak_mb=%.1f bytes_per_line=%.2f\n",
              static_cast<long long>(best), static_cast<long long>(median), mbps,
              static_cast<long long>(lines), peakMb(), perLine);
  return 0;
}

struct BenchCommand {
  const char* name;
  ProbeFunction run;
};
// The benchmarks by name.
const BenchCommand kBenchCommands[] = {
    {"load", runBenchLoad},
    {"find", runBenchFind},
};

int runBench(int argc, char** argv) {
  if (argc >= 2) {
    for (const BenchCommand& c : kBenchCommands) {
      if (std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr,
               "usage: kvprobe bench load [--repeat N] FOLDERTEXT...\n"
               "       kvprobe bench find [--repeat N] [--threads N] --load FOLDERTEXT MASK...\n");
  return 1;
}

const ProbeRegistrar benchCommand({"bench",
                             "load [--repeat N] FOLDERTEXT...: the folder load N times in this "
                             "process; one line \"load ms=BEST median_ms=M mbps=R lines=L peak_mb=P "
                             "bytes_per_line=B\"; find [--repeat N] [--threads N] --load FOLDERTEXT "
                             "MASK...: the search pass and the filtered-view build per mask over a "
                             "store loaded once",
                             runBench});

}  // namespace
