// view/tests/ChromeLayoutTest.cpp - where the view chrome places its buttons: every recorded
// rectangle inside the view and none on top of another, at several window sizes; the load
// gauge rows; and the draw cache's slot choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "PaintTestSupport.h"

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "view/DrawCache.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/TestScreen.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"
#include "../src/ViewPaintChrome.h"

namespace {

// Paints the view's chrome into a memory device context and checks the rectangles that painting
// records, then checks the load gauge rows and how the draw cache picks, reuses and copies its
// slots. The ChromeLayout fixture makes one View the whole view list; its layout() sizes the view,
// clears old rectangles, moves the pointer and paints. A negative left edge means that a button
// was not shown, so the rectangles must be reset before a new paint is judged. Bookmark tests also
// change global tables, the small font and the bookmark path, and put them back at their end.
struct Placed {
  std::string name;
  int x, y, w, h;
};

// The button lines the test screen file gets for the view.
std::vector<Placed> placedButtons(View* view) {
  std::vector<Placed> out;
  FILE* file = std::tmpfile();
  // An empty list can therefore also mean that no temporary file could be made.
  if (!file) return out;
  writeChromeScreenLines(file, view);
  // A stream that was just written must be repositioned before it may be read.
  std::rewind(file);
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    char name[128];
    Placed p;
    // Lines of another kind convert fewer than five fields and are skipped. "button closebutton 10
    // 4 20 18", with tabs between the fields, gives a 20 x 18 rectangle at 10, 4. The width 127
    // leaves room for the terminator in name.
    if (std::sscanf(line, "button\t%127s\t%d\t%d\t%d\t%d", name, &p.x, &p.y, &p.w, &p.h) == 5) {
      p.name = name;
      out.push_back(p);
    }
  }
  std::fclose(file);
  return out;
}

