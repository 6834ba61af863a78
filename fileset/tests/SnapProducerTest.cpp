// fileset/tests/SnapProducerTest.cpp - snap records of text, binary and snapfile content.
#include <gtest/gtest.h>

#include <string>

#include "FilesetTestSupport.h"
#include "base/FileQueries.h"
#include "base/Progress.h"
#include "fileset/BinTextReader.h"
#include "vfs/Coi.h"

namespace {
class SnapProducer : public FilesetTest {
protected:
  void SetUp() override {
    FilesetTest::SetUp();
    sink().snapOutput = collect;
    sink().progress = noProgress;
  }
  // The record of one file written with the content, snapped directly.
  std::string snapOf(const std::string& name, const std::string& content, int* answer = nullptr) {
    writeFile(name, content);
    snap().clear();
    Coi file(name.c_str());
    int rc = snapDirect(file);
    if (answer) *answer = rc;
    return snap();
  }
};

TEST_F(SnapProducer, TextRecords) {
  std::string longLine(10000, 'x');
  struct Case {
    const char* name;
    std::string content;
    int wrapWidth;
    std::string record;
  } cases[] = {
      {"an empty file", "", 0, ":file:\nf.txt\n\n\n"},
      {"a last line without LF", "one\ntwo", 0, ":file:\nf.txt\none\ntwo\n\n"},
      {"CR LF lines", "one\r\ntwo\r\n", 0, ":file:\nf.txt\none\ntwo\n\n"},
      {"content like a record prefix", ":file: fake\n", 0, ":file:\nf.txt\n':file: fake\n\n"},
      {"content like a stream header", "x\n:snapfile zmt,1.0\n", 0, ":file:\nf.txt\nx\n':snapfile zmt,1.0\n\n"},
      {"a wrapped last line", "abcd efgh ijkl", 10, ":file:\nf.txt\nabcd efgh \nijkl\n\n"},
      {"a wrapped line keeps its LF", "aaaa,bbbbbbbbbbbb\n", 10, ":file:\nf.txt\naaaa,\nbbbbbbbbbb\nbb\n\n"},
      {"short blank pieces are dropped", "abcdefghij   \n", 10, ":file:\nf.txt\nabcdefghij\n\n"},
      {"a line longer than the reader's limit", longLine + "\n", 0,
       ":file:\nf.txt\n" + std::string(4086, 'x') + "\n" + std::string(4086, 'x') + "\n" +
           std::string(1828, 'x') + "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    sink().snapOutput = collect;
    currentToolOptions.wrapWidth = c.wrapWidth;
    EXPECT_EQ(snapOf("f.txt", c.content), c.record);
  }
  EXPECT_EQ(takeMessages(),
            "warn: max line length 4096 reached, splitting. file f.txt, line 1|"
            "warn: max line length 4096 reached, splitting. file f.txt, line 2");
  EXPECT_EQ(currentToolOptions.snapLines, 3);
}

TEST_F(SnapProducer, HeaderAttributes) {
  writeFile("h.txt", std::string(1233, 'a') + "\n");
  ASSERT_EQ(setFileTime(path("h.txt").c_str(), 1000), 0);
  setSnapHeaderFlags(3);
  Coi file("h.txt");
  ASSERT_EQ(snapDirect(file), 0);
  std::string header = snap().substr(0, snap().find('\n'));
  EXPECT_EQ(header, ":file:" + std::string(51, ' ') + " mtime=1000 size=1234");
  EXPECT_EQ(header.size(), 78u);

  char line[kSnapHeaderSize];
  formatSnapHeader(line, sizeof line, ":file:", "");
  EXPECT_STREQ(line, ":file:");
  std::string wide(80, 'w');
  formatSnapHeader(line, sizeof line, ":file:", wide.c_str());
  EXPECT_EQ(std::string(line), ":file:" + wide);
}

TEST_F(SnapProducer, BinaryFilesOnlyWhenAskedFor) {
  const std::string bytes = std::string("MZ\0\0\0\x01\x02", 7) + "readable text" + std::string("\0\x03xy\0", 5);
  writeFile("bin/prog.exe", bytes);
  EXPECT_EQ(snapFolder("bin .exe"), 0);
  EXPECT_EQ(snap(), ":file:\nbin\\prog.exe\nMZ readable text \n\n");
  resetEngineState();
  EXPECT_EQ(snapFolder("bin"), 0);
  EXPECT_EQ(snap(), "");
  EXPECT_EQ(scanStat.numberOfSkipped(), 1);
  EXPECT_EQ(scanStat.numberOfFiles(), 0);
  // A binary file named explicitly is snapped.
  resetEngineState();
  EXPECT_EQ(snapFolder("bin\\prog.exe"), 0);
  EXPECT_EQ(recordNames(), "bin\\prog.exe");
}

TEST_F(SnapProducer, BinaryFileWithLinesKeepsItsRuns) {
  // Lines of text between a NUL and a few control bytes: the mask names the file, so its
  // printable runs make the record's content. DEL is no control byte: "xy" before it is part
  // of a run of three and stays.
  const std::string bytes = std::string("head\0tail and more words here\nsecond line of the binary\n", 56) +
                            std::string("\x01\x02xy\x7fzzz\n", 9);
  ASSERT_EQ(bytes.size(), 65u);
  writeFile("bin/data.bin", bytes);
  EXPECT_EQ(snapFolder("bin .bin"), 0);
  EXPECT_EQ(snap(), ":file:\nbin\\data.bin\nhead tail and more words here second line of the binary xy zzz \n\n");
}

TEST_F(SnapProducer, ExistingSnapfiles) {
  writeFile("s.txt", ":snapfile zmt,1.0.7\n:file:\nx.txt\nx content\n\n:file:\ny.txt\ny\n\n");
  Coi file("s.txt");
  EXPECT_EQ(snapDirect(file), 0);
  EXPECT_EQ(snap(), "");
  EXPECT_EQ(takeMessages(), "note: skipping snap file: s.txt");
  sink().copySnapfiles = true;
  Coi again("s.txt");
  EXPECT_EQ(snapDirect(again), 0);
  EXPECT_EQ(snap(), ":file:\nx.txt\nx content\n\n:file:\ny.txt\ny\n\n");
  EXPECT_EQ(scanStat.numberOfFiles(), 2);
}

TEST_F(SnapProducer, HooksEndOrRefuseAFile) {
  sink().accept = [](void*, const char*) { return 1; };
  int answer = -1;
  EXPECT_EQ(snapOf("a.txt", "text\n", &answer), "");
  EXPECT_EQ(answer, 1);
  sink().accept = nullptr;
  sink().snapOutput = [](void* context, const char* text, int length, bool addLineEnd) {
    collect(context, text, length, addLineEnd);
    return std::string(text).rfind("stop", 0) == 0 ? 19 : 0;
  };
  EXPECT_EQ(snapOf("b.txt", "one\nstop\nnever\n", &answer), ":file:\nb.txt\none\nstop\n");
  EXPECT_EQ(answer, 19);
  sink().snapOutput = collect;
  sink().content = [](void*, Coi*, const char*, const char*, int32_t* lines, int64_t* bytes, bool* taken) {
    *lines = 7;
    *bytes = 70;
    *taken = true;
    return 0;
  };
  resetBytesDone();
  EXPECT_EQ(snapOf("c.txt", "whole\n", &answer), "");
  EXPECT_EQ(currentToolOptions.bytesDone, 70);
}

// A name cut to fit the name line would stand for another file.
TEST_F(SnapProducer, OverlongNamesAreRefusedNotCut) {
  std::string name = std::string(600, 'n') + ".txt";
  Coi file(name.c_str());
  EXPECT_EQ(snapDirect(file), 0);
  EXPECT_EQ(snap(), "");
  EXPECT_EQ(takeMessages().rfind("warn: name too long for a snap record (at most 511 characters): nnn", 0), 0u);
}

TEST_F(SnapProducer, SnapfileTargetsAreLimited) {
  for (int i = 0; i < kSnapTargetMax; ++i) ASSERT_EQ(snapTargetLine("x"), 0);
  EXPECT_EQ(snapTargetLine("x"), 9);
  EXPECT_EQ(takeMessages(), "error: too many snapfile targets");
}

TEST_F(SnapProducer, TextOfBinaryRuns) {
  struct Case {
    const char* name;
    std::string bytes;
    int wrapLimit;
    std::string lines;
  } cases[] = {
      {"short runs between bad bytes are dropped", std::string("\0ab\0abc\0x\0", 10), 80, "abc \n"},
      {"lines end at the wrap limit",
       std::string("first words here\0second words here\0third words here", 51), 20,
       "first words here second words here\nthird words here\n"},
      {"runs of blanks collapse", std::string("a    b\0", 7), 80, "a b \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    sink().snapOutput = collect;
    currentToolOptions.wrapLimit = c.wrapLimit;
    writeFile("b.bin", c.bytes);
    Coi file("b.bin");
    ASSERT_EQ(file.open("rb"), 0);
    WalkRun run(sink(), fileSet, walkState, currentToolOptions, commandChain);
    BinTextReader reader(&file, &run);
    EXPECT_EQ(reader.run(bintext::kSnap), 0);
    file.close();
    EXPECT_EQ(snap(), c.lines);
  }
}

TEST_F(SnapProducer, SmallTests) {
  EXPECT_TRUE(isBlankText(" \t\r\nx", 4));
  EXPECT_FALSE(isBlankText(" x", 2));
  EXPECT_TRUE(isBlankLine("  "));
  writeFile("n.bin", std::string("ab\0c", 4));
  writeFile("t.txt", "abc");
  EXPECT_TRUE(hasNulByte("n.bin"));
  EXPECT_FALSE(hasNulByte("t.txt"));
  EXPECT_FALSE(hasNulByte("missing"));
}
}  // namespace
