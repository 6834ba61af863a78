// probe/ProbeBenchFind.cpp - kvprobe bench find: a folder text loaded once as the program loads
// it at start-up, then per mask the search pass and the filtered-view build timed in-process.
//   find ms=BEST median_ms=M mbps=R hits=H filter_ms=F MASK
#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeBench.h"
#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchOptions.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "search/FilterView.h"
#include "search/LineMatcher.h"
#include "search/QueryPreparation.h"
#include "search/SearchPass.h"
#include "search/SearchQuery.h"
#include "fileset/FileSet.h"
#include "textstore/BusyState.h"
#include "textstore/FoldTable.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"

namespace {

// The parsed masks of one bench; too large for the stack.
struct BenchQueries {
  SearchQuery find;
  SearchQuery path;
  // The first table belongs to the find mask and the second to the path mask, in the order
  // prepareSearchQueries takes them.
  FoldTable folds[2];
  char work[kParseBufferChars + 1];
};
BenchQueries queries;

// Answers any message box with NO, so that the bench never waits for a user.
int answerNo(const char*, const char*, unsigned) { return IDNO; }

// The pass as a view runs it: a hit counted, the clock read at every give-way question.
struct PassCount {
  uint32_t hits = 0;
  int64_t deadline = 0;
};
void countHit(void* context, int64_t, uint32_t) { ++static_cast<PassCount*>(context)->hits; }
// Never ends the pass, but does the clock work of a real view so that its cost is in the measured
// time. The deadline starts at 0, so the first question moves it to 50 ms ahead, and later ones
// move it only once that time has passed.
bool neverGiveWay(void* context) {
  auto* pass = static_cast<PassCount*>(context);
  int64_t now = getTickMs();
  if (now >= pass->deadline) pass->deadline = now + 50;
  return false;
}
bool filterNeverGivesWay(void*) {
  (void)getTickMs();
  return false;
}

// The start-up folder load of the program, without a view.
int loadFolderText(const std::string& folderText, bool folder) {
  LoadViewSink sink;
  // The load runs with busyKind at 1. The earlier value is put back whether or not the load
  // succeeds.
  int previous = busyKind;
  busyKind = 1;
  char root[FileSet::kNameMax + 1];
  int rc = loadStartupFolderText(sink, folderText.c_str(), folder, root, sizeof root);
  // The root is applied only when the load did not fail, as root is filled by that call.
  if (!startupLoadEnds(rc)) applyStartupFolderRoot(root);
  busyKind = previous;
  return startupLoadEnds(rc) ? 9 : 0;
}

int usage() {
  std::fprintf(stderr, "usage: kvprobe bench find [--repeat N] [--threads N] --load FOLDERTEXT MASK...\n");
  return 1;
}

}  // namespace

