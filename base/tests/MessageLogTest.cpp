// base/tests/MessageLogTest.cpp - the message log: prefixes, bonuses, provisional lines, limits,
// error lines, engine messages, snapshots and the small helpers beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/MessageLog.h"
#include "base/SmallHelpers.h"

namespace {

// The log is shared by the whole program, so each test starts by clearing it. The fixture also
// routes engine messages into it and unhooks that afterwards.
class MessageLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    // Forgets the last engine error text, which logError of kind 1 would otherwise append.
    resetEnginePrintState();
    engine.MessageCallback = onEngineMessage;
    engine.traceMode = false;
  }
  void TearDown() override { engine.MessageCallback = nullptr; }

  static std::string line(int slot) { return messageLogLine(slot); }
  // Stamp of a slot relative to now, rounded to seconds.
  static int64_t bonusSeconds(int slot) {
    // The division cuts towards zero, so half a second is added away from zero first. A bonus of
    // 10 s read 4 ms later is 9996, and 10496 / 1000 gives 10.
    int64_t d = messageLogStamp(slot) - getTickMs();
    return (d + (d < 0 ? -500 : 500)) / 1000;
  }
  static int count() {
    // The lines fill up from slot 0, and an empty message is stored as a blank, so the first empty
    // slot marks the end of the log.
    int n = 0;
    while (n < MessageLog::kSlots && !line(n).empty()) ++n;
    return n;
  }
};

