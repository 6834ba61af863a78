// view/bench/GiveWayBench.cpp - how fast the search of a large store gives way to a key typed
// while it runs: the normal view's search pass and the filtered view's build, each with the key
// arriving at several moments after the start. Run by hand:
//   give_way_bench [MEGABYTES=400]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"
#include "view/View.h"
#include "view/ViewFilter.h"
#include "view/ViewSeams.h"

namespace {

double nowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The simulated key: pending from this moment on.
double keyArrivesAt = 0;
double keySeenAt = 0;
bool keyPending() {
  double now = nowMs();
  if (now < keyArrivesAt) return false;
  if (keySeenAt == 0) keySeenAt = now;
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

}  // namespace

int main(int argc, char** argv) {
  int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 400;
  codePage.select(1252);
  utfdec.init(1252, 1252);
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) return 9;
  double t0 = nowMs();
  loadStore(megabytes * 1000000);
  std::printf("store: %d texts, %ld lines, %.1f MB, built in %.1f s\n", textStore.lastBlockIndex(),
              static_cast<long>(textStore.lineCount()), static_cast<double>(textStore.usedTotal) / 1e6,
              (nowMs() - t0) / 1000.0);

  platformSeams.inputPending = keyPending;
  static View view;
  view.store = &textStore;
  view.setStoreInfo(true, false);
  // A typed word without hits whose letters most lines hold: the signature prefilter passes
  // nearly every line on to the matcher.
  copyString(view.state.findQuery.maskText, "hello", SearchQuery::kMaskChars);
  view.prepareQueries(false);

  double passMs = 0;
  {
    keyArrivesAt = 1e300;
    double start = nowMs();
    view.searchPass(true);
    passMs = nowMs() - start;
    std::printf("whole pass without a key: %.1f ms\n", passMs);
  }
  const double offsets[] = {1, 10, 25, 49, 51, 60, 75, 99, 101, 137, 250, 500};
  for (int kind = 0; kind < 2; ++kind) {
    double worst = 0, sum = 0;
    int runs = 0;
    std::printf("%s\n", kind == 0 ? "search pass (normal view):" : "filtered view build:");
    for (double offset : offsets) {
      if (offset > passMs) continue;
      keySeenAt = 0;
      double start = nowMs();
      keyArrivesAt = start + offset;
      int result = 0;
      if (kind == 0) {
        view.searchPass(false);
      } else {
        if (view.filterMode(false) == 0) view.openFilter(1, true);
        result = fvupdate(&view, true, false, 0);
      }
      double end = nowMs();
      double latency = end - keyArrivesAt;
      if (latency > worst) worst = latency;
      sum += latency;
      ++runs;
      std::printf("  key at %5.0f ms: gave way after %5.1f ms (seen %5.1f ms after it)%s\n", offset,
                  latency, keySeenAt > 0 ? keySeenAt - keyArrivesAt : -1.0,
                  kind == 1 && result != 1 ? "  [not aborted]" : "");
    }
    std::printf("  worst: %.1f ms, mean %.1f ms\n", worst, runs ? sum / runs : 0.0);
  }
  return 0;
}