// Loads the store once, then for each mask times the search pass and the filter build in turn. All
// runs share the store, the filter and the global queries, so only the mask changes between result
// lines.
int runBenchFind(int argc, char** argv) {
  int repeat = 5;
  std::string folderText;
  const char* lastLoadWord = nullptr;
  std::vector<const char*> masks;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option needs a word after it. As the last argument, "--repeat" falls through to the masks
    // and is searched for as text.
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
    } else if (a == "--threads" && i + 1 < argc) {
      setSearchThreads(std::atoi(argv[++i]));
    } else if (a == "--load" && i + 1 < argc) {
      lastLoadWord = argv[++i];
      if (!folderText.empty()) folderText += ' ';
      // Several --load words join into one folder text. A word with a blank is quoted so that it
      // stays one word when the text is parsed.
      folderText += std::strchr(lastLoadWord, ' ') ? "\"" + std::string(lastLoadWord) + "\"" : lastLoadWord;
    } else {
      masks.push_back(argv[i]);
    }
  }
  // atoi gives 0 for text that is not a number, so a mistyped repeat count ends here too, before
  // the store is set up.
  if (repeat < 1 || !lastLoadWord || masks.empty()) return usage();

  if (setUpProbeStore() != 0) return 9;
  engineNotifications.messageBox = answerNo;
  engine.MessageCallback = onEngineMessage;
  setSnapHeaderFlags(0xFFFF);
  config.safeLoadLimitMb = 1 << 20;  // no load-limit question
  // Only the last --load word is tested, so it must name an existing file or folder, and options
  // have to come before it.
  DWORD attributes = GetFileAttributesA(lastLoadWord);
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (attributes == INVALID_FILE_ATTRIBUTES || loadFolderText(folderText, folder) != 0) {
    std::fprintf(stderr, "cannot load: %s\n", folderText.c_str());
    printProbeLog();
    return 9;
  }

  SearchSwitches switches = probeSearchSwitches(ProbeSearchOptions{});
  queries.find.caseSensitive = switches.caseSensitive ? 1 : 0;
  FilterView filter;
  if (filter.openFor(textStore.lineCount(), textStore.blockCount() > 2, textStore.nameOnPrefixLine) != 0)
    return 9;
  filter.mode = 1;
  // The selection map covers the whole store and no mask, so it is built once, outside the timed
  // part.
  if (filter.buildSelectionMap(textStore, "", nullptr, nullptr, nullptr) != 0) return 9;
  double megabytes = static_cast<double>(textStore.usedTotal) / 1e6;

  std::string out;
  for (const char* mask : masks) {
    copyString(queries.find.maskText, mask, sizeof queries.find.maskText);
    prepareSearchQueries(switches, queries.find.maskText, &queries.find, "", &queries.path,
                         &queries.folds[0], &queries.folds[1], queries.work, nullptr, nullptr);
    std::vector<double> times;
    uint32_t hits = 0;
    double bestFilter = 0;
    for (int r = 0; r < repeat; ++r) {
      // A fresh count for each run keeps hits the number of one pass, not a sum over the repeats.
      PassCount pass;
      SearchPassSink sink;
      sink.hit = countHit;
      sink.giveWay = neverGiveWay;
      sink.context = &pass;
      MatchContext match;
      match.sequenceMode = switches.sequence;
      double start = perfSeconds();
      runSearchPass(textStore, queries.find, queries.folds[0], match, sink);
      times.push_back((perfSeconds() - start) * 1000.0);
      hits = pass.hits;

      FilterBuildSink build;
      build.mark.query = &queries.find;
      build.mark.fold = &queries.folds[0];
      // The filter build gets the same match context that the search pass has just used, so the
      // pass has to come first.
      build.mark.match = &match;
      build.mark.pollAbort = filterNeverGivesWay;
      FilterBuildRequest request;
      // 600 by 15 gives the build a view of 40 rows.
      request.viewHeight = 600;
      request.rowHeight = 15;
      start = perfSeconds();
      (void)filter.build(textStore, request, build, nullptr);
      double filterMs = (perfSeconds() - start) * 1000.0;
      // bestFilter starts at 0, which no time could beat, so the first run sets it without a
      // comparison.
      if (r == 0 || filterMs < bestFilter) bestFilter = filterMs;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double best = sorted.front();
    // With an even count this is the upper of the two middle times: 4 runs take index 2, the third
    // fastest.
    double median = sorted[sorted.size() / 2];
    char line[600];
    // The best time is in milliseconds, hence the factor 1000: 50 MB in 25 ms gives 2000 MB per
    // second. A best time of 0 prints 0 instead of dividing by it.
    std::snprintf(line, sizeof line, "find ms=%.1f median_ms=%.1f mbps=%.0f hits=%" PRIu32 " filter_ms=%.1f %s\n",
                  best, median, best > 0 ? megabytes * 1000.0 / best : 0.0, hits, bestFilter, mask);
    out += line;
  }
  // The lines are written together after the last mask, so no console output falls between timed
  // runs.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
