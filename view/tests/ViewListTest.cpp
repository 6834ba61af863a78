// view/tests/ViewListTest.cpp - neighbours, title prefixes and the operations on all views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "resources/CommandIds.h"
#include "view/BusyScope.h"
#include "editor/TextEditor.h"
#include "view/ClipWatcher.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "ViewTestViews.h"
#include "view/ViewToggles.h"

namespace {

using ViewList = ViewListFixture;

// lview and rview stop at the ends with null, while lviewOrLast and rviewOrFirst wrap: of three
// views, the left of view 0 is view 2 and the right of view 2 is view 0. Reaching an end is no
// fault, so the log must stay empty.
TEST_F(ViewList, NeighboursAtTheEnds) {
  makeViews(3);
  EXPECT_EQ(lview(&view(0)), nullptr);
  EXPECT_EQ(lview(&view(1)), &view(0));
  EXPECT_EQ(rview(&view(1)), &view(2));
  EXPECT_EQ(rview(&view(2)), nullptr);
  EXPECT_EQ(view(0).lviewOrLast(), &view(2));
  EXPECT_EQ(view(2).rviewOrFirst(), &view(0));
  EXPECT_EQ(view(1).partnerView(), &view(2));
  EXPECT_EQ(logLine(0), "");
}

// Wrapping would lead a single view back to itself. Even the wrapping forms return null here, so
// their callers must be ready for it.
TEST_F(ViewList, ASingleViewHasNoNeighbours) {
  makeViews(1);
  EXPECT_EQ(view(0).lviewOrLast(), nullptr);
  EXPECT_EQ(view(0).rviewOrFirst(), nullptr);
  EXPECT_EQ(view(0).partnerView(), nullptr);
}

// With the line match on, only its two views scroll together.
TEST_F(ViewList, PartnerFollowsTheLineMatchPair) {
  makeViews(3);
  // With the match off, the pair 0/1 is ignored: view 0 gets its right neighbour 1, and view 2
  // wraps to 0. With it on and the pair 1/2, view 1 gets 2 and view 2 gets 1, but view 0 stands
  // outside the pair and gets none.
  struct Case {
    bool on;
    int left, right;
    int asked;
    int partner;  // -1 none
  } cases[] = {
      {false, 0, 1, 0, 1}, {false, 0, 1, 2, 0},
      {true, 1, 2, 1, 2}, {true, 1, 2, 2, 1}, {true, 1, 2, 0, -1},
      {true, 0, 1, 0, 1}, {true, 0, 1, 1, 0}, {true, 0, 1, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on << " " << c.left << "/" << c.right << " asked " << c.asked);
    lineMatch.lineMatchOn = c.on;
    lineMatch.lineMatchLeft = c.left;
    lineMatch.lineMatchRight = c.right;
    EXPECT_EQ(view(c.asked).partnerView(), c.partner < 0 ? nullptr : &view(c.partner));
  }
  // The last case leaves the match on. A failed EXPECT does not leave the function, so this reset
  // is reached after a mismatch too.
  lineMatch.lineMatchOn = false;
  lineMatch.lineMatchLeft = 0;
  lineMatch.lineMatchRight = 1;
}

// A neighbour whose own index is wrong is still returned, and the log names the index found and
// the one expected: "5 0" for view 0 carrying index 5. A null entry, or an asked view whose index
// lies beyond the count, gives null.
TEST_F(ViewList, IndexFaultsAreLogged) {
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain function pointer, so the fixture has to
    // come in as a parameter.
    void (*prepare)(ViewListFixture&);
    bool left;       // ask lview, else rview
    int asked;       // view asked
    int expected;    // view returned, -1 none
    const char* log; // logged line
  } cases[] = {
      {"left of a wrong index", [](ViewListFixture& f) { f.view(0).index = 5; }, true, 1, 0,
       "[error] error: lview index error 5 0"},
      {"missing left entry", [](ViewListFixture&) { viewList[0] = nullptr; }, true, 1, -1,
       "[error] error: int. #21560623"},
      {"left beyond the count", [](ViewListFixture& f) { f.view(2).index = 7; }, true, 2, -1,
       "[error] error: int. #21560622"},
      {"right of a wrong index", [](ViewListFixture& f) { f.view(2).index = 9; }, false, 1, 2,
       "[error] error: rview index error 9 2"},
      {"missing right entry", [](ViewListFixture&) { viewList[2] = nullptr; }, false, 1, -1,
       "[error] error: int. #21560624"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    // Views are made anew in each round because prepare damages an index or a list entry, which
    // must not reach the next case.
    makeViews(3);
    c.prepare(*this);
    // Taken from the fixture's own views, not from viewList, where prepare may have set entries to
    // null; the View objects themselves live on.
    View* asked = views[c.asked].get();
    View* got = c.left ? lview(asked) : rview(asked);
    EXPECT_EQ(got, c.expected < 0 ? nullptr : views[c.expected].get());
    EXPECT_EQ(logLine(0), c.log);
  }
}

// Numbers count from 1: of two views, number 2 is the view at index 1, while 0 and 3 lie outside
// and give null.
TEST_F(ViewList, ViewByNumber) {
  makeViews(2);
  EXPECT_EQ(viewByNumber(0), nullptr);
  EXPECT_EQ(viewByNumber(1), &view(0));
  EXPECT_EQ(viewByNumber(2), &view(1));
  EXPECT_EQ(viewByNumber(3), nullptr);
}

TEST_F(ViewList, TitlePrefixes) {
  struct Case {
    const char* name;
    int views;
    bool stacked;
    // Entries past the number of views are null and are not read, as the loop below ends at
    // c.views. A single view has an empty prefix, not a null one.
    const char* prefixes[3];
  } cases[] = {
      {"three side by side", 3, false, {"< ", "| ", "> "}},
      {"three stacked", 3, true, {"/\\ ", "= ", "\\/ "}},
      {"two stacked", 2, true, {"/\\ ", "\\/ ", nullptr}},
      {"two side by side", 2, false, {"< ", "> ", nullptr}},
      {"one view", 1, false, {"", nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(c.views);
    masterFrame.stacked = c.stacked;
    for (int i = 0; i < c.views; ++i) EXPECT_STREQ(view(i).titlePrefix(), c.prefixes[i]);
  }
}

// The walk ends at the first null entry, so view 2 is not reached although it exists. The argument
// true skips the recomposing: after both calls view 0 has been recomposed once but repainted
// twice.
TEST_F(ViewList, RefreshAllViewsStopsAtAGap) {
  makeViews(3);
  viewList[1] = nullptr;
  refreshAllViews(false);
  EXPECT_EQ(view(0).recomposeCount, 1);
  EXPECT_EQ(view(0).repaintCount, 1);
  EXPECT_EQ(view(2).repaintCount, 0);
  refreshAllViews(true);
  EXPECT_EQ(view(0).recomposeCount, 1);
  EXPECT_EQ(view(0).repaintCount, 2);
}

// Different start sizes show that each view steps from its own value: 3 goes to 4, 4 to 8, and 8
// wraps round to 2.
TEST_F(ViewList, CommandsReachEveryView) {
  makeViews(3);
  int32_t sizes[] = {3, 4, 8};
  for (int i = 0; i < 3; ++i) view(i).state.tabSize = sizes[i];
  sendCommandToAllViews(CMD_STEP_TAB_SIZE, 0, 0);  // the small TAB size steps in each view
  EXPECT_EQ(view(0).state.tabSize, 4);
  EXPECT_EQ(view(1).state.tabSize, 8);
  EXPECT_EQ(view(2).state.tabSize, 2);
  EXPECT_STREQ(view(2).messageLine, "TAB size 2");
}

// A paused editor does not count as editing. One active editor is enough, here in view 1 while
// view 0 has none.
TEST_F(ViewList, AnyViewEditingLooksAtTheActiveEditors) {
  makeViews(2);
  EXPECT_FALSE(anyViewEditing());
  // Editors without a text, deleted with the view.
  view(1).editSession.setPaused(new TextEditor);
  EXPECT_FALSE(anyViewEditing());
  view(1).editSession.setActive(new TextEditor);
  EXPECT_TRUE(anyViewEditing());
}

TEST_F(ViewList, StopAllFileMonitorsStopsOnlyRunningOnes) {
  makeViews(2);
  view(0).startFileMonitor("c:\\log.txt", 100);
  // The second view gets a stop button area but no running monitor, so the button alone must not
  // make it count as monitoring.
  view(1).chrome.stopMonitorButton.set(5, 5, 10, 10);
  stopAllFileMonitors();
  EXPECT_FALSE(view(0).isMonitoring());
  // Only a view that was monitoring repaints.
  EXPECT_EQ(view(1).repaintCount, 0);
}

// Both calls leave no remembered mode behind: closeAllFilters(false) takes view 0 from 2 to 0, and
// reopenFilters(0) takes view 1 from 1 to 0.
TEST_F(ViewList, CloseAllFiltersRemembersOrForgets) {
  makeViews(2);
  view(0).rememberedFilterMode = 2;
  closeAllFilters(false);
  EXPECT_EQ(view(0).rememberedFilterMode, 0);
  view(1).rememberedFilterMode = 1;
  reopenFilters(0);
  EXPECT_EQ(view(1).rememberedFilterMode, 0);
}

TEST_F(ViewList, WorkDirChangeIsShownInEveryView) {
  makeViews(2);
  char original[MAX_PATH + 1];
  // An ASSERT, because the test must not move the working folder without knowing where to return
  // to.
  ASSERT_GT(GetCurrentDirectoryA(sizeof original, original), 0u);
  char temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);

  checkWorkDirChange();  // takes note of the current folder
  checkWorkDirChange();
  EXPECT_STREQ(view(0).messageLine, "");

  ASSERT_TRUE(SetCurrentDirectoryA(temp));
  char now[MAX_PATH + 1];
  // Read back instead of using temp: GetTempPathA ends its path with a backslash, which the
  // current folder normally lacks, so the texts would differ.
  GetCurrentDirectoryA(sizeof now, now);
  {
    BusyScope busy(1, &view(0), 3);  // its end checks the folder
  }
  std::string expected = std::string("workdir changed: ") + now;
  EXPECT_EQ(std::string(view(0).messageLine), expected);
  EXPECT_EQ(std::string(view(1).messageLine), expected);
  EXPECT_EQ(logLine(0), "[blue] " + expected);

  // The working folder belongs to the whole process. The check after the return also renews the
  // remembered folder, so a later check does not report this move.
  ASSERT_TRUE(SetCurrentDirectoryA(original));
  checkWorkDirChange();
}

// An operation inside another (an edit commit during a reload) must not end the outer one's
// busy mark when it ends.
TEST_F(ViewList, BusyScopeNestsAndRestoresTheOuterValues) {
  makeViews(2);
  {
    // The third argument is not kept as given: 3 shows up as busyFlag 1, and the 0 of the inner
    // scope as 0.
    BusyScope load(1, &view(0), 3);
    EXPECT_EQ(busyKind, 1);
    EXPECT_EQ(viewBusy.busyView, &view(0));
    EXPECT_EQ(viewBusy.busyFlag, 1);
    {
      BusyScope edit(2, &view(1), 0);
      EXPECT_EQ(busyKind, 2);
      EXPECT_EQ(viewBusy.busyView, &view(1));
      EXPECT_EQ(viewBusy.busyFlag, 0);
      EXPECT_EQ(viewBusy.busyDepth, 2);
    }
    // The end of the inner scope brings back the outer kind, view and flag instead of clearing
    // them; only the depth simply counts down, from 2 to 1.
    EXPECT_EQ(busyKind, 1);
    EXPECT_EQ(viewBusy.busyView, &view(0));
    EXPECT_EQ(viewBusy.busyFlag, 1);
    EXPECT_EQ(viewBusy.busyDepth, 1);
  }
  EXPECT_EQ(busyKind, 0);
  EXPECT_EQ(viewBusy.busyView, nullptr);
  EXPECT_EQ(viewBusy.busyFlag, 0);
  EXPECT_EQ(viewBusy.busyDepth, 0);
}

// Each missing precondition has its own error number, but the result is 9 in all three cases and
// clipViewerWindow stays null.
TEST_F(ViewList, ClipWatcherNeedsAFirstViewWindow) {
  struct Case {
    const char* name;
    int views;
    bool gap;
    const char* log;
  } cases[] = {
      {"no views", 0, false, "[error] error: int. #161291"},
      {"no first view", 2, true, "[error] error: int. #161292"},
      {"first view without window", 1, false, "[error] error: int. #161293"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    makeViews(c.views);
    // Only the entry is emptied after two views were made, which sets this case apart from having
    // no views at all.
    if (c.gap) viewList[0] = nullptr;
    EXPECT_EQ(installClipWatcher(), 9);
    EXPECT_EQ(logLine(0), c.log);
    EXPECT_EQ(clipViewerWindow, nullptr);
  }
}

}  // namespace
