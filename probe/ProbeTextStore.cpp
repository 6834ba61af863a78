// probe/ProbeTextStore.cpp - kvprobe utf8dec and store: the loaders' UTF-8 decoding, and a
// stream read into the text store as single-text mode reads it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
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
  std::string out(in.size() + 1, '\0');
  TextBlock block;
  int64_t n = block.decodeUtf8(in.data(), static_cast<int64_t>(in.size()), out.data(),
                               out.data() + out.size(), true);
  std::fwrite(out.data(), 1, static_cast<size_t>(n), stdout);
  return 0;
}

int runStore(int argc, char** argv) {
  const char* name = nullptr;
  bool attributes = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--attr") == 0) {
      attributes = true;
    } else {
      name = argv[i];
    }
  }
  if (!name) {
    std::fprintf(stderr, "usage: kvprobe store FILE [--attr]\n");
    return 1;
  }
  int rc = 0;
  if (loadProbeFile(name, &rc) != 0) return 9;

  printProbeStore(attributes);
  // The load's log, oldest first, for the checks that look at notes and errors.
  printProbeLog();
  return rc;
}

const ProbeRegistrar utf8decCommand({"utf8dec", "CODEPAGE < utf8: the code-page bytes of the loaders' UTF-8 decoding", runUtf8Dec});
const ProbeRegistrar storeCommand({"store", "FILE [--attr]: FILE read into the text store; its blocks, its lines and one past the end, with --attr their attribute words", runStore});
}  // namespace
