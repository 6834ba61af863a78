// toolcmds/bench/ReplaceBench.cpp - replace over a 50 MB file, streamed in place and through
// memory: milliseconds per run and megabytes per second. Run by hand:
//   tools/wine-run.sh build/wineprefix build/toolcmds/replace_bench.exe [FOLDER]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "toolcmds/CommandFront.h"

namespace {
constexpr int64_t kSize = 50 * 1000 * 1000;

// Writes whole blocks of 1 MiB until kSize is reached, so the file has 48 blocks or 50,331,648
// bytes, a little more than kSize.
bool writeSource(const std::string& name, int hitEvery) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  std::vector<char> block(1 << 20);
  // The fixed seed gives every case the same filler, so the times can be compared.
  uint32_t seed = 12345;
  int64_t written = 0;
  while (written < kSize) {
    for (size_t i = 0; i < block.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      // The high bits pick one of 11 characters, never the terminating NUL. The filler has no "n"
      // or "l", so even the case-folded run finds only the planted hits.
      block[i] = "abcdefgh .\n"[(seed >> 16) % 11];
    }
    // A step of 1 << 20 plants one hit per block, 48 in the file; a step of 1024 plants 1024 per
    // block, 49,152 in all.
    for (size_t i = 0; i + 6 < block.size(); i += hitEvery) std::memcpy(block.data() + i, "NEEDLE", 6);
    std::fwrite(block.data(), 1, block.size(), f);
    written += static_cast<int64_t>(block.size());
  }
  return std::fclose(f) == 0;
}

// The arguments are taken by value because argv needs writable text that lives until the command
// returns. A failed run is reported, but its time is still returned.
int64_t timeRun(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int64_t start = getTickMs();
  int rc = runToolCommand(static_cast<int>(argv.size()), argv.data());
  int64_t elapsed = getTickMs() - start;
  if (rc != 0) std::fprintf(stderr, "run failed: %d\n", rc);
  return elapsed;
}
}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  std::string name = folder + "\\zz-replace-bench.dat";
  struct Case {
    const char* label;
    int hitEvery;                    // bytes between hits
    std::vector<std::string> args;   // the command without the file
  } cases[] = {
      {"streamed, equal lengths, few hits", 1 << 20, {"replace", "-quiet", "-case", "/NEEDLE/PINPIN/"}},
      {"streamed, equal lengths, hit per 1 KB", 1024, {"replace", "-quiet", "-case", "/NEEDLE/PINPIN/"}},
      {"in memory, equal lengths, hit per 1 KB", 1024, {"replace", "-quiet", "-case", "-inmem", "/NEEDLE/PINPIN/"}},
      {"in memory, shrinking, hit per 1 KB", 1024, {"replace", "-quiet", "-case", "/NEEDLE/PIN/"}},
      {"in memory, growing, hit per 1 KB", 1024, {"replace", "-quiet", "-case", "/NEEDLE/NEEDLES-AND-PINS/"}},
      {"streamed, case folded, hit per 1 KB", 1024, {"replace", "-quiet", "/NEEDLE/PINPIN/"}},
      {"streamed -sim, hit per 1 KB", 1024, {"replace", "-quiet", "-case", "-sim", "/NEEDLE/PINPIN/"}},
  };
  for (Case& c : cases) {
    // The source is written anew for each case, since the run before has already replaced its
    // hits.
    if (!writeSource(name, c.hitEvery)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 9;
    }
    c.args.push_back(name);
    int64_t ms = timeRun(c.args);
    // Bytes / 1000 / ms equals MB per second: 50,000,000 bytes in 500 ms give 100.0. A run of 0 ms
    // prints 0.0 instead of dividing by zero.
    std::printf("%-42s %6lld ms  %6.1f MB/s\n", c.label, static_cast<long long>(ms),
                ms > 0 ? kSize / 1000.0 / ms : 0.0);
  }
  std::remove(name.c_str());
  return 0;
}
