// base/tests/ProgressTest.cpp - interval timers, scan counts, the transfer record, file copy
// progress and the console stop test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EngineMessageTest.h"
#include "base/EngineGlobals.h"
#include "base/PlatformSeams.h"
#include "base/Progress.h"
#include "base/TransferStats.h"

namespace {

// The first question is due whatever the time. After that the interval runs from the last hit, and
// a long gap counts once: 9000 is three intervals after 6000 but one hit.
TEST(IntervalTimer, DueAtOnceThenOncePerInterval) {
  IntervalTimer timer(1000);
  struct Step {
    int64_t now;
    bool due;
  } steps[] = {{5000, true}, {5001, false}, {5999, false}, {6000, true}, {6500, false}, {9000, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    EXPECT_EQ(timer.isDue(s.now), s.due);
  }
  EXPECT_EQ(timer.hits(), 3);
  // Setting the interval starts the timer afresh, so 9001 is due although just 1 ms has passed
  // since the last hit.
  timer.setInterval(100);
  EXPECT_EQ(timer.hits(), 0);
  EXPECT_TRUE(timer.isDue(9001));
}

// The gap to the next report grows by one file each time: 2, 3, 4, then 5.
TEST(ScanStat, CountReportsFallAtGrowingSteps) {
  ScanStat stat;
  std::vector<int> reported;
  // The clock stands still, so only the count-based reports and the first time check count.
  for (int file = 1; file <= 15; ++file)
    if (stat.countFile(0)) reported.push_back(file);
  EXPECT_EQ(reported, (std::vector<int>{1, 3, 6, 10, 15}));
  EXPECT_EQ(stat.numberOfFiles(), 15);
}

// Ten calls out of eleven answer false without regard to the time. The eleventh reports if more
// than a second has passed since the last report, and the counting of calls starts again whether
// it reported or not.
TEST(ScanStat, TimeCheckOnEveryEleventhCall) {
  ScanStat stat;
  int64_t now = 100000;
  for (int call = 1; call <= 10; ++call) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(stat.isReportDue(now));
  }
  EXPECT_TRUE(stat.isReportDue(now));  // more than a second since the report tick 0
  for (int call = 1; call <= 10; ++call) EXPECT_FALSE(stat.isReportDue(now + 500));
  EXPECT_FALSE(stat.isReportDue(now + 500));  // the eleventh, but only 500 ms passed
  // The refused check did not move the report time, so 1001 ms are measured from the report at
  // 100000.
  for (int call = 1; call <= 10; ++call) EXPECT_FALSE(stat.isReportDue(now + 1001));
  EXPECT_TRUE(stat.isReportDue(now + 1001));
}

// The text holds three fields of four characters and a blank, 15 in all. ".html" has five
// characters, so its last four stay. A fourth new extension overwrites the oldest field: ".py"
// takes the place of ".c".
TEST(ScanStat, SkippedExtensionsAreRememberedOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    const char* extensions;
  } cases[] = {
      {"txt twice and html cut to four", {"a.txt", "b.txt", "c.html"}, ".txt html      "},
      {"ring of three slots", {"a.c", "b.h", "d.cpp", "e.py"}, ".py  .h   .cpp "},
      {"no dot remembers nothing", {"README"}, "               "},
      {"last dot counts", {"x.tar.gz"}, ".gz            "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanStat stat;
    for (const char* f : c.files) stat.countSkipped(f, 0);
    EXPECT_STREQ(stat.skippedExtensions(), c.extensions);
    // The count covers every skipped file, also those with a repeated extension or none.
    EXPECT_EQ(stat.numberOfSkipped(), static_cast<int>(c.files.size()));
  }
}

// The line count lives in the tool options, not in the scan record, so the reset has to reach
// both.
TEST(ScanStat, ResetScanStatClearsTheLineCount) {
  scanStat.countFile(0);
  currentToolOptions.snapLines = 77;
  resetScanStat();
  EXPECT_EQ(scanStat.numberOfFiles(), 0);
  EXPECT_EQ(currentToolOptions.snapLines, 0);
}

TEST(TransferStats, NoActivityThenLabelAndBytes) {
  TransferStats stats;
  char label[64] = "untouched";
  int64_t elapsed = -1;
  uint64_t bytes = 1, expected = 1;
  EXPECT_FALSE(stats.get(label, sizeof label, &elapsed, &bytes, &expected, 100));
  stats.begin("read tcp", 1000);
  stats.addBytes(500);
  ASSERT_TRUE(stats.get(label, sizeof label, &elapsed, &bytes, &expected, 1250));
  EXPECT_STREQ(label, "read tcp");
  // begin was given 1000 and get 1250, so 250 ms have passed.
  EXPECT_EQ(elapsed, 250);
  EXPECT_EQ(bytes, 500u);
  EXPECT_EQ(expected, 0u);
  stats.setExpected(2000);
  stats.begin("send tcp", 2000);  // counts stay
  ASSERT_TRUE(stats.get(nullptr, 0, &elapsed, &bytes, &expected, 2010));
  EXPECT_EQ(bytes, 500u);
  EXPECT_EQ(expected, 2000u);
  // A null label ends the activity, and get answers false again.
  stats.begin(nullptr);
  EXPECT_FALSE(stats.get(label, sizeof label, nullptr, nullptr, nullptr));
}

// The record keeps 200 characters of the label. The copy is also cut to the caller's buffer with
// room for the terminator: 5 bytes give four letters.
TEST(TransferStats, LabelIsCopiedAndCut) {
  TransferStats stats;
  std::string longLabel(300, 'x');
  stats.begin(longLabel.c_str(), 1);
  char label[400];
  ASSERT_TRUE(stats.get(label, sizeof label, nullptr, nullptr, nullptr, 2));
  EXPECT_EQ(std::strlen(label), 200u);
  char small[5];
  ASSERT_TRUE(stats.get(small, sizeof small, nullptr, nullptr, nullptr, 2));
  EXPECT_STREQ(small, "xxxx");
}

// The reader's copy stays whole while a writer keeps changing the label: it never sees a mix.
TEST(TransferStats, ReaderGetsAWholeCopyWhileTheWriterChangesIt) {
  TransferStats stats;
  const std::string a(150, 'a'), b(150, 'b');
  // Begun before the thread starts, so the reader finds a complete label from its first call.
  stats.begin(a.c_str(), 1);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) stats.begin((i & 1 ? a : b).c_str(), 1);
    done = true;
  });
  int mixed = 0;
  char label[256];
  while (!done) {
    // Comparing a char array with a std::string compares the text, so a label with letters of both
    // kinds equals neither and is counted.
    if (stats.get(label, sizeof label, nullptr, nullptr, nullptr, 2) && label != a && label != b) ++mixed;
  }
  // The writer uses locals of this test by reference, so it has to end before they go.
  writer.join();
  EXPECT_EQ(mixed, 0);
}

