// textstore/FillBuffer.cpp - the read buffer of a fill worker between two guard pages.
#include "textstore/FillBuffer.h"

#include <windows.h>

namespace {
constexpr SIZE_T kPageBytes = 4096;
static_assert(FillBuffer::kBytes % kPageBytes == 0, "the buffer ends where its guard page begins");
}  // namespace

FillBuffer::FillBuffer() {
  // The guard pages are reserved and never committed: no access at all.
  const SIZE_T total = static_cast<SIZE_T>(kBytes) + 2 * kPageBytes;
  area_ = VirtualAlloc(nullptr, total, MEM_RESERVE, PAGE_NOACCESS);
  if (!area_) return;
  char* inner = static_cast<char*>(area_) + kPageBytes;
  if (!VirtualAlloc(inner, static_cast<SIZE_T>(kBytes), MEM_COMMIT, PAGE_READWRITE)) {
    VirtualFree(area_, 0, MEM_RELEASE);
    area_ = nullptr;
    return;
  }
  bytes_ = inner;
}

FillBuffer::~FillBuffer() {
  if (area_) VirtualFree(area_, 0, MEM_RELEASE);
}
