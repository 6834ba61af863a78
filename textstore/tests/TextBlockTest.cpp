// textstore/tests/TextBlockTest.cpp - appending, indexing, attributes, decoding, rings and the
// fast loader of one text block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/CodePage.h"
#include "textstore/BusyState.h"
#include "textstore/Utf8Decoder.h"

namespace {

class CodePageEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    codePage.select(1252);
    utfdec.init(1252, 1252);
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodePageEnvironment);

// A store whose prefix is ":file:" with names on the next line, and UTF-8 decoding as given.
struct BlockFixture : ::testing::Test {
  void SetUp() override {
    store.parseSnapHeader(kDefaultSnapHeader);
    KNConfig::setInt(ConfId::kUtf8Decode, 0);
    config.fastLoad = 0;
  }
  void TearDown() override {
    KNConfig::setInt(ConfId::kUtf8Decode, 0);
    busyKind = 0;
  }
  TextStore store;
};

using TextBlockTest = BlockFixture;

TEST_F(TextBlockTest, LineEndsOfAddedPieces) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool blankEnd;
    const char* stored;  // used bytes, LF as '|'
  } cases[] = {
      {"three spellings of one line", {"x", "abc", "abc\n", "abc "}, true, "x |abc |abc |abc |"},
      {"empty piece in an empty block", {""}, true, "|"},
      {"empty piece in a filled block", {"x", ""}, true, "x | |"},
      {"lone LF", {"x", "\n"}, true, "x | |"},
      {"several lines in one piece", {"a\nb"}, true, "a|b |"},
      {"CR is no blank", {"a\r\n"}, true, "a\r |"},
      {"no blank end", {"abc", "abc\n", ""}, false, "abc|abc||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block(&store);
    ASSERT_EQ(block.open(), 0);
    for (const std::string& piece : c.pieces) ASSERT_EQ(block.addText(piece.c_str(), c.blankEnd), 0);
    EXPECT_EQ(rawText(block), c.stored);
    EXPECT_EQ(block.data[block.used], 0);
    EXPECT_EQ(block.lineCount, c.pieces.size());
  }
}

TEST_F(TextBlockTest, RefusalsLeaveTheBlockAlone) {
  TextBlock block(&store);
  EXPECT_EQ(block.addText("a", true), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] add on non-open textblock");
  EXPECT_EQ(block.close(), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] close on closed text block");
  ASSERT_EQ(block.open(), 0);
  EXPECT_EQ(block.open(), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] text block opened twice for adding");
  EXPECT_EQ(block.used, 0);
}

