// bookmarks/ViewBookmarks.cpp - the bookmark and history operations of a view.
#include "view/View.h"

// Least forms until bookmark files and relocation exist: no set is opened or written, places
// are neither kept nor restored, no bookmark moves and nothing is imported.

int View::openBookmarkSet(int32_t setNumber) {
  (void)setNumber;
  return 1;
}

int View::saveBookmarkSet(int32_t setNumber, int traceNumber, int flag) {
  (void)setNumber;
  (void)traceNumber;
  (void)flag;
  return 1;
}

int View::saveBookmarksNow() { return 1; }

void View::keepBookmarkSpot(ViewState* bookmark, int entryIndex) {
  (void)bookmark;
  (void)entryIndex;
}

void View::restoreBookmarkSpot(ViewState* bookmark, int entryIndex, int flag) {
  (void)bookmark;
  (void)entryIndex;
  (void)flag;
}

void View::rememberSpot(ViewState* target) { (void)target; }

void View::restoreSpot(ViewState* target) { (void)target; }

void View::setMaskOrigin(int32_t origin) { maskOriginKind = origin; }

int32_t View::maskOrigin() const { return maskOriginKind; }

void View::moveBookmark(char direction, bool selectOnly) {
  (void)direction;
  (void)selectOnly;
}

