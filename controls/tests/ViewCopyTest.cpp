// controls/tests/ViewCopyTest.cpp - the system clipboard through the clipboard object (CF_TEXT
// both ways, file drops, snapshot mode) and the clipboard copies of a view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "resources/CommandIds.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"
#include "SystemClipboard.h"

namespace {

// Puts a file drop of the names on the clipboard as another program would.
void offerFileDrop(const std::vector<std::string>& names) {
  // Every name takes its length plus a NUL, and the starting 1 is the second NUL that ends the
  // list. For "C:\\one.txt", 10 characters, that is the header plus 11 plus 1 bytes.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& n : names) size += n.size() + 1;
  // GMEM_ZEROINIT does two jobs: it supplies the list's closing NUL, which the copy loop never
  // writes, and it leaves fWide at 0, so the names are read as single-byte text.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  // pFiles is an offset from the start of the structure, not a pointer; the names follow directly
  // behind the header.
  drop->pFiles = sizeof(DROPFILES);
  char* p = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& n : names) {
    std::memcpy(p, n.c_str(), n.size() + 1);
    p += n.size() + 1;
  }
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // From here the system owns the block, so it is neither freed nor touched again.
  SetClipboardData(CF_HDROP, block);
  CloseClipboard();
}

// Writes CF_TEXT with plain Win32 calls and without the clipboard object, so that the object later
// meets text it did not write itself. The block includes the terminating NUL. A failed ASSERT here
// leaves only this helper; the calling test runs on.
void offerText(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  size_t length = std::strlen(text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  std::memcpy(GlobalLock(block), text, length + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// The clipboard object, the code page and the view list are globals shared by all tests, so the
// fixture sets them before each test and clears what it registered afterwards. One view is
// registered because setText refuses with 9 when there is none.
class SystemClipboard : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    codePage.select(1252);
    clip.reset();
    clip.busyCount = 0;
    view = std::make_unique<View>();
    viewList[0] = view.get();
    viewCount = 1;
  }
  void TearDown() override {
    // The list holds a bare pointer, so the entry goes before the unique_ptr member destroys the
    // view.
    viewList[0] = nullptr;
    viewCount = 0;
    clip.reset();
    resetInputState();
  }
  std::unique_ptr<View> view;
};

// Each case writes through the object, then compares the system clipboard, the note, the
// statistics and the text read back. The note counts lines when there are several and characters
// otherwise: "a\n" is one line, so its note says 2 chars, the line feed included.
TEST_F(SystemClipboard, TextRoundTripWithItsNote) {
  struct Case {
    const char* name;
    const char* text;
    int32_t lines;
    const char* note;
  } cases[] = {
      {"two lines without a final line feed", "first\r\nsecond", 2, "copied 2 lines"},
      {"three characters", "abc", 1, "copied 3 chars"},
      {"one character and a line feed", "a\n", 1, "copied 2 chars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(clip.setText(c.text, 0), 0);
    EXPECT_EQ(systemClipboardText(), c.text);
    EXPECT_STREQ(clip.lastCopyNote(), c.note);
    int32_t bytes = 0, lines = 0, words = 0;
    clip.copyStats(&bytes, &lines, &words);
    EXPECT_EQ(lines, c.lines);
    // CR and LF count as bytes: "first\r\nsecond" gives 5 + 2 + 6 = 13.
    EXPECT_EQ(bytes, static_cast<int32_t>(std::strlen(c.text)));
    int status = -1;
    // The caller owns the returned text and releases it with free.
    char* back = clip.takeText(1, &status);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(back, c.text);
    std::free(back);
    // Only a lower bound is checked, because a global memory block can be larger than was asked
    // for; the text's NUL belongs to it.
    EXPECT_GE(clip.contentSize(0), static_cast<int64_t>(std::strlen(c.text)) + 1);  // the block
  }
  EXPECT_EQ(clip.busyCount, 0);
  EXPECT_GT(clip.ownWriteUntil, 0);
}

TEST_F(SystemClipboard, TextFromAnotherProgramAndItsLines) {
  // The empty middle line counts and the last line needs no line feed: "x", "", "y" make 3.
  offerText("x\n\ny");
  int64_t count = 0;
  EXPECT_EQ(clip.lineCount(0, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(clip.hasContent());
}

// All three refusals return 9, and only the number in the newest log line tells them apart: no
// views, an empty first list entry, a null text.
TEST_F(SystemClipboard, WriteWithoutViewsLeavesTheClipboard) {
  offerText("kept");
  viewCount = 0;
  EXPECT_EQ(clip.setText("lost", 0), 9);
  EXPECT_EQ(messageLogLine(0), std::string("[error] error: int. #2117701"));
  EXPECT_EQ(systemClipboardText(), "kept");
  viewCount = 1;
  viewList[0] = nullptr;
  EXPECT_EQ(clip.setText("lost", 0), 9);
  EXPECT_EQ(messageLogLine(0), std::string("[error] error: int. #2117702"));
  // The first list entry is still null here, yet the newest log line is the one for the null text.
  EXPECT_EQ(clip.setText(nullptr, 0), 9);
  EXPECT_EQ(messageLogLine(0), std::string("[error] error: int. #2117709"));
}

// One dropped name is handed out as if it were text. Two names give null with status 11 and a log
// line, and an empty clipboard gives null with status 1, so a caller can tell the two failures
// apart.
TEST_F(SystemClipboard, FileDrops) {
  offerFileDrop({"C:\\one.txt"});
  int status = -1;
  char* name = clip.takeText(1, &status);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "C:\\one.txt");
  std::free(name);
  EXPECT_EQ(clip.contentSize(1), 0);  // a drop has no text size
  offerFileDrop({"C:\\one.txt", "C:\\two.txt"});
  EXPECT_EQ(clip.takeText(1, &status), nullptr);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(messageLogLine(0), std::string("[blue] cannot process 2 filenames"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(clip.takeText(1, &status), nullptr);
  EXPECT_EQ(status, 1);
}

TEST_F(SystemClipboard, SnapshotKeepsWhatWasReadOnce) {
  offerText("before");
  // This local lives to the end of the test, so both reads and the size query below happen while
  // the snapshot is in force.
  ClipboardSnapshot snapshot;
  int status = -1;
  char* first = clip.takeText(1, &status);  // the automation's one fresh read
  std::free(first);
  offerText("after");
  // With 0 as first argument the text kept by the earlier read comes back, although the clipboard
  // now holds "after".
  char* again = clip.takeText(0, &status);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again, "before");
  std::free(again);
  // In the snapshot the size is that of the kept text without its NUL: "before" has 6 characters.
  EXPECT_EQ(clip.contentSize(0), 6);
}

// A view over a small store whose filter shows the lines with "hello".
class ViewCopy : public SystemClipboard {
protected:
  void SetUp() override {
    // The base has to run first, since it creates the view that is given its store below.
    SystemClipboard::SetUp();
    std::string stream = std::string(kDefaultSnapHeader) + "\n";
    // The trailing blanks after "alpha hello" and the tab after the last "hello" are there to show
    // trimming on copy.
    stream += ":file:\none.txt\nalpha hello   \nbeta\nhello end\n\n";
    stream += ":file:\ntwo.txt\nnothing\nhello\t\n\n";
    ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    view->store = &store;
    view->setStoreInfo(true, false);
    KNConfig::setInt(ConfId::kTrimOnCopy, 1);  // "trimoncopy" as the program starts with it
  }
  void TearDown() override {
    // The configuration outlives the fixture, so the switch is put back for the tests that follow.
    KNConfig::setInt(ConfId::kTrimOnCopy, 0);
    SystemClipboard::TearDown();
  }
  TextStore store;
};

TEST_F(ViewCopy, ScreenCopyOfTheFilterCopiesExactlyItsRows) {
  KNConfig::setInt(ConfId::kAssist, 0);  // no assistance popup without hits
  copyString(view->state.findQuery.maskText, "hello", SearchQuery::kMaskChars);
  ASSERT_EQ(view->openFilter(1, true), 0);
  ASSERT_EQ(fvupdate(view.get(), true, false, 0), 0);
  // The hits are "alpha hello", "hello end" and the "hello" of two.txt; the filter adds the file
  // headings around them.
  ASSERT_EQ(view->state.hitCount, 3u);
  // 40 rows are enough for all 8 filter lines. They hold 51 characters and 7 CR LF pairs, 65 bytes
  // in all.
  view->rows = 40;
  ASSERT_EQ(view->copyScreen(), 0);
  // The rows below the title and its blank row, trimmed, joined by CR LF.
  std::string copied = systemClipboardText();
  EXPECT_EQ(copied, ":file:\r\none.txt\r\nalpha hello\r\nhello end\r\n\r\n:file:\r\ntwo.txt\r\nhello");
  EXPECT_EQ(std::string(view->messageLine),
            "clip: visible filtered text, 8 lines, " + std::to_string(copied.size()) + " bytes.");
}

// The screen copy holds the lines of the visible text rows only: with assistance on, the two
// button-bar rows over the text hide two lines, which are not copied.
TEST_F(ViewCopy, ScreenCopyHoldsOnlyTheVisibleTextRows) {
  struct Case {
    const char* name;
    int assist;
    int64_t firstRow;
  } cases[] = {{"no bars over the text", 0, 1}, {"assistance bars over the text", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    view->rows = 10;
    view->state.topline = 0;
    int64_t lines = 0, bytes = 0;
    ASSERT_EQ(view->copyLinesToClipboard(c.firstRow, 8, &lines, &bytes, 0), 0);
    std::string expected = systemClipboardText();
    ASSERT_EQ(view->copyScreen(), 0);
    EXPECT_EQ(systemClipboardText(), expected);
    // rfind with position 0 can match only at the start, which makes it a prefix test; the byte
    // count behind it is left open.
    EXPECT_EQ(std::string(view->messageLine).rfind("clip: screen copy, " + std::to_string(8 - c.firstRow) + " lines", 0), 0u);
  }
}

TEST_F(ViewCopy, CopyLinesReportsCountsAndRefusals) {
  int64_t lines = 0, bytes = 0;
  // A block starts with its ":file:" line and its name line, so the content begins two lines
  // further on.
  int32_t first = store.blockAt(1)->firstLine + 2;
  ASSERT_EQ(view->copyLinesToClipboard(first, first + 3, &lines, &bytes, 0), 0);
  EXPECT_EQ(systemClipboardText(), "alpha hello\r\nbeta\r\nhello end");
  EXPECT_EQ(lines, 3);
  // 11 + 4 + 9 characters and two CR LF pairs make 28; none follows the last line.
  EXPECT_EQ(bytes, 28);
  // Start and end are equal, so the range is empty and the copy returns 1.
  EXPECT_EQ(view->copyLinesToClipboard(first, first, &lines, &bytes, 0), 1);
  // Copying the current text: its content lines.
  view->setCurrentFileName("two.txt");
  ASSERT_EQ(view->copyTextCmd(0), 0);
  EXPECT_EQ(systemClipboardText(), "nothing\r\nhello");
  EXPECT_STREQ(view->messageLine, "clip: text copy, 2 lines, 14 bytes.");
  view->setCurrentFileName("missing.txt");
  EXPECT_EQ(view->copyTextCmd(0), 2);
}

// The optional results of the text copy: the name, the start's distance from the top line and
// the copied text itself, the same as the clipboard got.
TEST_F(ViewCopy, TextCopyGivesItsNameOffsetAndText) {
  struct Case {
    const char* current;
    bool filtered;
    int status;
    const char* name;
  } cases[] = {
      {"two.txt", false, 0, "two.txt"},
      {"missing.txt", false, 2, "any.txt"},
      {"", true, 0, "filter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter case has to stay last: the view is shared by all cases and its filter remains
    // open.
    if (c.filtered) {
      KNConfig::setInt(ConfId::kAssist, 0);
      copyString(view->state.findQuery.maskText, "hello", SearchQuery::kMaskChars);
      ASSERT_EQ(view->openFilter(1, true), 0);
      ASSERT_EQ(fvupdate(view.get(), true, false, 0), 0);
    }
    view->setCurrentFileName(c.current);
    view->state.topline = 1;
    char name[50] = "unset";
    int64_t offset = -1;
    // An impossible pointer as start value proves that a failed copy sets the result to null
    // itself instead of leaving it alone.
    char* text = reinterpret_cast<char*>(1);
    ASSERT_EQ(view->copyTextCmd(0, &offset, name, sizeof name, &text), c.status);
    EXPECT_STREQ(name, c.name);
    if (c.status != 0) {
      EXPECT_EQ(text, nullptr);
      continue;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), systemClipboardText());
    if (!c.filtered) {
      // The content of the second block starts at firstLine + 2, and the top line set above is 1,
      // hence the difference.
      EXPECT_EQ(offset, store.blockAt(2)->firstLine + 2 - 1);
    }
    std::free(text);
  }
}

TEST_F(ViewCopy, TenMegabytesAreTheLimit) {
  struct Case {
    const char* name;
    int lastLineExtra;  // characters added to the last line
    int status;
  } cases[] = {
      {"exactly 10,485,760 bytes", 0, 0},
      {"one more byte", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStore big;
    std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\nbig.txt\n";
    std::string line(1022, 'x');  // 1,022 characters plus CR LF, 10,240 times
    for (int i = 0; i < 10240; ++i) stream += (i == 10239 ? line + std::string(c.lastLineExtra, 'y') : line) + "\n";
    stream += "\n";
    ASSERT_EQ(big.addSnapText(stream.c_str()), 0);
    ASSERT_EQ(big.finishLoad(), 0);
    view->store = &big;
    int32_t first = big.blockAt(1)->firstLine + 2;
    int64_t lines = 0, bytes = 0;
    EXPECT_EQ(view->copyLinesToClipboard(first, first + 10240, &lines, &bytes, 0), c.status);
    if (c.status == 2) {
      EXPECT_STREQ(view->messageLine, "visible text too large (>10 MB), cannot copy to clipboard.");
    } else {
      EXPECT_EQ(lines, 10240);
    }
    // The big store ends with this pass of the loop, so the view must let go of it first.
    view->store = &store;
  }
}

TEST_F(ViewCopy, CopyKeysGoThroughTheDispatcher) {
  view->rows = 40;
  view->state.topline = 0;
  // The Shift state is a global input to the command; it is fixed here so that the plain screen
  // copy is chosen.
  inputState.shiftHeld = false;
  view->copyToClipboardCmd(false);
  EXPECT_EQ(std::string(view->messageLine).rfind("clip: screen copy, ", 0), 0u);
}

}  // namespace

namespace {

// Command 2167 walks 2, 3, 4, 8 and back to 2; 2168 goes up in tens from 20 to 60 and back to 20.
// A size outside the cycle enters it at a fixed place: 5 becomes 3 with the first command, 25
// becomes 20 with the second.
TEST(ViewCommand, TabSizeCycles) {
  struct Case {
    int command;
    int32_t before;
    int32_t after;
  } cases[] = {
      {2167, 3, 4}, {2167, 4, 8}, {2167, 8, 2}, {2167, 5, 3}, {2167, 2, 3},
      {2168, 8, 20}, {2168, 20, 30}, {2168, 50, 60}, {2168, 60, 20}, {2168, 25, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " on " + std::to_string(c.before));
    View view;
    view.state.tabSize = c.before;
    clearMessageLog();
    view.onCommand(c.command, 0, 0);
    EXPECT_EQ(view.state.tabSize, c.after);
    EXPECT_EQ(std::string(view.messageLine), "TAB size " + std::to_string(c.after));
    EXPECT_STREQ(messageLogLine(0), "");  // not logged
    EXPECT_GE(view.recomposeCount, 1);
  }
}

TEST(ViewCommand, IdsWithoutActionDoNothing) {
  // One view serves all ids, so the zero recompose count holds for the whole series and not just
  // for the latest command.
  View view;
  for (int id : {2157, 2110, 2099, 2356 + 1}) {
    SCOPED_TRACE(id);
    view.onCommand(id, 0, 0);
    EXPECT_STREQ(view.messageLine, "");
    EXPECT_EQ(view.recomposeCount, 0);
  }
}

// The view has no store here: both switches change their field and set their message without any
// text loaded.
TEST(ViewCommand, ResultAndFilterHighlights) {
  View view;
  clearMessageLog();
  view.onCommand(CMD_TOGGLE_RESULT_HIGHLIGHT, 0, 0);  // no result line yet
  EXPECT_EQ(view.highResultLine, 1);
  EXPECT_STREQ(view.messageLine, "search result lines will be highlighted.");
  view.onCommand(CMD_TOGGLE_RESULT_HIGHLIGHT, 0, 0);
  EXPECT_EQ(view.highResultLine, 0);
  EXPECT_STREQ(view.messageLine, "search result highlighting switched off.");
  view.onCommand(CMD_TOGGLE_FILTER_HIGHLIGHT, 0, 0);
  EXPECT_EQ(view.hitsInFilter, 0);
  EXPECT_STREQ(view.messageLine, "no higlight of word hits in filter view.");
}

}  // namespace
