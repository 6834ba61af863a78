// fileset/tests/WalkRunTest.cpp - what a walk carries in its run: the stop request it polls and
// the raw-line receiver it gives the files it reads, for the length of the read only.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "FilesetTestSupport.h"
#include "fileset/WalkRun.h"
#include "vfs/Coi.h"
#include "vfs/OfficeText.h"

namespace {
class WalkRunTest : public FilesetTest {};

int takeRawPiece(void* context, const char* text, int length) {
  static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
  return 0;
}

TEST_F(WalkRunTest, AWalkPollsTheStopRequestOfItsRun) {
  writeFile("a.txt", "a\n");
  writeFile("sub/b.txt", "b\n");
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir .", 1), 0);
  sink().snapOutput = collect;
  std::atomic<uint8_t> ownStop{1};
  WalkRun stopped(sink());
  stopped.stopRequest = &ownStop;
  EXPECT_EQ(walkFileSet(stopped, walkcmd::kSnapshot), 0);
  EXPECT_EQ(snap(), "");
  EXPECT_EQ(stopped.counters.files, 0);
  EXPECT_EQ(stopRequest.load(), 0);
  // The same walk with its flag clear reads both files; the counters add up over walks.
  ownStop = 0;
  EXPECT_EQ(walkFileSet(stopped, walkcmd::kSnapshot), 0);
  EXPECT_EQ(stopped.counters.files, 2);
  EXPECT_NE(snap().find("\nb\n"), std::string::npos);
  EXPECT_EQ(walkFileSet(stopped, walkcmd::kSnapshot), 0);
  EXPECT_EQ(stopped.counters.files, 4);
}

TEST_F(WalkRunTest, RawLineScopesGiveTheRunsReceiverAndPutTheOneBeforeBack) {
  std::string outer, inner;
  WalkSink outerSink;
  outerSink.context = &outer;
  outerSink.rawLine = takeRawPiece;
  WalkSink innerSink;  // without a raw-line function
  innerSink.context = &inner;
  WalkRun outerRun(outerSink);
  WalkRun innerRun(innerSink);
  Coi file("part.xml");
  EXPECT_EQ(file.rawLineSink(), nullptr);
  {
    RawLineScope outerScope(outerRun, &file);
    const RawLineSink* shown = file.rawLineSink();
    ASSERT_TRUE(shown && shown->line);
    shown->line(shown->context, "abc", 2);
    {
      RawLineScope innerScope(innerRun, &file);
      EXPECT_EQ(file.rawLineSink(), nullptr);
    }
    ASSERT_EQ(file.rawLineSink(), shown);
    shown->line(shown->context, "xyz", 3);
    // A copy of the file is read by someone else: it shows nothing.
    Coi* copy = file.copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rawLineSink(), nullptr);
    delete copy;
  }
  EXPECT_EQ(outer, "abxyz");
  EXPECT_EQ(inner, "");
  EXPECT_EQ(file.rawLineSink(), nullptr);
}

}  // namespace