// The right and bottom edges are exclusive, so touching buttons do not overlap: with x 0, width 10
// beside x 10, the test 10 < 0 + 10 is false.
bool overlap(const Placed& a, const Placed& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Neighbours whose sprites are placed closer than they are wide (their artwork has margins):
// the two result icons 23 pixels apart, the hotkey editor and the two adders 25 and 28 apart,
// and the file-list icon, recorded 35 x 35 from its 22 pixel wide sprite, beside the option bar.
bool sharedEdge(const std::string& a, const std::string& b) {
  static const char* const pairs[][2] = {{"nextbutton2", "prevbutton2"},
                                         {"edithotkeysbutton", "addactionbutton"},
                                         {"addactionbutton", "addscopebutton"},
                                         {"filelistbutton2", "searchsettingsbutton"}};
  // Both orders are compared, because the caller passes each pair once, in the order in which the
  // buttons were written.
  for (const auto& p : pairs)
    if ((a == p[0] && b == p[1]) || (a == p[1] && b == p[0])) return true;
  return false;
}

// Gives each test a new View as the only entry of the view list, with default settings and an
// empty message log. The settings, the frame and the bookmark table are global, so what SetUp or
// TearDown does not reset is the test's own task.
class ChromeLayout : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    // A fresh item table: the bookmark panel reads its path setting from it.
    ASSERT_EQ(KNConfig::init(), 0);
    // The settings a first start has (the side bar shows near the pointer, not permanently),
    // whichever test ran before.
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    masterFrame = MasterFrame{};
    view = std::make_unique<View>();
    viewList[0] = view.get();
    viewCount = 1;
    // No window or font supplies these metrics here, so they are set by hand. lineHeight must not
    // be zero, because layout() divides by it.
    view->charWidth = 8;
    view->lineHeight = 16;
    view->textTop = 8;
    view->textLeft = 10;
    // Activated as its window is: the activation message makes it the active view.
    (void)view->onMessage(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
    // The side bar depends on the active view, so a failed activation would make many later checks
    // misleading.
    ASSERT_EQ(view->active, 1);
  }
  void TearDown() override {
    // The list holds a plain pointer, and the fixture destroys the View after TearDown, so the
    // slot is emptied first.
    viewList[0] = nullptr;
    viewCount = 0;
    masterFrame = MasterFrame{};
    // Empty unless the test called readControls().
    if (!controlsFile.empty()) {
      // The controls go with the file they were read from.
      DeleteFileA(controlsFile.c_str());
      controlsFile.clear();
      (void)config.replaceLists();
    }
  }
  // Reads a configuration file that holds these control lines, as the program reads its own.
  void readControls(const std::string& lines) {
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    // Stored before the file is opened, so TearDown removes the file even when a later assertion
    // ends this method.
    controlsFile = std::string(folder) + "kavrin-chrome-controls.txt";
    // Binary mode keeps the line ends as written; text mode would turn "\r\n" into "\r\r\n".
    FILE* f = std::fopen(controlsFile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Every control line has to bring its own "\r\n", or the closing tag would end up on the last
    // control's line.
    std::string text = "config-version 170\r\n<KNControls>\r\n" + lines + "</KNControls>\r\n";
    std::fputs(text.c_str(), f);
    std::fclose(f);
    config.setConfigPath(controlsFile.c_str());
    // A failed assertion leaves only this method, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(config.load(false), 0);
  }
  std::string controlsFile;
  // What a bookmark panel test set up goes: its font, the entries, the open set and the path.
  static void endBookmarkPanel(const std::string& savedPath) {
    DeleteObject(fontSet.smallfont);
    // Cleared so that no later paint selects the deleted font.
    fontSet.smallfont = nullptr;
    clearBookmarkEntries();
    bookmarkTable.openSet = 0;
    (void)KNConfig::setString(ConfId::kBookmarkDir, savedPath.c_str());
  }
  // Lays the chrome out for a view of w x h in a frame of frameWidth.
  std::vector<Placed> layout(int frameWidth, int w, int h) {
    masterFrame.width = frameWidth;
    view->width = view->clientWidth = w;
    view->height = view->clientHeight = h;
    // Whole rows that fit after 18 pixels are taken off: a height of 700 gives 682 / 16 = 42 rows.
    view->rows = (h - 18) / view->lineHeight;
    // Without this, a button that the new size no longer shows would keep its rectangle from the
    // previous layout.
    view->resetButtonRects();
    // The side bar of the active view shows while the pointer is near it: the pointer rests
    // left of the right edge, below the top bar.
    view->onMouseMove(nullptr, 0, MAKELPARAM(w - 100, 100));
    // Nothing drawn here is looked at; a memory context is enough, since the painting records its
    // rectangles as it goes.
    HDC dc = CreateCompatibleDC(nullptr);
    view->drawScrollbar(dc, h);
    view->chrome.paintButtonBars(*view, dc, w);
    view->chrome.paintSideBar(*view, dc, w);
    view->chrome.paintUserControls(*view, dc, w);
    DeleteDC(dc);
    return placedButtons(view.get());
  }
  std::unique_ptr<View> view;
};

// A view of 400 in a frame of 1200 is the narrow case, where just the close and open buttons are
// demanded. Other buttons may appear at any size, but they must satisfy the same geometry checks.
TEST_F(ChromeLayout, ButtonsLieInsideTheViewAndApart) {
  struct Case {
    const char* name;
    int frame, w, h;
    std::vector<std::string> mustShow;
  } cases[] = {
      {"wide 1000 x 700", 1000, 1000, 700,
       {"closebutton", "optionsbutton", "openbutton", "reloadbutton", "assistbutton",
        "loadfilterbutton", "casebutton", "searchsettingsbutton", "clearfindbutton",
        "everywherebutton", "scrollbarthumb", "filtertogglebutton"}},
      {"wide 640 x 480", 640, 640, 480, {"closebutton", "openbutton", "casebutton"}},
      {"a third of a wide frame", 1200, 400, 600, {"closebutton", "openbutton"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Placed> placed = layout(c.frame, c.w, c.h);
    // The names are checked before the geometry: the loops below would accept an empty list
    // without complaint.
    for (const std::string& name : c.mustShow) {
      bool found = false;
      for (const Placed& p : placed) found = found || p.name == name;
      EXPECT_TRUE(found) << name;
    }
    for (const Placed& p : placed) {
      SCOPED_TRACE(p.name);
      EXPECT_GE(p.x, 0);
      EXPECT_GE(p.y, 0);
      // A button may end exactly at the view's edge, because its right and bottom edges are
      // exclusive.
      EXPECT_LE(p.x + p.w, c.w);
      EXPECT_LE(p.y + p.h, c.h);
    }
    // Starting j at i + 1 visits each pair once and never compares a button with itself.
    for (size_t i = 0; i < placed.size(); ++i)
      for (size_t j = i + 1; j < placed.size(); ++j)
        if (!sharedEdge(placed[i].name, placed[j].name)) {
          EXPECT_FALSE(overlap(placed[i], placed[j])) << placed[i].name << " / " << placed[j].name;
        }
  }
}

// The cases stand on both sides of two limits: below 110 neither form shows, from 110 to 349 only
// the compact case button does, and from 350 the full bar does. clearFindButton stands for the
// full bar and caseButton for the compact form.
TEST_F(ChromeLayout, NarrowFreeWidthDropsTheOptionBar) {
  struct Case {
    int freeWidth;
    bool fullBar;
    bool compactCase;
  } cases[] = {{109, false, false}, {110, false, true}, {349, false, true}, {350, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeWidth);
    // Given directly, before layout(), because painting the option bar goes by this width.
    view->maskFreeWidths[0] = c.freeWidth;
    layout(1000, 1000, 700);
    EXPECT_EQ(view->chrome.clearFindButton.left >= 0, c.fullBar);
    EXPECT_EQ(view->chrome.caseButton.left >= 0, c.compactCase);
  }
}

TEST_F(ChromeLayout, ActionButtonsShowInTheViewsTheyName) {
  ASSERT_NO_FATAL_FAILURE(readControls(
      "control type=action;parms=;views=2+3;script=1;title=two and three\r\n"
      "control type=scope;parms=;views=;script=2;title=scope, everywhere\r\n"
      "control type=action;parms=;views=1;script=3;title=\r\n"));  // no title: never shown
  // Proves that the first line of the file landed in slot 0, on which the slot numbers below rely.
  ASSERT_STREQ(config.getvar(UserControl::varId(0, UserControl::kTitle)), "two and three");
  std::vector<std::string> shown;
  // Over a single text (no file-list icon) no control button shows; over several texts the
  // controls show in the views they name.
  view->setStoreInfo(false, false);
  layout(1000, 1000, 700);
  EXPECT_LT(view->chrome.editHotkeysButton.left, 0);
  EXPECT_LT(view->chrome.controlButtons[1].left, 0);
  view->setStoreInfo(true, false);
  for (int number = 1; number <= 4; ++number) {
    // The index counts from 0 while the views= lists count from 1, so "views=2+3" must show at
    // index 1 and 2.
    view->index = number - 1;
    layout(1000, 1000, 700);
    std::string s;
    // One character per slot. In view 2 the action for views 2 and 3 shows, the scope with an
    // empty view list shows, and the untitled action does not: "xx-". In view 1 the untitled
    // action names that very view and still stays away: "-x-".
    for (int slot : {0, 1, 2}) s += view->chrome.controlButtons[slot].left >= 0 ? "x" : "-";
    shown.push_back(s);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"-x-", "xx-", "xx-", "-x-"}));
  view->index = 0;
}

// The expected places belong to a panel of 1000 x 700. The picture is centred: 360 + 280 / 2 =
// 500. The three boxes are 58 wide and start 74 apart, which leaves gaps of 16 pixels.
TEST_F(ChromeLayout, IntroPanelAndItsThreeBoxes) {
  HDC dc = CreateCompatibleDC(nullptr);
  view->resetButtonRects();
  view->chrome.paintIntroPanel(dc, 1000, 700);
  DeleteDC(dc);
  struct Case {
    const char* name;
    // A reference into the chrome, so the table shows the rectangles as they were painted and not
    // copies of them.
    const ButtonRect& rect;
    int x, y, w, h;
  } cases[] = {
      {"picture", view->chrome.openButton2, 360, 265, 280, 144},
      {"docx", view->chrome.officeButton, 392, 477, 58, 31},
      {"text", view->chrome.plainTextButton, 466, 477, 58, 31},
      {"settings", view->chrome.loadSettingsButton, 540, 477, 58, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rect.left, c.x);
    EXPECT_EQ(c.rect.top, c.y);
    EXPECT_EQ(c.rect.right - c.rect.left, c.w);
    EXPECT_EQ(c.rect.bottom - c.rect.top, c.h);
  }
}

TEST_F(ChromeLayout, BookmarkPanelListsTheOpenSet) {
  // The setting is global; endBookmarkPanel() writes this value back.
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  clearBookmarkEntries();
  bookmarkTable.selected = -1;
  bookmarkTable.openSet = 2;
  const char* titles[] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    bookmarkTable.entries[i].valid = 1;
    std::strcpy(bookmarkTable.entries[i].clipText, titles[i]);
  }
  view->bookFontMetrics[0].height = 12;
  fontSet.smallfont = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  masterFrame.width = 1000;
  view->width = view->clientWidth = 1000;
  view->height = view->clientHeight = 700;
  view->rows = 40;
  view->resetButtonRects();
  view->onMouseMove(nullptr, 0, MAKELPARAM(1000 - 100, 200));  // near the side bar below the list
  HDC dc = CreateCompatibleDC(nullptr);
  // The panel goes first, because the side bar's place depends on the list that the panel has just
  // laid out.
  view->bookmarkSession.paintPanel(*view, dc, 1000, 700);
  view->chrome.paintSideBar(*view, dc, 1000);
  DeleteDC(dc);
  EXPECT_EQ(view->bookmarkSession.sidebarBesideList(), true)
      << "fewer than four entries: the side bar moves below";
  // 40 + 14 + 38 + 3 * 12 = 128: the side bar starts no higher than that, clear of the three rows.
  EXPECT_GE(view->chrome.everywhereButton.top, 40 + 14 + 38 + 3 * 12);
  int bx = 1000 - 78;
  // Nine boxes of 21 pixels end at bx = 922, so the selector starts at 922 - 189 = 733.
  EXPECT_EQ(view->chrome.setSelectorButton.left, bx - 9 * 21);
  EXPECT_EQ(view->chrome.setSelectorButton.right, bx);
  // One bit per set, with set 1 in bit 0; nine sets give 0x1FF.
  EXPECT_EQ(view->bookmarkSession.bar().shownSets, 0x1FFu);
  EXPECT_EQ(view->chrome.emptySetsButton.left, bx + 4);
  EXPECT_EQ(view->chrome.bookmarkScrollButton.left, bx + 24);
  // The first row starts at 40 in assistance mode (on in the defaults), 14 below it after
  // the set selector row.
  int firstTop = 40 + 14;
  EXPECT_EQ(view->chrome.scriptCallButton.top, firstTop);
  // One rectangle covers all three rows: it starts at 54 and ends at 54 + 24 + 11 = 89, the last
  // of the 36 pixels being left out.
  EXPECT_EQ(view->chrome.scriptCallButton.bottom, firstTop + 2 * 12 + 11);
  EXPECT_EQ(view->chrome.scriptCallButton.left, bx - 180);
  // 54 + 36 + 3 = 93, three pixels below the end of the third row.
  EXPECT_EQ(view->chrome.addScriptCallButton.top, firstTop + 3 * 12 + 3) << "below the last row";
  EXPECT_LE(view->chrome.addRemarkButton.right, view->chrome.addScriptCallButton.left);
  endBookmarkPanel(savedPath);
}

