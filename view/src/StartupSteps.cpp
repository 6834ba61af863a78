// view/StartupSteps.cpp - start-up's decisions and the values it keeps.
#include "view/StartupSteps.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "textstore/LoadThreads.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"
#include "vfs/CoiNames.h"
#include "vfs/FileCache.h"
#include "view/BusyScope.h"
#include "view/LoadProgress.h"

ProgramCursors programCursors;
ProgramStart programStart;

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
  // An http URL is fetched into memory at once, a local name is probed.
  if (coi->isHttp())
    coi->preload("st", false, 0, false);
  else if (!isNetUrl(name))
    coi->isBinary();
  fileCache.put(name, coi, "st", 0);
  choice->coi = coi;
  return 0;
}

// The ANSI bytes of one wide character (a surrogate pair as one).
std::string ansiOf(const wchar_t* unit, int units, bool* lost) {
  char bytes[16];
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, unit, units, bytes, sizeof bytes, nullptr, &usedDefault);
  if (usedDefault && lost) *lost = true;
  return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
}

int unitsOfCharacter(const wchar_t* p) {
  return p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF ? 2 : 1;
}

// The look at a single name argument: opened, a folder or not, and for a file whether its
// first line is a snapfile or cluster header. Runs on a worker for a network name; writes no
// configuration.
struct ArgumentProbe {
  const char* name = nullptr;   // the argument
  char* rest = nullptr;         // the remaining text, which a cached object's name may replace
  int restCapacity = 0;
  LoadChoice* choice = nullptr; // takes the object and whether it is a folder
  bool countsAsName = true;     // out: the folder mode takes the name
  int result = 0;               // out: 0, or 9 after an out-of-memory report
};

void probeArgument(void* context) {
  ArgumentProbe& probe = *static_cast<ArgumentProbe*>(context);
  if (openArgument(probe.name, probe.rest, probe.restCapacity, probe.choice) != 0) {
    probe.result = 9;
    return;
  }
  Coi* coi = probe.choice->coi;
  if (coi->isDirectory(false)) {
    probe.choice->argumentIsFolder = true;
    return;
  }
  if (coi->open("rb") == 0) {
    char line[kFirstLineChars + 10] = {};
    coi->readLine(line, sizeof line);
    coi->close();
    if (isSnapfileHeader(line)) probe.countsAsName = false;
  } else if (!isNetUrl(probe.name) &&
             ((!std::strpbrk(probe.name, "*?") && !startSwitches.instantEdit) ||
              (!std::strchr(probe.name, '*') && commandLineLostCharacters(GetCommandLineW())))) {
    // A file that cannot be opened is read as a single text, whose load says so, rather than
    // handed to the folder walk; so is a name whose '?' are characters the code page lost,
    // which no file of the walk could match. Asked to edit it, the walk takes it as a new file,
    // which the first save creates.
    probe.countsAsName = false;
  }
}

// A file argument is the workspace and the bookmark base.
void takeFileArgument(const LoadChoice& choice, const char* name) {
  if (choice.argumentIsFolder) return;
  KNConfig::setWorkspacePath(name, false);
  KNConfig::setBookmarkDir(name);
}

}  // namespace

bool hasWideNameSwitch(const char* rest, bool* utf8) {
  for (const char* p = rest ? rest : ""; *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    size_t length = static_cast<size_t>(end - p);
    if (length == 6 && (std::strncmp(p, "-uname", 6) == 0 || std::strncmp(p, "-tname", 6) == 0)) {
      if (utf8) *utf8 = p[1] == 'u';
      return true;
    }
    p = end;
  }
  return false;
}

