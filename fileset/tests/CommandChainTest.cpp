// fileset/tests/CommandChainTest.cpp - chain token detection, the chain's state and its output
// collection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FilesetTestSupport.h"
#include "base/StringPipe.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {
// Checks the command chain through the shared commandChain object: which tokens start a chain, how
// lines and hex-coded bytes are collected, and how that output turns into the next command's
// input. Collecting text lines needs init() first, so those tests begin with it. The fixture frees
// the chain after each test, before the base class resets the engine state.
class Chain : public FilesetTest {
protected:
  void TearDown() override {
    commandChain.freeAll();
    FilesetTest::TearDown();
  }
  // The collected lines as "text/attributes" items joined by "|".
  static std::string collected() {
    std::string all;
    for (int i = 0; i < chainOutput.textOut->lineCount(); ++i) {
      const char* attributes = nullptr;
      const char* text = chainOutput.textOut->getEntry(i, 1, &attributes);
      // Attributes are appended as a C string, so getEntry must have set the pointer. Padding
      // blanks stay visible, as in "ab/  ".
      all += (i ? "|" : "") + std::string(text) + "/" + attributes;
    }
    return all;
  }
};

TEST_F(Chain, TableHoldsEveryCommand) {
  // Adding or removing a table entry means updating this count; the two names below pin the ends
  // of the table.
  EXPECT_EQ(chainCommandCount, 167);
  EXPECT_STREQ(chainCommands[0], "2filt");
  EXPECT_STREQ(chainCommands[chainCommandCount - 1], "1mput");
}

