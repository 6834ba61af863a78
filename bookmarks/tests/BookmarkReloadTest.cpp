// bookmarks/tests/BookmarkReloadTest.cpp - bookmarks and the view's own place around the reload
// of changed files: place bookmarks follow their line text while remarks stay as they were,
// bookmarks keep their lines through a write-back of edits, and the view's focus line follows
// its text.
#include "BookmarkTestSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/EditBuffer.h"
#include "editor/TextEditor.h"
#include "resources/CommandIds.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kFolder = "bookmark-reload-folder";

class BookmarkReload : public BookmarkFixture {
protected:
  void SetUp() override {
    BookmarkFixture::SetUp();
    textStore.clear();
    std::error_code ignored;
    fs::remove_all(kFolder, ignored);
    fs::create_directories(kFolder);
    write("a.txt", numbered("alpha", 20));
    write("z.txt", numbered("zed", 20));
    char root[600];
    ASSERT_EQ(loadStartupFolderText(LoadViewSink{}, kFolder, true, root, sizeof root), 0);
    ASSERT_EQ(textStore.blockCount(), 3);
    view->store = &textStore;
    view->rows = 10;
    bool on = false, namesOnPrefix = false;
    textStore.linePrefix(&on, &namesOnPrefix);
    view->setStoreInfo(true, namesOnPrefix);
  }
  void TearDown() override {
    for (int i = 0; i < textStore.blockCount(); ++i) {
      TextBlock* b = textStore.blockAt(i);
      if (b->editBuffer) {
        b->editBuffer->setModified(false);
        view->dropTextEditors(b);
      }
    }
    delete view->editSession.active();
    view->editSession.setActive(nullptr);
    delete view->editSession.paused();
    view->editSession.setPaused(nullptr);
    textStore.clear();
    std::error_code ignored;
    fs::remove_all(kFolder, ignored);
    BookmarkFixture::TearDown();
  }
  // The file with the lines, its time moved on so that the reload scan sees the change.
  static void write(const char* name, const std::vector<std::string>& lines) {
    std::string path = std::string(kFolder) + "/" + name;
    bool existed = fs::exists(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    for (const std::string& line : lines) std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
    static int shift = 0;  // every change gets a later time than the one before
    if (existed) fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(shift += 5));
  }
  // The global line of the store that holds the text (-1 none).
  static int32_t at(const char* text) {
    for (int32_t i = 0; i < textStore.lineCount(); ++i) {
      std::string line = textStore.lineText(i);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line == text) return i;
    }
    return -1;
  }
  // The reload command of the menu: the changed files are read again.
  void reload() {
    clearMessageLog();
    view->onCommand(CMD_RELOAD_TEXTS, 0, 0);
  }
  static int logged(const char* text) {
    int n = 0;
    for (int i = 0; i < 200; ++i)
      if (std::strstr(messageLogLine(i), text)) ++n;
    return n;
  }
};

// Lines inserted above and a changed line in a.txt: the place bookmarks around a remark follow
// their lines; the remark, which has no place, is left as it was.
TEST_F(BookmarkReload, PlaceBookmarksFollowTheirTextsAndRemarksStay) {
  addPlace(at("alpha-12"), "twelve");
  std::strcpy(view->state.findQuery.maskText, "Heading");
  ASSERT_EQ(view->addBookmark(at("alpha-5"), 1), 0);
  bookmarkTable.selected = -1;
  addPlace(at("zed-3"), "three");
  ASSERT_EQ(listedBookmarkCount(), 3);
  ViewState& remark = bookmarkTable.entries[1];
  ASSERT_TRUE(remark.rem);
  const std::string remarkText = remark.lineText;

  std::vector<std::string> a = numbered("new", 3);
  for (const std::string& line : numbered("alpha", 20)) a.push_back(line);
  a[3 + 5] = "changed";
  write("a.txt", a);
  reload();

  EXPECT_EQ(bookmarkTable.entries[0].spotline, at("alpha-12"));
  EXPECT_EQ(bookmarkTable.entries[2].spotline, at("zed-3"));
  EXPECT_FALSE(bookmarkTable.entries[0].lost);
  EXPECT_FALSE(bookmarkTable.entries[2].lost);
  EXPECT_EQ(logged("missing ptext"), 0);

  // The next reload takes the places of the bookmarks again; the remark has none, and its line
  // text stays its own (not the text that has come onto its old line).
  write("z.txt", numbered("zed", 21));
  reload();
  EXPECT_EQ(bookmarkTable.entries[0].spotline, at("alpha-12"));
  EXPECT_EQ(bookmarkTable.entries[2].spotline, at("zed-3"));
  EXPECT_TRUE(remark.rem);
  EXPECT_EQ(std::string(remark.lineText), remarkText);
}

