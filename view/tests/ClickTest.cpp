// view/tests/ClickTest.cpp - the button messages of a window-less view: the program's own click
// and double-click detection, clicks on filtered rows, masks and the scrollbar, the drags that
// select, surf and move the thumb, and mouse input while a load holds the store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "SearchTestSupport.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/ConfIds.h"
#include "controls/ChromeOverlays.h"
#include "controls/Clipboard.h"
#include "controls/HoverBar.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/ViewFilter.h"
#include "view/ViewToggles.h"
#include "SystemClipboard.h"

namespace {

class Clicks : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    resetInputState();
    clip.reset();
    TestText text{"long.txt", {}};
    for (int i = 0; i < 300; ++i) text.lines.push_back(i % 7 == 3 ? "a hello line" : "plain text");
    load({text});
    fresh();
  }
  void TearDown() override {
    KNConfig::setInt(ConfId::kScrollAll, 0);
    clip.reset();
    resetInputState();
    SearchViewFixture::TearDown();
  }
  View& fresh() {
    View& v = freshView();
    v.lineHeight = 16;
    v.charWidth = 8;
    v.textLeft = 10;
    v.textTop = 8;
    v.clientWidth = 800;
    v.clientHeight = 8 + 16 * 20;
    v.rows = 20;
    v.active = 1;
    return v;
  }
  // Client pixels of the middle of a cell.
  static LPARAM at(const View& v, int row, int column) {
    return MAKELPARAM(v.textLeft + column * v.charWidth + 3, v.textTop + row * v.lineHeight + 5);
  }
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
    return view(0).onMessage(nullptr, message, wParam, lParam);
  }
  // A press and a release at the tick and the tick + 50.
  void clickAt(LPARAM where, int64_t tick, WPARAM keys = 0) {
    ScriptedClock::set(tick);
    send(WM_LBUTTONDOWN, MK_LBUTTON | keys, where);
    ScriptedClock::set(tick + 50);
    send(WM_LBUTTONUP, keys, where);
  }
};

TEST_F(Clicks, AClickOnAFilteredRowOpensItsLine) {
  View& v = view(0);
  copyString(v.state.findQuery.maskText, "hello", SearchQuery::kMaskChars);
  ASSERT_EQ(v.openFilter(1, true), 0);
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  ASSERT_GT(v.lineCount(0), 3);
  v.recompose(0);
  int row = 0;
  while (row < v.rows - 2 &&
         (!v.isTextRow(row, false) ||
          std::string(v.lineText(v.state.topline + row, 0)).find("hello") == std::string::npos))
    ++row;
  ASSERT_LT(row, v.rows - 2);
  std::string rowText = v.lineText(v.state.topline + row, 0);
  clickAt(at(v, row, 2), 100000);
  EXPECT_EQ(v.filterMode(false), 0);
  ASSERT_GE(v.markedLine, 0);
  EXPECT_NE(std::string(v.lineText(v.markedLine, 0)).find("hello"), std::string::npos);
  EXPECT_NE(rowText.find("hello"), std::string::npos);
}

