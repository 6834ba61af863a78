// textstore/bench/TextStoreBench.cpp - fills the text store from a generated snap stream and
// reports intake speed, memory per stored line and the cost of global line lookups.
//   textstore_bench [MEGABYTES=500] [--noutf8]
#include <windows.h>
#include <psapi.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "config/KNConfig.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"

namespace {
double nowSeconds() { return perfSeconds(); }

size_t peakBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakPagefileUsage;
}

// The stream as the walk emits it: a header, then records of a prefix line with attributes,
// a name line, content lines of 20..200 characters and an empty closing line. The records
// split the bytes evenly over the 251 texts the store holds.
std::string makeStream(int64_t bytes, int64_t* lines) {
  std::string s;
  s.reserve(static_cast<size_t>(bytes + 1000000));
  s += ":snapfile zmt,1.0.7,lprefix=:file:,memory\n";
  std::mt19937 random(42);
  const char* words[] = {"alpha", "beta", "gamma", "delta", "return", "int", "value", "the", "of",
                         "search", "text", "store", "line", "{", "}", "x = y + 1;", "// note"};
  const int records = 251;
  int64_t perRecord = bytes / records;
  *lines = 0;
  for (int r = 0; r < records; ++r) {
    char head[200];
    std::snprintf(head, sizeof head, ":file:%60s mtime=1700000000 size=%" PRId64 "\nC:\\bench\\dir%d\\file%d.cpp\n", "",
                  perRecord, r / 20, r);
    s += head;
    size_t end = s.size() + static_cast<size_t>(perRecord);
    while (s.size() < end) {
      size_t length = 20 + random() % 181;
      size_t start = s.size();
      while (s.size() - start < length) {
        s += words[random() % (sizeof words / sizeof words[0])];
        s += ' ';
      }
      s.resize(start + length);
      s += '\n';
      ++*lines;
    }
    s += "\n";
  }
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  int64_t megabytes = 500;
  bool utf8 = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--noutf8") == 0) {
      utf8 = false;
    } else {
      megabytes = std::atoll(argv[i]);
    }
  }
  codePage.select(1252);
  utfdec.init(1252, 1252);
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) return 9;
  KNConfig::setInt(ConfId::kUtf8Decode, utf8 ? 1 : 0);

  int64_t contentLines = 0;
  std::string stream = makeStream(megabytes * 1000000, &contentLines);

  // The lines stand ready as NUL-terminated texts, as an emitter hands them over; the timing
  // covers only the store's work.
  struct Line {
    const char* text;
    int64_t length;
  };
  std::vector<Line> lines;
  lines.reserve(static_cast<size_t>(contentLines + 1000));
  for (size_t pos = 0; pos < stream.size();) {
    char* lf = static_cast<char*>(std::memchr(stream.data() + pos, '\n', stream.size() - pos));
    size_t end = lf ? static_cast<size_t>(lf - stream.data()) : stream.size();
    stream[end] = 0;
    lines.push_back({stream.data() + pos, static_cast<int64_t>(end - pos)});
    pos = end + 1;
  }
  size_t peakBefore = peakBytes();

  // Intake: one line at a time, then the index.
  double t0 = nowSeconds();
  int rc = 0;
  // Each record's size goes ahead of its header line, as the folder load gives it.
  const int64_t perRecord = megabytes * 1000000 / 251;
  for (const Line& l : lines) {
    if (l.text[0] == ':' && std::strncmp(l.text, ":file:", 6) == 0) textStore.expectTextBytes(perRecord);
    rc = textStore.addSnapLine(l.text, true, l.length);
    if (rc != 0) break;
  }
  double t1 = nowSeconds();
  if (rc == 0) rc = textStore.finishLoad();
  double t2 = nowSeconds();
  size_t peakAfter = peakBytes();
  int32_t total = textStore.lineCount();

  // Lookups: every line in order, then as many at random.
  std::vector<int32_t> order(static_cast<size_t>(total));
  std::mt19937 random(7);
  for (int32_t& n : order) n = static_cast<int32_t>(random() % static_cast<uint32_t>(total));
  uint64_t sum = 0;
  double t3 = nowSeconds();
  for (int32_t i = 0; i < total; ++i) sum += static_cast<unsigned char>(textStore.lineText(i)[0]);
  double t4 = nowSeconds();
  for (int32_t n : order) sum += static_cast<unsigned char>(textStore.lineText(n)[0]);
  double t5 = nowSeconds();

  double mb = static_cast<double>(stream.size()) / 1e6;
  std::printf("stream       %.1f MB, %" PRId64 " content lines, %d blocks, %ld lines, utf8decode %s, rc %d\n", mb,
              contentLines, textStore.blockCount(), static_cast<long>(total), utf8 ? "on" : "off", rc);
  std::printf("intake       %.3f s  (%.0f MB/s)\n", t1 - t0, mb / (t1 - t0));
  std::printf("finish       %.3f s\n", t2 - t1);
  std::printf("intake+index %.3f s  (%.0f MB/s)\n", t2 - t0, mb / (t2 - t0));
  std::printf("store        %.1f MB allocated, %.1f MB used, line arrays %.1f MB\n",
              static_cast<double>(textStore.allocatedTotal) / 1e6, static_cast<double>(textStore.usedTotal) / 1e6,
              static_cast<double>(textStore.lineCapacityTotal) * (sizeof(char*) + sizeof(uint32_t)) / 1e6);
  std::printf("per line     %.1f bytes of store (text %.1f), peak growth %.1f bytes\n",
              (static_cast<double>(textStore.allocatedTotal) +
               static_cast<double>(textStore.lineCapacityTotal) * (sizeof(char*) + sizeof(uint32_t))) / total,
              static_cast<double>(textStore.usedTotal) / total,
              static_cast<double>(peakAfter - peakBefore) / total);
  std::printf("lineText     sequential %.1f ns, random %.1f ns  (%" PRIu64 ")\n", (t4 - t3) * 1e9 / total,
              (t5 - t4) * 1e9 / total, sum);
  return rc;
}
