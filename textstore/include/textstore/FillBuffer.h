// textstore/FillBuffer.h - the read buffer of a fill worker: committed pages between two pages
// that are never committed, outside the C heap.
#pragma once

#include <cstdint>

// A read or a store a byte past either end of the buffer faults at once instead of changing a
// neighbour's memory. The buffer stays out of the C heap: every worker frees its buffer as the
// pool ends, all at about the same time, and wine's heap checker (WINEDEBUG=+heap) fills a freed
// block with its pattern before it takes the heap's lock, so that a check of the whole heap made
// meanwhile by another thread reports the half-filled block as overwritten (about one load in
// ten with blocks this large).
class FillBuffer {
public:
  static constexpr int64_t kChunkBytes = 1 << 19;              // bytes of one read
  static constexpr int64_t kBytes = kChunkBytes + (64 << 10);  // and the line begun in the last

  // Takes the pages; without memory bytes() is nullptr.
  FillBuffer();
  ~FillBuffer();
  FillBuffer(const FillBuffer&) = delete;
  FillBuffer& operator=(const FillBuffer&) = delete;

  // kBytes bytes, page-aligned; the page before and the page behind them are no memory.
  char* bytes() const { return bytes_; }

private:
  void* area_ = nullptr;  // the reservation, the guard pages included
  char* bytes_ = nullptr; // the committed pages, or nullptr
};
