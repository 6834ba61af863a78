// base/ByteScan.h - word-wise byte searches for the hot loops of loading (the C library's
// strlen and memchr are byte loops on some hosts).
#pragma once

#include <cstdint>
#include <cstring>

namespace bytescan {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Marks with 0x80 exactly the bytes of word that equal the byte repeated in pattern.
inline uint64_t bytesEqual(uint64_t word, uint64_t pattern) {
  uint64_t x = word ^ pattern;
  return ~(((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x | 0x7F7F7F7F7F7F7F7Full);
}

// Non-zero when a byte of word is below n (n at most 128); the lowest marked byte is the first
// such byte, the marks above it may be wrong.
inline uint64_t bytesBelow(uint64_t word, unsigned n) { return (word - kOnes * n) & ~word & kHighs; }

inline uint64_t load8(const void* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Index of the lowest marked byte of a non-zero mark word (little-endian byte order).
inline int firstMarked(uint64_t marks) { return __builtin_ctzll(marks) >> 3; }

constexpr uint64_t kLineFeeds = kOnes * '\n';

// The first LF from p up to end, or end.
inline const char* findLineFeed(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t hits = bytesEqual(load8(p), kLineFeeds);
    if (hits) return p + firstMarked(hits);
  }
  while (p < end && *p != '\n') ++p;
  return p;
}

inline int64_t countLineFeeds(const char* p, const char* end) {
  int64_t n = 0;
  for (; end - p >= 8; p += 8) n += __builtin_popcountll(bytesEqual(load8(p), kLineFeeds));
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

// Copies n bytes (the areas do not overlap) a word at a time, for the short pieces of loading
// where a call of the C library's copy costs more than the copy. The OR of the copied words
// (bytes may be counted twice): no 0x80 bit in it means every byte was below 128.
inline uint64_t copyBytes(char* to, const char* from, int64_t n) {
  if (n < 8) {
    uint64_t any = 0;
    for (int64_t i = 0; i < n; ++i) {
      to[i] = from[i];
      any |= static_cast<unsigned char>(from[i]);
    }
    return any;  // its low byte holds the OR of the bytes
  }
  uint64_t any = 0;
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t a = load8(from + i), b = load8(from + i + 8);
    std::memcpy(to + i, &a, 8);
    std::memcpy(to + i + 8, &b, 8);
    any |= a | b;
  }
  if (i + 8 <= n) {
    uint64_t a = load8(from + i);
    std::memcpy(to + i, &a, 8);
    any |= a;
    i += 8;
  }
  if (i < n) {
    uint64_t last = load8(from + n - 8);
    std::memcpy(to + n - 8, &last, 8);
    any |= last;
  }
  return any;
}

// Copies n bytes a word at a time from the front: right for areas apart and for a copy down
// (to at or before from), as when text is shrunk in place. Each word is read before the word
// at its place is written.
inline void moveBytesDown(char* to, const char* from, int64_t n) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word = load8(from + i);
    std::memcpy(to + i, &word, 8);
  }
  for (; i < n; ++i) to[i] = from[i];
}

// Bytes from p on, at most n, that are below 128.
inline int64_t asciiRun(const unsigned char* p, int64_t n) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if (load8(p + i) & kHighs) break;
  }
  while (i < n && p[i] < 128) ++i;
  return i;
}

}  // namespace bytescan
