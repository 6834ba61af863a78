// base/ZMTMD5.h - the engine's message digest object (MD5, or CRC-32 in CRC mode), CRC-32 of
// buffers and the digests of whole files.
#pragma once

#include <cstdint>

// How every ZMTMD5 of the run works.
struct Md5Modes {
  // Process-wide digest switches, 0 at start, set once by the option parser before any digest is
  // taken and never cleared. Both are read at every update and digest; CRC mode wins.
  uint8_t md5CrcMode = 0;  // "-crcmd5": every ZMTMD5 computes a CRC-32 instead
  uint8_t md5ByteWise = 0;  // "-oldmd5": every byte is fed singly (same digest, slower)
};
extern Md5Modes md5Modes;

// MD5 (RFC 1321) of a byte stream fed in pieces of any size. One instance belongs to one thread.
class ZMTMD5 {
public:
  static constexpr int kBlockLength = 64;
  static constexpr int kDigestLength = 16;

  ZMTMD5() { reset(); }
  ~ZMTMD5() = default;

  // Back to the initial state: not finished, nothing fed, CRC 0. Makes the instance reusable.
  void reset();
  // Adds the bytes. Bytes fed after the MD5 digest was taken are ignored until reset.
  void update(const void* bytes, int64_t length);
  // Adds one byte to the block, transforming it when full.
  void putByte(unsigned char byte);
  // Finishes (once) and gives the 16-byte digest, valid while the object lives. In CRC mode the
  // first four bytes are the running CRC, most significant first, the rest zero; every call
  // recomputes them.
  const unsigned char* digest();
  // Bytes fed by the caller so far (the padding of the digest not counted).
  uint64_t byteCount() const { return finished_ ? messageBytes_ : byteCount_; }

private:
  void transform();

  bool finished_;                           // padding added and digest written
  uint64_t byteCount_;                      // bytes put into blocks, padding included
  uint64_t messageBytes_;                   // byteCount_ when the padding began
  unsigned char block_[kBlockLength];       // the block being filled
  int fill_;                                // bytes in the block, 0..63
  unsigned char digest_[kDigestLength];     // the result
  uint32_t state_[4];                       // chaining values A, B, C, D
  uint32_t words_[16];                      // the block read little-endian, transform scratch
  uint32_t crc_;                            // running CRC-32 in CRC mode
};

// zlib's CRC-32 of the bytes, continuing from previous (0 to start). Zero bytes give previous.
uint32_t crc32Update(const void* bytes, int64_t length, uint32_t previous);

// The digest of the whole file (MD5, or CRC in CRC mode) into out: 0; 9 when the file cannot be
// opened or reading stops before its end (read error or stop request). Reports nothing. Adds
// the bytes read to the bytes-done total of the current options. Safe on any thread.
[[nodiscard]] int md5OfFile(const char* name, unsigned char out[16]);

// True when both files were read whole and their digests are equal. The outputs (when given)
// are zeroed first and receive the reference's and the file's digest as far as computed.
bool sameFileContent(const char* referenceName, const char* name, unsigned char referenceOut[16],
                     unsigned char fileOut[16]);
