// search/tests/ViewStateTest.cpp - the mask tests and the position copy of a view state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../../textstore/tests/StoreTestSupport.h"
#include "base/MessageLog.h"
#include "search/ViewState.h"
#include "textstore/CodePage.h"

namespace {

// hasMasks and hasActiveSearch are checked side by side because contextOff separates them: with
// "foo", "src" and contextOff 1 the masks are still reported, but no active search. While
// contextOff is 0, either mask alone is enough for both.
TEST(ViewState, MaskTests) {
  struct Case {
    const char* name;
    const char* find;
    const char* path;
    uint8_t contextOff;
    bool masks;
    bool active;
  } cases[] = {
      {"no masks", "", "", 0, false, false},
      {"find mask only", "foo", "", 0, true, true},
      {"path mask only", "", "src", 0, true, true},
      {"context off keeps the masks but no search", "foo", "src", 1, true, false},
      {"context off without masks", "", "", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_unique<ViewState>();
    // strcpy checks no length, so the text of a new row must fit its field together with the
    // closing NUL.
    std::strcpy(state->findQuery.maskText, c.find);
    std::strcpy(state->pathMask, c.path);
    state->contextOff = c.contextOff;
    EXPECT_EQ(state->hasMasks(), c.masks);
    EXPECT_EQ(state->hasActiveSearch(), c.active);
  }
}

TEST(ViewState, CopyLocationTakesThePlaceButNotTheMasks) {
  auto from = std::make_unique<ViewState>();
  auto to = std::make_unique<ViewState>();
  std::strcpy(from->clipText, "title");
  std::strcpy(from->findQuery.maskText, "from mask");
  std::strcpy(from->pathMask, "from path");
  from->tabSize = 8;
  from->horizontalOffset = 12;
  from->resultFocus = 2;
  from->focusRows = 7;
  from->topline = 100;
  from->spotline = 120;
  from->valid = 1;
  // Set so that the 0 expected in the target proves that the count was not copied.
  from->hitCount = 55;
  std::strcpy(to->findQuery.maskText, "own mask");
  std::strcpy(to->pathMask, "own path");

  to->copyLocation(*from);

  EXPECT_STREQ(to->clipText, "title");
  EXPECT_EQ(to->tabSize, 8);
  EXPECT_EQ(to->horizontalOffset, 12);
  EXPECT_EQ(to->resultFocus, 2);
  EXPECT_EQ(to->focusRows, 7);
  EXPECT_EQ(to->topline, 100);
  EXPECT_EQ(to->spotline, 120);
  EXPECT_EQ(to->valid, 1);
  // The test sets no resultLine in the source: copyLocation derives it from the spotline, here
  // 120.
  EXPECT_EQ(to->resultLine, 120u);
  EXPECT_STREQ(to->findQuery.maskText, "own mask");
  EXPECT_STREQ(to->pathMask, "own path");
  EXPECT_EQ(to->hitCount, 0u);
}

TEST(ViewState, CopyLocationOfANegativeSpotLineGivesNoResultLine) {
  auto from = std::make_unique<ViewState>();
  auto to = std::make_unique<ViewState>();
  from->spotline = -1;
  // With 9 as the start value, the 0 below must have been written by copyLocation.
  to->resultLine = 9;
  to->copyLocation(*from);
  EXPECT_EQ(to->resultLine, 0u);
}

TEST(ViewState, TextOfSpotLooksTheLineUpAndCachesIt) {
  codePage.select(1252);
  TextStore store;
  // Lines 0 header; 1 ":file:", 2 "a.txt", 3 "one", 4 blank; 5 ":file:", 6 "b.txt", 7 "two", 8 blank.
  ASSERT_EQ(feedLines(store, ":snapfile zmt,1.0.7\n:file:\na.txt\none\n\n:file:\nb.txt\ntwo\n\n"), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  TextBlock* first = store.blockAt(1);
  TextBlock* second = store.blockAt(2);
  ASSERT_NE(first, second);
  struct Case {
    const char* name;
    int32_t spotline;
    TextBlock* cached;
    bool useCache;
    TextBlock* expected;
  } cases[] = {
      {"a line of the first text", 3, nullptr, true, first},
      {"a line of the second text", 7, nullptr, false, second},
      {"the cache answers when allowed", 3, second, true, second},
      {"without the cache the store answers", 3, second, false, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_unique<ViewState>();
    state->spotline = c.spotline;
    state->spottext = c.cached;
    EXPECT_EQ(state->textOfSpot(&store, c.useCache), c.expected);
    // The field is refreshed with useCache false too: the last row starts with second and ends
    // with first.
    EXPECT_EQ(state->spottext, c.expected) << "the answer is cached";
  }
  clearMessageLog();
  auto state = std::make_unique<ViewState>();
  state->spotline = 500;
  EXPECT_EQ(state->textOfSpot(&store, true), nullptr);
  EXPECT_STREQ(messageLogLine(0), "[error] error: fatal: missing text struct for line 500");
  EXPECT_EQ(state->textOfSpot(nullptr, false), nullptr);
}
}  // namespace
