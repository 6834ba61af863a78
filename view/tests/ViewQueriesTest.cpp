// view/tests/ViewQueriesTest.cpp - a view's masks parsed with its switches, errors in its
// message line, and the path selection.
#include <gtest/gtest.h>

#include <memory>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "textstore/CodePage.h"
#include "view/View.h"

namespace {

struct ViewQueriesTest : ::testing::Test {
  void SetUp() override {
    codePage.select(1252);
    clearMessageLog();
    view = std::make_unique<View>();
    view->allowOps = 1;
    view->searchSeq = 1;
  }
  void TearDown() override { engine.traceMode = false; }
  std::unique_ptr<View> view;
};

TEST_F(ViewQueriesTest, PrepareQueriesUsesTheViewSwitches) {
  copyString(view->state.findQuery.maskText, "Foo OR bar", SearchQuery::kMaskChars);
  copyString(view->state.pathMask, "SRC", ViewState::kPathMaskChars);
  engine.traceMode = true;
  view->prepareQueries(true);
  EXPECT_STREQ(messageLogLine(0), "[blue] using: AND \"foo\" OR \"bar\" ");
  EXPECT_EQ(view->state.findQuery.termCount, 2u);
  EXPECT_STREQ(view->pathQuery.terms[0], "src");
  // Case significant: the find terms keep their case, the path never does.
  view->state.findQuery.caseSensitive = 1;
  view->prepareQueries(false);
  EXPECT_STREQ(view->state.findQuery.terms[0], "Foo");
  EXPECT_STREQ(view->pathQuery.terms[0], "src");
  // Operators off: one term.
  view->allowOps = 0;
  view->prepareQueries(false);
  EXPECT_EQ(view->state.findQuery.termCount, 1u);
  // An empty path mask clears the path query.
  view->state.pathMask[0] = 0;
  view->prepareQueries(false);
  EXPECT_EQ(view->pathQuery.termCount, 0u);
}

TEST_F(ViewQueriesTest, SyntaxErrorsReachTheMessageLine) {
  copyString(view->state.findQuery.maskText, "NOT foo AND bar", SearchQuery::kMaskChars);
  view->prepareQueries(false);
  EXPECT_STREQ(view->messageLine, "AND after NOT is not allowed in search");
  EXPECT_STREQ(messageLogLine(0), "AND after NOT is not allowed in search");
  EXPECT_STREQ(messageLogLine(1), "[error] ignoring: \" AND bar\"");
  EXPECT_STREQ(messageLogLine(2), "[error] error: AND after NOT is not allowed in search");
  EXPECT_EQ(view->state.findQuery.termCount, 1u);
}

TEST_F(ViewQueriesTest, MatchLineAndPathSelection) {
  copyString(view->state.findQuery.maskText, "foo*bar", SearchQuery::kMaskChars);
  copyString(view->state.pathMask, "src AND test", ViewState::kPathMaskChars);
  view->prepareQueries(false);
  int32_t start = -1, length = -1;
  EXPECT_TRUE(view->matchLine("x foo y bar", 0, &view->state.findQuery, &view->foldTables[0], &start, &length, 0));
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 9);
  view->searchSeq = 0;
  EXPECT_TRUE(view->matchLine("bar foo", 0, &view->state.findQuery, &view->foldTables[0], nullptr, nullptr, 0));
  view->searchSeq = 1;
  EXPECT_FALSE(view->matchLine("bar foo", 0, &view->state.findQuery, &view->foldTables[0], nullptr, nullptr, 0));
  // The path mask selects only with path selection on.
  EXPECT_TRUE(view->pathSelects("C:\\docs\\a.txt"));
  view->pathSelection = 1;
  EXPECT_FALSE(view->pathSelects("C:\\docs\\a.txt"));
  EXPECT_TRUE(view->pathSelects("C:\\SRC\\a.cpp"));
  EXPECT_TRUE(view->pathSelects("C:\\x\\test.cpp"));
  // A broken term kind is shown in the message line.
  view->state.findQuery.kinds[0] = 7;
  EXPECT_FALSE(view->matchLine("foo bar", 0, &view->state.findQuery, &view->foldTables[0], nullptr, nullptr, 0));
  EXPECT_STREQ(view->messageLine, "int. error #950, 7 @0");
}

}  // namespace