TEST_F(Clicks, DoubleClickNeedsTheSecondReleaseWithin250Ms) {
  struct Case {
    const char* name;
    int64_t gap;     // from the first release to the second
    int32_t moveBy;  // pixels between the clicks
    bool doubled;
  } cases[] = {
      {"240 ms apart is a double click", 240, 0, true},
      {"260 ms apart are two clicks", 260, 0, false},
      {"3 pixels apart still doubles", 200, 3, true},
      {"4 pixels apart are two clicks", 200, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    // A double click on the find mask's text flips the mask insert mode.
    copyString(v.state.findQuery.maskText, "hello", SearchQuery::kMaskChars);
    int maskRow = v.rows - 2;
    LPARAM first = MAKELPARAM(10 + 8 * 8 + 2, 8 + 16 * maskRow + 8);
    LPARAM second = MAKELPARAM(10 + 8 * 8 + 2 + c.moveBy, 8 + 16 * maskRow + 8);
    clickAt(first, 100000);
    ScriptedClock::set(100050 + c.gap - 50);
    send(WM_LBUTTONDOWN, MK_LBUTTON, second);
    ScriptedClock::set(100050 + c.gap);
    send(WM_LBUTTONUP, 0, second);
    EXPECT_EQ(v.press.maskInsertMode != 0, c.doubled);
  }
}

TEST_F(Clicks, MaskRowClicks) {
  View& v = view(0);
  copyString(v.state.findQuery.maskText, "alpha", SearchQuery::kMaskChars);
  copyString(v.state.pathMask, "*.txt", sizeof v.state.pathMask);
  // Ctrl+click on the find mask row copies the find mask.
  clickAt(MAKELPARAM(10 + 8 * 9, 8 + 16 * (v.rows - 2) + 8), 100000, MK_CONTROL);
  EXPECT_EQ(systemClipboardText(), "alpha");
  // A click in the text of the find mask puts the cursor there and gives it the focus.
  v.state.maskFocus = 1;
  clickAt(MAKELPARAM(10 + 8 * 9 + 2, 8 + 16 * (v.rows - 2) + 8), 200000);
  EXPECT_EQ(v.state.maskFocus, 0);
  EXPECT_EQ(v.state.findCursor, 2);
  // Columns 3..5 of the path mask row clear the path mask.
  clickAt(MAKELPARAM(10 + 8 * 4 + 2, 8 + 16 * (v.rows - 1) + 8), 300000);
  EXPECT_STREQ(v.state.pathMask, "");
  EXPECT_EQ(v.state.maskFocus, 1);
}

TEST_F(Clicks, AReleaseWithoutItsPressDoesNothing) {
  View& v = view(0);
  v.state.topline = 40;
  ScriptedClock::set(100000);
  EXPECT_EQ(send(WM_LBUTTONUP, 0, at(v, 5, 3)), 1);
  EXPECT_EQ(send(WM_RBUTTONUP, 0, at(v, 5, 3)), 1);
  EXPECT_EQ(send(WM_MBUTTONUP, 0, at(v, 5, 3)), 1);
  EXPECT_EQ(v.state.topline, 40);
  EXPECT_EQ(v.selection.startLine, -1);
}

TEST_F(Clicks, ScrollbarPressesPageAndDragTheThumb) {
  KNConfig::setInt(ConfId::kScrollAll, 1);
  View& v = view(0);
  v.scrollbarLeft = 700;
  v.scrollbarTop = 20;
  v.scrollbarBottom = 320;
  v.scrollbarThumb.left = 700;
  v.scrollbarThumb.right = 715;
  v.scrollbarThumb.top = 100;
  v.scrollbarThumb.bottom = 120;
  v.state.topline = 100;
  int page = v.pageRows();
  clickAt(MAKELPARAM(705, 50), 100000);  // above the thumb
  EXPECT_EQ(v.state.topline, 100 - page);
  page = v.pageRows();
  int32_t before = v.state.topline;
  clickAt(MAKELPARAM(705, 200), 200000);  // below it
  EXPECT_EQ(v.state.topline, before + page);
  // Beside the thumb's column (still in the scrollbar's) a press moves nothing and drags nothing.
  before = v.state.topline;
  clickAt(MAKELPARAM(718, 200), 250000);
  EXPECT_EQ(v.state.topline, before);
  EXPECT_EQ(v.press.scrollbarDrag, 0);
  // A press on the thumb and a drag to the middle of the column show the middle of the text.
  ScriptedClock::set(300000);
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(705, 110));
  EXPECT_EQ(v.press.scrollbarDrag, 1);
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(705, 20 + 10 + (300 - 15) / 2));
  int64_t range = v.lineCount(2) + 10 - v.rows;
  EXPECT_NEAR(v.state.topline, range / 2, 2);
  send(WM_LBUTTONUP, 0, MAKELPARAM(705, 170));
  EXPECT_EQ(v.press.scrollbarDrag, 0);
}

TEST_F(Clicks, ADragUpSurfsWithGrowingSpeed) {
  View& v = view(0);
  v.state.topline = 250;
  ScriptedClock::set(100000);
  int y = 200;
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, y));
  std::vector<int> tops;
  for (int i = 0; i < 120; ++i) {
    ScriptedClock::set(100000 + 10 * (i + 1));
    send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, y - 2));
    // While surfing the pointer is put back, so the drag goes on from the same place.
    if (v.mouseSurf.state == 1) {
      v.mouseY = y;
    } else {
      y -= 2;
    }
    tops.push_back(v.state.topline);
  }
  ASSERT_EQ(v.mouseSurf.state, 1);
  size_t first = 0;
  while (first < tops.size() && tops[first] == 250) ++first;
  ASSERT_LT(first, 5u);  // the surf starts after a few pixels
  EXPECT_EQ(250 - tops[first], 1);
  EXPECT_GT(tops[first] - tops[first + 60], 60);  // more than a line per move later on
  for (size_t i = 1; i < tops.size(); ++i) ASSERT_LE(tops[i], tops[i - 1]);
  // The release after a surf is no click: the view stays as it is.
  ScriptedClock::set(102000);
  send(WM_LBUTTONUP, 0, MAKELPARAM(100, y));
  EXPECT_EQ(v.mouseSurf.state, 0);
  EXPECT_EQ(v.filterMode(false), 0);
}

