// textstore/tests/TextStoreTest.cpp - the snap-stream intake, global line numbers and lookups of
// the text store.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/BusyState.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with an empty store of its
// own. The settings and busyKind are globals that outlive the fixture, so they have to be set and
// put back by hand.
struct TextStoreTest : ::testing::Test {
  // The settings of a first start but UTF-8 decoding, which widens a first prefix line to leave
  // room for its tag (the text block's tests cover that): the records as the stream gives them.
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a test does not run on
    // settings that were only half applied.
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    ASSERT_EQ(KNConfig::setInt(ConfId::kUtf8Decode, 0), 0);
  }
  // Runs even after an ASSERT has left a test early. Without it, a switch turned off or a busyKind
  // of 1 would carry over into the next test.
  void TearDown() override {
    busyKind = 0;
    config.useAddressIndex = config.useQuickSort = config.useLineBinarySearch = 1;
  }
  TextStore store;
};

// Each line gets its line end, the last one too. An empty string in the list therefore becomes an
// empty line of the stream, which the tables use as the end line of a record.
std::string stream(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* line : lines) s += std::string(line) + "\n";
  return s;
}

// Each case feeds a whole stream and compares the store with a flat dump. Attributes on a prefix
// line are replaced by blanks there, and a stored line ends in a blank, so "alpha" shows as
// "3:alpha ".
TEST_F(TextStoreTest, RecordsOfAStream) {
  struct Case {
    const char* name;
    std::string input;
    const char* prefix;
    bool nameOnPrefix;
    std::vector<std::string> blockNames;  // names of blocks 1..
    const char* lines;
  } cases[] = {
      {"default header",
       stream({kDefaultSnapHeader, ":file:", "a.txt", "alpha", "", ":file: mtime=5 size=3", "b.txt", "beta", ""}),
       ":file:", false, {"a.txt", "b.txt"},
       "0::snapfile zmt,1.0.7,lprefix=:file:,memory |1::file: |2:a.txt |3:alpha |4: |"
       "5::file:                |6:b.txt |7:beta |8: "},
      {"names on the prefix line", stream({":snapfile zmt,1.0.7,prefix=#", "#one.c", "x", "", "#two.c", "y", ""}), "#", true,
       {"one.c", "two.c"}, "0::snapfile zmt,1.0.7,prefix=# |1:#one.c |2:x |3: |4:#two.c |5:y |6: "},
      {"cluster", stream({":cluster zmt,1.0,prefix=##", "##create c.txt", "z", ""}), "##create ", true, {"c.txt"},
       "0::cluster zmt,1.0,prefix=## |1:##create c.txt |2:z |3: "},
      {"header without prefix option", stream({":snapfile zmt,1.0", ":file:", "n", "t"}), ":file:", false, {"n"},
       "0::snapfile zmt,1.0 |1::file: |2:n |3:t "},
      {"no header: all in block 0", stream({"plain", ":file:", "text"}), "", false, {},
       "0:plain |1::file: |2:text "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Numbers and prefix must start afresh for each case: the last one expects an empty prefix
    // although the case before it ended with ":file:".
    store.clear();
    ASSERT_EQ(feedLines(store, c.input), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    EXPECT_EQ(store.check(), 0);
    EXPECT_STREQ(store.prefixText(), c.prefix);
    EXPECT_EQ(store.nameOnPrefixLine, c.nameOnPrefix);
    // Has to be an ASSERT, since the loop below reads one block per expected name. Block 0 holds
    // what precedes the first record, so name i belongs to block i + 1.
    ASSERT_EQ(store.lastBlockIndex(), static_cast<int>(c.blockNames.size()));
    for (size_t i = 0; i < c.blockNames.size(); ++i) EXPECT_STREQ(store.blockAt(i + 1)->name, c.blockNames[i].c_str());
    EXPECT_EQ(storeText(store), c.lines);
  }
}

TEST_F(TextStoreTest, PrefixLineAttributesReachTheBlock) {
  ASSERT_EQ(feedLines(store, stream({kDefaultSnapHeader, ":file: mtime=1000 size=42", "C:\\gone.txt", "x"})), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  TextBlock* b = store.blockAt(1);
  EXPECT_EQ(b->mtime, 1000);
  EXPECT_EQ(b->size, 42);
  // Offset 6 is the length of ":file:". From there on only blanks may remain, so the attributes
  // were taken out of the visible line once they had been read.
  EXPECT_EQ(std::string(b->line(0)).find_first_not_of(" ", 6), std::string::npos);
}

// The size given with a line makes the next record's text that big at once, so that it never
// moves while it fills: also when the line was the stream header in front of the first record
// (a load of one file gives its size with its first line, the header). A line inside a record
// forgets it.
TEST_F(TextStoreTest, ExpectedTextBytesReachTheNextRecord) {
  constexpr int64_t kBytes = 3 * 1024 * 1024;
  store.expectTextBytes(kBytes);
  ASSERT_EQ(store.addSnapLine(kDefaultSnapHeader, true), 0);
  ASSERT_EQ(store.addSnapLine(":file:", true), 0);
  TextBlock* first = store.blockAt(1);
  EXPECT_GE(first->allocated, kBytes);
  // The address is kept to prove that the text stayed in place: a buffer that had to grow could
  // have moved, and pointers into it would then be stale.
  const char* start = first->data;
  ASSERT_EQ(store.addSnapLine("one.txt", true), 0);
  std::string line(99, 'x');
  // 99 characters and a line end count as 100 bytes, so the loop adds 31458 lines, 3145800 bytes
  // against the 3145728 announced.
  for (int64_t n = 0; n < kBytes; n += 100) ASSERT_EQ(store.addSnapLine(line.c_str(), true), 0);
  EXPECT_EQ(first->data, start);

  store.expectTextBytes(kBytes);
  ASSERT_EQ(store.addSnapLine("inside the record", true), 0);
  ASSERT_EQ(store.addSnapLine(":file:", true), 0);
  EXPECT_LT(store.blockAt(2)->allocated, kBytes);
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.check(), 0);
}

TEST_F(TextStoreTest, OpenEmptyBlockIsReused) {
  // Parsing the header directly sets the prefix without storing a line. Through addSnapLine the
  // header would occupy block 0, and there would be no empty block to reuse.
  store.parseSnapHeader(kDefaultSnapHeader);
  ASSERT_EQ(store.addSnapLine(":file:", true), 0);  // lands in the fresh, empty block 0
  ASSERT_EQ(store.addSnapLine("n", true), 0);
  ASSERT_EQ(store.addSnapLine(":file:", true), 0);
  ASSERT_EQ(store.addSnapLine(":file:", true), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  // Three prefix lines give three blocks. Had the first one opened a block of its own instead of
  // using block 0, there would be four.
  EXPECT_EQ(store.blockCount(), 3);
  EXPECT_EQ(store.blockAt(2)->lineCount, 1u);
}

TEST_F(TextStoreTest, AppendedRecordsFollowAndAreRenumbered) {
  ASSERT_EQ(feedLines(store, stream({kDefaultSnapHeader, ":file:", "a", "1"})), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  int32_t before = store.lineCount();
  ASSERT_EQ(feedLines(store, stream({":file:", "b", "2", "3"})), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.check(), 0);
  EXPECT_EQ(store.blockCount(), 3);
  EXPECT_EQ(store.blockAt(2)->firstLine, before);
  EXPECT_STREQ(store.lineText(before + 3), "3 ");
}

// Finishing a load that brought no lines fills the store with a built-in text: two lines in block
// 0 and a three-line record in block 1.
TEST_F(TextStoreTest, EmptyLoadGivesTheIntroText) {
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.blockCount(), 2);
  EXPECT_STREQ(store.blockAt(1)->name, "// intro");
  EXPECT_EQ(storeText(store), "0::snapfile zmt,1.0.7,lprefix=:file:,memory |1: |2::file: |3:// intro |4: ");
  EXPECT_EQ(store.textLineCount(), 5);  // fewer lines than three per block
}

// The text lines are the lines of the texts without their prefix, name and end lines, however
// many lines stand before the first record: the load summary shows them next to the lines the
// walk counted.
TEST_F(TextStoreTest, TextLinesLeaveOutThePreambleAndTheRecordFrames) {
  struct Case {
    const char* name;
    std::string stream;
    // Worked for the first case: a.txt takes 5 lines, of which prefix, name and end line are
    // frame, leaving 2. With the same for b.txt that makes 4, and the header counts for nothing.
    int32_t textLines;
  } cases[] = {
      {"a folder load: the header alone before the records",
       stream({kDefaultSnapHeader, ":file:", "a.txt", "1", "2", "", ":file:", "b.txt", "3", "4", ""}),
       4},
      {"a snapfile with an empty line after its header",
       stream({kDefaultSnapHeader, "", ":file:", "a.txt", "1", "2", "", ":file:", "b.txt", "3", "4", ""}),
       4},
      {"three lines before the first record",
       stream({kDefaultSnapHeader, "note", "", ":file:", "a.txt", "1", ""}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.clear();
    ASSERT_EQ(feedLines(store, c.stream), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    EXPECT_EQ(store.textLineCount(), c.textLines);
  }
}

TEST_F(TextStoreTest, BadLinesAndIndexesYieldFixedTexts) {
  // An empty store stays silent.
  int logged = logCount("no text block");
  EXPECT_STREQ(store.lineText(0), "[null3]");
  uint8_t index = 0;
  EXPECT_EQ(store.blockForLine(0, nullptr, &index, 1), &store.emptyBlock);
  EXPECT_EQ(index, TextStore::kNoBlock);
  // Comparing counts rather than the newest message shows that the lookups above logged nothing,
  // whatever the log held before.
  EXPECT_EQ(logCount("no text block"), logged);

  // Finishing the empty load brings in the intro text with 5 lines in 2 blocks, so n is 5 and the
  // first bad block index is 2. Both numbers appear in the messages checked below.
  ASSERT_EQ(store.finishLoad(), 0);
  int32_t n = store.lineCount();
  // Starts at a value other than 0, so that the check below can tell that a failed lookup
  // overwrites it.
  uint32_t attr = 5;
  EXPECT_STREQ(store.lineText(n), "[null3]");
  EXPECT_STREQ(store.lineText(-1), "[null3]");
  EXPECT_STREQ(store.lineWithAttr(n, &attr), "[null4]");
  EXPECT_EQ(attr, 0u);
  // A bad line still yields a usable reference. The two accessors hand out different spare cells,
  // so a write through the slot does not alter what lineAttr gives for a bad line.
  EXPECT_EQ(&store.lineAttr(n), &store.spareAttr[0]);
  EXPECT_EQ(&store.lineAttrSlot(n), &store.spareAttr[1]);
  EXPECT_EQ(store.blockAt(-1), &store.emptyBlock);
  EXPECT_EQ(store.blockAt(store.blockCount()), &store.emptyBlock);
  EXPECT_STREQ(messageLogLine(0), "[error] no text block for index 2");
  // The last argument has no effect on the result here. It comes back in brackets in the message,
  // which lets a reader of the log tell callers apart.
  EXPECT_EQ(store.blockForLine(n, nullptr, &index, 77), &store.emptyBlock);
  EXPECT_STREQ(messageLogLine(0), "[note] no text block for line 5 (77)");
  bool failed = false;
  // A failed lookup returns 0, which is also the index of a real block, so a caller must look at
  // the flag to tell the two apart.
  EXPECT_EQ(store.blockIndexForLine(n, &failed), 0);
  EXPECT_TRUE(failed);
  EXPECT_STREQ(store.emptyBlock.line(0), "[null2]");
}

// A stream of n records "t<i>.txt" of k content lines each.
std::string records(int n, int k) {
  // The stream has 1 + n * (k + 3) lines: the header, then prefix, name, k content lines and end
  // line per record. records(40, 7) gives 401. Record i ends up in block i + 1.
  std::string s = std::string(kDefaultSnapHeader) + "\n";
  for (int i = 0; i < n; ++i) {
    s += ":file:\nt" + std::to_string(i) + ".txt\n";
    for (int j = 0; j < k; ++j) s += "line " + std::to_string(i) + "." + std::to_string(j) + "\n";
    s += "\n";
  }
  return s;
}

TEST_F(TextStoreTest, FullStoreKeeps251TextsAndStopsOnce) {
  store.loadBegin();
  int before = logCount("the text store is full");
  // The load stops with code 19 at the 252nd of the 300 records. Block 0 with the header and 251
  // texts make the 252 blocks counted below.
  EXPECT_EQ(feedLines(store, records(300, 3)), 19);
  EXPECT_EQ(store.addSnapLine(":file:", true), 19);
  // The second refused record returns 19 again but adds no message, so a long stream does not
  // flood the log.
  EXPECT_EQ(logCount("the text store is full"), before + 1);
  EXPECT_STREQ(messageLogLine(0), "[note] the text store is full: 251 texts kept, loading stopped.");
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.check(), 0);
  EXPECT_EQ(store.blockCount(), 252);
  EXPECT_EQ(store.capacity, 255);
  for (int i = 1; i < store.blockCount(); ++i) {
    TextBlock* b = store.blockAt(i);
    // Block i holds record i - 1, because block 0 belongs to the header. The whole text is
    // compared to show that the refused records damaged none of the kept ones.
    std::string expected = ":file: |t" + std::to_string(i - 1) + ".txt |";
    for (int j = 0; j < 3; ++j) expected += "line " + std::to_string(i - 1) + "." + std::to_string(j) + " |";
    expected += " ";
    ASSERT_EQ(blockText(*b), expected) << i;
  }
  EXPECT_EQ(store.textsKeptInFullStore(), 251);
  // The help or an untitled text still opens in the full store: two more blocks, then none;
  // a load still finds no room.
  EXPECT_NE(store.addBlock(nullptr), nullptr);
  // One more block would still fit, as the next line shows, yet a load is refused: the last places
  // are open to addBlock only.
  EXPECT_EQ(store.addSnapLine(":file:", true), 19);
  EXPECT_NE(store.addBlock(nullptr), nullptr);
  EXPECT_EQ(store.addBlock(nullptr), nullptr);
  EXPECT_STREQ(messageLogLine(0), "[error] error: internal #79292309");
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.check(), 0);
  EXPECT_EQ(store.blockCount(), 254);
  // Beginning a new load resets the figure to -1, although the blocks are still in the store.
  store.loadBegin();
  EXPECT_EQ(store.textsKeptInFullStore(), -1);
}

TEST_F(TextStoreTest, LookupsAgreeWhateverTheSwitches) {
  ASSERT_EQ(feedLines(store, records(40, 7)), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  // Reference texts, copied while reading the lines in order. Both search methods are then held
  // against the same list.
  std::vector<std::string> sequential;
  for (int32_t i = 0; i < store.lineCount(); ++i) sequential.push_back(store.lineText(i));
  // The fixed seed gives the same sequence of lines on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int binary = 0; binary < 2; ++binary) {
    config.useLineBinarySearch = static_cast<uint8_t>(binary);
    for (int k = 0; k < 500; ++k) {
      int32_t line = static_cast<int32_t>(random() % store.lineCount());
      ASSERT_EQ(store.lineText(line), sequential[line]) << line;
      uint8_t index = 0;
      // Block 1 is passed whichever line is asked for, so the answer must not depend on that
      // argument being right.
      TextBlock* b = store.blockForLine(line, store.blockAt(1), &index, 0);
      ASSERT_EQ(b, store.blockAt(index));
      // A block covers a half-open range: endLine is the first line after it and already belongs
      // to the next block, if there is one.
      ASSERT_TRUE(b->firstLine <= line && line < b->endLine);
      // Starts as true, so the lookup has to clear the flag itself on success.
      bool failed = true;
      ASSERT_EQ(store.blockIndexForLine(line, &failed), index);
      ASSERT_FALSE(failed);
    }
  }
}

TEST_F(TextStoreTest, BlockOfAddress) {
  ASSERT_EQ(feedLines(store, records(20, 2)), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  for (int sorted = 0; sorted < 2; ++sorted) {
    config.useQuickSort = static_cast<uint8_t>(sorted);
    // finishLoad has already built an index. It must be freed before the rebuild, or rebuildIndex
    // reports an error, as RebuildWithAStaleIndexReportsIt shows.
    store.freeSortedIndex();
    store.rebuildIndex();
    ASSERT_NE(store.addressIndex, nullptr);
    for (int32_t line = 0; line < store.lineCount(); ++line) {
      const char* text = store.lineText(line);
      TextBlock* expected = store.blockAt(store.blockIndexForLine(line, nullptr));
      ASSERT_EQ(store.blockOfAddress(text, nullptr), expected) << line;
      // Any address inside a line finds its block, but globalLineOf accepts only the start of a
      // line and answers -1 for one character further on.
      ASSERT_EQ(store.blockOfAddress(text + 1, expected), expected);
      ASSERT_EQ(expected->globalLineOf(text), line);
      ASSERT_EQ(expected->globalLineOf(text + 1), -1);
    }
  }
  char outside = 0;
  EXPECT_EQ(store.blockOfAddress(&outside, nullptr), nullptr);
  config.useAddressIndex = 0;
  uint32_t linear = store.lookupStats.linearSearches;
  EXPECT_EQ(store.blockOfAddress(store.lineText(5), nullptr), store.blockAt(1));
  EXPECT_EQ(store.lookupStats.linearSearches, linear + 1);
  // While busyKind is set, lookups by address and by name both give null even for texts that are
  // there, so callers cannot read null as "not in the store".
  busyKind = 1;
  EXPECT_EQ(store.blockOfAddress(store.lineText(5), nullptr), nullptr);
  EXPECT_EQ(store.blockByName("t1.txt"), nullptr);
  busyKind = 0;
  EXPECT_EQ(store.blockByName("t1.txt"), store.blockAt(2));
  // This lookup respects case, unlike the word list matching tested further down.
  EXPECT_EQ(store.blockByName("T1.txt"), nullptr);
}

TEST_F(TextStoreTest, RebuildWithAStaleIndexReportsIt) {
  ASSERT_EQ(store.finishLoad(), 0);
  ASSERT_NE(store.addressIndex, nullptr);
  store.rebuildIndex();
  // Only the report is new: an index is still there afterwards, so lookups by address can go on.
  EXPECT_STREQ(messageLogLine(0), "[error] error: int. #205080651");
  EXPECT_NE(store.addressIndex, nullptr);
}

TEST_F(TextStoreTest, AddFileAndAddBlock) {
  ScratchFile file("one\ntwo\n");
  ASSERT_EQ(store.addSnapLine(kDefaultSnapHeader, true), 0);
  int64_t lines = 0, bytes = 0;
  ASSERT_EQ(store.addFile(file.path.c_str(), &lines, &bytes), 0);
  EXPECT_EQ(lines, 5);
  // The count covers more than the 8 bytes of content: the path goes into the record as well, so
  // the sum grows with its length.
  EXPECT_EQ(bytes, static_cast<int64_t>(9 + file.path.size() + 8));
  EXPECT_EQ(store.addFile("C:\\no\\such.txt", &lines, &bytes), 1);
  EXPECT_STREQ(messageLogLine(0), "[error] C:\\no\\such.txt");
  EXPECT_STREQ(messageLogLine(1), "[error] failed to load, rc 1:");
  TextBlock* untitled = store.addBlock(nullptr);
  ASSERT_NE(untitled, nullptr);
  EXPECT_FALSE(untitled->isOpen());
  // A block passed in by the caller must be a ring. An ordinary one is refused with null and an
  // error, while null as argument asks for a new untitled block.
  TextBlock notRing;
  EXPECT_EQ(store.addBlock(&notRing), nullptr);
  EXPECT_STREQ(messageLogLine(0), "[error] error: int. #2129209");
  TextBlock* ring = new TextBlock(&store);
  ASSERT_EQ(ring->makeRing(4, 30), 0);
  EXPECT_EQ(store.addBlock(ring), ring);
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.check(), 0);
  EXPECT_STREQ(store.lineText(store.blockAt(1)->firstLine + 3), "one");
  EXPECT_EQ(store.blockAt(2)->lineCount, 0u);  // the failed load left an empty text
  // The ring belongs to the receiver: clearing the store leaves it alive.
  store.clear();
  EXPECT_STREQ(ring->name, "// netlog.nlog");
  // The buffer is freed first, because the only pointer to it sits in the object that the next
  // line destroys.
  std::free(ring->data);
  delete ring;
}

TEST_F(TextStoreTest, CountEditedRecountsWhenMarked) {
  ASSERT_EQ(feedLines(store, records(3, 1)), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  // Only a non-null pointer is needed to make the block look edited. It does not point to an
  // EditBuffer, so nothing may follow it.
  EditBuffer* fake = reinterpret_cast<EditBuffer*>(&store);
  store.blockAt(2)->editBuffer = fake;
  store.blockAt(2)->editModified = 1;
  // The count is kept between calls: changing the fields of a block has no effect on it until
  // markChanged asks for a recount.
  EXPECT_EQ(store.countEdited(), 0);  // not marked yet
  store.markChanged();
  EXPECT_EQ(store.countEdited(), 1);
  // The false pointer has to go before the fixture destroys the store, so that no cleanup can
  // mistake it for a real buffer.
  store.blockAt(2)->editBuffer = nullptr;
  store.blockAt(2)->editModified = 0;
}

TEST_F(TextStoreTest, NetworkStreamNamesAreNotStated) {
  // The file really exists and the prefix line carries no mtime, so a time above 0 in the block
  // can only come from asking the disk for that name.
  ScratchFile file("abc");
  for (bool network : {false, true}) {
    SCOPED_TRACE(network);
    store.clear();
    // Set after clear and before the first line, so that the whole stream is read under it.
    store.setStreamFromNetwork(network);
    ASSERT_EQ(feedLines(store, stream({kDefaultSnapHeader, ":file:", file.path.c_str(), "x"})), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    EXPECT_EQ(store.blockAt(1)->mtime > 0, !network);
    EXPECT_EQ(store.blockAt(1)->nameFromNetwork, network);
  }
}

// A word matches at the start of the text, ignoring case: "docs" does not match inside "C:\my
// docs". Quotes keep a word with blanks together, and an empty list matches nothing.
TEST(TextStoreNames, WordListsAndTrimmedEquality) {
  struct WordCase {
    const char* text;
    const char* words;
    bool matches;
  } wordCases[] = {
      {"C:\\src\\main.cpp", "c:\\src", true},
      {"C:\\src\\main.cpp", "d:\\ \"C:\\SRC\\MAIN\"", true},
      {"C:\\my docs\\a.txt", "\"c:\\my docs\"", true},
      {"C:\\my docs\\a.txt", "c:\\my docs", true},
      {"C:\\my docs\\a.txt", "docs", false},
      {"x", "", false},
      {"x", "\"\" x", true},
  };
  for (const WordCase& c : wordCases) EXPECT_EQ(nameMatchesWordList(c.text, c.words), c.matches) << c.words;

  EXPECT_STREQ(findTextNoCase("Hello World", "WORLD", 5), "World");
  // The third argument limits how much of the pattern counts: with 2, only "wo" of "wox" is
  // compared. The result points into the searched text, so the rest of it follows.
  EXPECT_STREQ(findTextNoCase("Hello World", "wox", 2), "World");
  EXPECT_EQ(findTextNoCase("Hello", "xyz", 3), nullptr);

  struct TrimCase {
    const char* a;
    const char* b;
    bool keepLeading;
    // 0 means equal and 1 different, as with strcmp, so the result must not be used as a yes or
    // no. Blanks and tabs at the end are ignored, leading blanks only without keepLeading.
    int result;
  } trimCases[] = {
      {"abc  ", "ABC", false, 0}, {"  abc", "abc\t", false, 0}, {"  abc", "abc", true, 1},
      {"ab", "abc", false, 1},    {"", " ", false, 0},
  };
  for (const TrimCase& c : trimCases) EXPECT_EQ(equalsTrimmed(c.a, c.b, c.keepLeading), c.result) << c.a;
}

// The names are t0.txt to t4.txt. "t1 t3" picks one text per word, and "T" matches all five
// regardless of case.
TEST(TextStoreNames, CountNamesMatching) {
  TextStore store;
  ASSERT_EQ(feedLines(store, records(5, 1)), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(store.countNamesMatching("t1 t3"), 2);
  EXPECT_EQ(store.countNamesMatching("T"), 5);
  EXPECT_EQ(store.countNamesMatching("u"), 0);
}

}  // namespace