// Checks which set boxes the selector draws when sets without a file are hidden, and that its
// width follows the number of boxes.
TEST_F(ChromeLayout, SetSelectorHidesSetsWithoutAFile) {
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  clearBookmarkEntries();
  bookmarkTable.openSet = 2;
  bookmarkTable.entries[0].valid = 1;
  std::strcpy(bookmarkTable.entries[0].clipText, "only");
  bookmarkTable.setsFound = 1u << 4;  // only set 5 has a file
  view->bookFontMetrics[0].height = 12;
  masterFrame.width = 1000;
  view->width = view->clientWidth = 1000;
  view->height = view->clientHeight = 700;
  view->rows = 40;
  // 0x17 is binary 10111: bits 0, 1, 2 and 4, which are sets 1, 2, 3 and 5. Those four boxes take
  // 84 pixels, so the selector starts at 922 - 84 = 838.
  struct Case {
    const char* name;
    uint8_t showAll;
    uint32_t shown;
    int boxes;
  } cases[] = {
      {"all nine shown", 1, 0x1FF, 9},
      {"sets 1 to 3, the open set 2 and set 5", 0, 0x17, 4},
  };
  int bx = 1000 - 78;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.showSetsWithoutFile = c.showAll;
    // The first case records a wider selector; its rectangle must not be left for the second one.
    view->resetButtonRects();
    HDC dc = CreateCompatibleDC(nullptr);
    view->bookmarkSession.paintPanel(*view, dc, 1000, 700);
    DeleteDC(dc);
    EXPECT_EQ(view->bookmarkSession.bar().shownSets, c.shown);
    EXPECT_EQ(view->chrome.setSelectorButton.left, bx - c.boxes * 21);
    EXPECT_EQ(view->chrome.setSelectorButton.right, bx);
  }
  // These values are global and outlive the View, so they are set back for the tests that follow.
  config.showSetsWithoutFile = 1;
  bookmarkTable.setsFound = 0;
  clearBookmarkEntries();
  bookmarkTable.openSet = 0;
  (void)KNConfig::setString(ConfId::kBookmarkDir, savedPath.c_str());
}

