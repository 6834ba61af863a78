// bookmarks/tests/BookmarkFileTest.cpp - set file bytes, reading damaged files and relocating
// bookmarks after their texts changed.
#include "BookmarkTestSupport.h"

#include <cstdlib>

#include "bookmarks/BookmarkRecords.h"
#include "bookmarks/BookmarkSetFile.h"
#include "bookmarks/BookmarkSets.h"

namespace {

using BookmarkFile = BookmarkFixture;

// Worked out by hand from the record layout: magic, the header with no base file (-1), one
// bookmark and no control entries, then one section and the end marker.
TEST_F(BookmarkFile, SetFileBytesAreBigEndianTaggedRecords) {
  load({{"C:\\d\\a.txt", {"zero", "one", "two"}}});
  view->multiText = 0;  // one text: the spot line is written as a global line
  ViewState& e = bookmarkTable.entries[0];
  e.valid = 1;
  e.contextOff = 1;
  e.tabSize = 4;
  e.resultFocus = 1;
  e.focusRows = 3;
  e.spotline = 0x0103;
  std::strcpy(e.clipText, "T");
  std::strcpy(e.lineText, "ab");
  std::strcpy(e.findQuery.maskText, "x");
  e.findQuery.termCount = 1;
  std::strcpy(e.findQuery.terms[0], "x");
  e.searchTimeMs = 0x1234567890LL;
  EXPECT_EQ(shown(encoded()),
            "KNBKM101"
            "sfs1\\xFF\\xFF\\xFF\\xFF"
            "nbm1\\x00\\x00\\x00\\x01"
            "sbi1\\x00\\x00\\x00\\x00"
            "hde0"
            "loc1\\x00\\x00\\x00\\x01"
            "msk*\\x00\\x00\\x00\\x01x"
            "nmp1\\x00\\x00\\x00\\x01"
            "mpr*\\x00\\x00\\x00\\x01x"
            "clp*\\x00\\x00\\x00\\x01T"
            "shd1\\x00\\x00\\x00\\x01"
            "tab1\\x00\\x00\\x00\\x04"
            "tfi1\\x00\\x00\\x00\\x01"
            "tfx1\\x00\\x00\\x00\\x03"
            "stm14Vx\\x90"
            "rsl1\\x00\\x00\\x01\\x03"
            "ltx*\\x00\\x00\\x00\\x02ab"
            "val1\\x00\\x00\\x00\\x01"
            "bme0"
            "eod0");
}

TEST_F(BookmarkFile, WrittenReadAndWrittenAgainIsByteIdentical) {
  load({{"C:\\d\\a.txt", numbered("a", 40)}, {"C:\\d\\sub\\b.txt", numbered("b", 30)}});
  addPlace(lineOf("a-7"), "first");
  addPlace(lineOf("b-20"), "second");
  std::strcpy(view->state.findQuery.maskText, "Chapter");
  ASSERT_EQ(view->addBookmark(lineOf("b-3"), 1), 0);  // a remark made from the find mask
  ViewState& withHits = bookmarkTable.entries[1];
  withHits.contextOff = 0;
  std::strcpy(withHits.findQuery.maskText, "b-2 OR b-1");
  std::strcpy(withHits.pathMask, "sub");
  withHits.hitCount = 12;
  withHits.hitBarSize = 5;
  std::memcpy(withHits.hitBarCells, "\x01\x00\x01\x01\x00", 5);
  withHits.searchTimeMs = -5;
  std::string first = encoded();
  ASSERT_EQ(read(first), 0);
  EXPECT_EQ(listedBookmarkCount(), 3);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, lineOf("a-7"));
  EXPECT_EQ(bookmarkTable.entries[1].spotline, lineOf("b-20"));
  EXPECT_EQ(bookmarkTable.entries[1].searchTimeMs, -5);
  EXPECT_STREQ(bookmarkTable.entries[2].clipText, "Chapter");
  EXPECT_EQ(shown(encoded()), shown(first));
}

