// view/StartupSteps.cpp - start-up's decisions and the values it keeps.
#include "view/StartupSteps.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"
#include "vfs/CoiNames.h"
#include "vfs/FileCache.h"

ProgramCursors programCursors;
bool startupDone = false;
int64_t programStartTick = 0;
HWND findDialogWindow = nullptr;
HWND scriptDialogWindow = nullptr;

namespace {
constexpr int kFirstLineChars = 4086;
constexpr int kCoiSite = 2101002;  // site number of the argument's Coi report

bool isDriveRoot(const char* name) {
  return std::strlen(name) == 3 && name[1] == ':';
}
// Opens the single name argument: from the file cache, whose object's name then replaces the
// remaining text, or as a new Coi put there. 9 after an out-of-memory report.
int openArgument(const char* name, char* rest, int restCapacity, LoadChoice* choice) {
  if (Coi* cached = fileCache.get(name)) {
    copyString(rest, cached->name(), restCapacity);
    cached->decRef();
    choice->coi = cached;
    return 0;
  }
  Coi* coi = new (std::nothrow) Coi(name);
  if (!coi) return reportOutOfMemory(kCoiSite, static_cast<int32_t>(sizeof(Coi)), -1) + 9;
  // seam: Coi::preload (vfs) fetches an http URL into memory here once it exists.
  if (!isNetUrl(name)) coi->isBinary();
  fileCache.put(name, coi, "st", 0);
  choice->coi = coi;
  return 0;
}

}  // namespace

void analyseArguments(const char* rest, StartArguments* arguments) {
  *arguments = StartArguments{};
  if (!rest) rest = "";
  arguments->count = 1;
  bool quoted = false;
  const char* firstEnd = nullptr;
  for (const char* p = rest; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (*p == ' ' && !quoted) {
      ++arguments->count;
      if (!firstEnd) firstEnd = p;
    }
  }
  size_t length = firstEnd ? static_cast<size_t>(firstEnd - rest) : std::strlen(rest);
  const char* start = rest;
  if (arguments->count == 1 && length >= 2 && rest[0] == '"' && rest[length - 1] == '"') {
    ++start;
    length -= 2;
  }
  if (length >= sizeof arguments->first) length = sizeof arguments->first - 1;
  std::memcpy(arguments->first, start, length);
  arguments->first[length] = 0;
  char* first = arguments->first;
  arguments->isName = first[0] != 0 && first[0] != '-';
  if (!arguments->isName || isNetUrl(first) || isDriveRoot(first)) return;
  size_t end = std::strlen(first);
  while (end > 0 && (first[end - 1] == '\\' || first[end - 1] == '/')) first[--end] = 0;
}

bool isHelpSwitch(const char* rest) {
  static const char* const kSwitches[] = {"-help", "-h", "-?", "/?", "/h", "/help"};
  if (!rest) return false;
  for (const char* s : kSwitches)
    if (std::strcmp(rest, s) == 0) return true;
  return false;
}

StartLoad chooseStartLoad(const char* rest, bool firstCountsAsName, int argumentCount) {
  if (!rest) rest = "";
  if (std::strncmp(rest, "-dir", 4) == 0 || std::strcmp(rest, ".") == 0 || firstCountsAsName ||
      argumentCount >= 2)
    return StartLoad::kFolder;
  return rest[0] ? StartLoad::kSingle : StartLoad::kIntro;
}

bool isNetUrl(const char* text) {
  return text && (strBegins(text, "http://") || strBegins(text, "ftp://"));
}

int32_t safeLoadLimitMb(uint64_t availableBytes) {
  uint64_t mb = availableBytes / 2 / 1000000;
  if (mb < 128) return 128;
  if (mb > 1000) return 1000;
  return static_cast<int32_t>(mb);
}

void loadProgramCursors(HINSTANCE instance) {
  ProgramCursors& c = programCursors;
  c.hand = LoadCursorA(nullptr, IDC_HAND);
  c.arrow = LoadCursorA(nullptr, IDC_ARROW);
  c.sizeWestEast = LoadCursorA(nullptr, IDC_SIZEWE);
  c.sizeNorthSouth = LoadCursorA(nullptr, IDC_SIZENS);
  c.sizeAll = LoadCursorA(nullptr, IDC_SIZEALL);
  c.beam = LoadCursorA(nullptr, IDC_IBEAM);
  c.lock = LoadCursorA(instance, "CWLOCK");
  if (!c.lock) logError(0, "failed to load cwlock");
}

bool modelessDialogTakes(MSG* message) {
  for (HWND dialog : {findDialogWindow, scriptDialogWindow})
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, message)) return true;
  return false;
}

int chooseInitialLoad(char* rest, int restCapacity, LoadChoice* choice) {
  *choice = LoadChoice{};
  StartArguments arguments;
  analyseArguments(rest, &arguments);
  bool countsAsName = arguments.isName;
  if (arguments.isName && arguments.count == 1) {
    if (openArgument(arguments.first, rest, restCapacity, choice) != 0) return 9;
    if (isArchiveByExt(arguments.first, 0)) setArchiveLoading(true, true, 2);
    Coi* coi = choice->coi;
    if (coi->isDirectory(false)) {
      choice->argumentIsFolder = true;
    } else {
      KNConfig::setWorkspacePath(arguments.first, false);
      KNConfig::setBookmarkDir(arguments.first);
      if (coi->open("rb") == 0) {
        char line[kFirstLineChars + 10] = {};
        coi->readLine(line, sizeof line);
        coi->close();
        if (isSnapfileHeader(line)) countsAsName = false;
      } else if (!isNetUrl(arguments.first) && !std::strpbrk(arguments.first, "*?")) {
        // A file that cannot be opened is read as a single text, whose load says so, rather
        // than handed to the folder walk.
        countsAsName = false;
      }
    }
  }
  if (isHelpSwitch(rest)) {
    choice->helpAsked = true;
    rest[0] = 0;
  }
  choice->load = chooseStartLoad(rest, countsAsName, arguments.count);
  // A failing store has reported why.
  if (choice->load == StartLoad::kIntro &&
      (textStore.addSnapText(kIntroSnapText) != 0 || textStore.finishLoad() != 0))
    return 9;
  return 0;
}
