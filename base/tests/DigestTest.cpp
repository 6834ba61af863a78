// base/tests/DigestTest.cpp - MD5 vectors fed in pieces, CRC mode, crc32Update and the file
// digests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/Strings.h"
#include "base/ZMTMD5.h"
#include "base/ToolOptions.h"
#include "TestSupport.h"

namespace {

// Checks ZMTMD5, crc32Update, md5OfFile and sameFileContent against known digests written as hex
// text. In-memory cases run through digestInPieces, which cuts a message into chosen pieces before
// finishing it, so one expected value covers many ways of buffering. File cases write a small
// file, digest it and compare with the in-memory result or a fixed value. The code under test
// reads the global switches md5Modes and engine.stopRequest, so the fixture clears them after a
// test.
std::string hexOf(const unsigned char* digest, int length = 16) {
  return bytesAsHex(digest, length, nullptr, 300, true);
}

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on, with i = 36 giving 255 and i = 37 wrapping
// to 6. The sequence repeats only after 256 bytes, so neighbouring 64-byte blocks differ and a
// block that is skipped or hashed twice changes the digest.
std::string patternBytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 255);
  return s;
}

std::string repeated(const char* text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

// Feeds text in pieces of the given sizes (repeated; 0 means all at once).
std::string digestInPieces(const std::string& text, std::vector<size_t> pieces) {
  ZMTMD5 md5;
  size_t at = 0, k = 0;
  while (at < text.size()) {
    // The empty() test comes first because the modulo below would otherwise divide by zero. Sizes
    // are used in turn: 65 bytes with {3, 61, 1} are fed as 3, 61 and 1. A size of 0 takes all
    // that is left, which also keeps the loop from standing still.
    size_t n = pieces.empty() || pieces[k % pieces.size()] == 0 ? text.size() - at : pieces[k % pieces.size()];
    // The last piece is cut to what remains: 129 bytes with {64} go in as 64, 64 and 1.
    if (n > text.size() - at) n = text.size() - at;
    md5.update(text.data() + at, static_cast<int64_t>(n));
    at += n;
    ++k;
  }
  return hexOf(md5.digest());
}

class DigestTest : public ::testing::Test {
protected:
  // Runs even when an ASSERT has ended the test early. A CRC mode left on would make the next
  // test's MD5 values wrong, and a stop request left on would make its file reads fail.
  void TearDown() override {
    md5Modes.md5CrcMode = 0;
    md5Modes.md5ByteWise = 0;
    engine.stopRequest = 0;
  }
};

TEST_F(DigestTest, VectorsInAnyPiecesAndModes) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"empty message", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"eighty digits", repeated("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
      {"55 bytes: padding fits the block", patternBytes(55), "52c0e574e1198de5fe3f8f11440dcb1b"},
      {"56 bytes: padding needs a second block", patternBytes(56), "46c9907fc908ee68b1e7b8e71286a518"},
      {"63 bytes", patternBytes(63), "a62f6d59e837867693f042f5b8f5a236"},
      {"64 bytes: one whole block", patternBytes(64), "7160b8fb5e9e4023d549c3971fbaeead"},
      {"65 bytes", patternBytes(65), "70bd662e7aefbda85a0f7244167b7897"},
      {"127 bytes", patternBytes(127), "acce2474d6cc8302120d09c818d17ef7"},
      {"128 bytes", patternBytes(128), "10b2da1a82f16d99a81a7203fe9f02cb"},
      {"129 bytes", patternBytes(129), "03fefbbcebe2959cf2270241aafe0250"},
      {"a million a", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  // The splits cover one call, single bytes, a block filled by two partial pieces (3 + 61 = 64),
  // exact blocks, and a piece that completes a block and leaves one byte over (65). The size
  // 100090 cuts only the million-byte text, into nine full pieces and a rest of 99190.
  const std::vector<std::vector<size_t>> splits = {{0}, {1}, {3, 61, 1}, {64}, {65, 7}, {100090}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& split : splits) {
      SCOPED_TRACE(testing::Message() << "first piece " << split[0]);
      EXPECT_EQ(digestInPieces(c.text, split), c.expected);
    }
    // Switched on for a single digest and off again at once, since the splits of the next case
    // must run in the normal mode. A failed EXPECT does not return, so the switch back is reached.
    md5Modes.md5ByteWise = 1;
    EXPECT_EQ(digestInPieces(c.text, {0}), c.expected) << "byte-wise mode";
    md5Modes.md5ByteWise = 0;
  }
}

TEST_F(DigestTest, DigestIsFinalAndRepeatable) {
  ZMTMD5 md5;
  md5.update("ab", 2);
  md5.update("c", 1);
  EXPECT_EQ(md5.byteCount(), 3u);
  std::string first = hexOf(md5.digest());
  EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5.byteCount(), 3u) << "the padding is not counted as fed";
  // The first digest() has closed the message, so these four bytes must change nothing. Only
  // reset() below starts a new one, which then gives the digest of the empty message.
  md5.update("more", 4);
  EXPECT_EQ(hexOf(md5.digest()), first) << "bytes after the digest do not change it";
  md5.reset();
  EXPECT_EQ(md5.byteCount(), 0u);
  EXPECT_EQ(hexOf(md5.digest()), "d41d8cd98f00b204e9800998ecf8427e");
}