TEST_F(Clicks, CtrlDragOverAPhraseCopiesItOnRelease) {
  View& v = view(0);
  int64_t line = -1;
  for (int64_t i = 0; i < v.lineCount(0) && line < 0; ++i)
    if (std::strncmp(v.lineText(i, 0), "a hello line", 12) == 0) line = i;
  ASSERT_GE(line, 0);
  v.state.topline = static_cast<int32_t>(line - 4);
  ScriptedClock::set(100000);
  send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(v, 4, 3));
  ASSERT_EQ(v.selection.startLine, line);
  inputState.ctrlHeld = true;
  send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, at(v, 4, 9));
  send(WM_LBUTTONUP, MK_CONTROL, at(v, 4, 9));
  inputState.ctrlHeld = true;
  v.onControlUp();
  EXPECT_EQ(systemClipboardText(), "hello line");
  EXPECT_EQ(v.selection.startLine, -1);
}

TEST_F(Clicks, MouseInputDuringALoadLeavesTheStoreAlone) {
  makeViews(2);
  for (int i = 0; i < 2; ++i) view(i).store = &store;
  View& loading = view(0);
  View& other = view(1);
  int64_t lines = store.lineCount();
  busyKind = 1;
  viewBusy.busyView = &loading;
  const UINT messages[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN,
                           WM_RBUTTONUP,   WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEWHEEL};
  for (View* v : {&loading, &other}) {
    for (UINT m : messages) {
      for (int y = 0; y < 400; y += 37) {
        WPARAM keys = m == WM_MOUSEWHEEL ? MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120))
                                         : static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL);
        v->onMessage(nullptr, m, keys, MAKELPARAM(50, y));
      }
    }
  }
  busyKind = 0;
  viewBusy.busyView = nullptr;
  EXPECT_EQ(store.lineCount(), lines);
  EXPECT_EQ(loading.selection.startLine, -1);
  EXPECT_EQ(other.selection.startLine, -1);
  EXPECT_EQ(other.state.topline, 0);
}

}  // namespace

namespace {

TEST_F(Clicks, RightAndMiddleButtons) {
  makeViews(2);
  for (int i = 0; i < 2; ++i) {
    view(i).store = &store;
    view(i).lineHeight = 16;
    view(i).charWidth = 8;
    view(i).clientWidth = 800;
    view(i).clientHeight = 8 + 16 * 20;
    view(i).rows = 20;
  }
  View& v = view(0);
  View& right = view(1);
  v.state.topline = 10;  // row 2 shows "plain text", row 3 "a hello line"
  ASSERT_STREQ(v.lineText(13, 0), "a hello line ");
  auto send0 = [&](UINT m, WPARAM k, LPARAM p) { return v.onMessage(nullptr, m, k, p); };

  // A right drag over a phrase and its release search it in the right view.
  ScriptedClock::set(100000);
  send0(WM_RBUTTONDOWN, MK_RBUTTON, at(v, 3, 3));
  ASSERT_EQ(v.selection.startLine, 13);
  send0(WM_MOUSEMOVE, MK_RBUTTON, at(v, 3, 9));
  send0(WM_RBUTTONUP, 0, at(v, 3, 9));
  EXPECT_STREQ(right.state.findQuery.maskText, "hello line");
  EXPECT_EQ(v.selection.startLine, -1);

  // A middle drag sends it to the left view, which is the last one with two views.
  right.state.findQuery.maskText[0] = 0;
  send0(WM_MBUTTONDOWN, MK_MBUTTON, at(v, 2, 7));
  send0(WM_MBUTTONUP, 0, at(v, 2, 7));
  EXPECT_STREQ(right.state.findQuery.maskText, "text");

  // Alt+right click toggles the word's highlight.
  struct AltKey {
    static bool down(int key) { return key == VK_MENU; }
  };
  platformSeams.keyDown = AltKey::down;
  StringTable* list = v.highlightList();
  ASSERT_NE(list, nullptr);
  list->resetEntries();
  send0(WM_RBUTTONDOWN, MK_RBUTTON, at(v, 3, 3));
  send0(WM_RBUTTONUP, 0, at(v, 3, 3));
  ASSERT_EQ(list->numberOfEntries(), 1);
  EXPECT_STREQ(list->getEntry(0, 0), "any hello");
  list->resetEntries();
  platformSeams.keyDown = ScriptedShift::keyDown;

  // Ctrl+Shift+right copies the line with a flash; its phrase keeps the line end, and the
  // flash marks the line.
  send0(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, at(v, 3, 3));
  send0(WM_RBUTTONUP, MK_CONTROL | MK_SHIFT, at(v, 3, 3));
  EXPECT_EQ(systemClipboardText(), "a hello line");
  EXPECT_STREQ(v.state.clipText, "a hello line\n");
  EXPECT_EQ(v.flashLine, 13);
  resetInputState();

  // In a filtered view Ctrl+right and Alt+left refuse to start a bookmark.
  copyString(v.state.findQuery.maskText, "hello", SearchQuery::kMaskChars);
  ASSERT_EQ(v.openFilter(1, true), 0);
  ASSERT_EQ(fvupdate(&v, true, false, 0), 0);
  v.recompose(0);
  send0(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, at(v, 3, 3));
  EXPECT_STREQ(v.messageLine, "cannot create bookmark in filtered view.");
  EXPECT_EQ(v.selection.startLine, -1);
  send0(WM_RBUTTONUP, MK_CONTROL, at(v, 3, 3));
  v.messageLine[0] = 0;
  platformSeams.keyDown = AltKey::down;
  send0(WM_LBUTTONDOWN, MK_LBUTTON, at(v, 3, 3));
  EXPECT_STREQ(v.messageLine, "cannot create bookmark in filtered view.");
  EXPECT_EQ(v.selection.startLine, -1);
  platformSeams.keyDown = ScriptedShift::keyDown;
  send0(WM_LBUTTONUP, 0, at(v, 3, 3));
}

}  // namespace

