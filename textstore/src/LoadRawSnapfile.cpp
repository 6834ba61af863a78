// textstore/LoadRawSnapfile.cpp - two facilities of the loader that nothing calls yet: the fast
// load of a snapfile written in raw form, and the walk callback that lists or deletes cached
// download files.
#include "textstore/LoadRawSnapfile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/EnginePrint.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "textstore/LoadHooks.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"
#include "vfs/DiskCache.h"

namespace {

constexpr int64_t kRawRecordLimit = 104857600;  // larger records are skipped
// Holds up to 4095 characters and the terminator; fgets hands back a longer line in pieces, one
// per call.
constexpr int kRawLineSize = 4096;

// One line of the file without its line end; false at the end.
bool readRawLine(FILE* file, char* line, int size) {
  if (!std::fgets(line, size, file)) return false;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
  // A blank line also gives true, with an empty string, so callers can tell it from the end of the
  // file.
  return true;
}

// The value of " size=" in a record line; -1 without one.
int64_t recordSize(const char* line) {
  const char* size = std::strstr(line, "size=");
  if (!size || (size > line && size[-1] != ' ')) return -1;
  return std::strtoll(size + 5, nullptr, 10);
}

}  // namespace

// Copies the header line into the store, then turns each ":file:" record (header line, name line,
// size bytes of content) into a block of its own. Returns 0 or an error code.
int fastLoadRawSnapfile(TextStore* s, const char* path, const LoadViewSink& view) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return printError("cannot read %s\n", path) + 9;
  char line[kRawLineSize];
  // Nothing has reached the store at this point, so a refused file returns without finishLoad.
  if (!readRawLine(file, line, sizeof line) || !strBegins(line, ":snapfile ") || !std::strstr(line, ",raw,")) {
    std::fclose(file);
    logError(0, "cannot fast load non raw snapfiles.");
    logMessage("[note] please use zmt snapto with -raw option.");
    return 9;
  }
  int rc = s->addSnapLine(line, true);
  if (rc == 0) rc = s->addSnapLine("", true);
  long files = 0;
  int64_t bytes = 0;
  int64_t lastProgress = getTickMs();
  char name[kRawLineSize];
  while (rc == 0 && readRawLine(file, line, sizeof line)) {
    // Lines between records, such as the line end after a content without one, are passed over
    // here.
    if (!strBegins(line, ":file:")) continue;
    int64_t size = recordSize(line);
    if (!readRawLine(file, name, sizeof name)) break;
    if (size < 0 || size > kRawRecordLimit) {
      printError("sub file size too large, ignoring: %ld\n", static_cast<long>(size));
      // Jumps over the content, so that its lines are not searched for record headers.
      if (size > 0) _fseeki64(file, size, SEEK_CUR);
      continue;
    }
    // The 2 stands for the line ends after both lines. With 20 and 10 characters and 5 content
    // bytes, head is 32 and allocated 39: room for 37 bytes, an added line end and the terminator.
    size_t head = std::strlen(line) + std::strlen(name) + 2;
    int64_t allocated = static_cast<int64_t>(head) + size + 2;
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(allocated)));
    if (!buffer) {
      printError("out of memory, cannot load %ld bytes\n", static_cast<long>(size));
      rc = 9;
      break;
    }
    // The terminator written at buffer[head] is overwritten by the first content byte.
    std::snprintf(buffer, head + 1, "%s\n%s\n", line, name);
    size_t got = std::fread(buffer + head, 1, static_cast<size_t>(size), file);
    if (static_cast<int64_t>(got) != size) {
      printError("failed to fully load %ld bytes\n", static_cast<long>(size));
      std::free(buffer);
      rc = 9;
      break;
    }
    int64_t used = static_cast<int64_t>(head) + size;
    // An empty record needs its own test: the byte before used is then the name's line end, and no
    // blank content line would be added.
    if (size == 0 || buffer[used - 1] != '\n') buffer[used++] = '\n';
    buffer[used] = 0;
    if (s->closeLastBlock() != 0) {
      std::free(buffer);
      logError(0, "failed to load content (1)");
      rc = 9;
      break;
    }
    TextBlock* block = s->addBlock(nullptr);
    if (!block) {
      std::free(buffer);
      logError(0, "failed to load content (1)");
      rc = 9;
      break;
    }
    // From this call on the buffer is no longer freed here, whatever the result.
    if (block->adoptSnapText(name, buffer, used, allocated) != 0) {
      logError(0, "failed to load content (2)");
      rc = 9;
      break;
    }
    ++files;
    bytes += size;
    int64_t now = getTickMs();
    if (now - lastProgress >= 500) {
      lastProgress = now;
      if (view.showFigures) {
        LoadFigures figures;
        figures.kind = loadfigures::kSnapfile;
        figures.files = static_cast<int32_t>(files);
        figures.megabytes = static_cast<uint32_t>(bytes / 1000000);
        view.showFigures(view.context, figures);
      }
    }
  }
  std::fclose(file);
  // Runs after a failed record too, but the earlier error takes precedence in the result.
  int finished = s->finishLoad();
  return rc != 0 ? rc : finished;
}

int removeCachedFile(void* context, Coi* file) {
  CachedFileWalk& cachedFileWalk = *static_cast<CachedFileWalk*>(context);
  const char* name = file->name();
  if (file->isFsDir()) {
    // Folders emptied by the walk go with their files; the cache root stays.
    if (cachedFileWalk.remove && _stricmp(name, diskCacheDir()) != 0 && !RemoveDirectoryA(name)) {
      printError("cannot remove dir: %s\n", name);
    }
    return 0;
  }
  // Asked before the deletion, while the file is still there to be measured.
  int64_t size = file->getSize();
  if (size < 0) size = 0;
  if (!cachedFileWalk.remove) {
    logMessage("[blue] %.110s (%ld MB)", name, static_cast<long>(size / 1000000));
  } else if (DeleteFileA(name)) {
    logMessage("[blue] deleted: %s", name);
  } else {
    printError("cannot delete: %s\n", name);
    // A file that could not be deleted stays out of both totals.
    return 0;
  }
  ++cachedFileWalk.files;
  cachedFileWalk.bytes += size;
  return 0;
}
