// probe/ProbeBase.cpp - kvprobe match, slash, relpath and unsafe: the wildcard matcher, the
// slash pattern decoder, relative names and the entry name safety test.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ProbeCommand.h"
#include "base/EngineGlobals.h"
#include "base/RelativePaths.h"
#include "base/SlashPatterns.h"
#include "base/Strings.h"
#include "base/WildcardMatch.h"

namespace {
// Engine messages go to stderr (LF line ends too), so that stdout holds the one result line.
int messagesToStderr(int kind, const char* text) {
  static bool binary = (_setmode(_fileno(stderr), _O_BINARY), true);
  (void)binary;
  std::fprintf(stderr, "%s%s\n", kind == 1 ? "error: " : kind == 2 ? "warn : " : "note : ", text);
  return 0;
}

bool hasArguments(int argc, int needed, const char* usage) {
  if (argc > needed) return true;
  std::fprintf(stderr, "usage: kvprobe %s\n", usage);
  return false;
}

// "offset N length N" for a hit (exit 0), "no match" otherwise (exit 1).
int runMatch(int argc, char** argv) {
  if (!hasArguments(argc, 2, "match MASK TEXT")) return 1;
  int offset = -1, length = 0;
  if (!matchstr(argv[2], argv[1], 0, &offset, &length)) {
    std::printf("no match\n");
    return 1;
  }
  std::printf("offset %d length %d\n", offset, length);
  return 0;
}

// The decoded bytes (strict mode) as lower-case hex; 9 with the message on stderr.
int runSlash(int argc, char** argv) {
  if (!hasArguments(argc, 1, "slash TEXT")) return 1;
  engine.MessageCallback = messagesToStderr;
  std::string buffer = argv[1];
  int length = static_cast<int>(buffer.size());
  int rc = decodeSlashPatterns(&buffer[0], &length, true, true, nullptr);
  if (rc != 0) return rc;
  std::string hex;
  for (int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(buffer[i]));
    hex += pair;
  }
  std::printf("%s\n", hex.c_str());
  return 0;
}

// The part of PATH below ROOT; warnings on stderr.
int runRelpath(int argc, char** argv) {
  if (!hasArguments(argc, 2, "relpath ROOT PATH")) return 1;
  engine.MessageCallback = messagesToStderr;
  std::printf("%s\n", relativePath(argv[1], argv[2]));
  return 0;
}

// "unsafe" or "safe" for an archive entry name with subfolders allowed.
int runUnsafe(int argc, char** argv) {
  if (!hasArguments(argc, 1, "unsafe NAME")) return 1;
  std::printf("%s\n", isUnsafeRelPath(argv[1], true) ? "unsafe" : "safe");
  return 0;
}

const ProbeRegistrar matchCommand({"match", "MASK TEXT: \"offset N length N\" of the wildcard hit, or \"no match\"", runMatch});
const ProbeRegistrar slashCommand({"slash", "TEXT: the bytes of the strict slash decoding as hex", runSlash});
const ProbeRegistrar relpathCommand({"relpath", "ROOT PATH: the part of PATH below ROOT", runRelpath});
const ProbeRegistrar unsafeCommand({"unsafe", "NAME: \"unsafe\" or \"safe\" as an archive entry name", runUnsafe});
}  // namespace
