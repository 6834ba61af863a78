// search/bench/SearchBench.cpp - the search over a store of generated text, per kind of mask,
// with and without the signature prefilter, and the search pass over the whole store. Writes the
// same content as a plain file for a comparison with other tools.
//   search_bench [MEGABYTES=500] [PLAIN_FILE]
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "search/FilterView.h"
#include "search/LineMatcher.h"
#include "search/QueryPreparation.h"
#include "search/SearchPass.h"
#include "search/SearchQuery.h"
#include "search/ViewState.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"

namespace {
// Generates a text stream in memory, feeds it line by line into the global textStore and times
// searches over it in two ways: a hand-written loop over blocks and lines that calls matchQuery,
// and runSearchPass with callbacks. Code page, decoder and configuration are set up before
// loading, and finishLoad must succeed before the first search. One BenchQueries object is
// prepared again for each mask, and each figure printed is the best of three runs.
double nowSeconds() { return perfSeconds(); }

// 251 records under 10 folders; lines of 20..200 characters from a small vocabulary, with the
// rare word in one line of 10,000.
std::string makeStream(int64_t bytes, std::string* plain) {
  // The fixed seed yields the same text for the same size, so timings and hit counts of different
  // runs can be compared.
  std::mt19937 random(42);
  const char* words[] = {"alpha", "beta",  "gamma", "delta", "return", "int",   "value", "the",
                         "of",    "text",  "store", "line",  "{",      "}",     "x = y + 1;", "// note",
                         "Value", "omega", "Search", "index", "count",  "while", "for",   "if"};
  const int wordCount = sizeof words / sizeof words[0];
  std::string s = std::string(kDefaultSnapHeader) + "\n";
  // The spare 10,000,000 bytes cover the headers and the overshoot of each record, so the string
  // need not regrow while it is filled.
  s.reserve(static_cast<size_t>(bytes + 10000000));
  plain->reserve(static_cast<size_t>(bytes + 10000000));
  int64_t perRecord = bytes / 251;
  int64_t lineNo = 0;
  for (int r = 0; r < 251; ++r) {
    char head[200];
    std::snprintf(head, sizeof head, ":file:\nC:\\bench\\dir%d\\file%d.txt\n", r % 10, r);
    s += head;
    // Measured after the header. The size is tested only before a line is added, so a record can
    // pass this mark by up to 200 bytes.
    size_t end = s.size() + static_cast<size_t>(perRecord);
    std::string line;
    while (s.size() < end) {
      size_t length = 20 + random() % 181;
      line.clear();
      // lineNo runs on across records. The rare word goes first because the cut below trims the
      // end: its 8 characters always fit into the minimum of 20.
      if (++lineNo % 10000 == 0) line = "zyxwvut ";
      while (line.size() < length) {
        line += words[random() % wordCount];
        line += ' ';
      }
      // Cuts to the exact length drawn, which can leave a part of a word at the end of the line.
      line.resize(length);
      s += line;
      s += '\n';
      *plain += line;
      *plain += '\n';
    }
    // Separates records in the stream only; the plain text gets neither this empty line nor the
    // headers.
    s += "\n";
  }
  return s;
}

struct Mask {
  const char* name;
  const char* find;
  const char* path;
  bool caseSignificant;
};

// The queries of one mask with the switches a configured view searches with.
struct BenchQueries {
  SearchQuery find;
  SearchQuery path;
  // The first table belongs to the find query, the second to the path query; callers must pass the
  // matching one.
  FoldTable folds[2];
  char work[kParseBufferChars + 1];
  MatchContext match;

  // Can be called repeatedly on the same object. The mask text is copied first because
  // find.maskText is both the input of prepareSearchQueries and part of the query it fills.
  void prepare(const Mask& m) {
    copyString(find.maskText, m.find, SearchQuery::kMaskChars);
    find.caseSensitive = m.caseSignificant;
    SearchSwitches switches;
    switches.caseSensitive = m.caseSignificant;
    switches.accents = switches.punctuation = switches.operators = switches.sequence = true;
    // The matcher takes its mode from the same switch as the preparation, so the two cannot
    // disagree.
    match.sequenceMode = switches.sequence;
    prepareSearchQueries(switches, find.maskText, &find, m.path, &path, &folds[0], &folds[1], work,
                         nullptr, nullptr);
  }
};

// The pass's side as a view has it: the selection map answers, hits mark the density bar.
struct PassContext {
  FilterView* selection;
  ViewState* state;
  int64_t lines;
};

bool passSelects(void* context, int textIndex) {
  return static_cast<PassContext*>(context)->selection->isSelected(textIndex);
}

void passHit(void* context, int64_t line, uint32_t) {
  auto* pass = static_cast<PassContext*>(context);
  markHitBarCell(*pass->state, line, pass->lines);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 500;
  const char* plainName = argc > 2 ? argv[2] : nullptr;
  codePage.select(1252);
  utfdec.init(1252, 1252);
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) return 9;