// The CRC-32 of "123456789" is 0xCBF43926. It is stored with the highest byte first, as cb f4 39
// 26, and the other twelve bytes of the digest are zero.
TEST_F(DigestTest, CrcModeGivesCrcInFirstFourBytes) {
  md5Modes.md5CrcMode = 1;
  ZMTMD5 crc;
  crc.update("12345", 5);
  crc.update("6789", 4);
  EXPECT_EQ(hexOf(crc.digest()), "cbf43926000000000000000000000000");
  crc.update("", 0);
  EXPECT_EQ(hexOf(crc.digest()), "cbf43926000000000000000000000000") << "every call recomputes";
  crc.reset();
  EXPECT_EQ(hexOf(crc.digest()), "00000000000000000000000000000000");
}

// In the last case the CRC of "12345" is passed in as the previous value for "6789", which must
// equal the CRC of all nine digits taken at once. A first call passes 0.
TEST_F(DigestTest, Crc32UpdateContinues) {
  struct Case {
    const char* name;
    const char* text;
    uint32_t previous;
    uint32_t expected;
  } cases[] = {
      {"check value", "123456789", 0, 0xCBF43926u},
      {"zero bytes keep the value", "", 0x12345678u, 0x12345678u},
      {"continued", "6789", crc32Update("12345", 5, 0), 0xCBF43926u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(crc32Update(c.text, static_cast<int64_t>(std::strlen(c.text)), c.previous), c.expected);
  }
}

TEST_F(DigestTest, FileDigestAcrossBlockBoundaries) {
  // Besides an empty and a tiny file, the sizes lie one below, at and one above 100090, and 250000
  // takes two such stretches plus 49820 bytes.
  const size_t sizes[] = {0, 3, 100089, 100090, 100091, 250000};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string data = patternBytes(size);
    writeTestFile("digest_file.bin", data);
    // The counter runs on from file to file, so the test compares the growth and not the total.
    int64_t before = currentToolOptions.bytesDone;
    unsigned char out[16];
    ASSERT_EQ(md5OfFile("digest_file.bin", out), 0);
    EXPECT_EQ(hexOf(out), digestInPieces(data, {0}));
    EXPECT_EQ(currentToolOptions.bytesDone - before, static_cast<int64_t>(size));
  }
  md5Modes.md5CrcMode = 1;
  writeTestFile("digest_file.bin", "123456789");
  unsigned char out[16];
  ASSERT_EQ(md5OfFile("digest_file.bin", out), 0);
  // Only the four CRC bytes are turned into text here.
  EXPECT_EQ(hexOf(out, 4), "cbf43926");
  std::remove("digest_file.bin");
}

TEST_F(DigestTest, UnreadableFilesGiveNoDigest) {
  writeTestFile("digest_a.bin", "first content");
  writeTestFile("digest_b.bin", "other content");
  unsigned char out[16];
  EXPECT_EQ(md5OfFile("digest_missing.bin", out), 9);
  // A read cut short by a stop request must not pass for the digest of the file.
  engine.stopRequest = 1;
  // This file exists and is readable, so the status 9 can come only from the stop request, not
  // from a failed open as with the missing file above.
  EXPECT_EQ(md5OfFile("digest_a.bin", out), 9);
  EXPECT_FALSE(sameFileContent("digest_a.bin", "digest_b.bin", nullptr, nullptr))
      << "two files read to no content are not equal";
  engine.stopRequest = 0;
  std::remove("digest_a.bin");
  std::remove("digest_b.bin");
}

TEST_F(DigestTest, SameFileContent) {
  writeTestFile("same_a.bin", "abc");
  writeTestFile("same_b.bin", "abc");
  writeTestFile("same_c.bin", "abd");
  const std::string zero(32, '0');
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
  struct Case {
    const char* name;
    const char* reference;
    const char* file;
    bool expected;
    std::string referenceDigest;
    std::string fileDigest;
  } cases[] = {
      {"equal content", "same_a.bin", "same_b.bin", true, abc, abc},
      {"different content", "same_a.bin", "same_c.bin", false, abc, "4911e516e5aa21d327512e0c8b197616"},
      {"missing reference leaves both zero", "same_missing.bin", "same_a.bin", false, zero, zero},
      {"missing file keeps its output zero", "same_a.bin", "same_missing.bin", false, abc, zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char referenceOut[16], fileOut[16];
    // Filled with a value that no expected digest consists of, so the zero digests in the table
    // prove that sameFileContent wrote the zeros itself. With a missing reference both outputs are
    // zero although the second file exists; with a missing second file the reference digest is
    // still delivered.
    std::memset(referenceOut, 0xEE, sizeof referenceOut);
    std::memset(fileOut, 0xEE, sizeof fileOut);
    EXPECT_EQ(sameFileContent(c.reference, c.file, referenceOut, fileOut), c.expected);
    EXPECT_EQ(hexOf(referenceOut), c.referenceDigest);
    EXPECT_EQ(hexOf(fileOut), c.fileDigest);
  }
  // Both output pointers may be null when only the answer is wanted.
  EXPECT_TRUE(sameFileContent("same_a.bin", "same_b.bin", nullptr, nullptr));
  for (const char* name : {"same_a.bin", "same_b.bin", "same_c.bin"}) std::remove(name);
}

}  // namespace
