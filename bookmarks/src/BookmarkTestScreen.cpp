// bookmarks/BookmarkTestScreen.cpp - the bookmark lines of the test screen file.
#include "bookmarks/BookmarkTestScreen.h"

#include "bookmarks/BookmarkTable.h"
#include "view/View.h"

// Writes tab-separated lines to the file: the open set, one line per listed bookmark with its
// index, title and a mark when lost, then the view's top line and mask text. Table and view state
// are only read.
void writeBookmarkScreenLines(FILE* file, View* view) {
  std::fprintf(file, "bmset\t%d\n", static_cast<int>(bookmarkTable.openSet));
  int skip = view->bookmarkNameSkip();
  int listed = listedBookmarkCount();
  for (int i = 0; i < listed; ++i) {
    const ViewState& e = bookmarkTable.entries[i];
    std::fprintf(file, "bookmark\t%d\t%s%s\n", i, view->bookmarkTitle(&e, skip), e.lost ? " (lost)" : "");
  }
  std::fprintf(file, "place\t%d\t%s\n", static_cast<int>(view->state.topline), view->state.findQuery.maskText);
}