// A plain click on a word, with assistance on, selects the word and opens the word bar around
// the mouse: it stays after the release; blank space, the right edge and assistance off open
// nothing.
TEST_F(Clicks, AClickOnAWordOpensTheWordBar) {
  struct Case {
    const char* name;
    int assist;
    int row;        // below top line 10, row 3 reads "a hello line"
    int column;
    bool atRightEdge;
    int mode;       // of the bar after the click
  } cases[] = {
      {"a word opens the word bar", 1, 3, 3, false, 2},
      {"blank space beyond the text opens nothing", 1, 3, 40, false, 0},
      {"within 25 pixels of the right edge nothing opens", 1, 3, 3, true, 0},
      {"without assistance nothing opens", 0, 3, 3, false, 0},
  };
  const int32_t savedAssist = KNConfig::getInt(ConfId::kAssist);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAssist, c.assist);
    View& v = fresh();
    createOverlays(&v);
    if (c.atRightEdge) v.clientWidth = v.textLeft + c.column * v.charWidth + 20;
    v.state.topline = 10;
    v.recompose(0);
    ASSERT_STREQ(v.lineText(v.state.topline + c.row, 0), "a hello line ");
    LPARAM where = at(v, c.row, c.column);
    send(WM_MOUSEMOVE, 0, where);  // the mouse comes over the word first
    clickAt(where, 200000);
    ASSERT_NE(v.chrome.hoverBar, nullptr);
    EXPECT_EQ(v.chrome.hoverBar->mode, c.mode);
    if (c.mode != 2) continue;
    EXPECT_EQ(v.selection.startLine, v.state.topline + c.row);
    EXPECT_EQ(v.selection.mode, 1);
    // The seven word actions: search here, right, left; highlight, copy, bookmark, edit.
    std::vector<int> icons;
    for (int i = 0; i < v.chrome.hoverBar->buttonCount; ++i)
      icons.push_back(v.chrome.hoverBar->buttons[i].icon);
    EXPECT_EQ(icons, (std::vector<int>{0, 2, 1, 9, 8, 10, 34}));
    // The bar lies around the press: its search button above, the copy button below it.
    EXPECT_LT(v.chrome.hoverBar->buttons[0].y, static_cast<int16_t>(HIWORD(where)));
    EXPECT_GT(v.chrome.hoverBar->buttons[4].y, static_cast<int16_t>(HIWORD(where)));
    // A second click away from its buttons closes it.
    clickAt(at(v, 10, 30), 201000);
    EXPECT_EQ(v.chrome.hoverBar->mode, 0);
  }
  KNConfig::setInt(ConfId::kAssist, savedAssist);
}

