// textstore/tests/HelpTextTest.cpp - unpacking, the help block with its index, links and
// platform lines, and the stored help text.
#include "textstore/HelpText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"

namespace {

// Unpacks into a buffer of the given size and returns the text up to its first NUL, with the
// return code in *rc. The buffer is filled with 'z' beforehand, so in a roomy one a missing end
// NUL shows as extra letters behind the text.
std::string unpacked(const std::vector<uint8_t>& packed, int64_t size, int* rc) {
  std::vector<char> out(static_cast<size_t>(size > 0 ? size : 1), 'z');
  *rc = unpackRunLength(packed.data(), static_cast<int64_t>(packed.size()), out.data(), size);
  return std::string(out.data());
}

// Fixture for the help block tests. Link targets and the message log are kept outside the store,
// so both are cleared before a test, and the targets again after it. The snap header is parsed
// first so that the store already knows its prefix line.
struct HelpBlockTest : ::testing::Test {
  void SetUp() override {
    clearMessageLog();
    clearHelpAnchors();
    store.parseSnapHeader(kDefaultSnapHeader);
  }
  void TearDown() override { clearHelpAnchors(); }
  // Builds the help block from text; the lines from the first help line on (after the record
  // header and the product lines), blank ends removed, joined with '|'.
  TextBlock* build(const char* text, bool linux = false) {
    // Without a text in the options buildHelpBlock takes the stored help, as
    // EveryTargetOfTheStoredHelpIsRegistered does; the other tests pass their own.
    HelpBuildOptions options;
    options.linuxMode = linux;
    options.text = text;
    return buildHelpBlock(&store, options);
  }
  static std::string body(const TextBlock& block) {
    std::string out;
    for (uint32_t i = kHeaderLines; i < block.lineCount; ++i) {
      std::string line = block.line(static_cast<int32_t>(i));
      // Takes off just the one blank that ends a stored line, so further blanks at the end would
      // still show in a comparison.
      if (!line.empty() && line.back() == ' ') line.pop_back();
      // The test on i keeps the separator when the first help line is empty: "" and "x" give "|x".
      if (!out.empty() || i > kHeaderLines) out += '|';
      out += line;
    }
    return out;
  }
  // prefix line, name line, product, release, maker, blank line
  static constexpr uint32_t kHeaderLines = 6;
  TextStore store;
};

}  // namespace

