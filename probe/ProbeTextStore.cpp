// probe/ProbeTextStore.cpp - kvprobe utf8dec: UTF-8 to code-page bytes through the loaders' tables.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProbeCommand.h"
#include "textstore/Utf8Decoder.h"

namespace {
// Sequences the page has a byte for are converted; every other byte passes unchanged.
int runUtf8Dec(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe utf8dec CODEPAGE < utf8\n");
    return 1;
  }
  utfdec.init(std::atoi(argv[1]), static_cast<int>(GetACP()));
  std::string in;
  int c;
  while ((c = std::getchar()) != EOF) in += static_cast<char>(c);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size();
  std::string out;
  for (size_t i = 0; i < n;) {
    if (p[i] >= 0xC0 && p[i] < 0xE0 && i + 1 < n) {
      uint16_t r = utfdec.reverse[p[i] * 256 + p[i + 1]];
      if (r != 0 && r < 0x300) {
        out += static_cast<char>(r);
        i += 2;
        continue;
      }
    } else if (p[i] >= 0xE0 && p[i] < 0xF0 && i + 2 < n) {
      unsigned char b = utfdec.toCodePage((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]);
      if (b) {
        out += static_cast<char>(b);
        i += 3;
        continue;
      }
    }
    out += static_cast<char>(p[i++]);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

ProbeRegistrar utf8decCommand({"utf8dec", "CODEPAGE < utf8: the code-page bytes of the loaders' UTF-8 decoding", runUtf8Dec});
}  // namespace
