// toolcmds/tests/RefScanTest.cpp - the records of the reference scan.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/ToolOptions.h"
#include "toolcmds/RefScan.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"

namespace {

// Plants target names in the global toolRun.refs, writes a small source file to the working
// directory and lets scanRefSource look for those names in it. resetRefScan must come before
// addTarget, since the targets live in that shared state. The tests then read counts, records and
// tooManyReferences back from it.
void writeFile(const char* name, const char* text) {
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

void addTarget(const char* name) {
  toolRun.refs.targets.names.push_back(name);
  toolRun.refs.targets.counts.push_back(0);
  toolRun.refs.targets.records.emplace_back();
  // Marks the characters of the name; the cast keeps a char above 127 from becoming a negative
  // index.
  for (const char* p = name; *p; ++p) toolRun.refs.used[static_cast<unsigned char>(*p)] = true;
}

TEST(RefScan, NameOnlyMatchRecordsTheWordAround) {
  currentToolOptions.reset();
  resetRefScan();
  toolRun.refs.recordMode = true;
  addTarget("src\\lib\\util.h");
  writeFile("refsource.txt", "#include <lib/util.h>\n");
  ASSERT_EQ(scanRefSource("refsource.txt", "", 0, 1), 0);
  ASSERT_EQ(toolRun.refs.targets.counts[0], 1);
  ASSERT_EQ(toolRun.refs.targets.records[0].size(), 1u);
  // The source writes "lib/util.h" with a slash, yet the record shows the word with a backslash.
  EXPECT_EQ(toolRun.refs.targets.records[0][0],
            "refsource.txt\tsrc\\lib\\util.h\t[by text \"util.h\" within \"lib\\util.h\"]");
  std::remove("refsource.txt");
}

TEST(RefScan, AnEleventhSourceIsCountedNotStored) {
  currentToolOptions.reset();
  resetRefScan();
  addTarget("x.h");
  writeFile("refsource.txt", "x.h\n");
  for (int i = 0; i < 11; ++i) ASSERT_EQ(scanRefSource("refsource.txt", "", i, 11), 0);
  EXPECT_EQ(toolRun.refs.targets.counts[0], 11);
  // The count runs on to 11 while the records stop at 10.
  EXPECT_EQ(toolRun.refs.targets.records[0].size(), 10u);
  EXPECT_TRUE(toolRun.refs.tooManyReferences);
  std::remove("refsource.txt");
}

TEST(RefScan, ATargetDoesNotReferenceItself) {
  currentToolOptions.reset();
  resetRefScan();
  addTarget("self.txt");
  writeFile("self.txt", "self.txt\n");
  ASSERT_EQ(scanRefSource("self.txt", "", 0, 1), 0);
  EXPECT_EQ(toolRun.refs.targets.counts[0], 0);
  std::remove("self.txt");
}

}  // namespace
