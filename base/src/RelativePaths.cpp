// base/RelativePaths.cpp - names below a root, name parts, slash forms and entry name safety.
#include "base/RelativePaths.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/CaseMap.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {
// Splits at "\" and "/" and calls visit with each component (empty ones too) until it answers
// true.
template <typename Visit>
bool anyComponent(const char* path, Visit visit) {
  const char* start = path;
  for (const char* p = path;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (visit(std::string(start, static_cast<size_t>(p - start)))) return true;
      if (*p == '\0') return false;
      start = p + 1;
    }
  }
}

bool isDotsAndBlanks(const std::string& component) {
  return !component.empty() && component.find_first_not_of(". ") == std::string::npos;
}

// Windows resolves a component of dots and blanks with two dots or more as "..".
bool climbsUp(const std::string& component) {
  return isDotsAndBlanks(component) && component.find("..") != std::string::npos;
}

bool climbsAboveRoot(const char* relative) {
  int depth = 0;
  return anyComponent(relative, [&](const std::string& component) {
    if (climbsUp(component)) return --depth < 0;
    if (!component.empty() && !isDotsAndBlanks(component)) ++depth;
    return false;
  });
}

// CON, PRN, AUX, NUL, COM1..9, LPT1..9, CONIN$ and CONOUT$, in any case, also with an extension
// or trailing blanks; the system opens the device for any of them.
bool isDeviceName(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$")
    return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
    unsigned char digit = static_cast<unsigned char>(base[3]);
    // The superscript digits one, two and three of the ANSI page count as well.
    return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  }
  return false;
}
}  // namespace

const char* relativePath(const char* root, const char* path) {
  if (!root || !root[0] || std::strcmp(root, ".") == 0 || startsWithNocase(root, "http://") ||
      startsWithNocase(root, "https://"))
    return path;
  const char* end = path + std::strlen(path);
  if (isSameNocase(path, root)) return end;
  bool ftp = startsWithNocase(root, "ftp://");
  auto isSeparator = [ftp](char c) { return c == '\\' || (ftp && c == '/'); };
  int rootLength = static_cast<int>(std::strlen(root));
  if (isSeparator(root[rootLength - 1])) --rootLength;
  if (compareNocaseN(path, root, rootLength) != 0 || static_cast<int>(std::strlen(path)) < rootLength) {
    printWarning("%s not relative to %s (1)\n", path, root);
    return path;
  }
  const char* rest = path + rootLength;
  const char* result = rest;
  if (endsWithChar(root, ':') || !*rest) {
    result = rest;
  } else if (isSeparator(*rest)) {
    result = rest + 1;
  } else {
    printWarning("%s not relative to \"%s\" (2) %c\n", path, root, *rest);
    return path;
  }
  if (climbsAboveRoot(result)) {
    printWarning("%s not relative to %s (3)\n", path, root);
    return end;
  }
  return result;
}

bool isAbsolutePath(const char* path) {
  if (!path) return false;
  if (strBegins(path, "http://") || strBegins(path, "https://")) return true;
  bool drive = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return drive || path[0] == '\\' || path[0] == '/';
}

const char* fileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  if (slash) return slash + 1;
  const char* colon = std::strrchr(path, ':');
  return colon ? colon + 1 : path;
}

bool isUnsafeRelPath(const char* name, bool subfoldersAllowed) {
  if (!name) return true;
  size_t length = std::strlen(name);
  if (length >= 513) return true;
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n.empty() || n[0] == '/') return true;
  if (n == "." || n == "./" || n == "..") return true;
  if (n.compare(0, 3, "../") == 0 || n.find("/../") != std::string::npos ||
      (n.size() >= 3 && n.compare(n.size() - 3, 3, "/..") == 0))
    return true;
  // A ":" makes a drive letter, a drive-relative name or an alternate data stream.
  if (n.find(':') != std::string::npos) return true;
  if (!subfoldersAllowed && n.find('/') != std::string::npos) return true;
  return anyComponent(n.c_str(), [](const std::string& component) {
    return isDotsAndBlanks(component) || isDeviceName(component);
  });
}

const char* toBackslashPath(const char* path) {
  thread_local char result[512];
  copyString(result, path, sizeof result);
  if (!currentToolOptions.unixPaths) slashesToBackslashes(result);
  return result;
}

const char* toSlashPath(const char* path) {
  thread_local char result[1014];
  copyString(result, path, sizeof result);
  backslashesToSlashes(result);
  return result;
}
