// search/tests/FilterRowLineTest.cpp - the global line behind a row of a filtered view.
#include <gtest/gtest.h>

#include <string>

#include "../../textstore/tests/StoreTestSupport.h"
#include "search/FilterView.h"
#include "textstore/CodePage.h"

namespace {

// Names on the prefix line: lines 0 header; 1 "#x.cpp", 2 "foo one", 3 blank; 4 "#y.txt",
// 5 "bar", 6 "foo two", 7 blank.
constexpr const char* kNamesOnPrefix =
    ":snapfile zmt,1.0.7,prefix=#\n#x.cpp\nfoo one\n\n#y.txt\nbar\nfoo two\n\n";

TEST(FilterView, GlobalLineOfRow) {
  codePage.select(1252);
  TextStore store;
  ASSERT_EQ(feedLines(store, kNamesOnPrefix), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  ASSERT_GT(store.prefixChars(), 0);
  struct Case {
    const char* name;
    const char* row;
    bool namesOnPrefix;
    int32_t line;
  } cases[] = {
      {"start of a line", store.lineText(6), false, 6},
      {"start of the header line", store.lineText(0), false, 0},
      {"inside a line", store.lineText(6) + 1, false, -1},
      {"a name behind its prefix", store.lineText(4) + store.prefixChars(), true, 4},
      {"a name behind its prefix, names elsewhere", store.lineText(4) + store.prefixChars(), false,
       -1},
      {"a fixed row", FilterView::kSeparatorRow, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FilterView::globalLineOfRow(store, c.row, c.namesOnPrefix), c.line);
  }
}

}  // namespace
