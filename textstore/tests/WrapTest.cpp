// textstore/tests/WrapTest.cpp - wrapping in place at a column and back, stream wrap of
// paragraphs, the untouched record header, and the text state checks.
#include <gtest/gtest.h>

#include <string>

#include "StoreTestSupport.h"
#include "base/MessageLog.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

// A store with one record of the given content lines (given as one text with LFs).
class WrapTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The tests count messages by their number, so messages of an earlier test must be gone.
    clearMessageLog();
    store.clear();
  }
  void TearDown() override { store.clear(); }
  // Builds the stream from the default header, the ":file:" prefix line, the name line and the
  // content. The store is cleared on each call, so use only the block of the latest load.
  TextBlock* load(const std::string& content, const char* name = "a.txt") {
    store.clear();
    std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + name + "\n" + content + "\n";
    EXPECT_EQ(feedLines(store, stream), 0);
    EXPECT_EQ(store.finishLoad(), 0);
    return store.blockAt(1);
  }
  // The content lines of the record (behind prefix and name), '|' between lines.
  static std::string content(const TextBlock& b) {
    std::string out;
    for (uint32_t i = 2; i < b.lineCount; ++i) {
      if (i > 2) out += '|';
      out += b.line(static_cast<int32_t>(i));
    }
    return out;
  }
  // Built with an explicit length, so the copy does not stop at a zero byte and line ends are
  // compared too.
  static std::string bytes(const TextBlock& b) { return std::string(b.data, static_cast<size_t>(b.used)); }
  TextStore store;
};

TEST_F(WrapTest, WrapsAtTheColumnAsTheRulesSay) {
  struct Case {
    const char* name;
    const char* text;
    int column;
    bool stream;
    int tab;
    const char* wrapped;
  } cases[] = {
      {"three words at 5", "aaa bbb ccc", 5, false, 4, "aaa|bbb|ccc "},
      {"a long word is not broken", "abcdefghijklmnopqrst", 10, false, 4, "abcdefghijklmnopqrst "},
      {"a word after a long word", "abcdefghijklmnopqrst uv", 10, false, 4, "abcdefghijklmnopqrst|uv "},
      {"fits, untouched", "aa bb", 10, false, 4, "aa bb "},
      // "a\tb c": a at 1, TAB to 4, b at 5, blank 6, c at 7: breaks before c at column 6.
      {"a TAB at column 1 counts to the next stop", "a\tb c", 6, false, 4, "a\tb|c "},
      {"a TAB at column 2 counts 2", "ab\tcd e", 6, false, 4, "ab\tcd|e "},
      {"lines stay lines without stream", "aa\nbb", 10, false, 4, "aa |bb "},
      {"stream joins a paragraph", "aa\nbb", 10, true, 4, "aa  bb "},
      {"stream keeps an empty line between paragraphs", "aa\n\nbb", 10, true, 4, "aa | |bb "},
      {"stream wraps the joined paragraph", "aaa\nbbb\nccc", 8, true, 4, "aaa |bbb |ccc "},
  };
  // Each case wraps a newly loaded text and then unwraps it. The blank at the end of the expected
  // texts belongs to the stored line; a break inside a line takes the place of a blank, as in "aaa
  // bbb" to "aaa|bbb". When stream joins lines, the old line end turns into a blank, which gives
  // the two blanks in "aa  bb ".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock* b = load(c.text);
    std::string before = bytes(*b);
    b->wrapColumn = c.column;
    b->streamWrap = c.stream;
    ASSERT_EQ(b->wrap(c.tab), 0);
    EXPECT_EQ(content(*b), c.wrapped);
    EXPECT_EQ(b->used, static_cast<int64_t>(before.size())) << "wrapping never changes the size";
    // Column 0 asks for the unwrapped text. It must match the loaded bytes, and the shadow copy is
    // gone afterwards.
    b->wrapColumn = 0;
    ASSERT_EQ(b->wrap(c.tab), 0);
    EXPECT_EQ(bytes(*b), before);
    EXPECT_EQ(b->shadowData, nullptr);
  }
}

TEST_F(WrapTest, HeaderLinesLongerThanTheColumnStayWhole) {
  TextBlock* b = load("one two three", "a very long name with blanks.txt");
  b->wrapColumn = 4;
  ASSERT_EQ(b->wrap(4), 0);
  EXPECT_EQ(std::string(b->line(1)), "a very long name with blanks.txt ");
  // rfind with position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(std::string(b->line(0)).rfind(":file:", 0), 0u);
  EXPECT_EQ(content(*b), "one|two|three ");
}

