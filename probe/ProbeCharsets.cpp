// probe/ProbeCharsets.cpp - kvprobe utf8toansi: UTF-8 to an ANSI code page.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "base/CaseMap.h"
#include "base/CodePageMap.h"

namespace {
// Reads UTF-8 bytes from stdin and writes them converted to the ANSI page CODEPAGE; the text
// ends at the input's end or at a NUL byte.
int runUtf8ToAnsi(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe utf8toansi CODEPAGE\n");
    return 1;
  }
  codePageMaps.engineCodePageMap.setAnsiPage(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
  initCharsetTables();
  std::string input;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) input.append(chunk, n);
  // Every code point takes at least one input byte and gives one output byte; utf8ToAnsi
  // writes while more than 10 bytes of room remain.
  std::vector<char> output(input.size() + 12);
  utf8ToAnsi(output.data(), static_cast<int>(output.size()), input.c_str());
  std::fwrite(output.data(), 1, std::strlen(output.data()), stdout);
  return 0;
}

const ProbeRegistrar utf8ToAnsiCommand(
    {"utf8toansi", "CODEPAGE < UTF-8 bytes: the bytes in that ANSI code page", runUtf8ToAnsi});
}  // namespace
