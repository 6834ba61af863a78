// base/tests/Base64Test.cpp - Base64 groups, line ends and the overflow refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineMessageTest.h"
#include "base/Base64.h"

namespace {

// Checks base64Encode() and base64EncodedSize() with known encodings, line breaks and a target one
// character too small. Texts are encoded into a local buffer and compared as C strings.
// takeMessages() then shows that success is silent and that a refusal reports the size it was
// given.
class Base64 : public EngineMessageTest {};

TEST_F(Base64, EncodesWithLineEnds) {
  struct Case {
    const char* name;
    const char* input;
    int lineLength;
    const char* expected;
  };
  const Case cases[] = {
      {"three bytes", "Man", 0, "TWFu\r\n"},
      {"two bytes pad one", "Ma", 0, "TWE=\r\n"},
      {"one byte pads two", "M", 0, "TQ==\r\n"},
      {"empty gives nothing", "", 0, ""},
      {"two groups fill a line of 8", "foobar", 8, "Zm9vYmFy\r\n"},
      {"one group per line of 4", "foobar", 4, "Zm9v\r\nYmFy\r\n"},
      {"line of 8 with a short tail", "foobarb", 8, "Zm9vYmFy\r\nYg==\r\n"},
      {"credentials", "user:secret", 0, "dXNlcjpzZWNyZXQ=\r\n"},
      {"line length below a group", "foobar", 3, "Zm9vYmFy\r\n"},
  };
  // A line length of 0 and one below a group of four characters both give a single line; otherwise
  // breaks fall between groups.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[64];
    ASSERT_EQ(base64Encode(c.input, static_cast<int64_t>(std::strlen(c.input)), out, sizeof out, c.lineLength), 0);
    EXPECT_STREQ(out, c.expected);
  }
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Base64, BinaryBytesUseWholeAlphabet) {
  // Cut into six-bit values these bytes are 62, 63, 62, 63, 0, 1, 2, 3, so both ends of the
  // alphabet appear.
  const unsigned char bytes[] = {0xFB, 0xFF, 0xBF, 0x00, 0x10, 0x83};
  char out[16];
  ASSERT_EQ(base64Encode(bytes, sizeof bytes, out, sizeof out, 0), 0);
  EXPECT_STREQ(out, "+/+/ABCD\r\n");
}

// The computed size holds every encoding on one line; one character less fails, never cuts.
TEST_F(Base64, SizedTargetFitsAndSmallerFails) {
  for (int n : {1, 2, 3, 4, 5, 6, 189}) {
    SCOPED_TRACE(n);
    std::string input(static_cast<size_t>(n), 'x');
    // For one byte the size is 7: four characters, the line end and the terminator.
    int size = static_cast<int>(base64EncodedSize(n));
    std::string out(static_cast<size_t>(size), '#');
    ASSERT_EQ(base64Encode(input.data(), n, &out[0], size, 0), 0);
    EXPECT_EQ(std::strlen(out.c_str()), static_cast<size_t>(size - 1));
    EXPECT_EQ(takeMessages(), "");
    EXPECT_EQ(base64Encode(input.data(), n, &out[0], size - 1, 0), 9);
    EXPECT_EQ(takeMessages(), "error: output buffer overflow (" + std::to_string(size - 1) + ")");
    // The first call left its line end in this same string, so the refused call must have removed
    // it.
    EXPECT_EQ(out.find("\r\n"), std::string::npos);  // no text passes for complete
  }
}

}  // namespace