// In Linux mode a press activates an inactive view and ends the state of views minimised
// together; an active view's press leaves that state alone.
TEST_F(Clicks, APressOnAnInactiveViewEndsTheMinimisedState) {
  struct Case {
    const char* name;
    uint8_t active;
    bool minimizedAfter;
  } cases[] = {
      {"inactive view", 0, false},
      {"active view", 1, true},
  };
  const auto savedLinux = config.linuxMode;
  config.linuxMode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    v.active = c.active;
    viewsMinimized = true;
    clickAt(at(v, 5, 40), 300000);
    EXPECT_EQ(viewsMinimized, c.minimizedAfter);
    EXPECT_EQ(v.active, 1);
  }
  viewsMinimized = false;
  config.linuxMode = savedLinux;
}

// Ctrl and a press on the first row: over the title the release of Ctrl copies the word of the
// title under the press (the title does not scroll sideways); a first row that shows a text
// line is copied whole at once.
TEST_F(Clicks, CtrlOnTheFirstRowSelectsInTheTitleOrCopiesTheRow) {
  struct Case {
    const char* name;
    int32_t topLine;
    int32_t offset;      // horizontal offset of the view
    int column;
    bool title;
    const char* copied;
  } cases[] = {
      {"the title's word under the press", 10, 0, 1, true, "long"},
      {"the title keeps its columns when the text is shifted", 10, 4, 6, true, "txt"},
      {"a text line in the first row is copied as it is", 2, 0, 3, false, "long.txt "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    v.state.topline = c.topLine;
    v.state.horizontalOffset = c.offset;
    v.recompose(0);
    ASSERT_EQ(v.showsTitleInFirstRow(), c.title) << v.screenRows[0] + 1;
    clip.setText("before", 0);
    ScriptedClock::set(100000);
    send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(v, 0, c.column));
    send(WM_LBUTTONUP, MK_CONTROL, at(v, 0, c.column));
    if (c.title) {
      EXPECT_EQ(v.selection.startLine, c.topLine);
      EXPECT_EQ(v.selection.mode, 0);
      EXPECT_EQ(systemClipboardText(), "before");
      inputState.ctrlHeld = true;
      v.onControlUp();
    }
    EXPECT_EQ(systemClipboardText(), c.copied);
    EXPECT_EQ(v.selection.startLine, -1);
  }
}

// A left drag over a row that shows no text, or in an inactive view of stacked views, neither
// moves the scrollbar thumb nor surfs; a thumb drag goes on while the pointer stays over text.
TEST_F(Clicks, ALeftDragOutsideTheTextRowsOrInAStackedInactiveViewDoesNothing) {
  struct Case {
    const char* name;
    bool stacked;
    uint8_t active;
    int row;        // of the move
    bool moves;
  } cases[] = {
      {"over a text row the thumb follows", false, 1, 10, true},
      {"over the find mask row it does not", false, 1, 18, false},
      {"over the title row it does not", false, 1, 0, false},
      {"an inactive stacked view does not drag", true, 0, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kScrollAll, 1);
    View& v = fresh();
    v.active = c.active;
    masterFrame.stacked = c.stacked;
    v.state.topline = 0;
    v.recompose(0);
    v.scrollbarLeft = 700;
    v.scrollbarTop = 20;
    v.scrollbarBottom = 320;
    v.press.scrollbarDrag = 1;
    inputState.leftButtonHeld = true;
    send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(705, v.textTop + c.row * v.lineHeight + 5));
    EXPECT_EQ(v.state.topline != 0, c.moves) << v.state.topline;
    EXPECT_EQ(v.mouseSurf.state, 0);
    v.press.scrollbarDrag = 0;
    inputState.leftButtonHeld = false;
  }
  masterFrame.stacked = false;
}

// A second press within 3 pixels and 500 ms of the one before counts as repeated; the surf's
// copy of the press keeps its top line.
TEST_F(Clicks, APressAgainSoonAtThePlaceIsARepeatedPress) {
  struct Case {
    const char* name;
    int64_t gap;
    int dx;
    bool repeated;
  } cases[] = {
      {"at once at the place", 100, 0, true},
      {"three pixels off", 100, 3, true},
      {"four pixels off", 100, 4, false},
      {"after half a second", 500, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = fresh();
    v.state.topline = 40;
    clickAt(MAKELPARAM(200, 100), 100000);
    EXPECT_EQ(v.press.repeatedPress, 0);
    clickAt(MAKELPARAM(200 + c.dx, 100), 100000 + c.gap);
    EXPECT_EQ(v.press.repeatedPress != 0, c.repeated);
    EXPECT_EQ(v.press.surfPressTopLine, 40);
    EXPECT_EQ(v.press.surfPressY, 100);
  }
}
