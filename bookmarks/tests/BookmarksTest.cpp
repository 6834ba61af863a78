// bookmarks/tests/BookmarksTest.cpp - set file names and the bookmarks-present test.
#include <gtest/gtest.h>

#include <cstring>

#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"

namespace {

// Two table-driven tests that need no view or text store. The first cuts the extension off a path
// inside the caller's buffer: ".knbm" goes, and a point with one digit goes only when ".knbm"
// follows it, so "marks.12.knbm" keeps ".12". The second sets the process-wide bookmarkTable
// directly before asking bookmarksPresent, so it has to put the table back.
TEST(BookmarkSets, StripBookmarkExtension) {
  struct Case {
    const char* name;
    const char* path;
    const char* base;
  } cases[] = {
      {"set file", "c:\\work\\zz-bookmarks.3.knbm", "c:\\work\\zz-bookmarks"},
      {"base file", "c:\\work\\zz-bookmarks.knbm", "c:\\work\\zz-bookmarks"},
      {"two digits stay", "marks.12.knbm", "marks.12"},
      {"point and letter stay", "marks.a.knbm", "marks.a"},
      {"other extension stays", "marks.3.txt", "marks.3.txt"},
      {"digit suffix without .knbm stays", "marks.3", "marks.3"},
      {"only the extension", ".knbm", ""},
      {"point and digit alone", ".1.knbm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cut is made in place, so the literal is first copied into a writable buffer.
    char path[300];
    std::strcpy(path, c.path);
    stripBookmarkExtension(path);
    EXPECT_STREQ(path, c.base);
  }
}

TEST(BookmarkTable, BookmarksPresent) {
  struct Case {
    const char* name;
    int openSet;
    bool firstInUse;
    bool changed;
    bool present;
    bool presentAndChanged;
  } cases[] = {
      {"no set open", -1, true, true, false, false},
      {"set open, empty list", 2, false, true, false, false},
      {"set open with bookmarks", 2, true, false, true, false},
      {"changed set", 9, true, true, true, true},
      {"set number out of range", 10, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set numbers -1 and 10 must give false even though the first entry is in use and the changed
    // flag is set; 9 is still accepted.
    bookmarkTable.openSet = c.openSet;
    bookmarkTable.entries[0].valid = c.firstInUse;
    bookmarkTable.changed = c.changed;
    EXPECT_EQ(bookmarksPresent(nullptr, false), c.present);
    EXPECT_EQ(bookmarksPresent(nullptr, true), c.presentAndChanged);
  }
  // The table outlives the test, so it is left with no open set.
  bookmarkTable.openSet = -1;
  bookmarkTable.entries[0].valid = 0;
  bookmarkTable.changed = 0;
}

}  // namespace
