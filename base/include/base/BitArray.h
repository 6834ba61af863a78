// base/BitArray.h - zeroed bit arrays, and a holder that frees one heap block.
#pragma once

#include <cstdlib>

// A zeroed block of n/8+5 bytes for n bits, or none when memory runs out. Free with std::free.
unsigned char* newBitArray(int n);
inline void setBit(unsigned char* bits, int i) { bits[i / 8] |= static_cast<unsigned char>(1u << (i % 8)); }
inline bool testBit(const unsigned char* bits, int i) { return (bits[i / 8] >> (i % 8)) & 1u; }

// Owns one heap block (from malloc) and frees it at the end of its scope.
class HeapHolder {
public:
  explicit HeapHolder(void* block) : block_(block) {}
  ~HeapHolder() { std::free(block_); }
  HeapHolder(const HeapHolder&) = delete;
  HeapHolder& operator=(const HeapHolder&) = delete;

private:
  void* block_;
};