  std::string plain;
  std::string stream = makeStream(megabytes * 1000000, &plain);
  if (plainName) {
    // Binary mode keeps each line end a single LF; text mode on Windows would write CR LF and
    // change the size.
    FILE* f = std::fopen(plainName, "wb");
    if (f) {
      std::fwrite(plain.data(), 1, plain.size(), f);
      std::fclose(f);
    }
  }
  // Splits in place: each LF becomes the terminating zero of its line. For "ab\ncd\n" the first
  // round finds end 2, adds 2 characters and goes on at 3. Without a final LF, end is the string's
  // size, where writing a zero is allowed.
  for (size_t pos = 0; pos < stream.size();) {
    char* lf = static_cast<char*>(std::memchr(stream.data() + pos, '\n', stream.size() - pos));
    size_t end = lf ? static_cast<size_t>(lf - stream.data()) : stream.size();
    stream[end] = 0;
    if (textStore.addSnapLine(stream.data() + pos, true, static_cast<int64_t>(end - pos)) != 0) break;
    pos = end + 1;
  }
  if (textStore.finishLoad() != 0) return 9;
  // Swapping with a temporary frees the buffer, which clear() need not do, before the timing
  // starts.
  std::string().swap(stream);

  static BenchQueries queries;

  const Mask masks[] = {
      {"rare literal", "zyxwvut", "", true},
      {"common literal", "return", "", true},
      {"case-folded literal", "VALUE", "", false},
      {"AND of two words", "alpha AND omega", "", true},
      {"NOT", "value NOT alpha", "", true},
      {"sequence a*b", "int*value", "", true},
      {"path mask, a tenth", "value", "dir3\\", true},
  };
  std::printf("store: %d texts, %ld lines, %.1f MB\n", textStore.lastBlockIndex(),
              static_cast<long>(textStore.lineCount()), static_cast<double>(textStore.usedTotal) / 1e6);
  for (const Mask& m : masks) {
    // Both rounds run the same query; the second passes 0 in place of the line's attribute, which
    // leaves the matcher without a signature to filter by.
    for (int prefilter = 1; prefilter >= 0; --prefilter) {
      queries.prepare(m);
      double best = 1e9;
      uint64_t hits = 0, lines = 0, bytes = 0;
      for (int run = 0; run < 3; ++run) {
        // Reset for each run, so the printed counts are those of one run and not the sum of three.
        hits = lines = bytes = 0;
        double t0 = nowSeconds();
        for (int b = 1; b <= textStore.lastBlockIndex(); ++b) {
          TextBlock* block = textStore.blockAt(b);
          // The path is tested once per block. A rejected block adds neither lines nor bytes, so
          // the rates cover only the text searched.
          if (!pathQuerySelects(queries.match, queries.path, queries.folds[1], block->name)) continue;
          for (uint32_t j = 0; j < block->lineCount; ++j) {
            uint32_t attr = 0;
            const char* text = block->lineWithAttr(static_cast<int32_t>(j), &attr);
            ++lines;
            if (matchQuery(queries.match, text, prefilter ? attr : 0, queries.find, queries.folds[0],
                           nullptr, nullptr, 0))
              ++hits;
          }
          bytes += static_cast<uint64_t>(block->used);
        }
        double t = nowSeconds() - t0;
        if (t < best) best = t;
      }
      // Rates use the fastest run: 500,000,000 bytes in 0.25 s print as 2000 MB/s.
      std::printf("%-22s %-9s %8.3f s %7.0f MB/s %6.1f M lines/s  hits %" PRIu64 "\n", m.name,
                  prefilter ? "prefilter" : "none", best, static_cast<double>(bytes) / 1e6 / best,
                  static_cast<double>(lines) / 1e6 / best, hits);
    }
  }
  // The search pass over everything, as the delayed search of a view runs it.
  static FilterView selection;
  static ViewState state;
  // Built once, outside the timed part, and needed before passSelects can ask it.
  if (selection.buildSelectionMap(textStore, "", nullptr, nullptr, nullptr) != 0) return 9;
  PassContext context = {&selection, &state, textStore.lineCount()};
  SearchPassSink sink;
  sink.selects = passSelects;
  sink.hit = passHit;
  sink.context = &context;
  // Chosen by position: the rare literal, the common literal and the sequence. Reordering the
  // table changes what is measured here.
  for (const Mask& m : {masks[0], masks[1], masks[5]}) {
    queries.prepare(m);
    double best = 1e9;
    SearchPassResult pass;
    for (int run = 0; run < 3; ++run) {
      double t0 = nowSeconds();
      pass = runSearchPass(textStore, queries.find, queries.folds[0], queries.match, sink);
      double t = nowSeconds() - t0;
      if (t < best) best = t;
    }
    std::printf("searchPass %-11s %-9s %8.3f s %7.0f MB/s %6.1f M lines/s  hits %u\n", m.name, "prefilter", best,
                static_cast<double>(textStore.usedTotal) / 1e6 / best,
                static_cast<double>(textStore.lineCount()) / 1e6 / best, pass.hits);
  }
  return 0;
}
