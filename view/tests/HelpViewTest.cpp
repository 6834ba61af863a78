// view/tests/HelpViewTest.cpp - View::showHelp: built once, jumps to link targets, the top for
// a broken link, and an index link leading to its chapter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SearchTestSupport.h"
#include "textstore/HelpText.h"
#include "textstore/TextBlock.h"

namespace {

// Runs View::showHelp and its relatives on a store that starts with one small text, and looks at
// the blocks they add and the line the view ends on. The help text becomes an ordinary block of
// the store, so the tests find it with findHelpBlock and count from its firstLine. Link targets
// live outside the fixture's store, so the anchors are cleared before each test and again after
// it.
class HelpView : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    clearHelpAnchors();
    load({{"a.txt", {"alpha", "beta"}}});
  }
  void TearDown() override {
    clearHelpAnchors();
    SearchViewFixture::TearDown();
  }
  // An empty line counts as blank too. Stored lines can end in an added space, so comparing with
  // "" would not do.
  static bool blankLine(const char* text) {
    for (const char* p = text; *p; ++p)
      if (*p != ' ') return false;
    return true;
  }
};

}  // namespace

TEST_F(HelpView, BuiltOnceThenJumpedTo) {
  View& v = view(0);
  int before = store.blockCount();
  v.showHelp(nullptr);
  ASSERT_EQ(store.blockCount(), before + 1);
  TextBlock* help = findHelpBlock(&store);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(v.state.topline, help->firstLine - 1);
  EXPECT_EQ(std::string(store.lineText(help->firstLine + 1)), "// help ");

  // A link target: the target line stands 4 lines below the top.
  v.showHelp("search");
  EXPECT_EQ(store.blockCount(), before + 1);
  // The view shows 4 lines of context above a target. The target is the blank line right after the
  // chapter heading, hence the check of target - 1.
  int32_t target = v.state.topline + 4;
  EXPECT_TRUE(blankLine(store.lineText(target))) << store.lineText(target);
  EXPECT_EQ(std::string(store.lineText(target - 1)).rfind("Chapter 2. ", 0), 0u)
      << store.lineText(target - 1);

  // A broken link logs and shows the top.
  v.showHelp("no-such-chapter");
  EXPECT_EQ(v.state.topline, help->firstLine - 1);
  EXPECT_EQ(logCount("broken help link: no-such-chapter"), 1);
}

TEST_F(HelpView, IndexLinkLeadsToItsChapter) {
  View& v = view(0);
  v.showHelp(nullptr);
  TextBlock* help = findHelpBlock(&store);
  ASSERT_NE(help, nullptr);
  int32_t entry = -1, chapter = -1;
  for (int32_t i = help->firstLine; i < help->endLine; ++i) {
    const char* text = store.lineText(i);
    // The first index entry is kept, while the chapter line is overwritten by later matches. The
    // spaces after the title are part of the heading match.
    if (entry < 0 && std::strncmp(text, "   <<2. Searching/", 18) == 0) entry = i;
    if (std::strncmp(text, "Chapter 2. Searching   ", 23) == 0) chapter = i;
  }
  ASSERT_GE(entry, 0);
  ASSERT_GT(chapter, entry);
  // Column 5 is the first character behind the three spaces and the opening brackets, so it lies
  // inside the link.
  EXPECT_EQ(v.followLinkAt(entry, 5, false, nullptr, false), 0);
  EXPECT_EQ(v.selectedLine, chapter);
}

TEST_F(HelpView, HelpLinesCarryTheMarkupClassOtherTextsDoNot) {
  View& v = view(0);
  v.showHelp(nullptr);
  TextBlock* help = findHelpBlock(&store);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(*v.lineFlags(help->firstLine + 5, 1) & 8, 8);
  EXPECT_EQ(*v.lineFlags(2, 1) & 8, 0);
}

TEST_F(HelpView, NothingWhileBusy) {
  View& v = view(0);
  int before = store.blockCount();
  {
    // The inner braces end the busy state before the blocks are counted, so a block added at that
    // moment would be noticed as well.
    BusyScope busy(1, &v, 0);
    v.showHelp(nullptr);
  }
  EXPECT_EQ(store.blockCount(), before);
}

TEST_F(HelpView, FixedTextIsAddedAndJumpedTo) {
  View& v = view(0);
  v.state.topline = 0;
  v.loadFixedText("// dump", "first\nsecond\n", true);
  TextBlock* added = store.blockAt(store.blockCount() - 1);
  ASSERT_STREQ(added->name, "// dump");
  EXPECT_EQ(v.state.topline, added->firstLine - 1);
  // The given text begins three lines into its block, and the line is stored with a space at its
  // end.
  EXPECT_EQ(std::string(store.lineText(added->firstLine + 3)), "first ");
  // Without the jump the view stays.
  v.state.topline = 1;
  v.loadFixedText("// dump2", "x\n", false);
  EXPECT_EQ(v.state.topline, 1);
  EXPECT_STREQ(store.blockAt(store.blockCount() - 1)->name, "// dump2");
}

TEST_F(HelpView, WebLinkWithoutAnAddressIsNotFollowed) {
  View& v = view(0);
  HelpBuildOptions options;
  options.text = "see <<http://>> here\nand <<https://[]>> there\n";
  TextBlock* help = buildHelpBlock(&store, options);
  ASSERT_NE(help, nullptr);
  // The two links are the last two lines of the block, as endLine is one past its end.
  for (int32_t line = help->endLine - 2; line < help->endLine; ++line) {
    SCOPED_TRACE(store.lineText(line));
    v.state.topline = 3;
    v.selectedLine = -1;
    // A web link gives target 1; it must not become a jump to line 1.
    EXPECT_EQ(v.followLinkAt(line, 5, false, nullptr, false), 4);
    EXPECT_EQ(v.state.topline, 3);
    EXPECT_EQ(v.selectedLine, -1);
  }
}
