// bookmarks/tests/BookmarkSetsTest.cpp - opening, switching and saving sets on disk, and the
// error details box text.
#include "BookmarkTestSupport.h"

#include "base/FileQueries.h"
#include "view/InputState.h"
#include "bookmarks/BookmarkSets.h"
#include "HeldKeys.h"

namespace {

class BookmarkSetsOnDisk : public BookmarkFixture {
protected:
  void SetUp() override {
    BookmarkFixture::SetUp();
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    base = std::string(folder) + "kv-bm-sets";
    removeSets();
    (void)KNConfig::setBookmarkDir(base.c_str());
    load({{"C:\\d\\a.txt", numbered("a", 30)}, {"C:\\d\\b.txt", numbered("b", 30)}});
  }
  void TearDown() override {
    removeSets();
    (void)KNConfig::setBookmarkDir("");
    BookmarkFixture::TearDown();
  }
  void removeSets() {
    for (int k = 1; k <= 9; ++k) DeleteFileA(bookmarkSetFileName(base.c_str(), k).c_str());
  }
  bool exists(int k) { return fileExists(bookmarkSetFileName(base.c_str(), k).c_str(), false); }
  std::string base;
};

TEST_F(BookmarkSetsOnDisk, SwitchingWritesTheChangedSetAndReadsTheOther) {
  messageBoxSettings.answer = IDYES;  // the path question
  addPlace(lineOf("a-4"), "a-4");
  EXPECT_EQ(view->openBookmarkSet(2), 0);
  EXPECT_TRUE(exists(1));
  EXPECT_EQ(bookmarkTable.openSet, 2);
  EXPECT_EQ(listedBookmarkCount(), 0);
  EXPECT_STREQ(view->messageLine, "bookmark set 2 open.");
  EXPECT_EQ(view->openBookmarkSet(1), 0);
  ASSERT_EQ(listedBookmarkCount(), 1);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, lineOf("a-4"));
  EXPECT_EQ(bookmarkTable.selected, -1);
  EXPECT_EQ(scanBookmarkSets(view.get()), 1);
  EXPECT_EQ(bookmarkTable.setsFound, 1u);
}

// Ctrl+2 while the open set's file cannot be written: the switch stops with the error, and
// the table keeps the changed set, which the next Ctrl+2 writes once the file can be written.
TEST_F(BookmarkSetsOnDisk, ASetThatCannotBeWrittenIsNotReadOver) {
  messageBoxSettings.answer = IDYES;
  addPlace(lineOf("a-4"), "a-4");
  ASSERT_EQ(bookmarkTable.openSet, 1);
  auto ctrl = std::make_unique<HeldKeys>(std::initializer_list<int>{VK_CONTROL});
  auto ctrl2 = [&] {
    view->onMessage(nullptr, WM_KEYDOWN, '2', 0);
    view->onMessage(nullptr, WM_KEYUP, '2', 0);
  };
  (void)KNConfig::setBookmarkDir((base + "-missing\\sub\\kv").c_str());
  clearMessageLog();
  ctrl2();
  bool reported = false;
  for (int i = 0; i < 10; ++i) reported = reported || std::strstr(messageLogLine(i), "cannot write bookmark file");
  EXPECT_TRUE(reported);
  EXPECT_EQ(bookmarkTable.openSet, 1);
  ASSERT_EQ(listedBookmarkCount(), 1);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, lineOf("a-4"));
  EXPECT_EQ(bookmarkTable.changed, 1);

  (void)KNConfig::setBookmarkDir(base.c_str());
  ctrl2();
  ctrl.reset();
  resetInputState();
  EXPECT_TRUE(exists(1));
  EXPECT_EQ(bookmarkTable.openSet, 2);
  EXPECT_EQ(listedBookmarkCount(), 0);
}

TEST_F(BookmarkSetsOnDisk, DecliningThePathKeepsTheChanges) {
  messageBoxSettings.answer = IDNO;
  addPlace(lineOf("a-4"), "a-4");
  EXPECT_EQ(view->saveBookmarkSet(1, 0, 0), 1);
  EXPECT_FALSE(exists(1));
  EXPECT_EQ(bookmarkTable.changed, 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "save bookmarks to this path?");
}

TEST_F(BookmarkSetsOnDisk, OpeningTheOpenSetWritesItAndReadsNothing) {
  messageBoxSettings.answer = IDYES;
  addPlace(lineOf("a-4"), "a-4");
  addPlace(lineOf("a-5"), "a-5");
  EXPECT_EQ(view->openBookmarkSet(1), 0);
  EXPECT_TRUE(exists(1));
  EXPECT_EQ(listedBookmarkCount(), 2);
  EXPECT_EQ(bookmarkTable.changed, 0);
}

TEST_F(BookmarkSetsOnDisk, SaveNowWithoutChangesWritesNothing) {
  EXPECT_EQ(view->saveBookmarksNow(), 1);
  EXPECT_FALSE(exists(1));
  EXPECT_STREQ(messageLogLine(0), "no change in bookmarks.");
  addPlace(lineOf("a-4"), "a-4");
  EXPECT_EQ(view->saveBookmarksNow(), 0);
  EXPECT_TRUE(exists(1));
  EXPECT_STREQ(view->messageLine, "bookmark changes saved.");
}

TEST(ErrorDetails, BoxTextJoinsTheMessages) {
  clearErrorDetails();
  EXPECT_STREQ(errorDetailsText(), "there are no messages.");
  (void)addErrorDetailQuiet("%s", "");
  EXPECT_FALSE(hasErrorDetails());
  (void)addErrorDetailQuiet("bookmark failed to load:\n\"%s\"", "one");
  (void)addErrorDetail("second %d", 2);
  EXPECT_TRUE(hasErrorDetails());
  EXPECT_STREQ(errorDetailsText(), "bookmark failed to load: \"one\"\n\nsecond 2\n\n");
  EXPECT_STREQ(messageLogLine(0), "[blue] second 2");
  clearErrorDetails();
  EXPECT_EQ(errorDetailCount(), 0);
}

}  // namespace
