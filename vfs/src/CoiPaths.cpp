// vfs/src/CoiPaths.cpp - joining paths and the roots of paths.
#include "vfs/CoiPaths.h"

#include <cctype>
#include <cstring>

#include "base/CaseMap.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"

namespace {
// Cuts and joins backslash paths in fixed buffers. Joining copies the folder, closes it with a
// separator where one is needed and adds the name; passing a counter also resolves a leading "\"
// or "..\" in the name. Finding a root works on a per-thread copy, so the given path stays
// unchanged.
bool hasDrive(const char* path) {
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Appends the separator unless the text is empty or ends in ':' or '\'.
void appendSeparator(char* target, int size) {
  size_t length = std::strlen(target);
  if (length == 0 || target[length - 1] == ':' || target[length - 1] == '\\') return;
  if (length + 1 < static_cast<size_t>(size)) {
    target[length] = '\\';
    target[length + 1] = '\0';
  }
}
}  // namespace

const char* pathRootOf(const char* path) {
  thread_local char root[512];
  copyString(root, path ? path : "", sizeof root);
  if (startsWithNocase(root, "http:") || startsWithNocase(root, "https://") ||
      startsWithNocase(root, "ftp:")) {
    char* scheme = std::strstr(root, "://");
    char* slash = scheme ? std::strchr(scheme + 3, '/') : nullptr;
    if (slash) slash[1] = '\0';
    return root;
  }
  char* cursor = root;
  if (hasDrive(root)) cursor += 2;
  while (*cursor && isPathSep(static_cast<unsigned char>(*cursor))) ++cursor;
  *cursor = '\0';
  return root;
}

int joinPath(char* target, int size, const char* folder, const char* name, int* counter) {
  if (size <= 0) return 0;
  if (!name) name = "";
  copyString(target, folder ? folder : "", size - 4);
  if (counter) {
    if (name[0] == '\\') {
      bool drive = hasDrive(target);
      target[drive ? 2 : 0] = '\0';
      appendFormat(target, size, "\\");
      ++name;
      *counter = 1;
    } else {
      // Each "..\" takes one folder off the target: "C:\a\b" with "..\c" leaves "C:\a\" and "c".
      // The counter grows by the 3 characters used up, so the caller must set it beforehand.
      while (target[0] && strBegins(name, "..\\")) {
        size_t length = std::strlen(target);
        if (target[length - 1] == '\\') target[--length] = '\0';
        while (length > 0 && target[length - 1] != '\\' && target[length - 1] != ':') --length;
        target[length] = '\0';
        name += 3;
        *counter += 3;
      }
    }
  }
  appendSeparator(target, size);
  size_t length = std::strlen(target);
  copyString(target + length, name, size - static_cast<int>(length));
  return 0;
}

void shadowPath(char* target, int size, const char* folder, const char* name) {
  copyString(target, folder, size);
  appendSeparator(target, size);
  appendFormat(target, size, "zz-shadow-01\\%s", name);
}
