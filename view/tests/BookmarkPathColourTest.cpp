// view/tests/BookmarkPathColourTest.cpp - a side bookmark whose spot lies in a text named by the
// path mask is drawn in the path colours; a path mask of two characters or less marks nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "PaintTestSupport.h"

#include "SearchTestSupport.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "config/KNConfig.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "../src/ViewPaintChrome.h"

namespace {

// Paints the bookmark panel with a single bookmark, once for each path mask, and reads back one
// background pixel of its row. The bookmark's line lies in the first of two loaded texts, so the
// mask decides between the marked and the plain colour. The font, the bookmark table and the
// bookmark path are global and are put back at the end.
class BookmarkPathColour : public SearchViewFixture {};

TEST_F(BookmarkPathColour, OnlyAPathMaskOfThreeCharactersMarks) {
  load({{"Z:\\notes\\alpha.txt", {"first line", "second line"}},
        {"Z:\\notes\\beta.txt", {"third line"}}});
  View& v = freshView();
  v.setStoreInfo(true, false);
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  sizeLikeAWindow(v);
  v.bookFontMetrics[0].height = 14;
  fontSet.smallfont =
      CreateFontA(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, 0, "Arial");
  clearBookmarkEntries();
  bookmarkTable.openSet = 1;
  bookmarkTable.selected = -1;
  bookmarkTable.lastClicked = -1;
  bookmarkTable.entries[0].valid = 1;
  std::strcpy(bookmarkTable.entries[0].clipText, "a spot in alpha");
  // Ties the bookmark to a line of block 1; the mask "beta" names the other text and must leave
  // the row white.
  bookmarkTable.entries[0].spotline = store.blockAt(1)->firstLine + 2;
  struct Case {
    const char* pathMask;
    COLORREF back;
  } cases[] = {
      {"alpha", RGB(0xF5, 0xF5, 0xF5)},
      {"alp", RGB(0xF5, 0xF5, 0xF5)},
      {"al", RGB(0xFF, 0xFF, 0xFF)},
      {"beta", RGB(0xFF, 0xFF, 0xFF)},
  };
  PixelCanvas canvas(1000, 700);
  HDC dc = canvas.dc();
  int bx = 1000 - 78;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pathMask);
    copyString(v.state.pathMask, c.pathMask, sizeof v.state.pathMask);
    // The changed mask takes effect through the prepared queries, so this has to come before
    // painting.
    v.prepareQueries(false);
    RECT all = {0, 0, 1000, 700};
    // Grey equals neither expected colour, so a row that was not painted fails the check.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    v.resetButtonRects();
    v.bookmarkSession.paintPanel(v, dc, 1000, 700);
    GdiFlush();
    ASSERT_GT(v.bookmarkSession.bar().rowHeight, 0);
    EXPECT_EQ(GetPixel(dc, bx - 80, v.bookmarkSession.bar().top + 2), c.back);
  }
  DeleteObject(fontSet.smallfont);
  fontSet.smallfont = nullptr;
  clearBookmarkEntries();
  bookmarkTable.openSet = 0;
  (void)KNConfig::setString(ConfId::kBookmarkDir, savedPath.c_str());
}

}  // namespace
