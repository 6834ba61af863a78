// base/SmallHelpers.cpp - clamping, rectangles, byte readers, file copy, crash counters.
#include "base/SmallHelpers.h"

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"

std::atomic<int> crashSignalCount{0};

int clampIndex(int value, int low, int count) {
  if (low < 0 || count <= 0) return 0;
  if (value < low) value = low;
  if (value >= count) value = count - 1;
  return value;
}

int clampIndexInPlace(int* value, int low, int count) {
  *value = clampIndex(*value, low, count);
  return *value;
}

void setRectSize(RECT* rect, int x, int y, int width, int height) {
  rect->left = x;
  rect->top = y;
  rect->right = x + width;
  rect->bottom = y + height;
}

void setRect(RECT* rect, int left, int top, int right, int bottom) {
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
}

uint16_t readLE16(const void* bytes) {
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t readLE32(const void* bytes) {
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int hexPairValue(const char* text) {
  int value = 0;
  for (int i = 0, digit; i < 2 && (digit = hexDigitValue(text[i])) >= 0; ++i) value = value * 16 + digit;
  return value;
}

namespace {

// True when both names lead to one existing file: the same full path (names are compared
// without case, as the file system does) or the same file of the same volume.
bool sameFile(const char* first, const char* second) {
  char a[MAX_PATH * 2], b[MAX_PATH * 2];
  DWORD na = GetFullPathNameA(first, sizeof a, a, nullptr);
  DWORD nb = GetFullPathNameA(second, sizeof b, b, nullptr);
  if (na > 0 && na < sizeof a && nb > 0 && nb < sizeof b && lstrcmpiA(a, b) == 0) return true;
  auto identity = [](const char* name, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identity(first, &ia) || !identity(second, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace

int copyFile(const char* source, const char* target, int quiet) {
  // Opening the target for writing would empty the source before a byte is read.
  if (sameFile(source, target)) {
    logError(0, "cannot copy a file onto itself:");
    logMessage("[error] %s", target);
    return 9;
  }
  // Each call copies through its own buffer: the loader worker and the user-interface thread
  // may both copy at once.
  const size_t bufferSize = 100000;
  std::unique_ptr<char[]> chunk(new (std::nothrow) char[bufferSize]);
  if (!chunk) {
    logError(0, "out of memory: copy buffer");
    return 9;
  }
  char* buffer = chunk.get();
  FILE* in = std::fopen(source, "rb");
  if (!in) {
    if (quiet == 0) {
      logError(0, "cannot open input file:");
      logMessage("[error] %s", source);
    }
    return 9;
  }
  FILE* out = std::fopen(target, "wb");
  if (!out) {
    if (quiet < 2) {
      logError(0, "cannot open output file:");
      logMessage("[error] %s", target);
    }
    std::fclose(in);
    return 9;
  }
  int64_t copied = 0;
  const char* failure = nullptr;
  const char* failedName = target;
  for (;;) {
    size_t n = std::fread(buffer, 1, bufferSize, in);
    if (n > 0 && std::fwrite(buffer, 1, n, out) != n) {
      failure = "write error, probably disk full:";
      break;
    }
    copied += static_cast<int64_t>(n);
    if (n < bufferSize) {
      // A short read is the end only when the stream says so; otherwise the copy is partial.
      if (std::ferror(in)) {
        failure = "read error:";
        failedName = source;
      }
      break;
    }
  }
  std::fclose(in);
  // A failed close can lose the last buffered bytes: the target is then incomplete.
  if (std::fclose(out) != 0 && !failure) failure = "write error, probably disk full:";
  if (failure) {
    logError(0, "%s", failure);
    logMessage("[error] %s", failedName);
    std::remove(target);
    return 9;
  }
  if (engine.traceMode) {
    logMessage("[blue] copied %" PRId64 " bytes:", copied);
    logMessage("[blue] %s", target);
  }
  return 0;
}

namespace {
void countCrashSignal(int signalNumber) {
  ++crashSignalCount;
  std::signal(signalNumber, countCrashSignal);
}
}  // namespace

void installCrashCounters() {
  for (int s : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) std::signal(s, countCrashSignal);
}
