// base/tests/ByteScanTest.cpp - the word-wise copy and searches at every length and offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ByteScan.h"

// Checks the copy and the line feed searches of bytescan over a grid of short lengths and
// positions, where word-wise code can slip at its head or tail. The copy is checked for its
// content, for untouched bytes around the target and for its report of high bytes. The searches
// are held against a known place and std::count.
TEST(ByteScan, CopyOfEveryLengthAndOffsetTellsHighBytes) {
  std::string source;
  for (int i = 0; i < 64; ++i) source += static_cast<char>('a' + i % 26);
  for (int offset = 0; offset < 8; ++offset) {
    for (int n = 0; n <= 40; ++n) {
      // The round with -1 copies plain ASCII; the others put a single 0xE4 at each position in
      // turn.
      for (int high = -1; high < n; ++high) {
        SCOPED_TRACE(std::to_string(offset) + "/" + std::to_string(n) + "/" + std::to_string(high));
        std::string from = source;
        if (high >= 0) from[offset + high] = static_cast<char>(0xE4);
        std::string to(80, '#');
        uint64_t any = bytescan::copyBytes(&to[offset], from.data() + offset, n);
        EXPECT_EQ(to.substr(offset, n), from.substr(offset, n));
        EXPECT_EQ(to.substr(0, offset), std::string(offset, '#'));
        EXPECT_EQ(to.substr(offset + n), std::string(80 - offset - n, '#'));
        EXPECT_EQ((any & bytescan::kHighs) != 0, high >= 0);
      }
    }
  }
}

TEST(ByteScan, LineFeedsFoundAndCountedAtEveryPlace) {
  for (int n = 0; n <= 33; ++n) {
    for (int at = 0; at <= n; ++at) {
      SCOPED_TRACE(std::to_string(n) + "/" + std::to_string(at));
      std::string text(static_cast<size_t>(n), 'x');
      if (at < n) text[at] = '\n';
      // A second line feed must be counted but not found first: n = 10 and at = 2 set places 2 and
      // 5. With at == n there is none, and the search must return the end.
      if (n > 3 && at + 3 < n) text[at + 3] = '\n';
      const char* end = text.data() + n;
      EXPECT_EQ(bytescan::findLineFeed(text.data(), end) - text.data(), at);
      EXPECT_EQ(bytescan::countLineFeeds(text.data(), end),
                static_cast<int64_t>(std::count(text.begin(), text.end(), '\n')));
    }
  }
}
