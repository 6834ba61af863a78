// toolcmds/ReplaceCommand.h - the replacement pattern table of the replace command, its parser
// and the self-test.
#pragma once

#include <cstdint>
#include <vector>

// Flag bits of a pattern.
namespace patternflag {
constexpr int kBinary = 1;       // always matched exactly
constexpr int kFound = 2;        // found in the current file
constexpr int kShowResult = 8;   // show the change as a hex dump of the result
constexpr int kShowContext = 16; // show the hex context of each hit
}  // namespace patternflag

struct ReplacePattern {
  std::vector<unsigned char> source;       // bytes searched
  std::vector<unsigned char> destination;  // bytes put in their place
  int32_t flags = 0;                       // patternflag bits
  int64_t lastHitEnd = 0;                  // file offset behind the last hit (streamed variant)
  std::vector<unsigned char> caseBits;     // bit n set: byte n matches with case; empty: none
};

// The pattern table of a replace command (toolRun.replace), filled before the walk.
struct ReplaceTable {
  std::vector<ReplacePattern> patterns;  // in the order given
  bool memoryLimitNoted = false;         // the memory limit's note was given; clear() keeps it,
                                         // the note comes once per process
  // Adds a pattern; an empty source is refused ("empty search pattern", 9). 0 or 9.
  [[nodiscard]] int add(const unsigned char* source, int sourceLength,
                        const unsigned char* destination, int destinationLength, int flags);
  void clear() { patterns.clear(); }  // the patterns only
  int count() const { return static_cast<int>(patterns.size()); }
  bool allEqualLengths() const;
};

// One slash pattern: the first character is the delimiter, which must occur three times
// ("/from/to/", "_from_to_"). Text sides decode the slash escapes when they are on; binary
// sides are hex digits. 0; 9 after the pattern syntax help.
[[nodiscard]] int parseReplacePattern(const char* text, bool binary, const char* patternFile,
                                      int lineNumber);
// A pattern file: ":text" and ":binary" lines switch the kind of the pattern lines that follow
// (text at the start); empty lines and lines beginning with "#" are skipped. 0 or 9.
[[nodiscard]] int loadReplacePatternFile(const char* path);

// The memory limit's one-time note.
void noteMemoryLimit();

// The self-test: random patterns, a random source with the expected result beside it, the
// program started from its own module path on them, and the digests compared. 0 when they
// match; 9 after "Replace result mismatch:" or a file error. folder receives the files.
[[nodiscard]] int replaceSelfTest(const char* folder);