TEST_F(TextBlockTest, IndexTurnsLinesIntoTextsWithSignatures) {
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  for (const char* piece : {":file:", "name.txt", "first line", "", "last"}) {
    ASSERT_EQ(block.addText(piece, true), 0);
  }
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(blockText(block), ":file: |name.txt |first line | |last ");
  EXPECT_STREQ(block.name, "name.txt");
  EXPECT_EQ(block.textLineCount(), 2);
  for (uint32_t i = 0; i < block.lineCount; ++i) {
    EXPECT_EQ(block.lineAttr(i) & ~0xFFu, textSignature(block.line(i)));
  }
  // Out of range: fixed texts and spare words.
  uint32_t attr = 77;
  EXPECT_STREQ(block.line(5), "[null2]");
  EXPECT_STREQ(block.line(-1), "[null2]");
  EXPECT_STREQ(block.lineWithAttr(5, &attr), "[null9]");
  EXPECT_EQ(attr, 0u);
  EXPECT_EQ(&block.lineAttr(99), &block.spareAttr[0]);
  EXPECT_EQ(&block.lineAttrSlot(99), &block.spareAttr[1]);
  // Reopening gives the LFs back; more lines join the index.
  ASSERT_EQ(block.open(), 0);
  ASSERT_EQ(block.addText("more", true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(blockText(block), ":file: |name.txt |first line | |last |more ");
}

TEST_F(TextBlockTest, IndexSlotsFollowTheLinesWhateverThePiecesHeld) {
  // The index counts the lines on its way; pieces with LFs inside, many lines and long lines
  // (signatures over whole words and the bytes after them) still give one slot per line.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "line " + std::to_string(i) + "\n";
  std::string longLine(1000, 'q');
  longLine[997] = 'Z';
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int lines;
    std::string last;
  } cases[] = {
      {"one line a piece", {":file:", "n", "a", "b"}, 4, "b "},
      {"LFs inside a piece", {":file:", "n", many}, 302, "line 299 "},
      {"long lines", {":file:", "n", longLine, longLine + "Y"}, 4, longLine + "Y "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block(&store);
    ASSERT_EQ(block.open(), 0);
    for (const std::string& piece : c.pieces) ASSERT_EQ(block.addText(piece.c_str(), true), 0);
    ASSERT_EQ(block.close(), 0);
    EXPECT_EQ(block.lineCount, static_cast<uint32_t>(c.lines));
    // The slots are committed pages of a reservation: at least one per line, none of them moved.
    EXPECT_GE(block.lineCapacity, c.lines + 10);
    EXPECT_EQ(block.check(), 0);
    for (uint32_t i = 0; i < block.lineCount; ++i) {
      EXPECT_EQ(block.lineAttr(i) & ~0xFFu, textSignature(block.line(i))) << i;
    }
    EXPECT_EQ(std::string(block.line(c.lines - 1)), c.last);
  }
}

TEST_F(TextBlockTest, PrefixLineAttributesSetFieldsAndAreBlanked) {
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  // The name exists: a stat on close would replace the times the prefix line gave.
  ScratchFile file("12345678");
  ASSERT_EQ(block.addText(":file: mtime=1000 size=42 otime=7 osize=9", true), 0);
  ASSERT_EQ(block.addText(file.path.c_str(), true), 0);
  ASSERT_EQ(block.addText("int main();", true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(block.mtime, 1000);
  EXPECT_EQ(block.size, 42);
  EXPECT_EQ(block.checkedSize, 42);
  EXPECT_EQ(block.containerMtime, 7);
  EXPECT_EQ(block.containerSize, 9);
  EXPECT_STREQ(block.line(0), ":file:                                    ");
}

TEST_F(TextBlockTest, SyntaxClassComesFromTheRecordName) {
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  for (const char* piece : {"before", ":file:", "x.cpp", "int a;"}) ASSERT_EQ(block.addText(piece, true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(block.lineAttr(0) & 0xFF, 0u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(block.lineAttr(i) & 0xFF, 1u) << i;
}

TEST_F(TextBlockTest, WithoutPrefixNoAttributeWords) {
  store.parseSnapHeader(nullptr);
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  ASSERT_EQ(block.addText("abc", true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(block.lineAttr(0), 0u);
}

TEST_F(TextBlockTest, Utf8DecodingAndTags) {
  KNConfig::setInt(ConfId::kUtf8Decode, 1);
  const std::string filler(40, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> content;
    const char* prefixLine;  // the first 21 characters of line 0
    std::vector<std::string> stored;
  } cases[] = {
      {"valid UTF-8", {filler, "k\xC3\xA4se"}, ":file: [utf8 nobom@2]", {filler + " ", "k\xE4se "}},
      {"byte-order mark", {"\xEF\xBB\xBF" "a\xC3\xA4", filler}, ":file: [utf8@1]      ", {"a\xE4 ", filler + " "}},
      {"mixed stays unchanged", {"\xC3\xA4", "\xE4\xE4", filler}, ":file: [iso/any@2]   ",
       {"\xC3\xA4 ", "\xE4\xE4 ", filler + " "}},
      {"single-byte text only", {"\xE4\xE4", filler}, ":file:               ", {"\xE4\xE4 ", filler + " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block(&store);
    ASSERT_EQ(block.open(), 0);
    ASSERT_EQ(block.addText(":file:", true), 0);
    ASSERT_EQ(block.addText("name.txt", true), 0);
    for (const std::string& line : c.content) ASSERT_EQ(block.addText(line.c_str(), true), 0);
    ASSERT_EQ(block.close(), 0);
    EXPECT_EQ(std::string(block.line(0)).substr(0, 21), c.prefixLine);
    EXPECT_EQ(std::strlen(block.line(0)), 80u);  // widened to column 80
    for (size_t i = 0; i < c.stored.size(); ++i) EXPECT_EQ(block.line(2 + i), c.stored[i]) << i;
  }
}

TEST_F(TextBlockTest, DecodedTextIsNotDecodedAgain) {
  KNConfig::setInt(ConfId::kUtf8Decode, 1);
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  // UTF-8 of the two characters A-tilde and currency sign; decoded once they are the bytes C3 A4,
  // which a second decoding would turn into one a-umlaut.
  for (const char* piece : {":file:", "n", "\xC3\x83\xC2\xA4"}) ASSERT_EQ(block.addText(piece, true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_STREQ(block.line(2), "\xC3\xA4 ");
  // A rebuild of the same text, as wrapping does it: line ends back, index again.
  for (int64_t i = 0; i < block.used; ++i) {
    if (block.data[i] == 0) block.data[i] = '\n';
  }
  ASSERT_EQ(block.buildLineIndex(), 0);
  EXPECT_STREQ(block.line(2), "\xC3\xA4 ");
  ASSERT_EQ(block.open(), 0);
  ASSERT_EQ(block.addText("\xC3\xA4", true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_STREQ(block.line(2), "\xC3\xA4 ");
  EXPECT_STREQ(block.line(3), "\xE4 ");
}

TEST_F(TextBlockTest, DecodeUtf8Rules) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
    uint32_t flags;
  } cases[] = {
      {"ascii", "abc", "abc", 0},
      {"two-byte", "a\xC3\xA4", "a\xE4", 2},
      {"three-byte euro", "\xE2\x82\xAC", "\x80", 2},
      {"byte-order mark skipped", "\xEF\xBB\xBFx", "x", 1},
      {"lone high byte", "\xE4\xE4", "\xE4\xE4", 4},
      {"pending byte at the end", "a\xC3", "a\xC3", 0},
      {"three-byte start without its end", "\xE2\x82", "\xE2\x82", 4},
      // A sequence without a code passes whole, so the next one still decodes.
      {"three-byte character without a code", "\xE2\x86\x92\xC3\xA9\n", "\xE2\x86\x92\xE9\n", 6},
      {"known three-byte start without a code", "\xE2\x82\xAD\xC3\xA4", "\xE2\x82\xAD\xE4", 6},
      {"stray continuation byte", "\x92\xC3\xA9", "\x92\xE9", 6},
      {"cut four-byte character", "\xF0\x9F\x98\xC3\xA4", "\xF0\x9F\x98\xE4", 6},
      {"four-byte character", "\xF0\x9F\x98\x80\xC3\xA4", "\xF0\x9F\x98\x80\xE4", 6},
      {"lead byte before ascii", "\xE9 \xC3\xA4", "\xE9 \xE4", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block(&store);
    char out[32] = {};
    int64_t n = block.decodeUtf8(c.input.data(), static_cast<int64_t>(c.input.size()), out, out + sizeof out, true);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.output);
    EXPECT_EQ(block.encodingFlags, c.flags);
    TextBlock detect(&store);
    EXPECT_EQ(detect.decodeUtf8(c.input.data(), static_cast<int64_t>(c.input.size()), nullptr, nullptr, false), n);
    EXPECT_EQ(detect.encodingFlags, c.flags);
  }
}

TEST_F(TextBlockTest, InterleavedColourText) {
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  for (const char* piece : {":file:", "colours", "<interleaved-attributes-text version=\"1.0\" prefix=\"\">",
                            "red", "rrr", "mix", "gBx"}) {
    ASSERT_EQ(block.addText(piece, false), 0);
  }
  EXPECT_TRUE(block.interleavedColour);
  EXPECT_EQ(block.lineCount, 6u);  // the header line is not stored
  ASSERT_EQ(block.close(), 0);
  // Six pieces are even: a closing " " line was added; colour lines have no entry.
  EXPECT_EQ(blockText(block), ":file:|colours|red|mix| ");
  const char* red = block.line(2);
  EXPECT_STREQ(red + std::strlen(red) + 1, "000");
  const char* mix = block.line(3);
  EXPECT_STREQ(mix + std::strlen(mix) + 1, "18x");
}

TEST_F(TextBlockTest, HeaderIfEmpty) {
  struct Case {
    const char* name;
    const char* content;  // none: no piece
    const char* blockName;
    const char* lines;
  } cases[] = {
      {"no piece", nullptr, "a.txt", ":file: |a.txt | "},
      {"blank piece dropped", " \t", nullptr, ":file: |// tmp | "},
      {"content kept", "text", "b", "text |:file: |b | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block(&store);
    if (c.blockName) {
      ASSERT_EQ(block.setName(c.blockName), 0);
    }
    ASSERT_EQ(block.open(), 0);
    if (c.content) {
      ASSERT_EQ(block.addText(c.content, true), 0);
    }
    ASSERT_EQ(block.addHeaderIfEmpty(), 0);
    ASSERT_EQ(block.close(), 0);
    EXPECT_EQ(blockText(block), c.lines);
  }
}

TEST_F(TextBlockTest, HeaderAndTitleLines) {
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  for (const char* piece : {":file:", "n", "c"}) ASSERT_EQ(block.addText(piece, true), 0);
  ASSERT_EQ(block.close(), 0);
  block.firstLine = 10;
  EXPECT_EQ(block.headerLine(), 10);
  EXPECT_EQ(block.titleLine(), 11);
  store.parseSnapHeader(":snapfile zmt,1.0.7,prefix=#");
  TextBlock named(&store);
  ASSERT_EQ(named.open(), 0);
  for (const char* piece : {"", "#n", "c"}) ASSERT_EQ(named.addText(piece, true), 0);
  ASSERT_EQ(named.close(), 0);
  named.firstLine = 20;
  EXPECT_EQ(named.headerLine("n"), 21);
  EXPECT_EQ(named.titleLine("n"), 21);
  store.parseSnapHeader(nullptr);
  EXPECT_EQ(named.headerLine(), 0);
}

TEST_F(TextBlockTest, RingKeepsTheNewestLines) {
  TextBlock ring(&store);
  ASSERT_EQ(ring.makeRing(3, 20), 0);
  EXPECT_STREQ(ring.name, "// netlog.nlog");
  EXPECT_EQ(blockText(ring), ":file:|// netlog.nlog||||");
  for (const char* text : {"a\n", "b\n", "c\n", "d\n"}) ASSERT_EQ(ring.ringAppend(text, nullptr, nullptr), 0);
  EXPECT_EQ(blockText(ring), ":file:|// netlog.nlog|b|c|d|");
  EXPECT_EQ(ring.ringFill, 3);
  // A carriage return without line feed rewrites the line.
  ASSERT_EQ(ring.ringAppend("x\r", nullptr, nullptr), 0);
  const char* slotOfX = ring.lineStart(ring.ringWriteSlot + 2);
  ASSERT_EQ(ring.ringAppend("y\n", nullptr, nullptr), 0);
  EXPECT_STREQ(slotOfX, "y");
  EXPECT_EQ(blockText(ring), ":file:|// netlog.nlog|c|d|y|");
  // Logical lines and line starts map both ways.
  for (int32_t n = 0; n < 5; ++n) {
    EXPECT_EQ(ring.globalLineOf(ring.line(n)), n) << n;
    EXPECT_EQ(ring.ringSlotToLine(ring.ringLineToSlot(n)), n) << n;
  }
  // A sender prefix, colour codes behind it, and the cut at the width.
  ASSERT_EQ(ring.ringAppend("0123456789abcdefghij\n", "rrrrrrrrrrrrrrrrrrrr", "[p] "), 0);
  EXPECT_STREQ(ring.line(4), "[p] 0123456789abcdef");
  const char* codes = ring.colourBuffer + (ring.line(4) - ring.data);
  EXPECT_EQ(std::string(codes, 6), "ggggrr");
  EXPECT_EQ(ring.lineAttr(4), textSignature(ring.line(4)));
  ring.clearRing();
  EXPECT_EQ(blockText(ring), ":file:|// netlog.nlog||||");
  EXPECT_EQ(ring.ringWriteSlot, 0);
  // colorsAt wants 810 codes behind the address.
  EXPECT_EQ(ring.colorsAt(ring.data), ring.colourBuffer);
  EXPECT_EQ(ring.colorsAt(ring.data + ring.colourLength - 100), nullptr);
  TextBlock plain(&store);
  EXPECT_EQ(plain.ringAppend("a", nullptr, nullptr), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] error: int. #2129202");
}

TEST_F(TextBlockTest, FastLoadFile) {
  ScratchFile file("line one\r\nline two\n\nend");
  TextBlock block(&store);
  ASSERT_EQ(block.loadFile(file.path.c_str(), 0), 0);
  EXPECT_EQ(blockText(block), "|:file:|" + file.path + "|line one |line two||end");
  EXPECT_EQ(block.size, 23);
  EXPECT_GT(block.mtime, 0);
  EXPECT_EQ(block.headerLine(), 1);
  EXPECT_EQ(block.titleLine(), 2);
  EXPECT_EQ(block.textLineCount(), 4);
  // Its own name is copied before the reset frees it.
  ASSERT_EQ(block.loadFile(block.name, 0), 0);
  EXPECT_EQ(block.lineCount, 7u);
  EXPECT_EQ(block.loadFile(file.path.c_str(), 10), -1);

  ScratchFile empty("", "kv-textstore-empty.txt");
  ASSERT_EQ(block.loadFile(empty.path.c_str(), 0), 0);
  EXPECT_EQ(blockText(block), "|:file:|" + empty.path);

  EXPECT_EQ(block.loadFile("C:\\no\\such\\file.txt", 0), 1);
  EXPECT_STREQ(messageLogLine(0), "[error] no such file: C:\\no\\such\\file.txt");
}

TEST_F(TextBlockTest, FastLoadOfASnapfileWarns) {
  config.fastLoad = 1;
  ScratchFile file(":snapfile zmt,1.0.7\n:file:\nx\n");
  TextBlock block(&store);
  ASSERT_EQ(block.loadFile(file.path.c_str(), 0), 0);
  EXPECT_STREQ(messageLogLine(2), "[note] snapfile loaded incorrectly due to fastload:");
  EXPECT_STREQ(messageLogLine(0), "[note] disable fastload to enable correct load.");
}

TEST_F(TextBlockTest, FastLoadHeaderKeepsItsLineEndWhenCut) {
  char buffer[600];
  std::string longPath = "C:\\" + std::string(600, 'p');
  int n = writeFastLoadHeader(buffer, longPath.c_str());
  ASSERT_EQ(n, 500);
  EXPECT_EQ(buffer[n - 1], '\n');
  EXPECT_EQ(std::string(buffer, 8), "\n:file:\n");
  EXPECT_EQ(writeFastLoadHeader(buffer, "a.txt"), 14);
  EXPECT_STREQ(buffer, "\n:file:\na.txt\n");
}

TEST_F(TextBlockTest, FileChangeReasons) {
  ScratchFile file("12345");
  TextBlock block(&store);
  int reason = 0;
  EXPECT_EQ(block.fileChanged(&reason), 0);
  EXPECT_EQ(reason, 1);
  ASSERT_EQ(block.setName(file.path.c_str()), 0);
  EXPECT_EQ(block.fileChanged(&reason), 0);
  EXPECT_EQ(reason, 2);
  ASSERT_EQ(block.statFile(), 0);
  EXPECT_EQ(block.size, 5);
  EXPECT_EQ(block.fileChanged(&reason), 0);
  EXPECT_EQ(reason, 6);
  block.size = 4;
  EXPECT_EQ(block.fileChanged(&reason), 1);
  EXPECT_EQ(reason, 5);
  EXPECT_EQ(block.checkedSize, 5);
  block.size = 5;
  block.mtime -= 10;
  EXPECT_EQ(block.fileChanged(&reason), 1);
  EXPECT_EQ(reason, 4);
  // A member of a container compares the container's time and size.
  std::string member = file.path + "\\\\inner.txt";
  ASSERT_EQ(block.setName(member.c_str()), 0);
  block.containerMtime = block.mtime + 10;
  block.containerSize = 99;
  EXPECT_EQ(block.fileChanged(&reason), 1);
  EXPECT_EQ(reason, 11);
  block.containerSize = 5;
  EXPECT_EQ(block.fileChanged(&reason), 0);
  EXPECT_EQ(reason, 6);
  block.containerMtime += 3;
  EXPECT_EQ(block.fileChanged(&reason), 1);
  EXPECT_EQ(reason, 10);
}

TEST_F(TextBlockTest, NamesThatAreNotAskedOnTheFileSystem) {
  ScratchFile file("abc");
  struct Case {
    const char* name;
    std::string blockName;
    bool fromNetwork;
    bool userAsked;
    int statResult;
  } cases[] = {
      {"local file", file.path, false, false, 0},
      {"name from a network stream", file.path, true, false, 1},
      {"network stream, user asked", file.path, true, true, 1},
      {"device name", "\\\\?\\" + file.path, false, false, 1},
      {"device name, user asked", "\\\\?\\" + file.path, false, true, 0},
      {"share name", "\\\\server\\share\\x.txt", false, false, 1},
      {"pseudo name", "// intro", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block(&store);
    ASSERT_EQ(block.setName(c.blockName.c_str()), 0);
    block.nameFromNetwork = c.fromNetwork;
    EXPECT_EQ(block.statFile(c.userAsked), c.statResult);
    EXPECT_EQ(block.mtime > 0, c.statResult == 0);
  }
  // Closing a record of a network stream does not stat its name.
  store.setStreamFromNetwork(true);
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  for (const char* piece : {":file:", file.path.c_str(), "abc"}) ASSERT_EQ(block.addText(piece, true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(block.mtime, 0);
  int reason = 0;
  EXPECT_EQ(block.fileChanged(&reason), 0);
  EXPECT_EQ(reason, 1);
}

TEST_F(TextBlockTest, EditStateReadsTheEditBuffer) {
  TextBlock block(&store);
  EXPECT_EQ(block.editState(), 0);
  block.editBuffer = reinterpret_cast<EditBuffer*>(&block);
  EXPECT_EQ(block.editState(), 1);
  block.editModified = 1;
  EXPECT_EQ(block.editState(), 2);
  block.reset(0);
  EXPECT_EQ(block.editState(), 2);  // the edit buffer and its mark outlive a reset
  block.editBuffer = nullptr;
  EXPECT_EQ(block.editState(), 0);
}

TEST_F(TextBlockTest, OutOfMemoryReportShowsThreeBoxes) {
  static int boxes;
  static std::string lastText;
  boxes = 0;
  engineNotifications.messageBox = [](const char* text, const char* caption, unsigned type) {
    ++boxes;
    lastText = text;
    EXPECT_STREQ(caption, "error:");
    EXPECT_EQ(type, static_cast<unsigned>(MB_OK));
    return IDOK;
  };
  int before = outOfMemory.outOfMemoryReports;
  for (int i = 0; i < 5; ++i) reportOutOfMemory(4711, 100, 0);
  EXPECT_EQ(boxes, before >= 3 ? 0 : 3 - before);
  EXPECT_TRUE(outOfMemory.allocationFailed);
  EXPECT_STREQ(messageLogLine(0),
               "[error] error: out of memory. (4711, 100)  the application may be unstable, a restart is recommended.");
  reportOutOfMemory(4712, 0, -1);
  EXPECT_STREQ(messageLogLine(0),
               "[error] error: out of memory. (4712)  the application may be unstable, a restart is recommended.");
  outOfMemory.allocationFailed = false;
  resetEngineNotifications();
}

}  // namespace

namespace {

TEST_F(TextBlockTest, AdoptedSnapTextAndRefresh) {
  const char text[] = ":file:\r\nname\nline\r\n";
  char* buffer = static_cast<char*>(std::malloc(sizeof text));
  std::memcpy(buffer, text, sizeof text);
  TextBlock block(&store);
  ASSERT_EQ(block.adoptSnapText("adopted", buffer, sizeof text - 1, sizeof text), 0);
  EXPECT_STREQ(block.name, "adopted");
  EXPECT_EQ(blockText(block), ":file: |name |line ");

  char* wrong = static_cast<char*>(std::malloc(8));
  std::memcpy(wrong, "x\nyz\n", 6);
  EXPECT_EQ(block.adoptSnapText("w", wrong, 5, 8), 9);
  EXPECT_STREQ(messageLogLine(0), "[error] wrong text format while loading");
  std::free(wrong);

  TextBlock empty(&store);
  ASSERT_EQ(empty.refresh(), 0);
  EXPECT_EQ(blockText(empty), "[failed to reload] ");
}

TEST_F(TextBlockTest, HeaderOptionsOfALineArray) {
  const char* lines[] = {":snapfile zmt,1.0,prefix=#", "#a.cpp", "x", "", "#b.txt", "y", ""};
  uint8_t classes[7] = {};
  TextStore other;
  parseSnapHeaderOptions(&other, lines, 7, classes);
  EXPECT_STREQ(other.prefixText(), "#");
  EXPECT_EQ(std::string(classes, classes + 7), std::string("\0\1\1\1\0\0\0", 7));
}

// The index kept while adding must equal the one the walk builds: over the same bytes again
// (line ends back, the index rebuilt), and, where the encoding is seen the same way in fewer
// pieces, from the same pieces with all but the first in one piece with LFs inside.
TEST_F(TextBlockTest, IndexKeptWhileAddingEqualsTheWalk) {
  KNConfig::setInt(ConfId::kUtf8Decode, 1);
  const std::string filler(40, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool joinable;  // the encoding findings do not depend on the pieces
  } cases[] = {
      {"plain record with attributes", {":file: mtime=5 size=7", "name.c", "int x;", "", "return 0;"}, true},
      {"UTF-8 after ASCII lines moves what follows", {":file:", "a.txt", filler, "abc", "caf\xC3\xA9", "zzz", "caf\xC3\xA9 2"}, true},
      {"byte-order mark on a later line", {":file:", "b.txt", filler, "\xEF\xBB\xBF" "x\xC3\xA4", "y"}, false},
      {"mixed encodings stay", {":file:", "c.txt", filler, "\xC3\xA4", "\xE4\xE4", "z"}, false},
      {"two records", {":file:", "a.c", "x", ":file:", "b.txt", "y"}, true},
      {"no record", {"loose", "lines"}, true},
  };
  // From line "from" on (a rebuilt index names no first UTF-8 line in the prefix line's tag).
  auto sameIndex = [](const TextBlock& a, const TextBlock& b, uint32_t from) {
    ASSERT_EQ(a.lineCount, b.lineCount);
    for (uint32_t i = from; i < a.lineCount; ++i) {
      EXPECT_STREQ(a.line(i), b.line(i)) << i;
      EXPECT_EQ(a.lineAttr(i), b.lineAttr(i)) << i;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock kept(&store);
    ASSERT_EQ(kept.open(), 0);
    for (const std::string& piece : c.pieces) ASSERT_EQ(kept.addText(piece.c_str(), false), 0);
    ASSERT_EQ(kept.close(), 0);
    EXPECT_EQ(kept.check(), 0);

    TextBlock again(&store);
    ASSERT_EQ(again.open(), 0);
    for (const std::string& piece : c.pieces) ASSERT_EQ(again.addText(piece.c_str(), false), 0);
    ASSERT_EQ(again.close(), 0);
    for (int64_t i = 0; i < again.used; ++i) {
      if (again.data[i] == 0) again.data[i] = '\n';
    }
    ASSERT_EQ(again.buildLineIndex(), 0);
    EXPECT_EQ(again.check(), 0);
    sameIndex(kept, again, 1);

    if (!c.joinable) continue;
    std::string joined;
    for (size_t i = 1; i < c.pieces.size(); ++i) joined += c.pieces[i] + "\n";
    TextBlock walked(&store);
    ASSERT_EQ(walked.open(), 0);
    // The first piece alone: it may be widened as a first prefix line.
    ASSERT_EQ(walked.addText(c.pieces[0].c_str(), false), 0);
    ASSERT_EQ(walked.addText(joined.c_str(), false), 0);
    ASSERT_EQ(walked.close(), 0);
    EXPECT_EQ(walked.check(), 0);
    sameIndex(kept, walked, 1);  // the tag names the line of the first piece with UTF-8
    EXPECT_EQ(kept.encodingFlags, walked.encodingFlags);
    EXPECT_EQ(kept.mtime, walked.mtime);
    EXPECT_EQ(kept.size, walked.size);
  }
}

// A text that arrives in pieces stays where its first piece went, and closing gives back the
// committed pages behind it without moving it.
TEST_F(TextBlockTest, TextGrowsInPlaceAndCloseKeepsIt) {
  TextBlock block(&store);
  ASSERT_EQ(block.open(), 0);
  ASSERT_EQ(block.addText(":file:", true), 0);
  ASSERT_EQ(block.addText("grown.txt", true), 0);
  const char* first = block.data;
  std::string line(60, 'g');
  for (int i = 0; i < 100000; ++i) {  // about 6 MB, far beyond the first commit
    line[0] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(block.addText(line.c_str(), true), 0);
    ASSERT_EQ(block.data, first) << "moved at line " << i;
  }
  int64_t committed = block.allocated;
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(block.data, first);
  EXPECT_LE(block.allocated, committed);
  EXPECT_GT(block.allocated, block.used);
  EXPECT_EQ(block.check(), 0);
  EXPECT_EQ(block.lineCount, 100002u);
  EXPECT_EQ(std::string(block.line(100001)), std::string(1, static_cast<char>('a' + 99999 % 26)) + line.substr(1) + " ");
  // Index memory: two 32-bit words a line and a page of slots to spare.
  EXPECT_LE(int64_t{block.lineCapacity}, int64_t{block.lineCount} + 10 + 1024);
  // A reopened text grows on in place as well.
  ASSERT_EQ(block.open(), 0);
  ASSERT_EQ(block.addText("more", true), 0);
  ASSERT_EQ(block.close(), 0);
  EXPECT_EQ(block.data, first);
  EXPECT_STREQ(block.line(100002), "more ");
}

// Address space: a text of unknown size reserves room to grow without moving; one whose size
// comes from its file reserves about twice that (the system keeps bookkeeping for every
// reserved page, so a folder of small files must not reserve the large room for each), and
// still grows, moving once, when the file was larger than seen.
TEST_F(TextBlockTest, ReservationFollowsAKnownSize) {
  struct Case {
    bool sizeKnown;
    int64_t capacity;
    int64_t leastReserved, mostReserved;
  } cases[] = {
      {false, 100000, int64_t{64} << 20, int64_t{65} << 20},
      {true, 100000, 200000, 300000},
      {true, int64_t{3} << 20, int64_t{6} << 20, int64_t{7} << 20},
  };
  for (const Case& c : cases) {
    TextBlock block(&store);
    ASSERT_EQ(block.open(), 0);
    ASSERT_EQ(block.reserve(c.capacity, c.sizeKnown), 0);
    EXPECT_GE(block.reservedBytes, c.leastReserved) << c.capacity << " " << c.sizeKnown;
    EXPECT_LE(block.reservedBytes, c.mostReserved) << c.capacity << " " << c.sizeKnown;
    EXPECT_GE(block.allocated, c.capacity);
    std::string line(1000, 'k');
    for (int64_t n = 0; n < c.capacity * 3 / 1000; ++n) ASSERT_EQ(block.addText(line.c_str(), true), 0);
    ASSERT_EQ(block.close(), 0);
    EXPECT_EQ(block.check(), 0);
    EXPECT_EQ(std::string(block.line(static_cast<int32_t>(block.lineCount) - 1)), line + " ");
  }
}

// Line offsets are 32 bits: a text above 2 GB is indexed right, one above the limit is refused
// and the block keeps what it had.
TEST_F(TextBlockTest, OffsetsAboveTwoGigabytesAndTheLimit) {
  TextBlock refused(&store);
  ASSERT_EQ(refused.open(), 0);
  ASSERT_EQ(refused.addText("kept", true), 0);
  const char* before = refused.data;
  EXPECT_EQ(refused.reserve(TextBlock::kMaxTextBytes + 1), 9);
  outOfMemory.allocationFailed = false;
  EXPECT_EQ(refused.data, before);
  ASSERT_EQ(refused.close(), 0);
  EXPECT_STREQ(refused.line(0), "kept ");

  // Without a store: no prefix, no signatures, so the walk over the big gap is a plain scan.
  TextBlock big(nullptr);
  ASSERT_EQ(big.open(), 0);
  ASSERT_EQ(big.addText("head", false), 0);
  const int64_t gap = (int64_t{1} << 31) + 16;
  ASSERT_EQ(big.reserve(gap + 4096), 0);
  // Committed pages read as zeros: one long line of NULs up to the gap's end.
  big.data[gap - 1] = '\n';
  big.used = gap;
  ASSERT_EQ(big.addText("tail", false), 0);
  ASSERT_EQ(big.close(), 0);
  ASSERT_EQ(big.lineCount, 3u);
  EXPECT_STREQ(big.line(0), "head");
  EXPECT_STREQ(big.line(2), "tail");
  EXPECT_EQ(big.line(2) - big.data, gap);
  EXPECT_EQ(big.globalLineOf(big.line(2)), 2);
  EXPECT_EQ(big.globalLineOf(big.line(2) + 1), -1);
}

}  // namespace
