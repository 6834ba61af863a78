// fileset/tests/ToolOptionsTest.cpp - option record defaults, setters and the stop decision.
#include <gtest/gtest.h>

#include <cstring>

#include "base/ToolOptions.h"

namespace {

// Both option records and worstResult are globals that outlive a test. They are put back before
// each one, so a stop level or a recorded result never leaks into the next test.
class ToolOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    globalToolOptions.reset();
    currentToolOptions.reset();
    worstResult = 0;
  }
};

TEST_F(ToolOptionsTest, Defaults) {
  const ToolOptions& o = currentToolOptions;
  EXPECT_EQ(o.webLimit, 30000000);
  EXPECT_EQ(o.webTimeout, 500);
  EXPECT_EQ(o.stopLevel, 19);
  EXPECT_EQ(o.recursive, 1);
  EXPECT_EQ(o.wrapLimit, 80);
  EXPECT_STREQ(o.lineEnd, "\n");
  EXPECT_STREQ(o.outLineEnd, "\r\n");
  EXPECT_EQ(o.replaceChar, '.');
  EXPECT_EQ(o.quoteMode, 'f');
  EXPECT_EQ(o.chainWeb, 1);
  EXPECT_EQ(o.colors, 1);
  EXPECT_EQ(o.includeHidden, 0);
}

TEST_F(ToolOptionsTest, WrapSettings) {
  struct Case {
    int width, limit;
  } cases[] = {{79, 80}, {80, 62}, {200, 170}, {0, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // One call writes both records. The limit is not the width itself: 80 gives 62 and 200 gives
    // 170, while 79 and 0 both give 80.
    setWrapSettings(c.width, true);
    EXPECT_EQ(currentToolOptions.wrapLimit, c.limit);
    EXPECT_EQ(globalToolOptions.wrapLimit, c.limit);
    bool rewrap = false;
    // The getter returns the width as it was given, not the limit derived from it: after 200 it
    // answers 200 while wrapLimit is 170.
    EXPECT_EQ(getWrapSettings(&rewrap), c.width);
    EXPECT_TRUE(rewrap);
  }
}

TEST_F(ToolOptionsTest, CheckStop) {
  struct Case {
    const char* name;
    int stopLevel;
    bool fromErrors;
    int result;
    bool stops;
    int worst;
  } cases[] = {
      {"error below stop level", 19, false, 9, false, 0},
      {"stoponerr", 9, false, 9, true, 9},
      {"above stop level records 9", 19, false, 25, true, 9},
      {"rcfromerr keeps 5", 19, true, 5, false, 5},
      {"rcfromerr caps at 7", 19, true, 8, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // checkStop leaves its mark in stopReached and worstResult, so both are cleared for each case.
    // The reset comes before the two assignments because it would put stopLevel back to 19.
    currentToolOptions.reset();
    worstResult = 0;
    currentToolOptions.stopLevel = c.stopLevel;
    currentToolOptions.resultFromErrors = c.fromErrors;
    EXPECT_EQ(currentToolOptions.checkStop(c.result), c.stops);
    // The recorded value can differ from the result passed in: 25 at level 19 is recorded as 9,
    // and 8 with resultFromErrors as 7.
    EXPECT_EQ(worstResult, c.worst);
    EXPECT_EQ(currentToolOptions.stopReached != 0, c.stops);
  }
  currentToolOptions.reset();
  // A reached file limit stops even with result 0, and the caller learns of it through the
  // optional userStop.
  currentToolOptions.fileLimitReached = 1;
  int userStop = 0;
  EXPECT_TRUE(currentToolOptions.checkStop(0, &userStop));
  EXPECT_EQ(userStop, 1);
}

// A record made while the current one holds a target name and has chainWeb off leaves the current
// record alone; reset, any record empties that name and sets chainWeb in the current record.
TEST_F(ToolOptionsTest, ConstructionTouchesNoOtherRecordButResetDoes) {
  std::strcpy(currentToolOptions.lastTarget, "kept.txt");
  currentToolOptions.chainWeb = 0;
  ToolOptions fresh;
  EXPECT_EQ(fresh.chainWeb, 0);
  EXPECT_EQ(fresh.webTimeout, 500);
  EXPECT_STREQ(currentToolOptions.lastTarget, "kept.txt");
  EXPECT_EQ(currentToolOptions.chainWeb, 0);
  fresh.reset();
  EXPECT_STREQ(currentToolOptions.lastTarget, "");
  EXPECT_EQ(currentToolOptions.chainWeb, 1);
  // The reset writes chainWeb to the current record, not to the one it is called on, so fresh
  // keeps its 0.
  EXPECT_EQ(fresh.chainWeb, 0);
}

TEST_F(ToolOptionsTest, ArchiveSetters) {
  // Set beforehand to show that switching archives on leaves probeArchives alone, while switching
  // them off further down clears it.
  currentToolOptions.probeArchives = 1;
  setArchiveOptions(true, true, 2);
  EXPECT_EQ(currentToolOptions.probeArchives, 1);
  EXPECT_EQ(globalToolOptions.archives, 1);
  EXPECT_EQ(currentToolOptions.archivesGiven, 1);
  EXPECT_EQ(globalToolOptions.archivesGiven, 0);
  EXPECT_TRUE(isArchiveOptionSet());
  setArchiveOptions(false, false, 0);
  EXPECT_EQ(currentToolOptions.probeArchives, 0);
  setOfficeOnly(1);
  // Level 0 takes officeOnly back in both records, so the order of these two setters matters.
  setArchiveLevel(0);
  EXPECT_EQ(currentToolOptions.officeOnly, 0);
  EXPECT_EQ(globalToolOptions.officeOnly, 0);
}
}  // namespace
