// probe/ProbeMatch.cpp - kvprobe xmatch: an expression matcher compiled from a search and a
// display pattern, run at line starts of a file.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "base/MessageLog.h"
#include "search/ZMTMatch.h"

namespace {

constexpr const char* kUsage = "usage: kvprobe xmatch FROM TO TEXTFILE [--at LINE]\n";

// The message log's lines since the last clear, oldest first.
void printLog() {
  // Slot 0 holds the newest message, so the walk runs down from the highest index; slots with no
  // text are passed over.
  for (int i = MessageLog::kSlots - 1; i >= 0; --i)
    if (messageLog.lines[i][0]) std::printf("%s\n", messageLog.lines[i]);
}

// Returns 0 when at least one line start matched, 1 for a usage error or no match, and 9 when the
// file cannot be opened or the matcher cannot be set up.
int runXmatch(int argc, char** argv) {
  const char* positional[3] = {};
  int count = 0;
  long at = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      char* end = nullptr;
      at = std::strtol(argv[++i], &end, 10);
      // "12x" fails because end stops at the x, and an empty word reads as 0. Zero is refused
      // since at == 0 stands for "all lines" in the loop below.
      if (!end || *end || at < 1) {
        std::fputs(kUsage, stderr);
        return 1;
      }
    } else if (count < 3) {
      positional[count++] = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 1;
    }
  }
  if (count != 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Binary mode keeps the C runtime from turning each '\n' written into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  std::string from = decodeProbeEscapes(positional[0]);
  std::string to = decodeProbeEscapes(positional[1]);
  FILE* file = std::fopen(positional[2], "rb");
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", positional[2]);
    return 9;
  }
  std::string text;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);

  // Cleared first, so that printLog shows just what this matcher logged when compile or
  // provideBuffer fails.
  clearMessageLog();
  ZMTMatch matcher;
  if (matcher.compile(from.c_str(), to.c_str(), 0) != 0 || matcher.context().provideBuffer() != 0) {
    printLog();
    return 9;
  }
  // "a\nb\n" gives the starts 0 and 2: a newline at the very end opens no further line. An empty
  // file still has the start 0, so the patterns are tried once on empty text.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
  int hits = 0;
  for (size_t n = 0; n < starts.size(); ++n) {
    long line = static_cast<long>(n) + 1;
    if (at && line != at) continue;
    // Goes in as the bytes left to the end of the file, not of the line, and is printed after exec
    // as the hit length. It has to be set anew for each start, because exec gets its address.
    int length = static_cast<int>(text.size() - starts[n]);
    bool lineEnd = n > 0;
    if (matcher.exec(text.data() + starts[n], &length, n == 0, &lineEnd, true) != 0) continue;
    int outputLength = 0, error = 0;
    const char* output = matcher.render(&outputLength, &error);
    std::printf("%ld\t%d\t", line, length);
    if (output) printProbeEscaped(output, static_cast<size_t>(outputLength));
    std::putchar('\n');
    ++hits;
  }
  return hits ? 0 : 1;
}

const ProbeRegistrar xmatchCommand(
    {"xmatch",
     "FROM TO TEXTFILE [--at LINE]: FROM and TO compiled into an expression matcher, run at the "
     "start of LINE (default every line): LINE<TAB>hit length<TAB>rendered text per hit (control "
     "bytes as \\t or \\xNN; exit 1 without a hit), or the compile error and exit 9",
     runXmatch});

}  // namespace
