// view/tests/HitNavigationTest.cpp - stepping from hit to hit and from file to file through the
// texts of the path selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "config/ConfIds.h"
#include "editor/TextEditor.h"

namespace {

// Lines: 0 header; text k (1..4) from 1 + 7 (k - 1): prefix line, name line, four content
// lines, the empty record end. Hits of "hit": 3, 5, 11, 17, 27.
const std::vector<TestText> kFourTexts = {
    {"src/a.c", {"x hit", "y", "hit again", "z"}},
    {"src/b.c", {"none", "hit", "none", "none"}},
    {"doc/c.txt", {"hit", "none", "none", "none"}},
    {"src/d.c", {"none", "none", "none", "hit"}},
};

// Steps through a store of four small texts and checks the result line, the top line and the
// message after each move. Every text takes seven lines, so with the header line there are 1 + 4 *
// 7 = 29, and the expected numbers in all the tables rest on that layout. navigatingView prepares
// a view with a find mask and a path mask; walk repeats an operation and writes its way down as a
// string.
struct HitNavigation : SearchViewFixture {
  void SetUp() override {
    SearchViewFixture::SetUp();
    load(kFourTexts);
    // Stops the test at once if the layout differs, since all the line numbers below would then be
    // off.
    ASSERT_EQ(store.lineCount(), 29);
  }
  View& navigatingView(const char* mask, const char* pathMask) {
    View& v = freshView();
    setFindMask(v, mask);
    std::strcpy(v.state.pathMask, pathMask);
    // The mask text alone does not restrict anything: the selection is a flag of its own, set only
    // for a non-empty mask.
    v.pathSelection = pathMask[0] != 0;
    v.allowOps = 1;
    // More rows than the store has lines keeps every result line visible, so a step starts from it
    // and not from the edge of the view. Cases about that edge set their own rows.
    v.rows = 100;
    return v;
  }
  // Runs the operation until the watched line stays: the lines it reached, then the message.
  static std::string walk(View& v, void (View::*operation)(), bool watchTop) {
    std::string out;
    // Ten rounds are more than any expected run needs and keep a step that never comes to rest
    // from looping forever.
    for (int i = 0; i < 10; ++i) {
      // 64 bits hold both the signed top line and the unsigned result line.
      int64_t before = watchTop ? v.state.topline : v.state.resultLine;
      // Cleared before each step, so the message returned is that of the last step, the one that
      // did not move.
      v.messageLine[0] = 0;
      (v.*operation)();
      int64_t after = watchTop ? v.state.topline : v.state.resultLine;
      if (after == before) break;
      out += std::to_string(after) + " ";
    }
    return out + "| " + v.messageLine;
  }
  static std::string steps(View& v, void (View::*step)()) { return walk(v, step, false); }
  static std::string tops(View& v, void (View::*move)()) { return walk(v, move, true); }
};

// Both paths and both directions; the backward runs start on the last line.
TEST_F(HitNavigation, StepsThroughTheSelectedTexts) {
  struct Case {
    const char* name;
    const char* pathMask;
    bool assist;
    const char* forward;
    const char* backward;
  } cases[] = {
      {"all texts", "", false, "3 5 11 17 27 | no further hits.", "27 17 11 5 3 | no previous hits."},
      {"path selection skips doc", "src", false, "3 5 11 27 | no further hits.",
       "27 11 5 3 | no previous hits."},
      {"texts 2 and 4", "b.c AND d.c", false, "11 27 | no further hits.", "27 11 | no previous hits."},
      {"assistance names the path selection", "b.c AND d.c", true,
       "11 27 | no further hits within path selection.",
       "27 11 | no previous hits within path selection."},
      {"assistance without path mask", "", true, "3 5 11 17 27 | no further hits.",
       "27 17 11 5 3 | no previous hits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    View& forward = navigatingView("hit", c.pathMask);
    EXPECT_EQ(steps(forward, &View::nextResult), c.forward);
    View& backward = navigatingView("hit", c.pathMask);
    backward.state.resultLine = 28;
    EXPECT_EQ(steps(backward, &View::previousResult), c.backward);
  }
  // The configuration is shared with tests that do not set assistance themselves, so it is
  // switched off again.
  KNConfig::setInt(ConfId::kAssist, 0);
  EXPECT_EQ(logCount("gnm:") + logCount("gpm:"), 0);
}

TEST_F(HitNavigation, NextHitCases) {
  // A start of -1 means the line after the result line; any other start is itself searched, so 11
  // finds the hit on 11 while 12 goes on to 17. The top line is put 3 above the hit, but not below
  // 0: 17 gives 14 and 2 gives 0. When nothing is found the result is 1 and both lines stay. For
  // the mask "c", skipping headers leaves nothing, as no content line has that letter.
  struct Case {
    const char* name;
    const char* mask;
    const char* pathMask;
    uint32_t resultLine;
    int32_t topline;
    int32_t rows;
    int64_t start;
    bool skipHeaders;
    int result;
    uint32_t resultAfter;
    int32_t topAfter;
  } cases[] = {
      {"from the result line", "hit", "", 5, 0, 100, -1, false, 0, 11, 8},
      {"from a start line", "hit", "", 5, 0, 100, 12, false, 0, 17, 14},
      {"a hit on the start line itself", "hit", "", 5, 0, 100, 11, false, 0, 11, 8},
      {"an early hit keeps top line 0", "hit", "", 0, 0, 100, -1, false, 0, 3, 0},
      {"from the last line: no wrap", "hit", "", 28, 0, 100, -1, false, 1, 28, 0},
      {"past the last line", "hit", "", 28, 0, 100, 40, false, 1, 28, 0},
      {"name lines are hits", "c", "", 0, 0, 100, 1, false, 0, 2, 0},
      {"skipping headers leaves only content", "c", "", 0, 0, 100, 1, true, 1, 0, 0},
      {"prefix lines are hits", "file", "", 3, 0, 100, -1, false, 0, 8, 5},
      {"skipping headers passes prefix lines", "file", "", 3, 0, 100, -1, true, 1, 3, 0},
      {"a result line above the view is pulled down", "hit", "", 3, 10, 5, -1, false, 0, 11, 8},
      {"a result line below the view is pulled up", "hit", "", 27, 0, 10, -1, false, 0, 11, 8},
      {"a result line inside an excluded text", "hit", "b.c AND d.c", 16, 0, 100, -1, false, 0, 27, 24},
      {"no hit in the excluded text's rest", "hit", "src", 15, 0, 100, -1, false, 0, 27, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = navigatingView(c.mask, c.pathMask);
    v.state.resultLine = c.resultLine;
    v.state.topline = c.topline;
    // Rows and top line matter for a result line out of view. With 3 above a view that starts at
    // 10, the search goes on from the view and finds 11, not 5; with 27 below a view of 10 rows it
    // finds 11 instead of ending.
    v.rows = c.rows;
    EXPECT_EQ(v.nextHit(c.start, c.skipHeaders), c.result);
    EXPECT_EQ(v.state.resultLine, c.resultAfter);
    EXPECT_EQ(v.state.topline, c.topAfter);
    EXPECT_STREQ(v.messageLine, c.result == 1 ? "no further hits." : "");
  }
  EXPECT_EQ(logCount("gnm:"), 0);
}

TEST_F(HitNavigation, PreviousHitCases) {
  struct Case {
    const char* name;
    const char* pathMask;
    uint32_t resultLine;
    int32_t topline;
    int32_t focusRows;
    uint32_t resultAfter;
    const char* message;
  } cases[] = {
      {"from the result line", "", 17, 0, 3, 11, ""},
      {"no result line: from the focus line", "", 0, 10, 3, 11, ""},
      {"before the first line", "", 0, 0, 0, 0, "no previous hits."},
      {"within the header block", "", 1, 0, 3, 1, "no previous hits."},
      {"from inside an excluded text", "src", 19, 0, 3, 11, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = navigatingView("hit", c.pathMask);
    v.state.resultLine = c.resultLine;
    v.state.topline = c.topline;
    v.state.focusRows = c.focusRows;
    v.previousHit();
    EXPECT_EQ(v.state.resultLine, c.resultAfter);
    EXPECT_STREQ(v.messageLine, c.message);
  }
  EXPECT_EQ(logCount("gpm:"), 0);
}

TEST_F(HitNavigation, FileSteps) {
  struct Case {
    const char* name;
    void (View::*move)();
    const char* pathMask;
    bool assist;
    int32_t topline;
    int32_t rows;
    const char* expected;
  } cases[] = {
      {"next file", &View::toNextFile, "", false, 0, 100, "6 13 20 | no further selected file"},
      {"next file in the path selection", &View::toNextFile, "b.c AND d.c", false, 0, 100,
       "6 20 | no further selected file"},
      {"next file, assistance", &View::toNextFile, "b.c AND d.c", true, 0, 100,
       "6 20 | no further file within path selection"},
      {"next file at the end", &View::toNextFile, "", false, 27, 100, "| no further file"},
      {"previous file", &View::toPreviousFile, "", false, 20, 100, "13 6 1 | "},
      {"previous file in the path selection", &View::toPreviousFile, "b.c AND d.c", false, 27, 100,
       "20 6 | no previous selected file"},
      {"previous file, assistance", &View::toPreviousFile, "b.c AND d.c", true, 6, 100,
       "| no previous file within path selection"},
      {"file end", &View::toFileEnd, "", false, 0, 10, "3 10 17 24 | no further file"},
      {"file end in the path selection", &View::toFileEnd, "b.c AND d.c", false, 0, 10,
       "3 10 24 | no further file"},
      {"file end without a further selected file", &View::toFileEnd, "a.c", false, 3, 10,
       "| no further selected file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    View& v = navigatingView("hit", c.pathMask);
    v.state.topline = c.topline;
    v.rows = c.rows;
    EXPECT_EQ(tops(v, c.move), c.expected);
  }
  KNConfig::setInt(ConfId::kAssist, 0);
}

TEST_F(HitNavigation, VisibleLineRange) {
  // The last line is topline + rows, held at the last line of the store: 25 + 10 is cut to 28.
  // Without a store last is 0, below first, so a loop from first to last does nothing.
  struct Case {
    const char* name;
    bool withStore;
    int32_t topline;
    int32_t rows;
    int64_t first;
    int64_t last;
  } cases[] = {
      {"inside", true, 0, 10, 0, 10},
      {"at the end", true, 25, 10, 25, 28},
      {"no lines", false, 5, 10, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    if (!c.withStore) v.store = nullptr;
    v.state.topline = c.topline;
    v.rows = c.rows;
    int64_t first = -1;
    int64_t last = -1;
    v.visibleLineRange(&first, &last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST_F(HitNavigation, ResultStepsWithoutAMaskOrWhileEditing) {
  static TextEditor editorStandIn;  // an editor without a text
  struct Case {
    const char* name;
    bool editing;
    bool assist;
    bool forward;
    const char* message;
    const char* log;       // newest log line (the editor has no own find text yet: the mask)
  } cases[] = {
      {"empty mask, assistance", false, true, true, "no next result. please type a word to search.",
       "no next result. please type a word to search."},
      {"empty mask, assistance, backwards", false, true, false,
       "no previous result. please type a word to search.",
       "no previous result. please type a word to search."},
      {"empty mask without assistance", false, false, true, "", ""},
      {"editing steps the editor", true, false, true, "", "[blue] skip to next "},
      {"editing steps the editor back", true, false, false, "", "[blue] skip to prev "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    KNConfig::setInt(ConfId::kAssist, c.assist);
    View& v = navigatingView("", "");
    v.state.resultLine = 5;
    // With an editor active the step goes to the editor and the view's own result line must stay
    // at 5. The mask is empty here too, yet no request to type a word appears.
    if (c.editing) v.editSession.setActive(&editorStandIn);
    if (c.forward)
      v.nextResult();
    else
      v.previousResult();
    EXPECT_STREQ(v.messageLine, c.message);
    EXPECT_EQ(logLine(0), c.log);
    EXPECT_EQ(v.state.resultLine, 5u);
    v.editSession.setActive(nullptr);
  }
  KNConfig::setInt(ConfId::kAssist, 0);
}

}  // namespace