TEST_F(BookmarkFile, TruncatedFileKeepsTheBookmarksBeforeTheCut) {
  load({{"C:\\d\\a.txt", numbered("a", 40)}, {"C:\\d\\b.txt", numbered("b", 40)}});
  for (int i = 0; i < 4; ++i) addPlace(lineOf(("a-" + std::to_string(5 + i * 7)).c_str()), "place");
  std::string bytes = encoded();
  std::vector<size_t> sectionEnds;
  for (size_t at = bytes.find("bme0"); at != std::string::npos; at = bytes.find("bme0", at + 4))
    sectionEnds.push_back(at + 4);
  ASSERT_EQ(sectionEnds.size(), 4u);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A copy of exactly the cut length: reading past it is caught by the address checker.
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    int rc =
        loadBookmarkBytes(view.get(), part.data(), part.size(), &view->state, nullptr, nullptr);
    int complete = 0;
    for (size_t end : sectionEnds) complete += end <= cut ? 1 : 0;
    EXPECT_EQ(listedBookmarkCount(), complete);
    EXPECT_EQ(rc, complete < 4 ? 9 : 0);
    EXPECT_TRUE(hasErrorDetails());
    for (int i = 0; i < complete; ++i) EXPECT_FALSE(bookmarkTable.entries[i].lost);
  }
}

TEST_F(BookmarkFile, ReaderRefusesValuesBeyondItsSlots) {
  struct Case {
    const char* name;
    const char* tag;
    uint32_t value;
    const char* detail;
  } cases[] = {
      {"31 terms", "nmp1", 31, "too many search terms"},
      {"2001 hit bar cells", "hss1", 2001, "too many hit bar cells"},
      {"negative hit bar size", "hss1", 0xFFFFFFF0u, "too many hit bar cells"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(kBookmarkMagic, 8);
    writeTagInt(bytes, "sfs1", -1);
    writeTagInt(bytes, "nbm1", 1);
    writeTagInt(bytes, "sbi1", 0);
    writeTag(bytes, "hde0");
    writeTagByte(bytes, "rem1", 1);
    writeTagString(bytes, "clp*", "heading");
    writeTagUint(bytes, c.tag, c.value);
    writeTagByte(bytes, "val1", 1);
    writeTag(bytes, "bme0");
    writeTag(bytes, "eod0");
    clearErrorDetails();
    EXPECT_EQ(read(bytes), 0);
    ASSERT_EQ(listedBookmarkCount(), 1);
    EXPECT_EQ(bookmarkTable.entries[0].findQuery.termCount, 0u);
    EXPECT_EQ(bookmarkTable.entries[0].hitBarSize, 0);
    ASSERT_GE(errorDetailCount(), 1);
    EXPECT_NE(std::string(errorDetailAt(errorDetailCount() - 1)).find(c.detail), std::string::npos);
  }
}

TEST_F(BookmarkFile, HeaderFaultsGoToTheErrorDetails) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* detail;
  };
  std::string noSize(kBookmarkMagic, 8);
  writeTagInt(noSize, "nbm1", 0);
  writeTag(noSize, "hde0");
  std::string tooMany(kBookmarkMagic, 8);
  writeTagInt(tooMany, "sfs1", -1);
  writeTagInt(tooMany, "nbm1", 1001);
  writeTag(tooMany, "hde0");
  std::string hugeText(kBookmarkMagic, 8);
  writeTagUint(hugeText, "sfs*", 0x7FFFFFF0u);
  Case cases[] = {
      {"shorter than the magic", "KNBK", "bookmark loading error: unable to read bookmark file"},
      {"no header marker", hugeText, "bookmark loading error: wrong format, missing file header"},
      {"no file size", noSize, "bookmark loading error: wrong format, missing filesize entry"},
      {"too many bookmarks", tooMany, "bookmark loading error: illegal number of bookmarks: 1001 (3e9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearErrorDetails();
    EXPECT_EQ(read(c.bytes), 9);
    ASSERT_EQ(errorDetailCount(), 1);
    EXPECT_STREQ(errorDetailAt(0), c.detail);
  }
}

TEST_F(BookmarkFile, AbsolutePlaceIsTakenWithoutRelocation) {
  load({{"C:\\d\\a.txt", numbered("a", 200)}, {"C:\\d\\b.txt", numbered("b", 2)}});
  std::string bytes(kBookmarkMagic, 8);
  writeTagInt(bytes, "sfs1", -1);
  writeTagInt(bytes, "nbm1", 1);
  writeTagInt(bytes, "sbi1", 0);
  writeTag(bytes, "hde0");
  writeTagString(bytes, "sfn*", "missing.txt");
  writeTagInt(bytes, "tpl1", 100);
  writeTagInt(bytes, "spl1", 105);
  writeTagByte(bytes, "val1", 1);
  writeTag(bytes, "bme0");
  EXPECT_EQ(read(bytes), 0);
  EXPECT_EQ(bookmarkTable.entries[0].topline, 100);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, 105);
  EXPECT_FALSE(bookmarkTable.entries[0].lost);
}