// Tabs and line ends turn into blanks, but the byte 1 is kept. Of a long text the end survives:
// from 300 characters the first 110 go. A lone "~" loses its mark, and the empty rest becomes a
// blank.
TEST_F(MessageLogTest, StoredTextAndLimits) {
  struct Case {
    const char* name;
    std::string input;
    std::string stored;
  } cases[] = {
      {"empty becomes blank", "", " "},
      {"controls become blanks", "a\tb\nc\rd", "a b c d"},
      {"190 kept whole", std::string(190, 'x'), std::string(190, 'x')},
      {"300 keeps last 190", std::string(110, 'a') + std::string(190, 'b'), std::string(190, 'b')},
      {"high bytes stay", "\xE4\x01z", "\xE4\x01z"},
      {"bare provisional mark stays visible", "~", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    // Passed through "%s", so the case text is data and not a format.
    logMessage("%s", c.input.c_str());
    EXPECT_EQ(line(0), c.stored);
    EXPECT_EQ(count(), 1);
  }
}

// "!" adds 10 s and "[silent]" takes 30 s off, which makes -20 together, while "[error]" sets 5 s
// whatever came before. The first two marks are cut from the text; "[error]" stays in it.
TEST_F(MessageLogTest, PrefixBonuses) {
  struct Case {
    const char* name;
    const char* input;
    const char* stored;
    int64_t seconds;
  } cases[] = {
      {"plain", "x", "x", 0},
      {"bang", "!x", "x", 10},
      {"error", "[error] x", "[error] x", 5},
      {"bang and error do not add up", "![error] x", "[error] x", 5},
      {"silent", "[silent] x", "x", -30},
      {"bang and silent", "![silent] x", "x", -20},
      {"other tags stay", "[note] x", "[note] x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logMessage("%s", c.input);
    // Slot 0 is the newest line, so the log need not be cleared between the cases.
    EXPECT_EQ(line(0), c.stored);
    EXPECT_EQ(bonusSeconds(0), c.seconds);
  }
}

TEST_F(MessageLogTest, ProvisionalLinesAreReplaced) {
  logMessage("before");
  logMessage("~x");
  EXPECT_EQ(line(0), "x");
  logMessage("~y");
  EXPECT_EQ(line(0), "y");
  // A provisional line gives way to whatever comes next, plain lines included, so "z" takes the
  // slot of "y". "z" itself is not provisional, and "after" moves it to slot 1.
  logMessage("z");
  EXPECT_EQ(line(0), "z");
  EXPECT_EQ(line(1), "before");
  EXPECT_EQ(count(), 2);
  logMessage("after");
  EXPECT_EQ(line(1), "z");
}

TEST_F(MessageLogTest, HundredAndFirstLinePushesOldestOut) {
  for (int i = 0; i < 101; ++i) logMessage("line %d", i);
  EXPECT_EQ(count(), 100);
  EXPECT_EQ(line(0), "line 100");
  EXPECT_EQ(line(99), "line 1");
}

TEST_F(MessageLogTest, LogErrorKinds) {
  // Kind 2 logs the text right behind the tag, without the "error: " that the other kinds put in
  // between.
  EXPECT_EQ(logError(2, "abc"), 0);
  EXPECT_EQ(line(0), "[error] abc");
  logError(0, "abc");
  EXPECT_EQ(line(0), "[error] error: abc");
  // The last printed engine error is kept, and kind 1 appends it behind two blanks without its
  // line end.
  printError("xyz\n");
  logError(1, "abc");
  EXPECT_EQ(line(0), "[error] error: abc  xyz");
  logError(7, "%d", 5);
  EXPECT_EQ(line(0), "[error] error: 5");
  // The inserted "%" must come out as it is: the finished text is not formatted a second time.
  logErrorLine("with %s sign", "%");
  EXPECT_EQ(line(0), "[error] error: with % sign");
  logErrorLine("%d parts", 4);
  EXPECT_EQ(line(0), "[error] error: 4 parts");
}

// Nothing has been printed since SetUp, so only the two blanks follow the text.
TEST_F(MessageLogTest, LogErrorKindOneBeforeAnyEngineError) {
  logError(1, "abc");
  EXPECT_EQ(line(0), "[error] error: abc  ");
}

// The kind picks the tag. Cache notes are dropped unless trace mode is on, and then they are
// logged without the blue tag. A "%s" within the text must not be taken as a format.
TEST_F(MessageLogTest, EngineMessages) {
  struct Case {
    const char* name;
    int kind;
    const char* text;
    bool trace;
    const char* logged;  // nullptr: nothing logged
  } cases[] = {
      {"error", 1, "bad", false, "[error] error: bad"},
      {"warning", 2, "careful", false, "[note] warn: careful"},
      {"note", 3, "fyi", false, "[blue] fyi"},
      {"cache note without trace", 3, "cache cleared (sd)", false, nullptr},
      {"cache note in trace mode", 3, "cache cleared (sd)", true, "cache cleared (sd)"},
      {"unknown kind", 4, "x", false, nullptr},
      {"percent in text", 1, "100%s done", false, "[error] error: 100%s done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    engine.traceMode = c.trace;
    EXPECT_EQ(onEngineMessage(c.kind, c.text), 0);
    if (c.logged) {
      EXPECT_EQ(line(0), c.logged);
    } else {
      EXPECT_EQ(count(), 0);
    }
  }
  // TearDown does not touch the trace mode, so it is put back here.
  engine.traceMode = false;
}

TEST_F(MessageLogTest, SnapshotOldestFirstWithCrLf) {
  logMessage("a");
  logMessage("[silent] b");
  snapshotMessageLog();
  ASSERT_TRUE(hasMessageLogSnapshot());
  logMessage("c");
  snapshotMessageLog();  // replaces the older one
  char* text = takeMessageLogSnapshot();
  ASSERT_NE(text, nullptr);
  // The snapshot runs from the oldest line to the newest, the reverse of the slot numbers. The
  // silent line keeps its place by arrival, though its stamp lies 30 s back.
  EXPECT_STREQ(text, "a\r\nb\r\nc\r\n");
  // Taking the snapshot hands its buffer to the caller, who releases it with free, and leaves no
  // snapshot behind.
  std::free(text);
  EXPECT_FALSE(hasMessageLogSnapshot());
}

// The highest result is count - 1, so 5 with a count of 3 gives 2. With a count of 0 nothing fits
// and the low bound is returned. A low bound of -1 gives 0.
TEST(SmallHelpers, ClampIndex) {
  struct Case {
    int value, low, count, expected;
  } cases[] = {{5, 0, 3, 2}, {-4, 0, 3, 0}, {1, 0, 0, 0}, {1, -1, 5, 0}, {2, 3, 10, 3}, {4, 0, 10, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.low << " " << c.count);
    EXPECT_EQ(clampIndex(c.value, c.low, c.count), c.expected);
    int v = c.value;
    EXPECT_EQ(clampIndexInPlace(&v, c.low, c.count), c.expected);
    EXPECT_EQ(v, c.expected);
  }
  EXPECT_TRUE(inRange(3, 3, 4));
  EXPECT_FALSE(inRange(5, 3, 4));
}

TEST(SmallHelpers, BytesAndRects) {
  // The low byte comes first: 0x34, 0x12 reads as 0x1234.
  const unsigned char bytes[] = {0x34, 0x12, 0x78, 0x56};
  EXPECT_EQ(readLE16(bytes), 0x1234);
  EXPECT_EQ(readLE32(bytes), 0x56781234u);
  EXPECT_EQ(hexPairValue("7f"), 0x7F);
  // A second character that is no hex digit ends the number, which leaves the 7 alone and not
  // 0x70.
  EXPECT_EQ(hexPairValue("7g"), 7);
  EXPECT_EQ(hexPairValue("zz"), 0);
  RECT r;
  setRectSize(&r, 10, 20, 30, 40);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 60);
}

// Uses the log fixture because the copy reports its failures as log lines.
class CopyFileTest : public MessageLogTest {};

TEST_F(CopyFileTest, CopiesWholeFile) {
  std::string data;
  // 7 has no common factor with 256, so the steps run through every byte value, zero and line ends
  // included. A copy in text mode or one that stops at a zero byte would differ.
  for (int i = 0; i < 250000; ++i) data += static_cast<char>(i * 7);
  FILE* f = std::fopen("copy-src.bin", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  ASSERT_EQ(copyFile("copy-src.bin", "copy-dst.bin", 0), 0);
  f = std::fopen("copy-dst.bin", "rb");
  ASSERT_NE(f, nullptr);
  // Ten bytes longer than the source, so extra bytes at the end of the copy would be read and
  // found too.
  std::string back(data.size() + 10, '\0');
  size_t n = std::fread(back.data(), 1, back.size(), f);
  std::fclose(f);
  back.resize(n);
  EXPECT_EQ(back, data);
  std::remove("copy-src.bin");
  std::remove("copy-dst.bin");
}

// A copy onto the source itself, under any spelling of its name, is refused before the target
// is opened: the file keeps its bytes, even with every message muted.
TEST_F(CopyFileTest, CopyOntoItselfIsRefused) {
  const std::string bytes = "set file bytes";
  FILE* f = std::fopen("copy-self.bin", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  char full[MAX_PATH];
  ASSERT_GT(GetFullPathNameA("copy-self.bin", sizeof full, full, nullptr), 0u);
  const char* targets[] = {"copy-self.bin", ".\\COPY-SELF.BIN", full};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    clearMessageLog();
    EXPECT_EQ(copyFile("copy-self.bin", target, 2), 9);
    // The report takes two lines, so its heading has already moved to slot 1. It appears even at
    // quiet level 2.
    EXPECT_EQ(line(1), "[error] error: cannot copy a file onto itself:");
    f = std::fopen("copy-self.bin", "rb");
    ASSERT_NE(f, nullptr);
    std::string back(64, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), f));
    std::fclose(f);
    EXPECT_EQ(back, bytes);
  }
  std::remove("copy-self.bin");
}

// Level 1 silences a source that cannot be opened and level 2 also a target that cannot; level 0
// reports the missing source. The result is 9 whether or not it is reported.
TEST_F(CopyFileTest, QuietLevelsOnOpenFailures) {
  EXPECT_EQ(copyFile("no-such-file.bin", "copy-dst.bin", 1), 9);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(copyFile("no-such-file.bin", "copy-dst.bin", 0), 9);
  EXPECT_EQ(line(1), "[error] error: cannot open input file:");
  EXPECT_EQ(line(0), "[error] no-such-file.bin");

  // An empty source has to exist here, or the copy would fail at the input before it tried the
  // output.
  FILE* f = std::fopen("copy-src.bin", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  clearMessageLog();
  EXPECT_EQ(copyFile("copy-src.bin", "no-such-dir\\x.bin", 2), 9);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(copyFile("copy-src.bin", "no-such-dir\\x.bin", 1), 9);
  EXPECT_EQ(line(1), "[error] error: cannot open output file:");
  std::remove("copy-src.bin");
}

}  // namespace
