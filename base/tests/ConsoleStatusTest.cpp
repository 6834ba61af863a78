// base/tests/ConsoleStatusTest.cpp - status line composition, progress texts, pager and chunked
// transfers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/StringPipe.h"
#include "base/ZMTMD5.h"
#include "base/ToolOptions.h"

namespace {

// Checks how the status line is composed and drawn, how paged output counts lines, and how large
// transfers and the pause after an error behave. The ConsoleStatus tests set texts on a local
// object and read them back through its accessors or its drawn line. The other tests drive free
// functions whose behaviour depends on the globals engine and currentToolOptions. No fixture
// resets these, so a test clears the switches it sets, or they would affect the tests that run
// after it.
TEST(ConsoleStatus, ProgressTexts) {
  struct Case {
    // A total of 0 has no percentage and shows dots. A done value beyond the total is held at
    // 100%, and both are 64-bit because the last case exceeds 32 bits.
    int64_t total, done;
    // Pads the number to three digits instead of two, "005% " against "05% ", with one more dot in
    // the placeholder so that its width matches.
    bool longForm;
    const char* expected;
  } cases[] = {
      {0, 0, false, "... "},       {200, 300, false, "100% "}, {3, 1, false, "33% "},
      {100, 5, false, "05% "},     {100, 5, true, "005% "},    {0, 0, true, ".... "},
      {10000000000LL, 5000000000LL, false, "50% "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ConsoleStatus status;
    status.setProgress(c.total, c.done, "bytes", c.longForm);
    EXPECT_STREQ(status.percent(), c.expected);
  }
}

TEST(ConsoleStatus, InfoTextsAndWidths) {
  ConsoleStatus status;
  EXPECT_EQ(status.width(), 77);
  EXPECT_EQ(status.nameWidth(), 57);
  // An info text of "00" counts as nothing to show and leaves the info empty.
  status.setStatus("scan", "dir", "00", 4);
  EXPECT_STREQ(status.percent(), "... ");
  EXPECT_STREQ(status.info(), "");
  status.setStatus("scan", "dir", "12 files", 4);
  EXPECT_STREQ(status.info(), "12 files");
  EXPECT_EQ(status.infoLength(), 8);
  EXPECT_EQ(status.nameWidth(), 77 - 8 - 10);
  // The added 2 keeps the previous info when the new one is null; the next call, without it,
  // clears the text.
  status.setStatus("scan", "dir", nullptr, 4 | 2);
  EXPECT_STREQ(status.info(), "12 files");
  status.setStatus("scan", "dir", nullptr, 4);
  EXPECT_STREQ(status.info(), "");
  status.setColumns(100);
  // The usable width is three less than the columns, so 100 gives 97.
  EXPECT_EQ(status.width(), 97);
  EXPECT_EQ(status.nameWidth(), 77);
}

TEST(ConsoleStatus, LongNameShowsItsTailAndKeepsWidth) {
  ConsoleStatus status;
  // At 117 characters the path is far longer than its room, so its front must give way to "..."
  // while the file name at the end stays readable.
  std::string name = "C:\\" + std::string(100, 'd') + "\\file-tail.txt";
  status.setStatus("read", name.c_str(), nullptr, 4);
  status.draw();
  std::string line = status.line();
  EXPECT_NE(line.find("...ddd"), std::string::npos) << line;
  EXPECT_NE(line.find("file-tail.txt"), std::string::npos);
  status.setStatus("read", "short.txt", nullptr, 4);
  status.draw();
  std::string shortLine = status.line();
  // With equal lengths, a short name drawn over a long one leaves none of the old text behind.
  EXPECT_EQ(shortLine.size(), line.size()) << "the name is padded to its room";
}

TEST(ConsoleStatus, DotBlinksWithoutPercent) {
  ConsoleStatus status;
  status.setStatus("copy", "a", nullptr, 4 | 1);
  status.draw();
  std::string first = status.line();
  // No status is set in between, so draw itself toggles the dot. A blank takes its place, which
  // keeps the name in the same column.
  status.draw();
  std::string second = status.line();
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 8), "copy . a") << first;
  EXPECT_EQ(second.substr(0, 8), "copy   a") << second;
}

TEST(ConsoleStatus, QuietSuppressesDrawing) {
  ConsoleStatus status;
  currentToolOptions.quiet = 1;
  status.setStatus("copy", "a", nullptr, 4);
  status.draw();
  EXPECT_EQ(status.drawCount(), 0);
  // The option is looked up at each draw, so the same object draws again once it is cleared. The
  // suppressed draw was not counted.
  currentToolOptions.quiet = 0;
  status.draw();
  EXPECT_EQ(status.drawCount(), 1);
}

