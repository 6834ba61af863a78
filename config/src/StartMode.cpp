// config/StartMode.cpp - start switches, the start mode by executable name, the executable's
// path, DLL versions, the keypad key filter and the bookmark base name of the first path.
#include "config/StartMode.h"

#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "base/FileQueries.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"

// Holds the start switches and fills them from the executable's path and the versions of two
// system DLLs, and works out where the bookmarks of a path are kept. Mode detection takes the path
// from the override if one is set, otherwise from Windows, so an override must be in place before
// detection runs. The bookmark part turns a local path or URL into a base name, looks for existing
// bookmark files, and hands the result to KNConfig.
StartSwitches startSwitches;

namespace {
constexpr int kExePathSize = StartSwitches::kExePathSize;
constexpr size_t kCentralFolderLimit = 500;
// A base name leaves room for ".N.knbm" in the bookmark path.
constexpr size_t kBookmarkBaseLimit = 504;

// Characters a Windows file name cannot hold, and ':', become '-'.
char fileNameChar(char c) {
  // The cast keeps characters above 127 from counting as negative and so as control characters.
  if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c)) return '-';
  return c;
}

bool fileThere(const std::string& path) { return fileExists(path.c_str(), false); }
}  // namespace

// Also drops the path override and the recorded DLL versions.
void resetStartSwitches() { startSwitches = StartSwitches(); }

const char* ownExePath() {
  if (startSwitches.exePathOverride[0]) return startSwitches.exePathOverride;
  thread_local char path[kExePathSize];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A length equal to the buffer size means that Windows cut the path off, so it counts as a
  // failure.
  if (length == 0 || length >= sizeof path) {
    logError(0, "cannot find own executable path (%ld)", static_cast<long>(GetLastError()));
    return nullptr;
  }
  return path;
}

void setOwnExePath(const char* path) {
  // Null or an empty string removes the override, and ownExePath asks Windows again.
  copyString(startSwitches.exePathOverride, path ? path : "", kExePathSize);
}

void detectStartMode() {
  if (const char* path = ownExePath()) detectStartModeFor(path);
}

void detectStartModeFor(const char* exePath) {
  if (!exePath) return;
  // Matches anywhere in the path and returns at once, so portable mode excludes the name tests
  // below.
  if (std::strstr(exePath, "KavrinPortable.exe")) {
    startSwitches.portableMode = 1;
    logMessage("using PortableApps mode.");
    return;
  }
  // The name keeps its leading backslash, so the whole file name must match, including case. A
  // path without a backslash selects no mode.
  const char* name = std::strrchr(exePath, '\\');
  if (!name) return;
  if (std::strcmp(name, "\\kavrin") == 0 || std::strcmp(name, "\\kavrin-linux.exe") == 0 ||
      std::strcmp(name, "\\knlx.exe") == 0) {
    setLinuxSyntax(2);
    config.linuxMode = 1;
    logMessage("linux mode by binary name");
  } else if (std::strcmp(name, "\\e.exe") == 0 || std::strcmp(name, "\\ed.exe") == 0) {
    startSwitches.instantEdit = 1;
    logMessage("instant edit by binary name");
  }
}

// Returns the major version in the upper 16 bits and the minor in the lower: 5.82 gives 5 * 65536
// + 82 = 327762. It is 0 when the DLL does not load, has no DllGetVersion or reports failure.
uint32_t dllVersion(const char* dllName) {
  struct VersionInfo {  // DLLVERSIONINFO, 20 bytes
    DWORD size, major, minor, build, platform;
  };
  using GetVersion = HRESULT(CALLBACK*)(VersionInfo*);
  HMODULE module = LoadLibraryA(dllName);
  if (!module) return 0;
  uint32_t version = 0;
  auto function = reinterpret_cast<GetVersion>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
  if (function) {
    VersionInfo info = {};
    // DllGetVersion requires the caller to fill in the structure size first.
    info.size = sizeof info;
    if (SUCCEEDED(function(&info))) version = static_cast<uint32_t>(info.major * 65536 + info.minor);
  }
  FreeLibrary(module);
  return version;
}

void recordShellDllVersions() {
  startSwitches.comctl32Version = dllVersion("comctl32.dll");
  startSwitches.shell32Version = dllVersion("shell32.dll");
}

