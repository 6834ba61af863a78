// textstore/tests/ClipTextTest.cpp - the clipboard text block: load, append with the separator,
// cut lines, the scratch file and the digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "StoreTestSupport.h"
#include "config/KNConfig.h"
#include "textstore/ClipText.h"
#include "textstore/TextStore.h"

namespace {

// The prefix line as the block stores it: widened to column 80 (room for an encoding tag).
const std::string kPrefixLine = std::string(":file:") + std::string(74, ' ');

class ClipTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings of a first start, whichever test ran before: UTF-8 decoding is on.
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    // The log is not part of the store; without this, messages of an earlier test would count in
    // logCount.
    clearMessageLog();
    store.clear();
    ASSERT_EQ(feedLines(store, std::string(kDefaultSnapHeader) + "\n:file:\na.txt\nalpha\n\n"), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    clip = store.addBlock(nullptr);
    ASSERT_NE(clip, nullptr);
  }
  void TearDown() override { store.clear(); }
  TextStore store;
  TextBlock* clip = nullptr;
};

TEST_F(ClipTextTest, LoadGivesHeaderLinesTheTextAndAClosingBlankLine) {
  ClipFill fill;
  int64_t lines = 0, chars = 0;
  ASSERT_EQ(fillClipBlock(clip, 0, "one\r\ntwo\nthree", fill, &lines, &chars), 0);
  EXPECT_EQ(blockText(*clip), kPrefixLine + "|// clip |one |two |three | ");
  EXPECT_EQ(lines, 3);
  // The count takes in the line ends as they came: 3 + 2 for "one" with CR LF, 3 + 1 for "two"
  // with LF, 5 for "three".
  EXPECT_EQ(chars, 14);
  EXPECT_TRUE(clip->isClip);
  EXPECT_EQ(logCount("int. #"), 0);
  EXPECT_EQ(store.check(), 0);
  // The store numbers lines across its blocks, so the block's first line is added; clip->line(2)
  // would name the same line.
  EXPECT_EQ(std::string(store.lineText(clip->firstLine + 2)), "one ");

  // Loading again replaces the text.
  ASSERT_EQ(fillClipBlock(clip, 0, "four", fill, &lines, &chars), 0);
  EXPECT_EQ(blockText(*clip), kPrefixLine + "|// clip |four | ");
}

TEST_F(ClipTextTest, AppendsKeepOneClosingLineAndPutTheSeparatorBetween) {
  ClipFill fill;
  fill.useSeparator = true;
  fill.separator = "=====";
  ASSERT_EQ(fillClipBlock(clip, 0, "one", fill, nullptr, nullptr), 0);
  ASSERT_EQ(fillClipBlock(clip, clipfill::kAppend, "two", fill, nullptr, nullptr), 0);
  // The LF at the end of the input closes "three" and adds no empty line.
  ASSERT_EQ(fillClipBlock(clip, clipfill::kAppend, "three\n", fill, nullptr, nullptr), 0);
  EXPECT_EQ(blockText(*clip), kPrefixLine + "|// clip |one |===== |two |===== |three | ");
  // Separators already stored stay; only the new piece follows "three" directly.
  fill.useSeparator = false;
  ASSERT_EQ(fillClipBlock(clip, clipfill::kAppend, "four", fill, nullptr, nullptr), 0);
  EXPECT_EQ(blockText(*clip), kPrefixLine + "|// clip |one |===== |two |===== |three |four | ");
  EXPECT_EQ(store.check(), 0);
}

TEST_F(ClipTextTest, LongLinesAreCutAndHeaderOnlyTakesNoText) {
  ClipFill fill;
  std::string longLine(5000, 'x');
  ASSERT_EQ(fillClipBlock(clip, 0, longLine.c_str(), fill, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(clip->line(2)), std::string(4086, 'x') + " ");
  // This call also replaces the long line loaded before, leaving the two header lines and the
  // closing blank.
  ASSERT_EQ(fillClipBlock(clip, clipfill::kHeaderOnly, "ignored", fill, nullptr, nullptr), 0);
  EXPECT_EQ(blockText(*clip), kPrefixLine + "|// clip | ");
}

TEST_F(ClipTextTest, ScratchFileGetsTheLinesWithCrLf) {
  char dir[260];
  GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + "kv-clip-scratch.txt";
  ClipFill fill;
  fill.name = "// clip scratch";
  fill.scratchPath = path.c_str();
  ASSERT_EQ(fillClipBlock(clip, clipfill::kScratchFile, "a\nb", fill, nullptr, nullptr), 0);
  // Binary mode, as text mode would turn CR LF into LF and hide what was written.
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  char buffer[32] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  // Removed before the checks below, so that a failing one leaves no file behind.
  std::remove(path.c_str());
  // "b" had no line end in the input and gets CR LF all the same.
  EXPECT_EQ(std::string(buffer, n), "a\r\nb\r\n");
  EXPECT_EQ(std::string(clip->line(1)), "// clip scratch ");
}

TEST_F(ClipTextTest, DigestIsMd5) {
  unsigned char d[16];
  md5Digest("abc", 3, d);
  char hex[33];
  // Two digits and a NUL per step, the next step overwriting the NUL; the last one lands in
  // hex[32], the end of the array.
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
  EXPECT_EQ(std::string(hex), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