// With the switch off, the editor button still shows but neither the adder nor any hotkey does.
// With it on, all eleven hotkeys must stand in a grid measured from the editor button.
TEST_F(ChromeLayout, HotkeyButtonsOnlyWhileTheScriptDialogSwitchIsOn) {
  const char* const keys[11] = {"f1", "f2", "f3", "f4", "f5", "f6",
                                "f7", "f8", "f9", "f10", "ctrl+f11"};
  std::string lines;
  for (int slot = 0; slot < 11; ++slot)
    lines += "control type=hotkey;parms=;views=;script=" + std::to_string(slot + 1) + ";title=" + keys[slot] + "\r\n";
  ASSERT_NO_FATAL_FAILURE(readControls(lines));
  // Slot 10 is the last of the eleven, so this shows that the whole list was read.
  ASSERT_STREQ(config.getvar(UserControl::varId(10, UserControl::kTitle)), "ctrl+f11");
  masterFrame.width = 1000;
  view->width = view->clientWidth = 1000;
  view->height = view->clientHeight = 700;
  view->rows = 40;
  for (int flag = 0; flag < 2; ++flag) {
    SCOPED_TRACE(flag ? "switch on" : "switch off");
    view->scriptDialogFlag = static_cast<uint8_t>(flag);
    view->resetButtonRects();
    // The buttons stand beside the file-list icon of a store of several texts.
    view->setStoreInfo(true, false);
    HDC dc = CreateCompatibleDC(nullptr);
    view->chrome.paintButtonBars(*view, dc, 1000);
    view->chrome.paintUserControls(*view, dc, 1000);
    DeleteDC(dc);
    ASSERT_GE(view->chrome.editHotkeysButton.left, 0);
    int x = view->chrome.editHotkeysButton.left;
    // The adder and the first hotkey row lie 19 pixels above the editor button; the hotkey
    // positions below are measured from this row.
    int row = view->chrome.editHotkeysButton.top + 2 - 21;
    if (!flag) {
      EXPECT_LT(view->chrome.addHotkeyButton.left, 0);
      for (int slot = 0; slot < 11; ++slot) EXPECT_LT(view->chrome.controlButtons[slot].left, 0);
      continue;
    }
    EXPECT_EQ(view->chrome.addHotkeyButton.left, x);
    EXPECT_EQ(view->chrome.addHotkeyButton.top, row);
    EXPECT_LT(view->chrome.importOnKeyButton.left, 0) << "no old on key statements";
    // four per row from the last slot, right to left, rows growing upwards
    for (int slot = 10, placed = 0; slot >= 0; --slot, ++placed) {
      SCOPED_TRACE(keys[slot]);
      EXPECT_EQ(view->chrome.controlButtons[slot].left, x - 25 - (placed % 4) * 25);
      EXPECT_EQ(view->chrome.controlButtons[slot].top, row - (placed / 4) * 20);
    }
  }
  // Ends the test with the switch off, as its first pass had it.
  view->scriptDialogFlag = 0;
}

