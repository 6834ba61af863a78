// probe/ProbeMessages.cpp - kvprobe log and printx.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "ProbeCommand.h"
#include "base/ChainOutput.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/MessageLog.h"
#include "base/StringPipe.h"

namespace {
// Reads messages from stdin, one per line, logs each, prints the slots newest first as
// slot<TAB>stamp offset from now in ms<TAB>text.
int runLog(int, char**) {
  std::string line;
  int c;
  bool pending = false;
  // Ends one message: a CR left from a CR LF line end is dropped, and the text goes through "%s"
  // so that percent signs in it are not read as formats. The buffer is emptied for the next line.
  auto flush = [&]() {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    logMessage("%s", decodeProbeEscapes(line).c_str());
    line.clear();
  };
  while ((c = std::getchar()) != EOF) {
    if (c == '\n') {
      flush();
      pending = false;
    } else {
      line += static_cast<char>(c);
      pending = true;
    }
  }
  // Logs a last line that has no newline. After "a\n" pending is false, so no empty message
  // follows.
  if (pending) flush();
  // Taken after the logging, so the offsets come out as zero or negative: a message stamped 16 ms
  // before now prints -16.
  int64_t now = getTickMs();
  MessageLogLock lock;
  for (int slot = 0; slot < MessageLog::kSlots; ++slot) {
    const char* text = messageLogLine(slot);
    if (!text[0]) break;
    std::printf("%d\t%" PRId64 "\t%s\n", slot, messageLogStamp(slot) - now, text);
  }
  return 0;
}

// printx's output as the command chain collects it: text and attribute letters, line by line.
int runPrintx(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe printx TEXT\n");
    return 1;
  }
  StringPipe collected;
  // Both fields are set before printx, which then writes into the pipe.
  chainOutput.nextGetsText = 1;
  chainOutput.textOut = &collected;
  printx("%s", decodeProbeEscapes(argv[1]).c_str());
  // Reset before the function returns, since textOut points at the local pipe.
  chainOutput = ChainOutput{};
  std::string capturedText, capturedAttributes;
  for (int i = 0; i < collected.lineCount(); ++i) {
    const char* attributes = nullptr;
    const char* text = collected.getEntry(i, 0, &attributes);
    // Text and attributes are joined in step. The loop below cuts both strings at the same
    // offsets, which relies on one attribute letter per text byte, newlines included.
    capturedText += text ? text : "";
    capturedAttributes += attributes ? attributes : "";
  }
  size_t start = 0;
  while (start <= capturedText.size()) {
    // "a\n" prints one pair of lines, for at start 2 the text is used up. Empty text has start 0
    // and still prints one empty pair.
    if (start == capturedText.size() && start > 0) break;
    size_t end = capturedText.find('\n', start);
    if (end == std::string::npos) end = capturedText.size();
    std::printf("%s\n%s\n", capturedText.substr(start, end - start).c_str(),
                capturedAttributes.substr(start, end - start).c_str());
    if (end == capturedText.size()) break;
    start = end + 1;
  }
  return 0;
}

const ProbeRegistrar logCommand({"log", "< lines: logs each line, prints slot, stamp offset ms, text", runLog});
const ProbeRegistrar printxCommand({"printx", "TEXT: the text and attribute lines printx makes of TEXT", runPrintx});
}  // namespace
