// probe/kvprobe.cpp - the engine probe: dispatches its subcommands; output is plain text with LF
// line ends.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <vector>

#include "ProbeCommand.h"
#include "base/CaseMap.h"
#include "base/CharTables.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"

namespace {
// Keeps the list of subcommands and runs the one named by the first argument. The list is created
// at its first use, so a command can be registered during static initialization, in whatever order
// the source files are initialized. The main function prepares the streams, the message log and
// the character tables before it looks a command up, so handlers can rely on them. The text
// helpers between them are shared by the subcommands.
std::vector<ProbeCommand>& commands() {
  static std::vector<ProbeCommand> list;
  return list;
}

int usage() {
  std::fprintf(stderr, "usage: kvprobe COMMAND [ARGS]\n");
  for (const ProbeCommand& c : commands()) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
  return 1;
}
}  // namespace

void registerProbeCommand(const ProbeCommand& command) { commands().push_back(command); }

std::string decodeProbeEscapes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the end of the text, or before a letter that is not listed, is kept as it is.
    // Decoding is a single pass, so two backslashes and an n give one backslash and an n, not a
    // line feed.
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      char decoded = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == '\\' ? '\\' : 0;
      if (decoded) {
        out += decoded;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void applyProbeConfig() {
  const char* value = std::getenv("KAVRIN_CONFIG");
  std::string items = value ? value : "";
  size_t from = 0;
  while (from < items.size()) {
    size_t comma = items.find(',', from);
    std::string item = items.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    size_t colon = item.find(':');
    // Without a colon the count is npos, so the whole item is the key and its text is empty:
    // "a:1,b" applies a with "1" and b with "".
    std::string key = item.substr(0, colon);
    std::string text = colon == std::string::npos ? "" : item.substr(colon + 1);
    // Empty keys are skipped, and the result is dropped so that one refused option does not keep
    // the rest from being applied.
    if (!key.empty()) (void)config.applyOption(key.c_str(), text.c_str());
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
}

void printProbeEscaped(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // As a signed char, a byte from 0x80 up would be negative and be escaped as a control
    // character; unsigned, it passes through unchanged.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t')
      std::fputs("\\t", stdout);
    else if (c == '\\')
      std::fputs("\\\\", stdout);
    else if (c < 0x20 || c == 0x7F)
      std::printf("\\x%02X", c);
    else
      std::putchar(c);
  }
}

int main(int argc, char** argv) {
  // In text mode the C library would write each LF as CR LF and take a Ctrl-Z in the input for its
  // end.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // Output goes out in large blocks: under wine every write of the C library is a call into
  // the server. Whatever starts another process or ends this one flushes first.
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  clearMessageLog();
  initCharsetTables();
  charTables.separatorChars.init();
  charTables.wordChars.init();
  engine.MessageCallback = onEngineMessage;
  if (argc < 2) return usage();
  for (const ProbeCommand& c : commands()) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      // The arguments are shifted by one, so a handler finds its own name in argv[0] and its first
      // argument in argv[1].
      int rc = c.run(argc - 1, argv + 1);
      std::fflush(stdout);
      return rc;
    }
  }
  return usage();
}