TEST_F(ChromeLayout, TopBarButtonsFollowTheViewWidth) {
  // "setup" only in wide views (three quarters of the frame); "clip" from a 600 pixel window,
  // also in half-wide views; "help" only in half-wide views.
  struct Case {
    // What counts is w against frame: 1000 of 1200 is above three quarters and 850 of 1200 is
    // about 71 percent, below it. 560 of 1100 is just over half, while 600 of 1800 and 400 of 1200
    // are a third.
    const char* name;
    int frame, w;
    bool setup, clip, help;
  } cases[] = {
      {"wide", 1200, 1000, true, true, true},
      {"two thirds, not wide", 1200, 850, false, true, true},
      {"half wide below 600", 1100, 560, false, false, true},
      {"not half wide, 600", 1800, 600, false, true, false},
      {"not half wide below 600", 1200, 400, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layout(c.frame, c.w, 700);
    EXPECT_EQ(view->chrome.optionsButton.left >= 0, c.setup);
    EXPECT_EQ(view->chrome.clipButton.left >= 0, c.clip);
    EXPECT_EQ(view->chrome.helpButton.left >= 0, c.help);
    // Without the top bar's clip button the side bar offers its own.
    EXPECT_NE(view->chrome.clipButton.left >= 0, view->chrome.clipButton2.left >= 0);
  }
}

TEST_F(ChromeLayout, BookmarksButtonFollowsAnOpenOrLoadingSet) {
  // "showbm" stands in the top bar of a half-wide view while a set is open or being read,
  // whatever the bookmark path setting says; a view not wide in the first grid column outside
  // the stacked layout never shows it.
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  // The last case differs from "set 2 open" in its width alone: 850 of 1200 is less than three
  // quarters, so the view is not wide.
  struct Case {
    const char* name;
    const char* path;
    int openSet, loading, w;
    bool shown;
  } cases[] = {
      {"no set, path given", "Z:\\bm", 0, 0, 1000, false},
      {"set 2 open", "Z:\\bm", 2, 0, 1000, true},
      {"set 2 open, no path", "", 2, 0, 1000, true},
      {"a set being read", "", 0, 1, 1000, true},
      {"set 2 open, first column, not wide", "Z:\\bm", 2, 0, 850, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)KNConfig::setString(ConfId::kBookmarkDir, c.path);
    bookmarkTable.openSet = c.openSet;
    bookmarkTable.loading = c.loading;
    layout(1200, c.w, 700);
    EXPECT_EQ(view->chrome.bookmarksButton.left >= 0, c.shown);
  }
  // endBookmarkPanel() clears the open set but not this mark, so it is reset here.
  bookmarkTable.loading = 0;
  endBookmarkPanel(savedPath);
}

// Assistance mode and the side bar are both switched off first, since the history icons stand in
// the top bar only without them. The history itself has to be enabled as well.
TEST_F(ChromeLayout, TopBarIconsKeepTheirWidthAtAShorterHeight) {
  // Without assistance mode and without the side bar the top bar carries the history icons
  // (and in wide views the filter icon): their own width, 115/200 (filter 130/200) of their
  // height, 5 pixels apart; the bar's left end lies 5 pixels left of the last icon.
  ASSERT_EQ(KNConfig::setInt(ConfId::kAssist, 0), 0);
  ASSERT_EQ(KNConfig::setInt(ConfId::kShowSidebar, 0), 0);
  ASSERT_TRUE(KNConfig::historyEnabled());
  const SkinRect* back = skinIcon(44);
  const SkinRect* forward = skinIcon(45);
  const SkinRect* filter = skinIcon(62);
  // The loop reads sizes through these pointers, so a missing icon has to stop the test here.
  ASSERT_TRUE(back && forward && filter);
  struct Case {
    const char* name;
    int frame, w;
    bool filterIcon;
  } cases[] = {{"wide", 1000, 1000, true}, {"not wide", 1200, 500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layout(c.frame, c.w, 700);
    // References into the chrome: each pass reads the rectangles that its own layout() call
    // recorded.
    const ButtonRect& f = view->chrome.forwardButton;
    const ButtonRect& b = view->chrome.backButton;
    ASSERT_GE(f.left, 0);
    ASSERT_GE(b.left, 0);
    EXPECT_EQ(f.right - f.left, forward->width);
    // Multiplied first and then divided in whole numbers, so the result is rounded down: a height
    // of 20 would give 2300 / 200 = 11.
    EXPECT_EQ(f.bottom - f.top, forward->height * 115 / 200);
    EXPECT_EQ(b.right - b.left, back->width);
    EXPECT_EQ(b.bottom - b.top, back->height * 115 / 200);
    EXPECT_EQ(f.left - b.right, 5);
    EXPECT_EQ(view->chrome.buttonBarLeft, b.left - 5);
    EXPECT_EQ(view->chrome.filterButton.left >= 0, c.filterIcon);
    if (c.filterIcon) {
      EXPECT_EQ(view->chrome.filterButton.right - view->chrome.filterButton.left, filter->width);
      EXPECT_EQ(view->chrome.filterButton.bottom - view->chrome.filterButton.top,
                filter->height * 130 / 200);
      // From left to right the icons are back, forward, filter and open, 5 pixels apart. Without
      // the filter icon the open button moves up to the forward button, with the same gap.
      EXPECT_EQ(view->chrome.filterButton.left - f.right, 5);
      EXPECT_EQ(view->chrome.openButton.left - view->chrome.filterButton.right, 5);
    } else {
      EXPECT_EQ(view->chrome.openButton.left - f.right, 5);
    }
  }
}

TEST_F(ChromeLayout, SideBarShowsOnlyInTheActiveViewUnlessPermanent) {
  // layout() puts the pointer near the side bar in all four cases, so the one hidden result,
  // neither permanent nor active, comes from the inactive view and not from the pointer.
  struct Case {
    int permanent;
    bool active;
    bool shown;
  } cases[] = {{0, true, true}, {0, false, false}, {1, true, true}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.permanent ? "permanent, " : "near the pointer, ") +
                 (c.active ? "active" : "inactive"));
    // The test has to set this itself in each pass, because the setting is global and the previous
    // pass changed it.
    ASSERT_EQ(KNConfig::setInt(ConfId::kSidebarPermanent, c.permanent), 0);
    // Activated or left as its window is, through the activation message.
    (void)view->onMessage(nullptr, WM_ACTIVATE, c.active ? WA_ACTIVE : WA_INACTIVE, 0);
    ASSERT_EQ(view->active != 0, c.active);
    layout(1000, 1000, 700);
    // Two buttons of the side bar stand for the whole of it.
    EXPECT_EQ(view->chrome.everywhereButton.left >= 0, c.shown);
    EXPECT_EQ(view->chrome.fileEndButton.left >= 0, c.shown);
  }
  (void)view->onMessage(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
}

// The side bookmark list of the open set 2 with n entries titled "entry k".
void fillBookmarks(int n) {
  // Clearing first matters when a short list follows a long one: after 100 entries, a fill of 5
  // would otherwise leave 95 old ones valid. n must stay within the table; the largest value used
  // here is 100.
  clearBookmarkEntries();
  bookmarkTable.selected = -1;
  bookmarkTable.openSet = 2;
  for (int i = 0; i < n; ++i) {
    bookmarkTable.entries[i].valid = 1;
    std::snprintf(bookmarkTable.entries[i].clipText, sizeof bookmarkTable.entries[i].clipText,
                  "entry %d", i + 1);
  }
}

// The adders belong below the end of the list, so they go away when the view's height cuts the
// list off. A list with no drawn row at all still shows them.
TEST_F(ChromeLayout, AddButtonsFollowAListThatReachedItsEnd) {
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  view->bookFontMetrics[0].height = 12;
  fontSet.smallfont = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // With rows of 12 pixels, 100 entries need 1200: they fit into a height of 1400 but not into
  // 700.
  struct Case {
    const char* name;
    int entries, h;
    bool adders;
  } cases[] = {
      {"all 100 entries drawn", 100, 1400, true},
      {"100 entries cut by the height", 100, 700, false},
      {"5 entries drawn", 5, 700, true},
      {"3 entries, none drawn", 3, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fillBookmarks(c.entries);
    // Sets the sizes and clears the rectangles; the panel is painted afterwards so that its
    // buttons are still recorded when they are checked.
    layout(1000, 1000, c.h);
    HDC dc = CreateCompatibleDC(nullptr);
    view->bookmarkSession.paintPanel(*view, dc, 1000, c.h);
    DeleteDC(dc);
    EXPECT_EQ(view->chrome.addScriptCallButton.left >= 0, c.adders);
    EXPECT_EQ(view->chrome.addRemarkButton.left >= 0, c.adders);
    if (c.adders) {
      // Measured from the bottom of the list, so the same check holds for 100 rows, for 5 and for
      // none.
      EXPECT_EQ(view->chrome.addScriptCallButton.top,
                view->bookmarkSession.listRect().bottom - 19);
      EXPECT_LE(view->chrome.addRemarkButton.right, view->chrome.addScriptCallButton.left);
    }
  }
  endBookmarkPanel(savedPath);
}

// Paints six entries at two heights. The side bar has to make way to the left of the titles when
// rows were drawn, and need not when the height leaves room for none.
TEST_F(ChromeLayout, SideBarKeepsLeftOfALongListOnlyWhenItDrewRows) {
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  ASSERT_EQ(KNConfig::setInt(ConfId::kSidebarPermanent, 1), 0);  // the side bar always shows
  view->bookFontMetrics[0].height = 12;
  fontSet.smallfont = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  fillBookmarks(6);
  // The left edge of the titles: 1000 - 78 - 180 = 742. A side bar that makes way must end at or
  // before it.
  int textX = 1000 - 78 - 180;
  struct Case {
    const char* name;
    int h;
    bool leftOfList;
  } cases[] = {{"rows drawn", 700, true}, {"no row fits", 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    masterFrame.width = 1000;
    view->width = view->clientWidth = 1000;
    view->height = view->clientHeight = c.h;
    view->rows = (c.h - 18) / view->lineHeight;
    view->resetButtonRects();
    HDC dc = CreateCompatibleDC(nullptr);
    // layout() is not used here, because it would paint the side bar before the panel had worked
    // out its rows.
    view->bookmarkSession.paintPanel(*view, dc, 1000, c.h);
    view->drawScrollbar(dc, c.h);
    view->chrome.paintSideBar(*view, dc, 1000);
    DeleteDC(dc);
    ASSERT_GE(view->chrome.everywhereButton.left, 0);
    // The flag is the same at both heights, so the side bar's different places must come from the
    // rows that were drawn.
    EXPECT_EQ(view->bookmarkSession.sidebarBesideList(), false);
    EXPECT_EQ(view->chrome.everywhereButton.right <= textX, c.leftOfList)
        << view->chrome.everywhereButton.right;
  }
  endBookmarkPanel(savedPath);
}

// Reaching the toggle takes two moves to start its help: the first one turns text mode 1 into 2
// and leaves the hover stamp at zero, and the second one, made in mode 2, sets the stamp.
TEST_F(ChromeLayout, ListToggleHoverOverTheShownListArmsTheHelpOnTheNextMove) {
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  view->bookFontMetrics[0].height = 12;
  fontSet.smallfont = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  fillBookmarks(2);
  layout(1000, 1000, 700);
  HDC dc = CreateCompatibleDC(nullptr);
  view->bookmarkSession.paintPanel(*view, dc, 1000, 700);
  DeleteDC(dc);
  // A reference, so the stamp checks below see what the moves write.
  const ButtonRect& toggle = view->chrome.bookmarkScrollButton;
  ASSERT_GE(toggle.left, 0);
  int x = (toggle.left + toggle.right) / 2;
  int y = (toggle.top + toggle.bottom) / 2;
  // The list shows because the pointer came over it; reaching the toggle keeps it shown.
  view->bookmarkSession.setTextMode(1);
  (void)view->onMouseMove(nullptr, 0, MAKELPARAM(x, y));
  EXPECT_EQ(view->bookmarkSession.textMode(), 2);
  EXPECT_EQ(toggle.hoverStamp, 0) << "the first moment only kept the list";
  (void)view->onMouseMove(nullptr, 0, MAKELPARAM(x + 1, y));
  EXPECT_NE(toggle.hoverStamp, 0) << "the next move starts the help delay";
  endBookmarkPanel(savedPath);
}

// For n = 7, 111.65 + 273 = 384.65 rounds to 385. For n = 8, 400.6 rounds to 401 and one more
// makes 402. For n = 10, 432.5 rounds to 433 and stays there as the exception.
TEST(LoadGauge, SheetRowsOfTheOptionSums) {
  // n x 15.95 + 273, rounded on the first decimal, one more above 7 except for 10
  const int expected[16] = {273, 289, 305, 321, 337, 353, 369, 385,
                            402, 418, 433, 449, 465, 481, 497, 513};
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(loadGaugeRow(n), expected[n]);
  }
}

// Runs a DrawCache on a View that has no window. A line height of 10 makes the row count easy to
// see: the bitmap height divided by 10.
class DrawCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    view = std::make_unique<View>();
    view->lineHeight = 10;
    cache = std::make_unique<DrawCache>(view.get());
  }
  // Asks for a slot with a fixed width of 80 and a fixed text, so a hit or a miss depends on the
  // line and the colours alone.
  DrawCacheSlot* slot(int line, const char* colours, bool* hit) {
    int index = 0;
    return cache->slotFor(line, 80, "text", colours, &index, hit);
  }
  std::unique_ptr<View> view;
  // Declared after view and therefore destroyed before it, as the cache was given a plain pointer
  // to the View.
  std::unique_ptr<DrawCache> cache;
};

