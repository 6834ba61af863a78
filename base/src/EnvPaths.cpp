// base/EnvPaths.cpp - program search, the home folder, the memory limit and the dialog folder.
#include "base/EnvPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/CaseMap.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {
// Answers questions about the environment a tool runs in: where a program lies on PATH, which home
// folder holds its data, what memory limit applies and which folder a file dialog starts in. PATH
// and PATHEXT go through one walker over semicolon lists, and the search by extension calls the
// plain search once per extension. The home folder is taken from the environment when the global
// object is constructed; paths below it are built on request. Search hits and home paths sit in
// buffers that the next such call overwrites.
constexpr int kResultMax = 4096;  // characters of a findInPath result

void trace(const char* format, const char* text) {
  if (currentToolOptions.debug) printMessage(format, text);
}

void trimTrailingBackslashes(std::string& text) {
  while (!text.empty() && text.back() == '\\') text.pop_back();
}

// Calls visit with each PATH entry, trailing backslashes removed, until it answers true.
template <typename Visit>
bool forEachPathEntry(const char* path, Visit visit) {
  for (const char* p = path; *p;) {
    const char* end = std::strchr(p, ';');
    std::string entry(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
    // "C:\" becomes "C:", so a caller can add its own backslash without doubling it. An entry of
    // backslashes only becomes empty and is passed over, like the gap in "a;;b".
    trimTrailingBackslashes(entry);
    if (!entry.empty() && visit(entry)) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}
}  // namespace

const char* findInPath(const char* name, bool skipCurrent) {
  thread_local char result[kResultMax];
  if (!skipCurrent && fileExists(name, false)) {
    DWORD n = GetFullPathNameA(name, sizeof result, result, nullptr);
    // When the buffer is too small, GetFullPathName returns the size it needs, so n >= size means
    // there is no usable path; the name is then handed back as given.
    if (n == 0 || n >= sizeof result) copyString(result, name, sizeof result);
    trace("hit: %s [cwd]\n", result);
    return result;
  }
  const char* path = std::getenv("PATH");
  if (!path) {
    printError("no PATH variable found.\n");
    return nullptr;
  }
  bool found = forEachPathEntry(path, [&](const std::string& entry) {
    if (entry == "." && skipCurrent) {
      trace("skip: %s\n", entry.c_str());
      return false;
    }
    std::string candidate = entry + "\\" + name;
    trace("probe: %s\n", candidate.c_str());
    // A candidate that does not fit is passed over rather than cut, since a cut path could name
    // another file.
    if (candidate.size() >= sizeof result || !fileExists(candidate.c_str(), false)) return false;
    copyString(result, candidate.c_str(), sizeof result);
    trace("hit: %s\n", result);
    return true;
  });
  return found ? result : nullptr;
}

int findInPathExt(const char* name, bool quiet) {
  const char* extensions = std::getenv("PATHEXT");
  if (!extensions) return findInPath(name, false) ? 1 : 0;
  int hits = 0;
  forEachPathEntry(extensions, [&](const std::string& extension) {
    std::string candidate = std::string(name) + extension;
    // Only the extension is lowered: "Zip" with ".EXE" is looked up as "Zip.exe".
    lowerString(&candidate[0] + std::strlen(name));
    const char* hit = findInPath(candidate.c_str(), false);
    if (hit) {
      if (!quiet) printMessage("%s\n", hit);
      ++hits;
    }
    // False keeps the walk going, so hits for all extensions are counted. Each hit has to be
    // printed before the next lookup overwrites its buffer.
    return false;
  });
  return hits;
}

const char* checkToolPath(int* status) {
  thread_local std::string toolPath;
  const char* wanted = std::getenv("ZMT_PATH");
  const char* path = std::getenv("PATH");
  toolPath = wanted ? wanted : "";
  trimTrailingBackslashes(toolPath);
  // An empty ZMT_PATH cannot match, because the walker skips empty entries. The trimmed copy
  // serves the comparison only; the caller gets the variable's own text.
  bool found = wanted && path && forEachPathEntry(path, [&](const std::string& entry) {
    return isSameNocase(entry.c_str(), toolPath.c_str());
  });
  if (found) {
    if (status) *status = 0;
    return wanted;
  }
  printError("ZMT_PATH folder '%s' not found in PATH", wanted ? wanted : "");
  printNote("set the ZMT_PATH environment variable only\n");
  printNote("to a folder which is present in the PATH.\n");
  if (status) *status = 9;
  return nullptr;
}

HomeDir homeDir;

HomeDir::HomeDir() {
  const char* home = std::getenv("ZMT_HOME");
  if (home && home[0]) {
    // A ZMT_HOME that does not fit is not copied, and LOCALAPPDATA is not tried in its place.
    if (std::strlen(home) < sizeof folder_) copyString(folder_, home, sizeof folder_);
    return;
  }
  const char* parent = std::getenv("LOCALAPPDATA");
  if (!parent || !parent[0]) return;
  int n = std::snprintf(folder_, sizeof folder_, "%s\\.zmthome", parent);
  // snprintf returns the length it wanted to write, which reveals a cut path; the folder is
  // emptied so that isMissing reports it.
  if (n < 0 || n >= static_cast<int>(sizeof folder_)) folder_[0] = '\0';
}

bool HomeDir::isMissing() {
  if (folder_[0]) return false;
  if (!warned_) {
    warned_ = true;
    printWarning("no ZMT Home Dir exists to store or read data.");
    printNote("you may SET \"ZMT_HOME=anyfolder\" to define it directly.\n");
    printNote("you may SET \"LOCALAPPDATA=anyfolder\" to define it's parent folder.\n");
  }
  return true;
}

const char* HomeDir::makePath(const char* name, bool noCreate) {
  if (isMissing()) return nullptr;
  int n = std::snprintf(path_, sizeof path_, "%s%c%s", folder_, '\\', name);
  if (n < 0 || n >= static_cast<int>(sizeof path_)) return nullptr;
  // The false tells the tree maker that the last part is a file name, so only the folders above it
  // are made.
  if (!noCreate && createOutDirTree(path_, nullptr, false) != 0) return nullptr;
  return path_;
}

MemoryLimit memoryLimit;

int setMemLimit(int megabytes) {
  // Widened before multiplying: 4096 megabytes are 4294967296 bytes, too many for an int. The
  // smallest value accepted is 10 (10485760 bytes); 9 gives 9437184 and is refused.
  int64_t bytes = static_cast<int64_t>(megabytes) * 1048576;
  if (bytes < 10000000) return printError("ignoring memlimit, illegal value: %d", megabytes) + 9;
  memoryLimit.bytes = bytes;
  memoryLimit.set = true;
  return 0;
}

unsigned currentProcessId() { return static_cast<unsigned>(GetCurrentProcessId()); }

int checkArgCount(int count, int minimum) {
  if (count >= minimum) return 0;
  return printError("missing arguments. type \"zmt\" without parms for help.\n") + 9;
}

namespace {
char dialogFolder[552];  // user-interface thread only
}  // namespace

void setOpenDialogFolder(const char* path, bool cut) {
  // Built in a local buffer first, so the early returns leave the earlier dialog folder in place.
  char folder[sizeof dialogFolder];
  if (path) {
    if (std::strlen(path) >= sizeof folder) return;
    // The dialogs take a full path with backslashes only: a path in another form (a
    // relative one, or "/home/x" as given on the command line) is made full first.
    DWORD n = GetFullPathNameA(path, sizeof folder, folder, nullptr);
    if (n == 0 || n >= sizeof folder) copyString(folder, path, sizeof folder);
    if (cut) {
      // Drops the last part: "C:\data\a.txt" leaves "C:\data".
      char* slash = std::strrchr(folder, '\\');
      if (slash) *slash = '\0';
    }
  } else {
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) return;
  }
  copyString(dialogFolder, folder, sizeof dialogFolder);
}

const char* openDialogFolder() { return dialogFolder; }
