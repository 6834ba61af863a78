// fileset/tests/WalkRunTest.cpp - what a walk carries in its run: the stop request it polls and
// the raw-line receiver it gives the files it reads, for the length of the read only.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "FilesetTestSupport.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/WalkState.h"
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
  WalkRun stopped(sink(), fileSet, walkState, currentToolOptions, commandChain);
  stopped.stopRequest = &ownStop;
  EXPECT_EQ(walkFileSet(stopped, walkcmd::kSnapshot), 0);
  EXPECT_EQ(snap(), "");
  EXPECT_EQ(stopped.counters.files, 0);
  EXPECT_EQ(engine.stopRequest.load(), 0);
  // The same walk with its flag clear reads both files; the counters add up over walks.
  ownStop = 0;
  EXPECT_EQ(walkFileSet(stopped, walkcmd::kSnapshot), 0);
  EXPECT_EQ(stopped.counters.files, 2);
  EXPECT_NE(snap().find("\nb\n"), std::string::npos);
  EXPECT_EQ(walkFileSet(stopped, walkcmd::kSnapshot), 0);
  EXPECT_EQ(stopped.counters.files, 4);
}

// A walk given records of its own reads the roots, single files, options and chain of those, and
// leaves the engine's own ones as they were: a refusal of the engine's walks does not stop it.
TEST_F(WalkRunTest, AWalkUsesTheSetStateOptionsAndChainOfItsRun) {
  writeFile("own/a.txt", "a\n");
  writeFile("own/large.txt", std::string(300, 'x') + "\n");
  writeFile("single.txt", "s\n");
  writeFile("engine/e.txt", "e\n");
  ASSERT_EQ(processFlatDirParms(nullptr, "-dir engine", 1), 0);
  walkState.walkRefused = 1;
  walkState.commandType = walkcmd::kList;  // what an engine walk left
  FileSet ownSet;
  ASSERT_EQ(ownSet.addRootDir("own", 0, false, false), 0);
  ASSERT_EQ(ownSet.addFileMask("*"), 0);
  WalkState ownState;
  Coi single("single.txt");
  ASSERT_EQ(ownState.fileList.addEntry(single), 0);
  ToolOptions ownOptions;
  ownOptions.maxSize = 100;  // large.txt is left out
  CommandChain ownChain;
  sink().snapOutput = collect;
  WalkRun run(sink(), ownSet, ownState, ownOptions, ownChain);
  EXPECT_EQ(walkFileSet(run, walkcmd::kSnapshot), 0);
  EXPECT_EQ(recordNames(), "single.txt|own\\a.txt");
  EXPECT_EQ(run.counters.files, 3);  // a file left out by size still passed the masks
  EXPECT_EQ(ownState.commandType, walkcmd::kSnapshot);
  EXPECT_EQ(ownOptions.snapLines, 2);
  EXPECT_EQ(walkState.commandType, walkcmd::kList);
  EXPECT_EQ(currentToolOptions.snapLines, 0);
  EXPECT_TRUE(run.path.empty());
  // The engine's walk is still refused.
  WalkRun engineRun(sink(), fileSet, walkState, currentToolOptions, commandChain);
  EXPECT_EQ(walkFileSet(engineRun, walkcmd::kSnapshot), 9);
  EXPECT_EQ(engineRun.counters.files, 0);
  // A chain of the run that is to hand the walk file names but holds none stops the run's walk.
  ownChain.hasFiles = 1;
  snap().clear();
  EXPECT_EQ(walkFileSet(run, walkcmd::kSnapshot), 9);
  EXPECT_EQ(snap(), "");
  EXPECT_NE(takeMessages().find("no filenames to process"), std::string::npos);
}

TEST_F(WalkRunTest, RawLineScopesGiveTheRunsReceiverAndPutTheOneBeforeBack) {
  std::string outer, inner;
  WalkSink outerSink;
  outerSink.context = &outer;
  outerSink.rawLine = takeRawPiece;
  WalkSink innerSink;  // without a raw-line function
  innerSink.context = &inner;
  WalkRun outerRun(outerSink, fileSet, walkState, currentToolOptions, commandChain);
  WalkRun innerRun(innerSink, fileSet, walkState, currentToolOptions, commandChain);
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