// 49 pixels hold four whole rows of 10, which is too few: the caller gets null and has to manage
// without a slot.
TEST_F(DrawCacheTest, TooFewRowsGiveNoSlot) {
  cache->bitmapHeight = 49;
  bool hit = true;
  EXPECT_EQ(slot(1, "aaaa", &hit), nullptr);
  EXPECT_EQ(cache->usableSlots, 0);
}

TEST_F(DrawCacheTest, FullCacheLogsAndUses190) {
  cache->bitmapHeight = 2020;  // 202 rows, 200 after the reduction
  bool hit = false;
  EXPECT_NE(slot(1, "aaaa", &hit), nullptr);
  // Reaching 200 rows counts as full: the message is logged and the cache goes on with 190 slots.
  EXPECT_EQ(cache->usableSlots, 190);
  EXPECT_STREQ(messageLogLine(0), "[note] drawcache.full: 200/200");
}

TEST_F(DrawCacheTest, ChangedColoursMissAndTheOldestSlotIsReused) {
  cache->bitmapHeight = 70;  // 7 rows, 5 usable
  bool hit = false;
  DrawCacheSlot* first = slot(1, "aaaa", &hit);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(hit);
  // slotFor() hands out a slot but does not record what is drawn into it. The test fills in text,
  // colours and columns and marks the slot valid, or the next request could not hit.
  std::strcpy(first->text, "text");
  std::strcpy(first->colours, "aaaa");
  first->columns = 80;
  first->valid = 1;
  EXPECT_EQ(slot(1, "aaaa", &hit), first);
  EXPECT_TRUE(hit);
  // One changed colour is enough for a miss. The line keeps its slot, but valid is cleared so that
  // the old picture is not copied.
  EXPECT_EQ(slot(1, "abaa", &hit), first);
  EXPECT_FALSE(hit);
  EXPECT_EQ(first->valid, 0);
  // fill all five, then a sixth line takes the least recently used one
  for (int line = 1; line <= 5; ++line) {
    DrawCacheSlot* s = slot(line, "aaaa", &hit);
    ASSERT_NE(s, nullptr);
    std::strcpy(s->text, "text");
    std::strcpy(s->colours, "aaaa");
    s->columns = 80;
    s->valid = 1;
  }
  (void)slot(1, "aaaa", &hit);  // line 1 used again: line 2 is now the oldest
  DrawCacheSlot* reused = slot(6, "aaaa", &hit);
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->lineKey, 6);
  bool stillThere = false;
  for (int i = 0; i < cache->usableSlots; ++i) stillThere = stillThere || cache->slots[i].lineKey == 2;
  EXPECT_FALSE(stillThere);
}

