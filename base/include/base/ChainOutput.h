// base/ChainOutput.h - the text output of the command chain: whether the running command passes
// its printed lines on, and the pipe that collects them. The engine's printers feed it; the
// command chain owns the pipe.
#pragma once

#include <cstdint>

class StringPipe;

struct ChainOutput {
  static constexpr int kLineMax = 4096;  // characters of one collected line

  uint8_t nextGetsText = 0;       // the running command passes text lines on
  StringPipe* textOut = nullptr;  // collected text lines with their attribute lines, or none

  // Stores text lines: with flags the text is cut at LF (CR removed) into lines of at most
  // kLineMax characters, each with its part of the attributes (blank when none); a text ended by
  // LF with flags 2 or more adds an empty line. Without flags (or an empty text) one line.
  // 0; 9 without collected text pipe or when memory runs out.
  [[nodiscard]] int addLine(const char* text, const char* attributes, int flags);
};

// The one chain output, empty until the command chain is set up (and always in this program).
extern ChainOutput chainOutput;