TEST(Pager, PromptsAfterPageHeightLessOneLines) {
  // Without input the prompt reads EOF and continues.
  currentToolOptions.pageLines = 25;
  // The counters are shared by all paged output, so they must start at zero for the count below to
  // hold.
  engine.pagerLines = 0;
  engine.pageNumber = 0;
  // With 25 page lines the prompt comes after 24 lines, so these 23 must not trigger it yet.
  for (int i = 0; i < 23; ++i) printPaged("line %d\n", i);
  EXPECT_EQ(engine.pageNumber, 0u);
  printPaged("line 23\n");
  EXPECT_EQ(engine.pageNumber, 1u);
  EXPECT_EQ(engine.pagerLines, 0);
  currentToolOptions.pageLines = 0;
}

TEST(Pager, PipeTakesLineWithoutTrailingLf) {
  StringPipe pipe;
  printPagedToPipe(&pipe, "%s=%d\n", "x", 3);
  const char* attributes = nullptr;
  const char* text = pipe.readEntry(&attributes);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "x=3");
  // An entry without attributes gives an empty string, not null.
  EXPECT_STREQ(attributes, "");
}

TEST(ChunkedTransfer, ReadsWholeBufferAndFeedsDigest) {
  const int64_t size = 25000000;
  std::vector<char> data(size);
  // Marks each 4096-byte block with the low byte of its number: offset 4096 holds 1, and offset
  // 1048576 holds 0 again. All other bytes stay zero.
  for (int64_t i = 0; i < size; i += 4096) data[i] = static_cast<char>(i / 4096);
  FILE* f = std::fopen("chunks.bin", "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwriteProgress(data.data(), size, f, size, 0, nullptr), size);
  // Closing flushes the buffered data, which must be in the file before it is read back.
  std::fclose(f);
  std::vector<char> back(size);
  f = std::fopen("chunks.bin", "rb");
  ASSERT_NE(f, nullptr);
  ZMTMD5 digest;
  EXPECT_EQ(freadProgress(back.data(), size, f, size, 0, &digest), size);
  // The digest must have received every byte read, across all chunks.
  EXPECT_EQ(digest.byteCount(), static_cast<uint64_t>(size));
  EXPECT_EQ(back, data);
  std::fclose(f);

  // A pending stop request moves nothing.
  engine.stopRequest = 1;
  f = std::fopen("chunks.bin", "rb");
  EXPECT_EQ(freadAll(back.data(), size, f), 0);
  std::fclose(f);
  // Must be cleared before the next read, which would otherwise return 0 too.
  engine.stopRequest = 0;
  // A short file ends the read with what it had.
  f = std::fopen("chunks.bin", "rb");
  // Asking for 25000100 bytes returns 25000000; a result below the request is how the caller
  // notices a short file.
  EXPECT_EQ(freadAll(back.data(), size + 100, f), size);
  std::fclose(f);
  std::remove("chunks.bin");
}

TEST(AfterErrorPause, EchoesTheCommandAndWaitsForALine) {
  char first[] = "kavrin";
  char second[] = "-waitonerr";
  char* arguments[] = {first, second};
  struct Case {
    const char* name;
    bool echo, wait;
    // With 0 the argument pointer is null as well, and the echo goes to standard output as
    // "[none]" instead of to standard error.
    int argCount;
    const char* input;     // standard input during the pause
    const char* out;       // standard output of the pause
    const char* err;       // standard error of the pause
    const char* leftOver;  // what the pause leaves of the input
  } cases[] = {
      {"neither switch", false, false, 2, "abc\nrest", "", "", "abc\nrest"},
      {"echo with arguments", true, false, 2, "", "", "[cmd]: kavrin -waitonerr \n", ""},
      {"echo without arguments", true, false, 0, "", "cmd  : [none]\n", "", ""},
      {"wait reads up to the line feed", false, true, 2, "abc\nrest", "Press ENTER to continue.\n", "", "rest"},
      {"wait ends at the end of the input", false, true, 2, "abc", "Press ENTER to continue.\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Binary mode here and in the reopening keeps each line feed a single byte, so the leftover
    // compares exactly.
    FILE* input = std::fopen("pause-input.txt", "wb");
    ASSERT_NE(input, nullptr);
    std::fputs(c.input, input);
    std::fclose(input);
    // Standard input now comes from the file, so the pause finishes without anyone at the
    // keyboard.
    ASSERT_NE(std::freopen("pause-input.txt", "rb", stdin), nullptr);
    currentToolOptions.echoOnError = c.echo;
    engine.waitOnError = c.wait;
    engine.argCount = c.argCount;
    engine.args = c.argCount ? arguments : nullptr;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    afterErrorPause();
    std::fflush(stdout);
    std::fflush(stderr);
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    std::string rest;
    // Reads on from where the pause stopped. Waiting consumes one line with its line feed, so
    // "abc\nrest" leaves "rest"; without waiting the whole input is still there.
    for (int ch = std::getchar(); ch != EOF; ch = std::getchar()) rest += static_cast<char>(ch);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(rest, c.leftOver);
  }
  currentToolOptions.echoOnError = 0;
  engine.waitOnError = false;
  engine.argCount = 0;
  // The pointer refers to an array local to this test and must not outlive it.
  engine.args = nullptr;
  std::remove("pause-input.txt");
}
}  // namespace
