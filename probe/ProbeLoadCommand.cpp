// probe/ProbeLoadCommand.cpp - kvprobe load: the program's folder load run headless (the
// start-up folder load through the loader worker, then appends as the append command runs them),
// with the log of the loads and the store as kvprobe store prints it. No view takes part: the
// figures a view takes after a load (its top line, its tab size) follow the viewer's rules.
#include <windows.h>
// The memory counters through kernel32, without the psapi library.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <cinttypes>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "base/ToolOptions.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"

namespace {

int boxAnswer = IDNO;         // the button every box is answered with

// Boxes are answered without a window; each one is printed.
int answerBox(const char* text, const char* caption, unsigned type) {
  (void)type;
  std::string shown;
  for (const char* p = text; *p; ++p) shown += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  std::printf("box: %s: %s\n", caption, shown.c_str());
  return boxAnswer;
}

// The argument as the program gets it on its command line: quoted when it holds a blank.
std::string commandWord(const char* argument) {
  std::string word = argument;
  return word.find_first_of(" \t") != std::string::npos ? "\"" + word + "\"" : word;
}

size_t peakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

// The walk's progress row as its last figures give it.
void printWalkFigures(void*, const LoadFigures& figures) {
  char row[kProgressRowChars + 1];
  walkCountsText(figures, row, sizeof row);
  std::printf("progress: %s\n", row);
}

int usage() {
  std::fprintf(stderr,
               "usage: kvprobe load [--maxload MB] [--answer yes|no] [--stop-after N] [--fastload] [--filemask MASK] [--dirmask MASK]\n"
               "       [--stats] [--append PATH]... FOLDERTEXT...\n");
  return 1;
}

int runLoad(int argc, char** argv) {
  std::vector<const char*> appends;
  std::string folderText;
  int words = 0;
  int maxLoad = 0;
  bool stats = false;
  bool fastLoad = false;
  long recordsBeforeStop = 0;  // --stop-after: records the appends store before the stop; 0 never
  const char* fileMask = nullptr;
  const char* dirMask = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--append" && i + 1 < argc) {
      appends.push_back(argv[++i]);
    } else if (a == "--maxload" && i + 1 < argc) {
      maxLoad = std::atoi(argv[++i]);
    } else if (a == "--answer" && i + 1 < argc) {
      boxAnswer = std::strcmp(argv[++i], "yes") == 0 ? IDYES : IDNO;
    } else if (a == "--filemask" && i + 1 < argc) {
      fileMask = argv[++i];
    } else if (a == "--dirmask" && i + 1 < argc) {
      dirMask = argv[++i];
    } else if (a == "--fastload") {
      fastLoad = true;
    } else if (a == "--stats") {
      stats = true;
    } else if (a == "--stop-after" && i + 1 < argc) {
      recordsBeforeStop = std::atol(argv[++i]);
    } else {
      if (words++) folderText += ' ';
      folderText += commandWord(argv[i]);
    }
  }
  if (words == 0) return usage();

  if (setUpProbeStore() != 0) return 9;
  engineNotifications.messageBox = answerBox;
  engine.MessageCallback = onEngineMessage;
  setSnapHeaderFlags(0xFFFF);
  if (maxLoad > 0) config.safeLoadLimitMb = maxLoad;
  if (fastLoad) config.fastLoad = 1;
  // The configured masks, applied to the start-up folder as well.
  if (fileMask || dirMask) KNConfig::setInt(ConfId::kStartupLoadFilter, 1);
  if (fileMask) {
    KNConfig::setInt(ConfId::kUseFileMask, 1);
    KNConfig::setString(ConfId::kFileMask, fileMask);
  }
  if (dirMask) {
    KNConfig::setInt(ConfId::kUseDirMask, 1);
    KNConfig::setString(ConfId::kDirMask, dirMask);
  }

  // The walk keeps its progress figures as for a view; nothing else of a view is needed.
  LoadViewSink sink = probeLoadSink();
  int64_t topLine = 0;
  int32_t tabSize = initialTabSize();

  DWORD attributes = GetFileAttributesA(argv[argc - 1]);
  bool folder = words == 1 && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  int64_t start = getTickMs();
  int rc = runProbeFolderLoad(sink, folderText.c_str(), folder);
  if (stats) {
    // From the start to a searchable store: walked, stored, finished and numbered.
    std::printf("stats: ms=%" PRId64 " texts=%d lines=%ld bytes=%" PRId64 " peak=%zu\n", getTickMs() - start,
                textStore.lastBlockIndex(), static_cast<long>(textStore.lineCount()), textStore.usedTotal,
                peakWorkingSet());
  }
  if (!startupLoadEnds(rc)) tabSize = tabSizeAfterLoad(tabSize);
  if (startupLoadEnds(rc)) {
    std::printf("exit: %d\n", startupExitCode(rc));
    printProbeLog(stdout);
    return startupExitCode(rc) == 0 ? 5 : startupExitCode(rc);
  }
  // The stop request of --stop-after falls into the appends.
  RecordObserver observer = stopAfterRecords(recordsBeforeStop);
  for (const char* path : appends) {
    int appended = runProbeAppend(sink, path, observer, &topLine);
    tabSize = tabSizeAfterLoad(tabSize);
    std::printf("append: %d top=%ld\n", appended, static_cast<long>(topLine));
  }
  std::printf("tabsize: %d\n", static_cast<int>(tabSize));
  // The walk's progress figures the loads kept last, as a view would take them.
  takeWalkFigures(printWalkFigures, nullptr);
  printProbeLog(stdout);
  if (!stats) printProbeStore(false);
  return 0;
}

const ProbeRegistrar loadCommand({"load",
                            "[--maxload MB] [--answer yes|no] [--stop-after N] [--fastload] [--filemask MASK] [--dirmask MASK] "
                            "[--stats] [--append PATH]... FOLDERTEXT...: "
                            "the folder load on the loader worker, then appends; the boxes, the log and the store "
                            "(--stats: time and peak memory instead of the store)",
                            runLoad});
}  // namespace