bool wideNameRest(const wchar_t* wideLine, const char* rest, bool utf8, char* out, int size) {
  if (!wideLine || !rest || size < 1) return false;
  // The ANSI form of the wide line, with the ANSI offset of every character start.
  std::string ansi;
  std::vector<std::pair<size_t, size_t>> starts;  // ANSI offset, wide index
  size_t wideLength = std::wcslen(wideLine);
  for (size_t i = 0; i < wideLength;) {
    int units = unitsOfCharacter(wideLine + i);
    starts.emplace_back(ansi.size(), i);
    ansi += ansiOf(wideLine + i, units, nullptr);
    i += static_cast<size_t>(units);
  }
  starts.emplace_back(ansi.size(), wideLength);
  size_t restLength = std::strlen(rest);
  while (ansi.size() > 0 && ansi.back() == ' ' && ansi.size() > restLength) ansi.pop_back();
  if (ansi.size() < restLength || ansi.compare(ansi.size() - restLength, restLength, rest) != 0)
    return false;
  size_t from = ansi.size() - restLength;
  size_t wideFrom = wideLength + 1;
  for (const auto& start : starts)
    if (start.first == from) wideFrom = start.second;
  if (wideFrom > wideLength) return false;
  std::wstring tail(wideLine + wideFrom);
  while (!tail.empty() && tail.back() == L' ') tail.pop_back();
  std::string text;
  if (utf8) {
    int n = WideCharToMultiByte(CP_UTF8, 0, tail.c_str(), static_cast<int>(tail.size()), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0)
      WideCharToMultiByte(CP_UTF8, 0, tail.c_str(), static_cast<int>(tail.size()), text.data(), n, nullptr, nullptr);
  } else {
    for (wchar_t unit : tail) {
      if (unit >= 256) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "<%04X>", static_cast<unsigned>(unit));
        text += escape;
      } else {
        text += static_cast<char>(unit);
      }
    }
  }
  if (static_cast<int>(text.size()) >= size) return false;
  copyString(out, text.c_str(), size);
  return true;
}

bool commandLineLostCharacters(const wchar_t* wideLine) {
  bool lost = false;
  for (const wchar_t* p = wideLine ? wideLine : L""; *p && !lost;) {
    int units = unitsOfCharacter(p);
    (void)ansiOf(p, units, &lost);
    p += units;
  }
  return lost;
}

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
  for (HWND dialog : {programStart.findDialogWindow, programStart.scriptDialogWindow})
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, message)) return true;
  return false;
}

int chooseInitialLoad(char* rest, int restCapacity, LoadChoice* choice) {
  *choice = LoadChoice{};
  // In a wide file-name mode the engine's names are UTF-8 or escaped; the ANSI command line
  // would have lost what the code page cannot hold.
  const wchar_t* wideLine = GetCommandLineW();
  bool utf8 = false;
  if (hasWideNameSwitch(rest, &utf8)) {
    std::string rebuilt(static_cast<size_t>(restCapacity), '\0');
    if (wideNameRest(wideLine, rest, utf8, rebuilt.data(), restCapacity)) copyString(rest, rebuilt.c_str(), restCapacity);
  }
  StartArguments arguments;
  analyseArguments(rest, &arguments);
  bool countsAsName = arguments.isName;
  if (arguments.isName && arguments.count == 1 && isNetUrl(arguments.first)) {
    copyString(choice->netArgument, arguments.first, sizeof choice->netArgument);
    if (isArchiveByExt(arguments.first, 0)) setArchiveLoading(true, true, 2);
  } else if (arguments.isName && arguments.count == 1) {
    ArgumentProbe probe;
    probe.name = arguments.first;
    probe.rest = rest;
    probe.restCapacity = restCapacity;
    probe.choice = choice;
    probeArgument(&probe);
    if (probe.result != 0) return 9;
    if (isArchiveByExt(arguments.first, 0)) setArchiveLoading(true, true, 2);
    takeFileArgument(*choice, arguments.first);
    countsAsName = probe.countsAsName;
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

int openNetArgument(View* view, char* rest, int restCapacity, LoadChoice* choice) {
  if (!choice->netArgument[0]) return 0;
  ArgumentProbe probe;
  probe.name = choice->netArgument;
  probe.rest = rest;
  probe.restCapacity = restCapacity;
  probe.choice = choice;
  {
    BusyScope busy(1, view, 0);
    runStartupProbeThreaded(viewLoadSink(view), probeArgument, &probe);
  }
  // The load that follows would clear the stop and take the cut answer as the text.
  if (engine.stopRequest.load()) return startupLoadStopped();
  if (probe.result != 0) return 9;
  takeFileArgument(*choice, choice->netArgument);
  choice->load = chooseStartLoad(rest, probe.countsAsName, 1);
  return 0;
}