TEST_F(BookmarkFile, RelocationAfterTheTextsChanged) {
  load({{"C:\\w\\a.txt", numbered("a", 50)}, {"C:\\w\\sub\\b.txt", numbered("b", 50)}});
  addPlace(lineOf("b-30"), "kept");
  addPlace(lineOf("a-10"), "gone");
  addPlace(lineOf("a-20"), "renamed");
  std::string bytes = encoded();
  // b.txt gained 100 lines above the bookmark; a.txt lost the line of "gone".
  std::vector<std::string> b = numbered("new", 100);
  for (const std::string& line : numbered("b", 50)) b.push_back(line);
  std::vector<std::string> a = numbered("a", 50);
  a[10] = "replaced";
  load({{"C:\\w\\a.txt", a}, {"C:\\w\\sub\\b.txt", b}});
  int lost = 0;
  EXPECT_EQ(read(bytes, &lost), 0);  // the result of the last bookmark
  EXPECT_EQ(lost, 1);
  ASSERT_EQ(listedBookmarkCount(), 3);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, lineOf("b-30"));
  EXPECT_FALSE(bookmarkTable.entries[0].lost);
  EXPECT_TRUE(bookmarkTable.entries[1].lost);
  EXPECT_TRUE(bookmarkTable.entries[1].valid);
  EXPECT_EQ(bookmarkTable.entries[2].spotline, lineOf("a-20"));
  EXPECT_STREQ(errorDetailAt(errorDetailCount() - 1), "bookmark failed to load:\n\"gone\"\na.txt");
}

// The record of a reloaded text, in a buffer the text takes over.
char* reloadedRecord(const std::string& name, const std::vector<std::string>& lines, int64_t* size) {
  std::string text = ":file:\n" + name + "\n";
  for (const std::string& line : lines) text += line + "\n";
  text += "\n";
  char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *size = static_cast<int64_t>(text.size());
  return buffer;
}

TEST_F(BookmarkFile, ReloadKeepsBookmarksOnTheirContent) {
  load({{"C:\\w\\a.txt", numbered("a", 50)}, {"C:\\w\\sub\\b.txt", numbered("b", 50)}});
  addPlace(lineOf("b-30"), "b-30");
  addPlace(lineOf("a-10"), "gone");
  view->detachBookmarks();
  std::vector<std::string> b = numbered("new", 100);
  for (const std::string& line : numbered("b", 50)) b.push_back(line);
  std::vector<std::string> a = numbered("a", 50);
  a[10] = "replaced";
  int64_t size = 0;
  char* record = reloadedRecord("C:\\w\\sub\\b.txt", b, &size);
  ASSERT_EQ(store.blockAt(2)->adoptSnapText("C:\\w\\sub\\b.txt", record, size, size), 0);
  record = reloadedRecord("C:\\w\\a.txt", a, &size);
  ASSERT_EQ(store.blockAt(1)->adoptSnapText("C:\\w\\a.txt", record, size, size), 0);
  view->reattachBookmarks(true);
  ASSERT_EQ(store.check(), 0);
  EXPECT_EQ(bookmarkTable.entries[0].spotline, lineOf("b-30"));
  EXPECT_FALSE(bookmarkTable.entries[0].lost);
  EXPECT_TRUE(bookmarkTable.entries[1].valid);
  EXPECT_TRUE(bookmarkTable.entries[1].lost);
}

