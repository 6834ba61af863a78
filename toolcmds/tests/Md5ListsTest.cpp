// toolcmds/tests/Md5ListsTest.cpp - the order-independent line sums.
#include <gtest/gtest.h>

#include <cstring>

#include "toolcmds/Md5Lists.h"

namespace {

struct Sum {
  unsigned char bytes[16];
  explicit Sum(const char* text) { textLineSum(text, static_cast<int>(std::strlen(text)), bytes); }
  bool operator==(const Sum& other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
};

TEST(LineSum, OrderOfLinesDoesNotMatter) {
  EXPECT_TRUE(Sum("a\nb\nc\n") == Sum("c\na\nb\n"));
  EXPECT_TRUE(Sum("a\r\nb\r\n") == Sum("b\na\n"));      // line ends do not count
  EXPECT_TRUE(Sum("d\\e\n") == Sum("d/e\n"));           // nor the kind of slash
  EXPECT_FALSE(Sum("a\nb\n") == Sum("a\nc\n"));
}

TEST(LineSum, ADoubledLineCancelsOut) {
  EXPECT_TRUE(Sum("a\nb\nb\n") == Sum("a\n"));
}

}  // namespace