TEST_F(WrapTest, WrapsLongLinesAtOneColumnThenAnotherAndBackByteForByte) {
  // 10,000-character lines of words, as a log file of long lines would hold.
  std::string text;
  for (int line = 0; line < 20; ++line) {
    std::string l;
    // Every seventh word follows a TAB instead of a blank, so TAB columns count in the long lines
    // too.
    for (int w = 0; l.size() < 10000; ++w) l += (w % 7 == 0 ? "\tword" : " w") + std::to_string(w + line);
    text += l.substr(0, 10000) + "\n";
  }
  TextBlock* b = load(text);
  std::string before = bytes(*b);
  uint32_t lines = b->lineCount;
  // There is no unwrap between the widths, so the second and third run start from an already
  // wrapped block, once to a narrower and once to a wider column.
  int columns[] = {120, 37, 200};
  for (int column : columns) {
    SCOPED_TRACE(column);
    b->wrapColumn = column;
    ASSERT_EQ(b->wrap(3), 0);
    // At column 200 a line of 10,000 characters gives about 50 pieces, so 20 lines give about
    // 1000. The count before wrapping is 22 or 23 with the header lines, so the bound is at most
    // 920.
    EXPECT_GT(b->lineCount, lines * 40);
    for (uint32_t i = 2; i < b->lineCount; ++i) {
      // A TAB may count up to 3 columns, a word is short: no wrapped line is far beyond.
      ASSERT_LE(std::string(b->line(static_cast<int32_t>(i))).size(), static_cast<size_t>(column + 12));
    }
  }
  // Wrapping changed the block's line count, so the index is rebuilt before the store is checked,
  // with the text still wrapped at 200.
  store.rebuildIndex();
  EXPECT_EQ(store.check(), 0);
  b->wrapColumn = 0;
  // One unwrap after three wraps must give the loaded text, so the shadow has to keep the original
  // and not an intermediate wrapping.
  ASSERT_EQ(b->wrap(3), 0);
  EXPECT_EQ(bytes(*b), before);
  EXPECT_EQ(b->lineCount, lines);
}

TEST_F(WrapTest, UnwrapWithoutShadowAndRestoreWithoutShadowAreRefused) {
  TextBlock* b = load("aa bb");
  std::string before = bytes(*b);
  b->wrapColumn = 0;
  // Nothing was wrapped, so there is no shadow to go back to: both calls answer 9, log one message
  // each and leave the data alone.
  EXPECT_EQ(b->wrap(4), 9);
  EXPECT_EQ(logCount("int. #211231952"), 1);
  EXPECT_EQ(b->restoreShadow(), 9);
  EXPECT_EQ(logCount("int. #211231941"), 1);
  EXPECT_EQ(bytes(*b), before);
}

TEST_F(WrapTest, ShadowOutOfStepWithTheDataStopsWrapping) {
  TextBlock* b = load("aaa bbb ccc");
  b->wrapColumn = 5;
  ASSERT_EQ(b->wrap(4), 0);
  // Wrapping keeps the size, so data and shadow must have equal lengths; a difference of one byte
  // is enough for wrap to refuse and keep the text as wrapped at column 5.
  b->shadowUsed -= 1;  // as if the data had changed under the shadow
  std::string wrapped = bytes(*b);
  b->wrapColumn = 8;
  EXPECT_EQ(b->wrap(4), 9);
  EXPECT_EQ(logCount("internal #18122802"), 1);
  EXPECT_EQ(bytes(*b), wrapped);
  // The length is put back before TearDown clears the store.
  b->shadowUsed += 1;
}

TEST_F(WrapTest, StateChecksGiveTheFirstReason) {
  TextBlock* b = load("text");
  // nullptr means allowed, any other answer is the reason. Each state below is set alone and reset
  // before the next, so one reason cannot hide another.
  EXPECT_EQ(b->whyNotEditable(0), nullptr);
  EXPECT_EQ(b->whyNotWrappable(), nullptr);
  b->isClip = true;
  EXPECT_STREQ(b->whyNotEditable(0), "clipboard text");
  b->isClip = false;
  b->wrapColumn = 10;
  EXPECT_STREQ(b->whyNotEditable(0), "wrapped text");
  b->wrapColumn = 0;
  b->streamWrap = true;
  EXPECT_STREQ(b->whyNotEditable(0), "rewrapped text");
  b->streamWrap = false;
  b->interleavedColour = true;
  EXPECT_STREQ(b->whyNotWrappable(), "interleaved color text");
  b->interleavedColour = false;

  TextBlock* intro = load("", "// intro");
  EXPECT_STREQ(intro->whyNotEditable(0), "kavrin internal text");
  // The same block is refused with 0 and accepted with 10, so the argument decides whether
  // internal text may be edited.
  EXPECT_EQ(intro->whyNotEditable(10), nullptr);
  TextBlock* member = load("x", "docs\\report.docx\\\\word\\document.xml");
  EXPECT_STREQ(member->whyNotEditable(0), "office or archive files");
  TextBlock none;
  EXPECT_STREQ(none.whyNotEditable(0), "text with undefined filename");

  struct Name {
    const char* name;
    bool member;
  } names[] = {{"a.zip\\\\b.txt", true}, {"\\\\server\\share\\a.txt", false}, {"a.zip\\\\", false},
               {"nodot\\\\b.txt", false}, {"c:\\x.docx\\\\word", true}};
  // A member name needs a dot before the doubled backslash and some text behind it. A network path
  // has its doubled backslash at the start, with no dot before it.
  for (const Name& n : names) EXPECT_EQ(isArchiveMemberName(n.name), n.member) << n.name;
}

}  // namespace
