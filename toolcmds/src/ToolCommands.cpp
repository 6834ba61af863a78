// toolcmds/src/ToolCommands.cpp - the services of the tool commands that the engine shutdown
// calls: the unbuffered file digest with its read block.
#include "toolcmds/ToolCommands.h"

#include <cstring>
#include <mutex>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/Progress.h"
#include "base/WideName.h"
#include "base/ZMTMD5.h"
#include "base/ToolOptions.h"

namespace {
constexpr DWORD kUnbufferedBlock = 128000;  // a multiple of the 512-byte sector

// The read block: reserved once, committed while in use, decommitted by the shutdown.
struct UnbufferedBlock {
  std::mutex lock;           // one digest at a time reads through the block
  void* base = nullptr;      // the reserved range, none until first use
};
UnbufferedBlock unbuffered;

HANDLE openUnbuffered(const char* name) {
  DWORD flags = FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN;
  if (!useWideFileNames()) {
    return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
  }
  WideName wide;
  wide.fromNarrow(name);
  const wchar_t* w = wide.wide();
  if (!w) return INVALID_HANDLE_VALUE;
  return CreateFileW(w, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
}
}  // namespace

int md5OfFileUnbuffered(const char* name, unsigned char out[16], bool stopCheck) {
  std::unique_lock<std::mutex> hold(unbuffered.lock);
  if (!unbuffered.base) {
    unbuffered.base = VirtualAlloc(nullptr, kUnbufferedBlock, MEM_RESERVE, PAGE_READWRITE);
    if (!unbuffered.base) return 11;
  }
  // Page-aligned, which satisfies the sector alignment of unbuffered reads.
  void* block = VirtualAlloc(unbuffered.base, kUnbufferedBlock, MEM_COMMIT, PAGE_READWRITE);
  if (!block) return 11;

  HANDLE file = openUnbuffered(name);
  if (file == INVALID_HANDLE_VALUE) return 9;
  ZMTMD5 digest;
  int rc = 0;
  for (;;) {
    if (stopCheck && userInterrupted(false, true)) {
      rc = 8;
      break;
    }
    DWORD got = 0;
    if (!ReadFile(file, block, kUnbufferedBlock, &got, nullptr)) {
      rc = GetLastError() == ERROR_INVALID_PARAMETER ? -1 : 10;
      break;
    }
    if (got == 0) break;
    digest.update(block, got);
    currentToolOptions.bytesDone += got;
  }
  CloseHandle(file);
  if (rc == -1) {
    // This file system cannot read unbuffered; the buffered reader takes over.
    hold.unlock();
    return md5OfFile(name, out);
  }
  if (rc != 0) return rc;
  std::memcpy(out, digest.digest(), ZMTMD5::kDigestLength);
  return 0;
}

void releaseUnbufferedBlock() {
  std::lock_guard<std::mutex> hold(unbuffered.lock);
  if (unbuffered.base) VirtualFree(unbuffered.base, kUnbufferedBlock, MEM_DECOMMIT);
}
