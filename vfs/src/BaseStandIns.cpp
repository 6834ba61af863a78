// vfs/src/BaseStandIns.cpp - private versions of base services the virtual file layer needs.
#include "BaseStandIns.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/Strings.h"
#include "base/WideName.h"
#include "fileset/ToolOptions.h"

namespace vfsbase {

namespace {
bool isSeparator(char c, bool slashToo) { return c == '\\' || (slashToo && c == '/'); }

FILE* openForRead(const char* path) {
  if (!useWideFileNames()) return std::fopen(path, "rb");
  WideName wide;
  wide.fromNarrow(path);
  const wchar_t* name = wide.wide();
  return name ? _wfopen(name, L"rb") : nullptr;
}
}  // namespace

const char* relativePath(const char* root, const char* path) {
  if (!root || !root[0] || std::strcmp(root, ".") == 0 || strBegins(root, "http://") ||
      strBegins(root, "https://")) {
    return path;
  }
  if (std::strcmp(path, root) == 0) return path + std::strlen(path);
  bool ftp = strBegins(root, "ftp://");
  size_t rootLength = std::strlen(root);
  size_t length = isSeparator(root[rootLength - 1], ftp) ? rootLength - 1 : rootLength;
  if (std::strncmp(path, root, length) != 0) {
    printWarning("%s not relative to %s (1)\n", path, root);
    return path;
  }
  if (root[rootLength - 1] == ':') return path + rootLength;
  const char* rest = path + length;
  if (!isSeparator(*rest, ftp)) {
    printWarning("%s not relative to \"%s\" (2) %c\n", path, root, *rest);
    return path;
  }
  return rest + 1;
}

bool isUnsafeRelPath(const char* name, bool subfoldersAllowed) {
  size_t length = std::strlen(name);
  if (length >= 513) return true;
  char text[520];
  for (size_t i = 0; i <= length; ++i) text[i] = name[i] == '\\' ? '/' : name[i];
  if (!text[0] || text[0] == '/') return true;
  if (!std::strcmp(text, ".") || !std::strcmp(text, "./") || !std::strcmp(text, "..")) return true;
  if (strBegins(text, "../") || std::strstr(text, "/../") || endsWith(text, "/..")) return true;
  if (std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') return true;
  return !subfoldersAllowed && std::strchr(text, '/') != nullptr;
}

char* loadFileData(const char* path, int64_t* size) {
  *size = 0;
  int64_t length = getFileSize(path);
  if (length < 0) return nullptr;
  char* data = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 14));
  if (!data) {
    printError("out of memory: %s\n", path);
    return nullptr;
  }
  std::memset(data + length, 0, 14);
  FILE* file = openForRead(path);
  if (!file) {
    std::free(data);
    warnFileName(path, "cannot read: %s\n", path);
    return nullptr;
  }
  int64_t done = 0;
  while (done < length) {
    size_t piece = static_cast<size_t>(length - done > 10000000 ? 10000000 : length - done);
    size_t got = std::fread(data + done, 1, piece, file);
    if (got == 0) break;
    done += static_cast<int64_t>(got);
  }
  std::fclose(file);
  if (done != length) {
    std::free(data);
    warnFileName(path, "cannot read: %s (%d %d)\n", path, static_cast<int>(done),
                 static_cast<int>(length));
    return nullptr;
  }
  *size = length;
  return data;
}

void resetTransferStats() {}

bool userInterrupted(bool, bool) { return stopRequest.load() != 0; }

int getQuietLevel() { return currentToolOptions.quiet; }

bool infoEnabled() { return currentToolOptions.quiet == 0 && currentToolOptions.noInfo == 0; }

}  // namespace vfsbase