TEST_F(Chain, ChainStartDetection) {
  struct Case {
    const char* name;
    const char* command;
    std::vector<const char*> tokens;
    int answer;
    const char* messages;
  } cases[] = {
      {"a table command", "", {"+filter"}, 1, ""},
      {"any other plus token", "", {"+whatever"}, 1, ""},
      {"double plus is no chain", "", {"++x"}, 0, ""},
      {"+ls is no chain", "", {"+lsdir"}, 0, ""},
      {"plain names are no chain", "", {"readme.txt"}, 0, ""},
      {"search words of find", "find", {"+word"}, 0, ""},
      {"+then also for find", "find", {"+then"}, 1, ""},
      {"conversion before a command", "find", {"+ftt", "list"}, 1, ""},
      {"conversion at the end", "", {"+ftt"}, 9, "error: missing +command after +ftt"},
      {"setvar with a value", "find", {"+setvar", "-x", "a=1"}, 1, ""},
      {"setvar without a value", "find", {"+setvar", "name"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int stop = -1;
    EXPECT_EQ(isChainStart(c.command, c.tokens.data(), static_cast<int>(c.tokens.size()), 0, &stop, false),
              c.answer);
    // takeMessages also empties the record, so a row sees only its own messages. An empty
    // expectation proves that the token was judged silently.
    EXPECT_EQ(takeMessages(), c.messages);
  }
  // The same "+filter" answered 1 in the first row; with noChain set it must answer 0.
  currentToolOptions.noChain = 1;
  const char* tokens[] = {"+filter"};
  int stop = 0;
  EXPECT_EQ(isChainStart("", tokens, 1, 0, &stop, false), 0);
}

TEST_F(Chain, ChainTypes) {
  struct Case {
    const char* token;
    int answer;
    int type;
    bool binary;
  } cases[] = {
      {"+ftt", -1, 1, false},  {"+texttofilenames", -3, 2, false}, {"+to", -6, 6, false},
      {"+then", -5, 0, false}, {"+filter", 1, 2, false},           {"+list", 4, 1, false},
      {"+hexdump", 49, 2, true}, {"+web", 88, 8, false},           {"+nosuch", 0, 0, false},
      {"list", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // Both outputs are preset to values that the unknown token must not return, so "+nosuch"
    // passes only if chainTypeOf writes 0 and false even when it finds nothing.
    int type = -1;
    bool binary = true;
    EXPECT_EQ(chainTypeOf(&c.token, 1, 0, &type, &binary), c.answer);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(binary, c.binary);
  }
  // chainWeb changes only the type of "+web", from 8 to 2; the answer stays 88. The call also
  // shows that the binary pointer may be null.
  globalToolOptions.chainWeb = 1;
  const char* web = "+web";
  int type = 0;
  EXPECT_EQ(chainTypeOf(&web, 1, 0, &type, nullptr), 88);
  EXPECT_EQ(type, 2);
}

// No init() here on purpose: queries answer empty, addLine fails with 9, and freeAll may be
// repeated, since TearDown calls it a third time.
TEST_F(Chain, NeverInitialisedChainAnswersNoChain) {
  EXPECT_EQ(commandChain.fileCount(), 0);
  EXPECT_FALSE(commandChain.hasInput());
  EXPECT_FALSE(commandChain.passesOutput());
  EXPECT_EQ(commandChain.addLine("x", nullptr, 0), 9);
  commandChain.freeAll();
  commandChain.freeAll();
}

TEST_F(Chain, BinaryDataAsHexRecord) {
  const unsigned char lineFeed = 0x0A;
  ASSERT_EQ(commandChain.addBinary(&lineFeed, 1), 0);
  EXPECT_STREQ(commandChain.hexRecord(), "0A");
  EXPECT_EQ(commandChain.checksumOut, 10u);
  EXPECT_EQ(commandChain.binaryBytesOut, 1);
  const unsigned char more[] = {0xFF, 0x01};
  ASSERT_EQ(commandChain.addBinary(more, 2), 0);
  EXPECT_STREQ(commandChain.hexRecord(), "0AFF01");
  // The checksum carries on over calls: shift left by one, then xor the byte. From 10 this gives
  // 20 ^ 255 = 235, then 470 ^ 1 = 471.
  EXPECT_EQ(commandChain.checksumOut, ((10u << 2) ^ (0xFFu << 1)) ^ 1u);
}

// With flags 0 the text stays one line, line feed included. When text is cut, attributes are cut
// at the same offsets: in "ab\r\ncd" the line end uses up "34", so "cd" gets "56" and the surplus
// "7" is dropped. Null attributes become blanks as wide as the line.
TEST_F(Chain, CollectedLines) {
  ASSERT_EQ(commandChain.init(), 0);
  struct Case {
    const char* name;
    const char* text;
    const char* attributes;
    int flags;
    const char* lines;
  } cases[] = {
      {"one line without flags", "a\nb", "xyz", 0, "a\nb/xyz"},
      {"cut at line ends", "ab\r\ncd", "1234567", 1, "ab/12|cd/56"},
      {"an empty line after a final LF", "ab\n", nullptr, 2, "ab/  |/"},
      {"no empty line with flags 1", "ab\n", nullptr, 1, "ab/  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one pipe, so without this reset a row would also see the lines of the rows
    // before it.
    chainOutput.textOut->resetPipe();
    ASSERT_EQ(commandChain.addLine(c.text, c.attributes, c.flags), 0);
    EXPECT_EQ(collected(), c.lines);
  }
}

// joinLine extends the last line, and text joined without attributes is padded with blanks. A
// refused join answers 1 each time but prints its error only the first time.
TEST_F(Chain, JoinRefusesOverlongLinesOnce) {
  ASSERT_EQ(commandChain.init(), 0);
  EXPECT_EQ(commandChain.joinLine("ab", "rr", false), 0);
  EXPECT_EQ(commandChain.joinLine("cd", nullptr, false), 0);
  EXPECT_EQ(collected(), "abcd/rr  ");
  std::string longText(4092, 'x');
  EXPECT_EQ(commandChain.joinLine(longText.c_str(), nullptr, false), 1);
  std::string got = takeMessages();
  // rfind with position 0 is a starts-with test, so the rest of the quoted text is left open.
  EXPECT_EQ(got.rfind("error: line buffer overflow: cannot join \"xxx", 0), 0u);
  EXPECT_NE(got.find("|note: buffered lines may have 4086 characters max."), std::string::npos);
  EXPECT_EQ(commandChain.joinLine(longText.c_str(), nullptr, false), 1);
  EXPECT_EQ(takeMessages(), "");
}

// With nextGetsText set, the printers feed the chain. Colour tags vanish from the text and become
// attributes: "err" gets "rrr", and " ok" after [def] gets three blanks. The final line feed adds
// no empty line.
TEST_F(Chain, PrintersCollectWhileTheChainTakesText) {
  ASSERT_EQ(commandChain.init(), 0);
  chainOutput.nextGetsText = 1;
  chainPrintf("one\ntwo\n");
  chainPrintTagged(0, "[red]err[def] ok");
  EXPECT_EQ(collected(), "one/   |two/   |err ok/rrr   ");
}

TEST_F(Chain, OutputBecomesTheNextInput) {
  ASSERT_EQ(commandChain.init(), 0);
  ASSERT_EQ(commandChain.addFile(Coi("a.txt")), 0);
  ASSERT_EQ(commandChain.addFile(Coi("b.txt")), 0);
  commandChain.nextGetsFiles = 1;
  // Files asked for as text become one input line per name, and the output side is left empty.
  EXPECT_EQ(commandChain.moveOutToIn("filt", chaintype::kText), 0);
  EXPECT_EQ(commandChain.fileCount(), 0);
  EXPECT_EQ(commandChain.textIn->lineCount(), 2);
  EXPECT_TRUE(commandChain.hasText);
  // The first move used up both files and none were added since, so a move that wants files
  // answers 1 with a note instead of an error.
  EXPECT_EQ(commandChain.moveOutToIn("list", chaintype::kFiles), 1);
  EXPECT_EQ(takeMessages(), "note: [nopre] no files, stopping at list. 'zmt help chain' for options.");
}

TEST_F(Chain, BinaryDataRoundTrip) {
  ASSERT_EQ(commandChain.init(), 0);
  // Zero and values from 0x80 up would show a decoder that stops at a null byte or mishandles the
  // sign.
  const unsigned char bytes[] = {0, 1, 0x7F, 0x80, 0xFF};
  ASSERT_EQ(commandChain.addBinary(bytes, sizeof bytes), 0);
  ASSERT_EQ(commandChain.moveOutToIn("hextobin", chaintype::kText), 0);
  unsigned char back[8] = {};
  EXPECT_EQ(commandChain.decodeBinaryIn(back, sizeof back), 5);
  EXPECT_EQ(std::memcmp(back, bytes, sizeof bytes), 0);
  // Flipping one bit makes the stored checksum differ from the data for certain, so decoding must
  // answer -1 instead of a byte count.
  commandChain.checksumIn ^= 1;
  EXPECT_EQ(commandChain.decodeBinaryIn(back, sizeof back), -1);
  EXPECT_NE(takeMessages().find("checksum mismatch"), std::string::npos);
}
}  // namespace