TEST_F(BookmarkFile, AskModeAsksOnlyAboveTheThreshold) {
  load({{"C:\\w\\a.txt", numbered("a", 50)}, {"C:\\w\\b.txt", numbered("b", 50)}});
  struct Case {
    const char* name;
    int32_t threshold;
    int answer;
    bool asked;
    int modeAfter;
  } cases[] = {
      {"small store: no question", 100000, IDNO, false, 1},
      {"large store, refused", 10, IDNO, true, 0},
      {"large store, allowed", 10, IDYES, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.farBookSearchMode = 1;
    config.farBookSearchThreshold = c.threshold;
    messageBoxSettings.answer = c.answer;
    int asked = messageBoxSettings.boxesAsked;
    ViewState e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    std::strcpy(e.clipText, "b-7");  // found in the other text only
    EXPECT_EQ(view->relocateBookmark(&e, 5, "a.txt") == 0, c.answer == IDYES || !c.asked);
    EXPECT_EQ(messageBoxSettings.boxesAsked != asked, c.asked);
    EXPECT_EQ(config.farBookSearchMode, c.modeAfter);
  }
  config.farBookSearchThreshold = 100000;
  config.farBookSearchMode = 2;
}

TEST_F(BookmarkFile, TextNamesMatchByTheirTails) {
  struct Case {
    const char* name;
    const char* stored;
    bool found;
  } cases[] = {
      {"tail after a backslash", "sub\\a.txt", true},
      {"equal ignoring case and blanks", " c:\\work\\SUB\\a.txt ", true},
      {"tail after another character", "\\sub\\a.txt", false},
      {"longer stored name", "x:\\other\\C:\\work\\sub\\a.txt", true},
      {"different file", "xa.txt", false},
  };
  load({{"C:\\work\\sub\\a.txt", numbered("a", 20)}, {"C:\\work\\c.txt", numbered("c", 20)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewState e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    std::strcpy(e.lineText, "a-4");
    int rc = view->relocateBookmark(&e, 6, c.stored);
    EXPECT_EQ(rc, c.found ? 0 : 64);
    // A text that is not there leaves the bookmark on the first line of the store.
    EXPECT_EQ(e.spotline, c.found ? lineOf("a-4") : 0);
  }
}

TEST_F(BookmarkFile, ReadjustChoosesTheNearerMatchAndTheOwnText) {
  struct Case {
    const char* name;
    std::vector<TestText> texts;
    const char* startLine;   // where the bookmark stands
    const char* expectText;  // the text of the line it ends on
    const char* expectName;
  } cases[] = {
      {"moved two lines down", {{"C:\\a.txt", {"x0", "x1", "keep", "x3", "x4", "x5", "x6", "x7"}}, {"C:\\b.txt", {"y"}}},
       "x0", "keep", "C:\\a.txt"},
      {"equal distance takes the lower", {{"C:\\a.txt", {"keep", "x1", "mid", "x3", "keep"}}, {"C:\\b.txt", {"y"}}},
       "mid", "keep", "C:\\a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.texts);
    ViewState e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    std::strcpy(e.lineText, "keep");
    e.spotline = lineOf(c.startLine);
    ASSERT_NE(e.textOfSpot(&store, false), nullptr);
    EXPECT_EQ(view->readjustBookmark("test", &e, true, true, false), 0);
    EXPECT_EQ(std::string(store.lineText(e.spotline)), std::string(c.expectText) + " ");
    if (std::string(c.name) == "equal distance takes the lower") {
      EXPECT_GT(e.spotline, lineOf("mid"));
    }
    ASSERT_NE(e.spottext, nullptr);
    EXPECT_STREQ(e.spottext->name, c.expectName);
  }
  // Within its text, a bookmark whose text is not known is not searched.
  ViewState e;
  std::memset(static_cast<void*>(&e), 0, sizeof e);
  std::strcpy(e.lineText, "keep");
  e.spotline = lineOf("x1");
  clearMessageLog();
  EXPECT_EQ(view->readjustBookmark("test", &e, true, true, false), 2048);
  EXPECT_STREQ(messageLogLine(0), "missing spot text");
  EXPECT_EQ(e.spotline, lineOf("x1"));
}

TEST_F(BookmarkFile, FailedWriteKeepsTheOldSetFile) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string base = std::string(folder) + "kv-bm-keep";
  (void)KNConfig::setBookmarkDir(base.c_str());
  load({{"C:\\d\\a.txt", numbered("a", 10)}, {"C:\\d\\b.txt", numbered("b", 10)}});
  addPlace(lineOf("a-3"), "one");
  ASSERT_EQ(view->saveBookmarkSet(1, 0, 1), 0);
  std::string name = bookmarkSetFileName(base.c_str(), 1);
  // The set file cannot be written: another program holds it open and shares it with nobody.
  HANDLE held = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  addPlace(lineOf("a-5"), "two");
  EXPECT_EQ(view->saveBookmarkSet(1, 0, 1), 9);
  EXPECT_EQ(bookmarkTable.changed, 1);
  CloseHandle(held);
  EXPECT_EQ(view->loadBookmarkSet(1, &view->state, nullptr, nullptr), 0);
  EXPECT_EQ(listedBookmarkCount(), 1);
  // Nothing is left beside it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((name + ".kvnew*").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  DeleteFileA(name.c_str());
  (void)KNConfig::setBookmarkDir("");
}

}  // namespace
