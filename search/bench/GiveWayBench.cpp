// search/bench/GiveWayBench.cpp - how fast the search of a large store gives way to a key typed
// while it runs: the normal view's search pass and the filtered view's marking pass, each with
// the key arriving at several moments after the start, polled as a view polls. Run by hand:
//   give_way_bench [MEGABYTES=400]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "search/FilterView.h"
#include "search/LineMatcher.h"
#include "search/QueryPreparation.h"
#include "search/SearchPass.h"
#include "search/SearchQuery.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"

namespace {

double nowMs() { return perfSeconds() * 1000.0; }

// The simulated key, which the platform's input seam reports.
struct SimulatedKey {
  double arrivesAt = 0;  // pending from this moment on
  double seenAt = 0;     // when a poll first saw it; 0 not yet
};
SimulatedKey simulatedKey;

bool keyPending() {
  double now = nowMs();
  if (now < simulatedKey.arrivesAt) return false;
  if (simulatedKey.seenAt == 0) simulatedKey.seenAt = now;
  return true;
}

// 250 records of lines of 20..200 characters from a small vocabulary.
void loadStore(int64_t bytes) {
  std::mt19937 random(7);
  const char* words[] = {"alpha", "beta", "gamma", "delta", "return", "int", "value", "the",
                         "of", "text", "store", "line", "{", "}", "x = y + 1;", "// note"};
  const int wordCount = sizeof words / sizeof words[0];
  if (textStore.addSnapLine(kDefaultSnapHeader, true) != 0) return;
  int64_t perRecord = bytes / 250;
  std::string line;
  for (int r = 0; r < 250; ++r) {
    char head[100];
    std::snprintf(head, sizeof head, "C:\\bench\\file%d.txt", r);
    if (textStore.addSnapLine(":file:", true) != 0 || textStore.addSnapLine(head, true) != 0) return;
    for (int64_t used = 0; used < perRecord;) {
      size_t length = 20 + random() % 181;
      line.clear();
      while (line.size() < length) {
        line += words[random() % wordCount];
        line += ' ';
      }
      line.resize(length);
      if (textStore.addSnapLine(line.data(), true, static_cast<int64_t>(line.size())) != 0) return;
      used += static_cast<int64_t>(length) + 1;
    }
    if (textStore.addSnapLine("", true) != 0) return;
  }
  if (textStore.finishLoad() != 0) std::printf("finishLoad failed\n");
}

// The query and the input polling of one pass.
struct PassContext {
  SearchQuery query;
  SearchQuery path;
  FoldTable folds[2];
  MatchContext match;
  int64_t deadline = 0;  // next time input is polled
};

// Polled as a view polls.
bool inputArrived(void* context) { return giveWayToInput(&static_cast<PassContext*>(context)->deadline); }

}  // namespace

int main(int argc, char** argv) {
  int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 400;
  platformSeams.inputPending = keyPending;
  codePage.select(1252);
  utfdec.init(1252, 1252);
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) return 9;
  double t0 = nowMs();
  loadStore(megabytes * 1000000);
  std::printf("store: %d texts, %ld lines, %.1f MB, built in %.1f s\n", textStore.lastBlockIndex(),
              static_cast<long>(textStore.lineCount()), static_cast<double>(textStore.usedTotal) / 1e6,
              (nowMs() - t0) / 1000.0);

  static PassContext pass;
  // A typed word without hits whose letters most lines hold: the signature prefilter passes
  // nearly every line on to the matcher.
  copyString(pass.query.maskText, "hello", SearchQuery::kMaskChars);
  SearchSwitches switches;
  static char work[kParseBufferChars + 1];
  prepareSearchQueries(switches, pass.query.maskText, &pass.query, "", &pass.path, &pass.folds[0],
                       &pass.folds[1], work, nullptr, nullptr);
  SearchPassSink passSink;
  passSink.context = &pass;
  static FilterView filter;
  if (filter.buildSelectionMap(textStore, "", nullptr, nullptr, nullptr) != 0 ||
      filter.openRows(FilterView::capacityFor(textStore.lineCount())) != 0)
    return 9;
  filter.mode = 1;
  FilterMarkSink markSink;
  markSink.query = &pass.query;
  markSink.fold = &pass.folds[0];
  markSink.match = &pass.match;
  markSink.pollAbort = inputArrived;
  markSink.context = &pass;

  double passMs = 0;
  {
    simulatedKey.arrivesAt = 1e300;
    double start = nowMs();
    runSearchPass(textStore, pass.query, pass.folds[0], pass.match, passSink);
    passMs = nowMs() - start;
    std::printf("whole pass without a key: %.1f ms\n", passMs);
  }
  passSink.giveWay = inputArrived;
  const double offsets[] = {1, 10, 25, 49, 51, 60, 75, 99, 101, 137, 250, 500};
  for (int kind = 0; kind < 2; ++kind) {
    double worst = 0, sum = 0;
    int runs = 0;
    std::printf("%s\n", kind == 0 ? "search pass (normal view):" : "filtered view build:");
    for (double offset : offsets) {
      if (offset > passMs) continue;
      simulatedKey.seenAt = 0;
      double start = nowMs();
      simulatedKey.arrivesAt = start + offset;
      pass.deadline = getTickMs() + kGiveWayPollMs;
      bool aborted = true;
      if (kind == 0) {
        runSearchPass(textStore, pass.query, pass.folds[0], pass.match, passSink);
      } else {
        filter.clearFlags();
        aborted = filter.markLines(textStore, textStore.lineCount(), true, markSink, nullptr,
                                   nullptr) == FilterView::kGaveWay;
      }
      double end = nowMs();
      double latency = end - simulatedKey.arrivesAt;
      if (latency > worst) worst = latency;
      sum += latency;
      ++runs;
      std::printf("  key at %5.0f ms: gave way after %5.1f ms (seen %5.1f ms after it)%s\n", offset,
                  latency, simulatedKey.seenAt > 0 ? simulatedKey.seenAt - simulatedKey.arrivesAt : -1.0,
                  kind == 1 && !aborted ? "  [not aborted]" : "");
    }
    std::printf("  worst: %.1f ms, mean %.1f ms\n", worst, runs ? sum / runs : 0.0);
  }
  return 0;
}