TEST_F(DrawCacheTest, DeferredCopiesOfAdjacentBandsMergeIntoOne) {
  HDC dc = CreateCompatibleDC(nullptr);
  // bands 0, 1, 2 adjacent in source and destination; band 5 elsewhere; band 6 at another x
  struct Copy {
    // The first three follow each other by 10 in source and in y at the same x, and merge although
    // their widths differ. Band 6 also continues band 5 in both, but its x is 30 and not 10, so
    // these two stay apart. Together that makes three copies.
    int slot, source, x, y, width;
  } copies[] = {{0, 0, 10, 100, 50}, {1, 10, 10, 110, 70}, {2, 20, 10, 120, 60},
                {5, 50, 10, 300, 40}, {6, 60, 30, 310, 40}};
  for (const Copy& c : copies) {
    DrawCacheSlot& slot = cache->slots[c.slot];
    slot.deferred = 1;
    // The order is source, x, y and width, followed by 10, the same as the line height set in
    // SetUp.
    int32_t values[6] = {c.source, c.x, c.y, c.width, 10, 0};
    std::memcpy(slot.copy, values, sizeof values);
  }
  // The counter is global and keeps earlier counts, so only the difference is checked.
  int before = drawCacheState.drawCacheCopies;
  cache->flushDeferred(dc, dc);
  EXPECT_EQ(drawCacheState.drawCacheCopies - before, 3);
  // Bands that were merged into another one's copy must be marked as done too, or they would be
  // copied again.
  for (const Copy& c : copies) EXPECT_EQ(cache->slots[c.slot].deferred, 0);
  DeleteDC(dc);
}

TEST_F(DrawCacheTest, CachedDrawingRendersOnceAndCopies) {
  drawCacheState.displayCacheEnabled = true;
  HDC screen = GetDC(nullptr);
  HDC back = CreateCompatibleDC(screen);
  // Made from the screen context: a new memory context holds a monochrome bitmap, and a bitmap
  // compatible with it would have no colours.
  HBITMAP backBitmap = CreateCompatibleBitmap(screen, 400, 300);
  HGDIOBJ oldBack = SelectObject(back, backBitmap);
  view->drawCache = cache.get();
  view->cacheDC = CreateCompatibleDC(screen);
  HBITMAP bands = CreateCompatibleBitmap(screen, 400, 1100);
  HGDIOBJ oldBands = SelectObject(view->cacheDC, bands);
  // Has to agree with the height of the bitmap selected above, because the number of slots is
  // worked out from this field.
  cache->bitmapHeight = 1100;
  view->charWidth = 8;
  view->clientWidth = 400;
  int hits = drawCacheState.drawCacheHits, misses = drawCacheState.drawCacheMisses, copies = drawCacheState.drawCacheCopies;
  std::string text(20, 'x');
  std::string colours(20, 'a');
  // The first pass misses, renders the line into its band and copies it; the second hits and just
  // copies. That makes one miss, one hit and two copies.
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_EQ(view->drawLine(back, view->cacheDC, nullptr, 3, 10, 20, 0, 10, 80, 0, text.c_str(),
                             colours.c_str(), 0, 2),
              0);
  EXPECT_EQ(drawCacheState.drawCacheMisses - misses, 1);
  EXPECT_EQ(drawCacheState.drawCacheHits - hits, 1);
  EXPECT_EQ(drawCacheState.drawCacheCopies - copies, 2);
  // The switch is global, so it must not stay on for later tests.
  drawCacheState.displayCacheEnabled = false;
  // The fixture owns the cache and destroys it before the View, so the View's pointer to it is
  // taken away here.
  view->drawCache = nullptr;
  // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into a
  // context.
  SelectObject(view->cacheDC, oldBands);
  DeleteObject(bands);
  DeleteDC(view->cacheDC);
  view->cacheDC = nullptr;
  SelectObject(back, oldBack);
  DeleteObject(backBitmap);
  DeleteDC(back);
  ReleaseDC(nullptr, screen);
}

}  // namespace