TEST(HelpUnpack, ControlBytes) {
  struct Case {
    const char* name;
    // The top two bits of a control byte give the pattern's length, the low six its count: 0x43 is
    // one byte three times, 0x83 two bytes three times, 0xC2 three bytes twice. With the top bits
    // 0 the low six say how many bytes follow to be copied as they are.
    std::vector<uint8_t> packed;
    // The room includes the closing NUL: "AAA" fits into 4, while 3 ends with code 9 and the two
    // letters that fit.
    int64_t size;
    int rc;
    const char* text;
  };
  const Case cases[] = {
      {"pattern of one byte three times", {0x43, 'A'}, 100, 0, "AAA"},
      {"pattern of two bytes three times", {0x83, 'A', 'B'}, 100, 0, "ABABAB"},
      {"pattern of three bytes twice", {0xC2, 'x', 'y', 'z'}, 100, 0, "xyzxyz"},
      {"three bytes copied as they are", {3, 'a', 'b', 'c'}, 100, 0, "abc"},
      {"control byte 0 copies nothing", {0, 2, 'o', 'k'}, 100, 0, "ok"},
      {"copy and pattern in a row", {2, 'h', 'i', 0x42, '!'}, 100, 0, "hi!!"},
      {"count 0 writes nothing", {0x40, 'A', 1, 'b'}, 100, 0, "b"},
      {"exactly fills the output", {0x43, 'A'}, 4, 0, "AAA"},
      {"one byte too many ends with 9", {0x43, 'A'}, 3, 9, "AA"},
      {"copy beyond the packed end", {5, 'a', 'b'}, 100, 9, ""},
      {"pattern beyond the packed end", {0x83, 'A'}, 100, 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    // The call stands in a statement of its own, so that rc is set before the next line reads it.
    EXPECT_EQ(unpacked(c.packed, c.size, &rc), c.text);
    EXPECT_EQ(rc, c.rc);
  }
}

TEST(HelpUnpack, StoredHelpUnpacksOnceAndWhole) {
  const char* first = helpText();
  ASSERT_NE(first[0], 0);
  // Compares the pointers, not the letters: a second call must hand out the same buffer.
  EXPECT_EQ(helpText(), first);
  EXPECT_NE(std::strstr(first, "{index}"), nullptr);
  // Strictly less, which leaves room for the closing NUL.
  EXPECT_LT(static_cast<int64_t>(std::strlen(first)), help::kBufferChars);
  // Too small a buffer is refused.
  char small[64];
  EXPECT_EQ(unpackHelp(small, sizeof small), 9);
}

TEST_F(HelpBlockTest, IndexEntriesLinkToChaptersAndSections) {
  const char* text =
      "Intro line\n"
      "{index}\n"
      "Chapter 1. Start   (first steps)\n"
      "[Loading]\n"
      "text\n"
      "Chapter 2. Search   (masks)\n"
      "[Masks] and more\n";
  TextBlock* block = build(text);
  ASSERT_NE(block, nullptr);
  // An entry is <<label/target>>. A chapter's label drops "Chapter " and what follows the run of
  // blanks, and its target keeps "Chapter 1. Start". A section's label is the word in the
  // brackets, its target the whole line, as in "[Masks] and more". Plain lines such as "text" get
  // no entry.
  EXPECT_EQ(body(*block),
            "Intro line|"
            "   <<1. Start/Chapter 1. Start>>|"
            "      <<Loading/[Loading]>>|"
            "|"  // the blank line before every further chapter entry
            "   <<2. Search/Chapter 2. Search>>|"
            "      <<Masks/[Masks] and more>>|"
            "Chapter 1. Start   (first steps)|[Loading]|text|"
            "Chapter 2. Search   (masks)|[Masks] and more");
  EXPECT_STREQ(block->name, "// help");
  EXPECT_TRUE(block->isHelp);
  EXPECT_EQ(findHelpBlock(&store), block);
}

TEST_F(HelpBlockTest, HeaderNamesTheTextAndTheRelease) {
  TextBlock* block = build("x\n");
  ASSERT_NE(block, nullptr);
  // rfind from position 0 tests for a beginning; what follows the prefix on that line is left
  // open.
  EXPECT_EQ(std::string(block->line(0)).rfind(":file:", 0), 0u);
  EXPECT_EQ(std::string(block->line(1)), "// help ");
  // The release text is spelled out here, so a change of it in the help header needs this line
  // changed too.
  EXPECT_EQ(std::string(block->line(3)), "Release 1.7.3 of Jun  4 2019 ");
  EXPECT_EQ(std::string(block->line(kHeaderLines)), "x ");
}

TEST_F(HelpBlockTest, EmptyStoreGetsAHeaderBlockBeforeTheHelp) {
  // No snap header is parsed here, unlike in the fixture's store, so buildHelpBlock has to supply
  // the prefix and the header block itself.
  TextStore empty;
  HelpBuildOptions options;
  options.text = "x\n";
  TextBlock* block = buildHelpBlock(&empty, options);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(empty.blockCount(), 2);
  EXPECT_EQ(empty.blockAt(1), block);
  EXPECT_STREQ(empty.prefixText(), ":file:");
  EXPECT_GT(block->firstLine, 0);
}

TEST_F(HelpBlockTest, LinkTargetsAreRegisteredAndBlanked) {
  const char* text =
      "first\n"
      "about searching @(search) here\n"
      "@(a)@(b)\n"
      "broken @(open\n";
  TextBlock* block = build(text);
  ASSERT_NE(block, nullptr);
  int32_t line = findHelpAnchor("search");
  // Anchors hold line numbers within the help block, counted from its prefix line: 6 + 1 = 7 for
  // the second line of the text.
  EXPECT_EQ(line, static_cast<int32_t>(kHeaderLines + 1));
  // The mark gives way to as many blanks, nine for "@(search)", so the text behind it keeps its
  // column.
  EXPECT_EQ(std::string(block->line(line)),
            "about searching " + std::string(std::strlen("@(search)"), ' ') + " here ");
  EXPECT_EQ(findHelpAnchor("a"), static_cast<int32_t>(kHeaderLines + 2));
  EXPECT_EQ(findHelpAnchor("b"), static_cast<int32_t>(kHeaderLines + 2));
  EXPECT_EQ(findHelpAnchor("nowhere"), -1);
  // The failed lookup above writes this message; building the block does not.
  EXPECT_EQ(logCount("broken help link: nowhere"), 1);
  // This one comes from "@(open", which has no closing bracket; the line itself is stored
  // unchanged, as the next check shows.
  EXPECT_EQ(logCount("helplink error 9"), 1);
  EXPECT_STREQ(block->line(kHeaderLines + 3), "broken @(open ");
}

TEST_F(HelpBlockTest, LongLinkNamesAreCut) {
  std::string name(120, 'n');
  std::string text = "@(" + name + ")\n";
  ASSERT_NE(build(text.c_str()), nullptr);
  // Only the first kMaxAnchorChars letters are registered, so the lookup uses the name cut to that
  // length.
  EXPECT_EQ(findHelpAnchor(name.substr(0, help::kMaxAnchorChars).c_str()),
            static_cast<int32_t>(kHeaderLines));
}

TEST_F(HelpBlockTest, PlatformLines) {
  // The two characters in front choose the platform and are not stored: b for both, w for Windows,
  // u for Linux mode, x for neither. A line without them is shown on both.
  const char* text = "b:both\nw:windows\nu:linux\nx:never\nplain\n";
  struct Case {
    const char* name;
    bool linux;
    const char* body;
  };
  const Case cases[] = {
      {"windows", false, "both|windows|plain"},
      {"linux mode", true, "both|linux|plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStore fresh;
    fresh.parseSnapHeader(kDefaultSnapHeader);
    HelpBuildOptions options;
    options.linuxMode = c.linux;
    options.text = text;
    TextBlock* block = buildHelpBlock(&fresh, options);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(body(*block), c.body);
  }
}

TEST_F(HelpBlockTest, SampleScriptsAreInsertedByNumber) {
  TextBlock* block = build("a\n{ploven3}\n{ploven9}\nz\n");
  ASSERT_NE(block, nullptr);
  // The numbers count from 1, so {ploven3} is helpSampleScripts[2]. The {ploven9} line leaves
  // nothing behind, not even an empty line.
  std::string expected = "a|";
  // Splits the script as the block should: an LF at its end adds no empty line, and a last line
  // without LF still counts.
  for (const char* p = helpSampleScripts[2]; *p;) {
    const char* lf = std::strchr(p, '\n');
    expected += std::string(p, lf ? static_cast<size_t>(lf - p) : std::strlen(p)) + "|";
    p = lf ? lf + 1 : p + std::strlen(p);
  }
  expected += "z";
  EXPECT_EQ(body(*block), expected);
}

TEST_F(HelpBlockTest, TooLongLineEndsTheText) {
  // One character over the limit: the long line is dropped whole, and "lost" behind it is not read
  // any more.
  std::string text = "kept\n" + std::string(help::kMaxLineChars + 1, 'y') + "\nlost\n";
  TextBlock* block = build(text.c_str());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(body(*block), "kept");
  EXPECT_GE(logCount("help overflow"), 1);
}

TEST_F(HelpBlockTest, OnlyTheHelpBlockGetsTheMarkupClass) {
  // A loaded text that merely bears the help's name: it must get neither the markup class nor be
  // found as the help block.
  ASSERT_EQ(feedLines(store, std::string(kDefaultSnapHeader) + "\n:file:\n// help\nlink <<a/b>>\n"),
            0);
  ASSERT_EQ(store.finishLoad(), 0);
  TextBlock* loaded = store.blockAt(store.blockCount() - 1);
  ASSERT_NE(loaded, nullptr);
  // The low byte of a line's attribute word is its class: 0 here, 8 on the lines of the real help
  // block, its header lines included.
  for (uint32_t k = 0; k < loaded->lineCount; ++k) EXPECT_EQ(loaded->lineAttr(k) & 0xFF, 0u) << k;
  EXPECT_EQ(findHelpBlock(&store), nullptr);
  TextBlock* help = build("Chapter 1. A   b\n");
  ASSERT_NE(help, nullptr);
  for (uint32_t k = 0; k < help->lineCount; ++k) EXPECT_EQ(help->lineAttr(k) & 0xFF, 8u) << k;
  // endLine is one past the last line, so the help block follows the loaded text without a gap.
  EXPECT_EQ(help->firstLine, loaded->endLine);
}

TEST_F(HelpBlockTest, EveryTargetOfTheStoredHelpIsRegistered) {
  for (bool linux : {false, true}) {
    SCOPED_TRACE(linux ? "linux mode" : "windows");
    // Targets left from the first pass would otherwise answer the lookups of the second.
    clearHelpAnchors();
    TextStore fresh;
    fresh.parseSnapHeader(kDefaultSnapHeader);
    HelpBuildOptions options;
    options.linuxMode = linux;
    TextBlock* block = buildHelpBlock(&fresh, options);
    ASSERT_NE(block, nullptr);
    int targets = 0;
    // Walks the raw stored text, not the block, since the marks are blanked there.
    for (const char* p = helpText(); (p = std::strstr(p, "@(")) != nullptr; p += 2) {
      const char* close = std::strchr(p, ')');
      ASSERT_NE(close, nullptr);
      std::string name(p + 2, close);
      // Names on lines of the other platform or on hidden lines are not shown.
      const char* start = p;
      while (start > helpText() && start[-1] != '\n') --start;
      if (std::strncmp(start, "x:", 2) == 0 || std::strncmp(start, linux ? "w:" : "u:", 2) == 0)
        continue;
      int32_t line = findHelpAnchor(name.c_str());
      EXPECT_GE(line, 0) << name;
      EXPECT_LT(line, static_cast<int32_t>(block->lineCount)) << name;
      ++targets;
    }
    // Keeps the test from passing with nearly nothing looked up, should the scan skip too much.
    EXPECT_GT(targets, 50);
    // The log is not cleared between the passes, so in the second these counts cover both.
    EXPECT_EQ(logCount("help overflow"), 0);
    EXPECT_EQ(logCount("helplink error"), 0);
  }
}

TEST_F(HelpBlockTest, FixedTextBecomesATextOfItsOwn) {
  struct Case {
    const char* name;
    std::string text;
    const char* lines;  // the block's lines, blank ends removed
    int overflows;
  };
  const Case cases[] = {
      {"lines cut at their first CR", "one\r\ntwo\rlost\nthree", " |:file:|// dump|one|two|three", 0},
      {"empty text", "", " |:file:|// dump", 0},
      {"a too long line ends the text",
       "kept\n" + std::string(help::kMaxLineChars + 1, 'w') + "\nlost\n", " |:file:|// dump|kept", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, as the overflow count below is that of one case.
    clearMessageLog();
    TextStore fresh;
    fresh.parseSnapHeader(kDefaultSnapHeader);
    TextBlock* block = addFixedTextBlock(&fresh, "// dump", c.text.c_str());
    ASSERT_NE(block, nullptr);
    std::string lines;
    for (uint32_t i = 0; i < block->lineCount; ++i) {
      std::string line = block->line(static_cast<int32_t>(i));
      // The size test leaves the lone blank of the first line standing, which the expected strings
      // show as " ".
      if (line.size() > 1 && line.back() == ' ') line.pop_back();
      // Cuts the prefix line down to the bare prefix, so that the expected strings need not spell
      // out what follows it.
      if (line.rfind(":file:", 0) == 0) line = ":file:";
      lines += (i ? "|" : "") + line;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_STREQ(block->name, "// dump");
    EXPECT_FALSE(block->isHelp);
    EXPECT_EQ(logCount("text overflow"), c.overflows);
  }
}
