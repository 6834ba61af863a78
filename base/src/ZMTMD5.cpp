// base/ZMTMD5.cpp - MD5 after RFC 1321, the CRC mode through zlib and the file digests.
#include "base/ZMTMD5.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

#include "FileCalls.h"
#include "base/ConsoleStatus.h"
#include "base/ToolOptions.h"

// Computes MD5 digests of memory and of files, or in CRC mode a CRC-32 returned in the same digest
// form. update() gathers bytes in a 64-byte block, transform() folds each full block into the four
// state words, and digest() pads the message and writes the state out. md5Modes is shared by all
// ZMTMD5 objects, so the CRC mode must stay the same from the first update() to digest().
// md5OfFile() sends a file through this path block by block, and sameFileContent() compares two
// such results.
Md5Modes md5Modes;

namespace {
constexpr uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
constexpr int kFileBlock = 100090;  // bytes read from a file at a time

// The sine-derived constants of RFC 1321, one per step.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// bits must lie between 1 and 31, because with 0 the right shift would be by 32, which is
// undefined. The steps use 4 to 23.
inline uint32_t rotateLeft(uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

// The round functions of RFC 1321.
inline uint32_t roundF(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
// A bitwise choice: where d has a 1 the result takes the bit of b, elsewhere that of c.
inline uint32_t roundG(uint32_t b, uint32_t c, uint32_t d) { return c ^ (d & (b ^ c)); }
inline uint32_t roundH(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t roundI(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// One step of a round: a = b + ((a + round(b, c, d) + word + constant) <<< shift).
template <uint32_t (*Round)(uint32_t, uint32_t, uint32_t)>
inline void step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                 int shift) {
  a = rotateLeft(a + Round(b, c, d) + word + constant, shift) + b;
}
}  // namespace

// Needed before an object takes a second message: after an MD5 digest() finished_ is set, and
// update() then ignores further MD5 input.
void ZMTMD5::reset() {
  finished_ = false;
  byteCount_ = 0;
  messageBytes_ = 0;
  std::memset(block_, 0, sizeof block_);
  fill_ = 0;
  std::memset(digest_, 0, sizeof digest_);
  std::memcpy(state_, kInitialState, sizeof state_);
  std::memset(words_, 0, sizeof words_);
  crc_ = 0;
}

void ZMTMD5::transform() {
  for (int i = 0; i < 16; ++i) {
    // Words are put together low byte first whatever the machine's own order: the bytes 01 02 03
    // 04 give 0x04030201.
    const unsigned char* p = block_ + 4 * i;
    words_[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  const uint32_t* x = words_;
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // The four rounds of sixteen steps, each with its function and its order of the words.
  for (int i = 0; i < 16; i += 4) {
    // The variables change roles instead of moving their values. Each step updates the one passed
    // first, and after four steps the roles are back where they began, hence the loops advance by
    // four.
    step<roundF>(a, b, c, d, x[i], kSine[i], 7);
    step<roundF>(d, a, b, c, x[i + 1], kSine[i + 1], 12);
    step<roundF>(c, d, a, b, x[i + 2], kSine[i + 2], 17);
    step<roundF>(b, c, d, a, x[i + 3], kSine[i + 3], 22);
  }
  for (int i = 16; i < 32; i += 4) {
    // Step i takes word (5i + 1) mod 16, so steps 16 to 19 read the words 1, 6, 11 and 0.
    step<roundG>(a, b, c, d, x[(5 * i + 1) & 15], kSine[i], 5);
    step<roundG>(d, a, b, c, x[(5 * i + 6) & 15], kSine[i + 1], 9);
    step<roundG>(c, d, a, b, x[(5 * i + 11) & 15], kSine[i + 2], 14);
    step<roundG>(b, c, d, a, x[(5 * i + 16) & 15], kSine[i + 3], 20);
  }
  for (int i = 32; i < 48; i += 4) {
    // Here step i takes word (3i + 5) mod 16: steps 32 to 35 read the words 5, 8, 11 and 14.
    step<roundH>(a, b, c, d, x[(3 * i + 5) & 15], kSine[i], 4);
    step<roundH>(d, a, b, c, x[(3 * i + 8) & 15], kSine[i + 1], 11);
    step<roundH>(c, d, a, b, x[(3 * i + 11) & 15], kSine[i + 2], 16);
    step<roundH>(b, c, d, a, x[(3 * i + 14) & 15], kSine[i + 3], 23);
  }
  for (int i = 48; i < 64; i += 4) {
    // Step i takes word 7i mod 16, so steps 48 to 51 read the words 0, 7, 14 and 5.
    step<roundI>(a, b, c, d, x[(7 * i) & 15], kSine[i], 6);
    step<roundI>(d, a, b, c, x[(7 * i + 7) & 15], kSine[i + 1], 10);
    step<roundI>(c, d, a, b, x[(7 * i + 14) & 15], kSine[i + 2], 15);
    step<roundI>(b, c, d, a, x[(7 * i + 21) & 15], kSine[i + 3], 21);
  }
  // Adding to the old state, not replacing it, chains the blocks, so the result depends on every
  // block before this one.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

// digest() sends its padding through here too, so byteCount_ then counts more than the message.
void ZMTMD5::putByte(unsigned char byte) {
  block_[fill_++] = byte;
  ++byteCount_;
  if (fill_ == kBlockLength) {
    transform();
    fill_ = 0;
  }
}

void ZMTMD5::update(const void* bytes, int64_t length) {
  if (length <= 0) return;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  // This mode never sets finished_, so digest() may be read in between and more bytes added
  // afterwards.
  if (md5Modes.md5CrcMode) {
    crc_ = crc32Update(p, length, crc_);
    byteCount_ += static_cast<uint64_t>(length);
    return;
  }
  if (finished_) return;
  if (md5Modes.md5ByteWise) {
    for (int64_t i = 0; i < length; ++i) putByte(p[i]);
    return;
  }
  // A started block is filled first, because the loop below copies over block_ from its beginning
  // and needs fill_ to be 0. With 60 bytes waiting and 200 arriving, 4 complete the block, three
  // whole blocks follow and 4 bytes stay behind.
  if (fill_ > 0) {
    int64_t head = kBlockLength - fill_ < length ? kBlockLength - fill_ : length;
    for (int64_t i = 0; i < head; ++i) putByte(p[i]);
    p += head;
    length -= head;
  }
  while (length >= kBlockLength) {
    byteCount_ += kBlockLength;
    std::memcpy(block_, p, kBlockLength);
    transform();
    p += kBlockLength;
    length -= kBlockLength;
  }
  for (int64_t i = 0; i < length; ++i) putByte(p[i]);
}

const unsigned char* ZMTMD5::digest() {
  if (md5Modes.md5CrcMode) {
    std::memset(digest_, 0, sizeof digest_);
    // The CRC goes out high byte first, 0x12345678 as 12 34 56 78, and the other twelve bytes stay
    // zero.
    for (int i = 0; i < 4; ++i) digest_[i] = static_cast<unsigned char>(crc_ >> (24 - 8 * i));
    return digest_;
  }
  if (finished_) return digest_;
  // The length is taken before the padding, which raises byteCount_ as well.
  messageBytes_ = byteCount_;
  uint64_t bits = messageBytes_ * 8;
  // The marker byte is added even when the message ends at a block's edge. A 3-byte message gets
  // it and 52 zeros to reach 56; a 56-byte message gets it and 63 zeros, and so needs a second
  // block.
  putByte(0x80);
  while (byteCount_ % kBlockLength != 56) putByte(0);
  for (int i = 0; i < 8; ++i) putByte(static_cast<unsigned char>(bits >> (8 * i)));
  if (fill_ != 0) std::fputs("ERROR: ZMTMD5 internal #1\n", stderr);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) digest_[4 * i + j] = static_cast<unsigned char>(state_[i] >> (8 * j));
  }
  // A second call returns the same bytes; padding again would change the state.
  finished_ = true;
  return digest_;
}

uint32_t crc32Update(const void* bytes, int64_t length, uint32_t previous) {
  const Bytef* p = static_cast<const Bytef*>(bytes);
  // Pass 0 to start, or an earlier result to continue over the bytes that follow.
  uLong crc = previous;
  // zlib takes 32-bit lengths; longer buffers go in pieces.
  constexpr int64_t kPiece = 1 << 30;
  while (length > 0) {
    int64_t piece = length < kPiece ? length : kPiece;
    crc = crc32(crc, p, static_cast<uInt>(piece));
    p += piece;
    length -= piece;
  }
  return static_cast<uint32_t>(crc);
}

int md5OfFile(const char* name, unsigned char out[16]) {
  FILE* file = openFileByName(name, "rb");
  if (!file) return 9;
  // A buffer per call: the file monitor and the loader's reference comparison run on
  // different threads.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFileBlock]);
  if (!buffer) {
    std::fclose(file);
    return 9;
  }
  ZMTMD5 digest;
  int64_t got;
  do {
    // A full block may have more behind it, so a file of exactly 100090 bytes needs a second read;
    // a count of 0 leaves the digest as it is.
    got = freadAll(buffer.get(), kFileBlock, file);
    digest.update(buffer.get(), got);
    currentToolOptions.bytesDone += got;
  } while (got == kFileBlock);
  // A short block ends the file only at its true end; a read error or a stop request would
  // leave the digest of a prefix.
  bool whole = std::feof(file) && !std::ferror(file);
  std::fclose(file);
  if (!whole) return 9;
  std::memcpy(out, digest.digest(), ZMTMD5::kDigestLength);
  return 0;
}

bool sameFileContent(const char* referenceName, const char* name, unsigned char referenceOut[16],
                     unsigned char fileOut[16]) {
  // Both results are cleared first, so a file that could not be read leaves zeros. If only the
  // second file fails, the reference digest is still handed out.
  if (referenceOut) std::memset(referenceOut, 0, ZMTMD5::kDigestLength);
  if (fileOut) std::memset(fileOut, 0, ZMTMD5::kDigestLength);
  unsigned char reference[16], file[16];
  // A false result means either different content or a failed read; the return value alone does
  // not tell which.
  if (md5OfFile(referenceName, reference) != 0) return false;
  if (referenceOut) std::memcpy(referenceOut, reference, sizeof reference);
  if (md5OfFile(name, file) != 0) return false;
  if (fileOut) std::memcpy(fileOut, file, sizeof file);
  return std::memcmp(reference, file, sizeof file) == 0;
}