TEST(TransferStats, GlobalOperationsAndReset) {
  resetTransferStats();
  EXPECT_FALSE(getTransferStats(nullptr, 0, nullptr, nullptr, nullptr));
  {
    TransferScope scope("connect ftp");
    addTransferBytes(10);
    setTransferExpected(99);
  }
  char label[32];
  uint64_t bytes = 0, expected = 0;
  ASSERT_TRUE(getTransferStats(label, sizeof label, nullptr, &bytes, &expected));
  EXPECT_STREQ(label, "connect ftp");  // the scope's end leaves the record
  EXPECT_EQ(bytes, 10u);
  EXPECT_EQ(expected, 99u);
  // Clears the two counts but not the activity, so get still answers true.
  clearTransferCounts();
  ASSERT_TRUE(getTransferStats(nullptr, 0, nullptr, &bytes, &expected));
  EXPECT_EQ(bytes + expected, 0u);
  resetTransferStats();
  EXPECT_FALSE(getTransferStats(nullptr, 0, nullptr, nullptr, nullptr));
}

TEST(TransferInfo, PercentAndSecondPace) {
  struct Case {
    int64_t total, done, percent;
  } cases[] = {{200, 50, 25}, {0, 50, 100}, {1000, 1000, 100}, {3, 1, 33}};
  // A total of 0 counts as 100 percent, which avoids a division by zero; 1 of 3 is cut to 33.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    TransferInfo info(1);
    int width = 10;
    ASSERT_EQ(info.start("file", &width, c.total, 0), 0);
    EXPECT_EQ(info.percentDone(c.done), c.percent);
  }
  TransferInfo info(2);
  int width = 10;
  // A total of -1 stands for an unknown size. Time runs from the 5000 given here, and each true
  // answer starts the next second: 6000, then 7000.
  ASSERT_EQ(info.start("f", &width, -1, 5000), 0);
  EXPECT_FALSE(info.hasTotal());
  EXPECT_FALSE(info.secondPassed(5999));
  EXPECT_TRUE(info.secondPassed(6000));
  EXPECT_FALSE(info.secondPassed(6999));
  EXPECT_TRUE(info.secondPassed(7000));
}