void trimTrailingChar(char* text, char c) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == c) text[--n] = 0;
}

const char* startsWithOption(const char* text, const char* option) {
  // A match returns the start of text, not the position behind the option.
  return text && option && strBegins(text, option) ? text : nullptr;
}

// Sets the bookmark base and returns 0, or returns 9 with the base cleared for a URL when no
// central folder is configured. Local paths use the central folder only if centralBookUse is 1.
int setBookmarkBaseFor(const char* path) {
  std::string rest = path ? path : "";
  bool url = false;
  for (const char* scheme : {"ftp://", "http://"}) {
    if (!strBegins(rest.c_str(), scheme)) continue;
    rest.erase(0, std::strlen(scheme));
    url = true;
    break;
  }
  if (!url) {
    // A local path may be spelled with forward slashes; both spellings name one folder and
    // must give one base.
    for (char& c : rest)
      if (c == '/') c = '\\';
  }
  if (!url)  // a folder given with a trailing backslash names the same folder
    while (rest.size() > 1 && rest.back() == '\\' && rest[rest.size() - 2] != ':') rest.pop_back();
  size_t separator = rest.rfind('\\');
  if (url) {
    size_t slash = rest.rfind('/');
    if (slash != std::string::npos && (separator == std::string::npos || slash > separator))
      separator = slash;
  }
  if (url && !config.centralBookDir[0]) {
    logError(0, "missing or wrong centralbookdir in config");
    logMessage("[error] cannot save url bookmarks.");
    KNConfig::setBookmarkDir("");
    return 9;
  }
  std::string base;
  if (config.centralBookDir[0] && (url || config.centralBookUse == 1)) {
    std::string mapped = rest;
    while (!mapped.empty() && mapped.back() == '/') mapped.pop_back();
    // Flattens the path into a single file name: "C:\src\a.txt" becomes "C--src-a.txt", and
    // "host/a" becomes "host-a".
    for (char& c : mapped) c = fileNameChar(c);
    base = std::string(config.centralBookDir).substr(0, kCentralFolderLimit) + "\\zz-" + mapped;
    if (base.size() > kBookmarkBaseLimit) base.resize(kBookmarkBaseLimit);
    if (engine.traceMode) {
      logMessage("[blue] using bookmark base name:");
      logMessage("[blue] %s", base.c_str());
    }
  } else if (rest.find('\\') != std::string::npos) {
    // The base lies beside the item: "C:\src" gives "C:\zz-src-bookmarks".
    base = rest.substr(0, separator) + "\\zz-" + rest.substr(separator + 1) + "-bookmarks";
    if (!fileThere(base + ".1.knbm")) {
      // Bookmarks inside the folder are used only when none exist beside it. With neither present,
      // the base beside it stays.
      if (fileThere(rest + "\\zz-bookmarks.1.knbm")) {
        base = rest + "\\zz-bookmarks";
        logMessage(":using contained bookmarks:");
      } else {
        logMessage("using bookmark path:");
      }
      logMessage("%s", base.c_str());
    }
  } else {
    // Without a backslash the base is relative: "C:a.txt" gives "C:zz-a.txt-bookmarks", and "src"
    // gives "zz-src-bookmarks".
    size_t colon = rest.find(':');
    if (colon != std::string::npos)
      base = rest.substr(0, colon + 1) + "zz-" + rest.substr(colon + 1) + "-bookmarks";
    else if (rest == ".")
      base = "zz-bookmarks";
    else
      base = "zz-" + rest + "-bookmarks";
    logMessage("using bookmark path:");
    logMessage("%s", base.c_str());
  }
  KNConfig::setBookmarkDir(base.c_str());
  return 0;
}

void stripBookmarkExtension(char* path) {
  if (!endsWith(path, ".knbm")) return;
  size_t length = std::strlen(path) - 5;
  path[length] = 0;
  // Removes a one-digit number too, so "zz-src-bookmarks.1.knbm" returns to its base name; in
  // "x.12.knbm" only the extension goes.
  if (length >= 2 && path[length - 2] == '.' && path[length - 1] >= '0' && path[length - 1] <= '9')
    path[length - 2] = 0;
}
