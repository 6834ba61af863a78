// probe/ProbeNet.cpp - kvprobe fetch: a URL preloaded through Coi, with its size, content
// type, final name after redirects and, when asked, the stored response headers.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProbeCommand.h"
#include "base/EngineGlobals.h"
#include "base/StringMap.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "toolcmds/EngineShutdown.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/FtpClient.h"

namespace {

// Engine messages go to stderr, so that stdout carries just the result lines. Kind 1 is an error,
// 2 a warning, and other kinds print as notes.
int printMessageToStderr(int kind, const char* text) {
  std::fprintf(stderr, "%s%s\n", kind == 1 ? "error: " : kind == 2 ? "warn : " : "note : ", text);
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: kvprobe fetch [--limit MB] [--headers] [--head] [--bulk] URL\n");
  return 1;
}

int runFetch(int argc, char** argv) {
  // Comes before the options are read, so that --bulk and --limit are set on top of the
  // configuration.
  applyProbeConfig();
  bool showHeaders = false;
  bool headOnly = false;
  const char* url = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headers") == 0) {
      showHeaders = true;
    } else if (std::strcmp(argv[i], "--head") == 0) {
      headOnly = showHeaders = true;
    } else if (std::strcmp(argv[i], "--bulk") == 0) {
      setZkxBulk(true);  // as the program's "-bulk"
    } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
      // A word without digits reads as 0 and ends in the usage text. The limit counts decimal
      // megabytes: 5 becomes 5000000 bytes. The cast comes before the multiplication because long
      // has 32 bits on Windows, and 3000 would already overflow it.
      long megabytes = std::strtol(argv[++i], nullptr, 10);
      if (megabytes <= 0) return usage();
      currentToolOptions.webLimit = globalToolOptions.webLimit = static_cast<int64_t>(megabytes) * 1000000;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      // Also reached by --limit as the last word, with no number behind it.
      return usage();
    } else {
      // With several URLs given, the last one is fetched.
      url = argv[i];
    }
  }
  if (!url) return usage();
  engine.MessageCallback = printMessageToStderr;
  int rc;
  {
    // The inner block ends the life of coi before shutdownEngine runs below.
    Coi coi(url);
    rc = headOnly ? coi.fetchHeaders() : coi.preload("fetch", false, 0, false);
    // On failure nothing goes to stdout; the caller sees the result code alone.
    if (rc == 0) {
      const char* type = coi.getHeader("content-type");
      // Only the head was asked for: the size is the announced one.
      int64_t size = headOnly ? coi.getSize() : coi.hasData() ? coi.data()->contentSize : 0;
      std::printf("size=%" PRId64 "\n", size);
      std::printf("type=%s\n", type ? type : "");
      // Read after the fetch, so that it gives the name redirects led to; the secrets in the URL
      // are masked before printing.
      std::printf("final=%s\n", hideUrlSecrets(coi.name()));
      if (showHeaders && coi.hasData() && coi.data()->headers) {
        const StringMap* map = coi.data()->headers;
        for (int i = 0; i < map->size(); ++i) {
          const char* key = nullptr;
          const char* value = map->igetStr(i, &key);
          std::printf("%s: %s\n", key ? key : "", value ? value : "");
        }
      }
    }
  }
  // Puts the results out before the engine is taken down.
  std::fflush(stdout);
  shutdownEngine();
  return rc;
}

const ProbeRegistrar fetchCommand({"fetch", "[--limit MB] [--headers] [--head] [--bulk] URL: preloads the URL (--head: asks for its "
                             "head only, through Coi::fetchHeaders); size=, type=, final= and the headers",
                             runFetch});

}  // namespace