// A write-back of an edit renumbers the lines of the texts behind the edited one, and moves the
// lines inside it: a bookmark on a later text stays on its line, and a bookmark on the edited
// text follows its line text. The next reload finds both there again.
TEST_F(BookmarkReload, BookmarksKeepTheirLinesThroughAWriteBack) {
  struct Case {
    const char* name;
    int edited;       // the block edited: 1 a.txt, 2 z.txt
    int insert;       // line breaks typed at the start of the edited text
    int remove;       // lines deleted from its second row on
  } cases[] = {
      {"30 lines more in the earlier text", 1, 30, 0},
      {"10 lines fewer in the earlier text", 1, 0, 10},
      {"10 lines fewer above the bookmark in its own text", 2, 0, 10},
      {"30 lines more above the bookmark in its own text", 2, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("a.txt", numbered("alpha", 20));
    write("z.txt", numbered("zed", 20));
    reload();
    clearBookmarkEntries();
    addPlace(at("zed-18"), "eighteen");
    const int32_t topDistance = bookmarkTable.entries[0].spotline - bookmarkTable.entries[0].topline;
    ASSERT_EQ(view->toggleEdit(4, textStore.blockAt(c.edited), 0), 0);
    TextEditor* e = view->editSession.active();
    ASSERT_NE(e, nullptr);
    e->placeCursor(2, 0, false, false);
    for (int i = 0; i < c.insert; ++i) e->typeChar('\n');
    for (int i = 0; i < c.remove; ++i) e->onCommand(CMD_DELETE_LINE);
    ASSERT_EQ(view->commitEdit(1), 0);
    ASSERT_EQ(at("alpha-0") == -1, c.edited == 1 && c.remove > 0) << "the edit is in the store";

    ViewState& bookmark = bookmarkTable.entries[0];
    EXPECT_EQ(bookmark.spotline, at("zed-18"));
    EXPECT_FALSE(bookmark.lost);
    if (c.edited == 1) {
      EXPECT_EQ(bookmark.spotline - bookmark.topline, topDistance) << "the view of it moved along";
    }

    // The edit is saved and ended; a changed a.txt is read again by the reload.
    view->editSession.paused()->buffer()->setModified(false);
    view->dropTextEditors(textStore.blockAt(c.edited));
    write("a.txt", numbered("alpha", 21));
    reload();
    EXPECT_EQ(bookmarkTable.entries[0].spotline, at("zed-18"));
    EXPECT_FALSE(bookmarkTable.entries[0].lost);
    EXPECT_EQ(logged("missing ptext"), 0);
  }
}

// With the top line on the stream header (nothing to keep by its offset) the view's focus line
// follows its text; when its text is gone the view stays where it was.
TEST_F(BookmarkReload, ViewFocusLineFollowsItsText) {
  struct Case {
    const char* name;
    bool keepFocusText;
  } cases[] = {
      {"three lines inserted above: the view moves down with its focus line", true},
      {"the focus line replaced: the view keeps its place", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("a.txt", numbered("alpha", 20));
    reload();
    view->state.topline = 0;
    const int32_t focus = view->focusOffset();
    std::string focusText = textStore.lineText(focus);
    while (!focusText.empty() && focusText.back() == ' ') focusText.pop_back();
    ASSERT_EQ(focusText.rfind("alpha-", 0), 0u) << "the focus row shows a line of a.txt";

    std::vector<std::string> a = numbered("new", 3);
    for (const std::string& line : numbered("alpha", 20))
      a.push_back(line == focusText && !c.keepFocusText ? "other" : line);
    write("a.txt", a);
    reload();
    if (c.keepFocusText) {
      EXPECT_EQ(view->state.topline, at(focusText.c_str()) - focus);
    } else {
      EXPECT_EQ(view->state.topline, 0);
    }
  }
}

}  // namespace