// A name longer than the width keeps its last characters, here the ten of "report.txt", and gets
// the "..." prefix on top of them. A name exactly as long as the width is left whole.
TEST(TransferInfo, NameTailFollowsTheVisibleWidth) {
  struct Case {
    const char* name;
    int width;
    const char* prefix;
    const char* tail;
  } cases[] = {
      {"c:\\data\\report.txt", 10, "...", "report.txt"},
      {"short.txt", 20, "", "short.txt"},
      {"exact", 5, "", "exact"},
      {"", 5, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferInfo info(0);
    int width = c.width;
    ASSERT_EQ(info.start(c.name, &width, 0, 0), 0);
    EXPECT_STREQ(info.namePrefix(), c.prefix);
    EXPECT_STREQ(info.nameTail(), c.tail);
  }
  // Before start has been called the tail must already be a valid empty text.
  TransferInfo unnamed(0);
  EXPECT_STREQ(unnamed.nameTail(), "");
}

// Keys that the fake console hands out, one per poll; -1 when they are used up.
std::vector<int> pendingKeys;
int fakeKeys(int) {
  // -1 stands for no key waiting, so a caller that drains the keys comes to an end.
  if (pendingKeys.empty()) return -1;
  int key = pendingKeys.front();
  pendingKeys.erase(pendingKeys.begin());
  return key;
}

// Replaces the console by the prepared keys and clears the engine flags that a key can change.
// Those flags are global, so TearDown undoes the changes for later tests.
class UserInterrupted : public ::testing::Test {
protected:
  void SetUp() override {
    platformSeams.consoleKey = fakeKeys;
    engine.stopRequest = 0;
    engine.stopShown = false;
    engine.enterPressed = false;
    engine.noEscKey = false;
  }
  void TearDown() override {
    resetPlatformSeams();
    pendingKeys.clear();
    engine.stopRequest = 0;
    engine.noEscKey = false;
  }
};

TEST_F(UserInterrupted, StopRequestEscapeAndEnter) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool noEscKey;
    bool stopBefore;
    bool result;
    bool stopAfter;
    bool enter;
  } cases[] = {
      {"no key", {}, false, false, false, false, false},
      {"stop request set", {}, false, true, true, true, false},
      {"escape stops", {27}, false, false, true, true, false},
      {"escape ignored with -noesckey", {27}, true, false, false, false, false},
      {"enter notes the press", {13}, false, false, false, false, true},
      {"another key", {'a'}, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeated for each case because an Escape or Enter of the case before leaves its flag set.
    SetUp();
    pendingKeys = c.keys;
    engine.noEscKey = c.noEscKey;
    engine.stopRequest = c.stopBefore ? 1 : 0;
    EXPECT_EQ(userInterrupted(true, false), c.result);
    // Escape does more than return true: it sets the stop request, so later checks see the stop as
    // well.
    EXPECT_EQ(engine.stopRequest.load() != 0, c.stopAfter);
    EXPECT_EQ(engine.enterPressed, c.enter);
  }
}

TEST_F(UserInterrupted, WaitsWhileEscapeKeepsArriving) {
  // With the second argument true the call goes on reading while Escape arrives, and the "x" that
  // ends the repeats is used up too.
  pendingKeys = {27, 27, 27, 'x'};
  EXPECT_TRUE(userInterrupted(true, true));
  EXPECT_TRUE(pendingKeys.empty());  // the repeats and the next key were read
}

}  // namespace