// The bookmark rows' colours: each case draws one entry as the second row and reads back the
// row's background (right of the text, where the padded title is painted opaque) and whether the
// text colour appears in the row.
TEST_F(ChromeLayout, BookmarkRowColours) {
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  view->bookFontMetrics[0].height = 14;
  // Smoothing is turned off so that the letters are drawn in the exact text colour, which the
  // search below compares pixel by pixel.
  fontSet.smallfont = CreateFontA(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, 0, "Arial");
  masterFrame.width = 1000;
  view->width = view->clientWidth = 1000;
  view->height = view->clientHeight = 700;
  view->rows = 40;
  const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
  // When a row is both selected and matching, the selection decides the background and the match
  // decides the text colour. A mask of two characters changes neither.
  struct Case {
    const char* name;
    bool lost, selected, flashed, oldFlash, remark, oddFont;
    const char* findMask;
    COLORREF back, fore;
  } cases[] = {
      {"plain", false, false, false, false, false, false, "", white, RGB(0, 0, 0)},
      {"plain, odd font index", false, false, false, false, false, true, "", white, RGB(0x90, 0x90, 0x90)},
      {"lost", true, false, false, false, false, false, "", white, RGB(0xFF, 0x50, 0x50)},
      {"selected", false, true, false, false, false, false, "", RGB(0xE0, 0xF0, 0xFF), RGB(0x60, 0x60, 0x90)},
      {"flashed", false, false, true, false, false, false, "", RGB(0xE0, 0xF0, 0xFF), RGB(0x60, 0x60, 0x90)},
      {"flash too old", false, false, false, true, false, false, "", white, RGB(0, 0, 0)},
      {"matches the find mask", false, false, false, false, false, false, "target", RGB(0xEE, 0xEE, 0xEE), RGB(0, 0, 0xFF)},
      {"selected and matching", false, true, false, false, false, false, "target", RGB(0xE0, 0xF0, 0xFF), RGB(0, 0, 0xFF)},
      {"short find mask ignored", false, false, false, false, false, false, "ta", white, RGB(0, 0, 0)},
  };
  PixelCanvas canvas(1000, 700);
  HDC dc = canvas.dc();
  int32_t savedFontSize = serviceSettings.fontSwitches.bookFontSize;
  int bx = 1000 - 78;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearBookmarkEntries();
    bookmarkTable.openSet = 1;
    bookmarkTable.selected = c.selected ? 1 : -1;
    bookmarkTable.lastClicked = (c.flashed || c.oldFlash) ? 1 : -1;
    // 5000 ms back is old enough for the flash to have run out, while the plain flash case is
    // stamped with the present moment.
    bookmarkTable.lastClickTick = getTickMs() - (c.oldFlash ? 5000 : 0);
    serviceSettings.fontSwitches.bookFontSize = c.oddFont ? 1 : 0;
    // Two entries are needed because the one under test is the second row; the first holds
    // "other", which the mask "target" does not match.
    for (int i = 0; i < 2; ++i) {
      bookmarkTable.entries[i].valid = 1;
      bookmarkTable.entries[i].rem = 1;  // a remark: its title alone is matched
      std::strcpy(bookmarkTable.entries[i].clipText, i == 1 ? "the target" : "other");
    }
    bookmarkTable.entries[1].lost = c.lost;
    copyString(view->state.findQuery.maskText, c.findMask, SearchQuery::kMaskChars);
    // The new mask takes effect only through the prepared queries, so this comes before painting.
    view->prepareQueries(false);
    RECT all = {0, 0, 1000, 700};
    // Grey is none of the expected colours, so pixels left over from an earlier case or never
    // painted cannot pass.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    view->resetButtonRects();
    view->bookmarkSession.paintPanel(*view, dc, 1000, 700);
    // Drawing calls may still be waiting in a batch; they have to be finished before pixels are
    // read.
    GdiFlush();
    int rowTop =
        view->bookmarkSession.bar().top + view->bookmarkSession.bar().rowHeight;
    EXPECT_EQ(GetPixel(dc, bx - 80, rowTop + 2), c.back);
    bool foreSeen = false;
    // Searches the 180 pixels of the title over 14 lines and stops at the first pixel of the text
    // colour, since where the letters fall depends on the font.
    for (int y = rowTop; y < rowTop + 14 && !foreSeen; ++y) {
      for (int x = bx - 180; x < bx && !foreSeen; ++x) foreSeen = GetPixel(dc, x, y) == c.fore;
    }
    EXPECT_TRUE(foreSeen) << "text colour not in the row";
    if (c.oldFlash) {
      // Painting itself resets lastClicked once the flash has run out.
      EXPECT_EQ(bookmarkTable.lastClicked, -1) << "an old flash is cleared";
    }
  }
  serviceSettings.fontSwitches.bookFontSize = savedFontSize;
  DeleteObject(fontSet.smallfont);
  fontSet.smallfont = nullptr;
  copyString(view->state.findQuery.maskText, "", SearchQuery::kMaskChars);
  view->prepareQueries(false);
  clearBookmarkEntries();
  bookmarkTable.openSet = 0;
  bookmarkTable.selected = -1;
  (void)KNConfig::setString(ConfId::kBookmarkDir, savedPath.c_str());
}
