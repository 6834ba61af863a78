// toolcmds/tests/Md5ListsTest.cpp - the order-independent line sums, and the reports of the
// digest readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/ZMTMD5.h"
#include "toolcmds/Md5Lists.h"
#include "vfs/Coi.h"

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

std::string fileSum(const std::string& content) {
  FILE* f = std::fopen("linesum.txt", "wb");
  if (!f) return "";
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  unsigned char sum[16];
  int rc = fileLineSum("linesum.txt", sum);
  std::remove("linesum.txt");
  return rc == 0 ? std::string(reinterpret_cast<char*>(sum), 16) : "";
}

// A file's lines are read with at most 4096 characters: a longer line sums as its pieces.
TEST(LineSum, FileLinesAreReadInPiecesOf4096) {
  const std::string head(4096, 'h'), tail(904, 't'), full(4096, 'f');
  struct Case {
    const char* name;
    std::string content, same;
  } cases[] = {
      {"a 5000-character line", head + tail + "\n", head + "\n" + tail + "\n"},
      {"the same with CR LF", head + tail + "\r\n", head + "\n" + tail + "\n"},
      {"a line of exactly 4096 with CR LF is one line", full + "\r\nx\r\n", full + "\nx\n"},
      {"a last line without a line end", "a\n" + head + "z", "a\n" + head + "\nz\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sum = fileSum(c.content);
    ASSERT_EQ(sum.size(), 16u);
    EXPECT_EQ(sum, fileSum(c.same));
  }
  EXPECT_NE(fileSum(full + "\r\n"), fileSum(full + "\n\n"));  // no empty line behind a full one
}

std::vector<std::string> notes;
int collectNotes(int kind, const char* text) {
  if (kind == 3) notes.push_back(text);
  return 0;
}

// The virtual file reader reports an unreadable name as the other digest readers do, with the
// hint for names that carry line ends.
TEST(VirtualFileDigest, AnUnreadableNameWithALineEndGetsTheHint) {
  notes.clear();
  engine.MessageCallback = collectNotes;
  Coi file("no such\nfile.txt");
  ZMTMD5 digest;
  EXPECT_EQ(md5OfVirtualFile(&file, digest, false, false), 9);
  engine.MessageCallback = nullptr;
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes[0].find("filename contains CR or LF line end characters:"), std::string::npos) << notes[0];
}

}  // namespace
