// controls/tests/ButtonActionsTest.cpp - what the buttons of a view do on presses and releases,
// their hover help in the balloon, and the info box with its help topic.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "controls/Balloon.h"
#include "controls/Clipboard.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/InputState.h"
#include "view/StartupSteps.h"
#include "view/View.h"

namespace {

// Milliseconds the view reads as the current time. The tests move it forward by hand, so a delay
// passes without waiting; it is shared by the tests, hence the new start value in SetUp.
int64_t fakeNow = 500000;
int64_t fakeClock() { return fakeNow; }

// Gives each test a new, active view on default settings and the fake clock. KNConfig, config,
// inputState and the clipboard counters are globals that outlive the view, so a test that changes
// them beyond what TearDown puts back has to restore them itself.
class ButtonActions : public ::testing::Test {
protected:
  void SetUp() override {
    fakeNow = 500000;
    // Set before the view is built, so times it reads during construction and activation already
    // come from fakeClock.
    platformSeams.now = fakeClock;
    resetInputState();
    clearMessageLog();
    // The settings a first start has, whichever test ran before: a view takes its search
    // switches from them.
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    view = std::make_unique<View>();
    // Activated as its window is: the hover help counts only in the active view.
    (void)view->onMessage(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(view->active, 1);
    savedOffice = KNConfig::getInt(ConfId::kLoadOffice);
    savedPlain = KNConfig::getInt(ConfId::kLoadPlainText);
  }
  // Runs before the fixture's members are destroyed: the view's destructor therefore works with
  // the seams and the input state already reset.
  void TearDown() override {
    (void)KNConfig::setInt(ConfId::kLoadOffice, savedOffice);
    (void)KNConfig::setInt(ConfId::kLoadPlainText, savedPlain);
    resetPlatformSeams();
    resetInputState();
  }
  std::unique_ptr<View> view;
  // These initial values matter when an ASSERT ends SetUp early: the test body is skipped then,
  // but TearDown still runs and writes them into the settings.
  int32_t savedOffice = 0;
  int32_t savedPlain = 1;
};

// A topic is split off only if the closing line is exactly "@(...)": that line then turns into
// "[more]" and the name between the parentheses goes to topic. In other cases the text stays as
// given and topic is empty.
TEST_F(ButtonActions, InfoBoxTakesItsHelpTopic) {
  // Longer than the box can hold: of the 900 characters 789 are kept.
  std::string tooLong(900, 'i');
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
    std::string topic;
  } cases[] = {
      {"a topic line", "How to search\n@(search)", "How to search\n[more]", "search"},
      {"an unclosed topic is text", "How to search\n@(search", "How to search\n@(search", ""},
      {"a link in the line is no topic", "see @(x)", "see @(x)", ""},
      {"bounded", tooLong, std::string(789, 'i'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->setHoverInfo(c.text.c_str(), 0);
    // The std::string on the right makes this a comparison of contents, not of pointers.
    EXPECT_EQ(view->chrome.infoBox.text, c.shown);
    EXPECT_EQ(view->chrome.infoBox.topic, c.topic);
  }
  // Placed first, so that the -1 expected below can only come from the call with a null text,
  // which both empties the box and takes its rectangle away.
  view->chrome.infoRect.set(10, 10, 100, 100);
  view->setHoverInfo(nullptr, 0);
  EXPECT_EQ(view->chrome.infoBox.text[0], 0);
  EXPECT_EQ(view->chrome.infoRect.left, -1);
}

// At least one of the two kinds stays enabled: plain text can be switched off only while office
// loading is on, and switching office loading off enables plain text again.
TEST_F(ButtonActions, PlainTextCannotBeDroppedWithoutOfficeLoading) {
  // The arguments are left, top, width and height: this button covers x 10 to 67 and y 10 to 40,
  // so the click at (20, 20) hits it and misses the office button, which starts at x 100.
  view->chrome.plainTextButton.set(10, 10, 58, 31);
  view->chrome.officeButton.set(100, 10, 58, 31);
  (void)KNConfig::setInt(ConfId::kLoadOffice, 0);
  (void)KNConfig::setInt(ConfId::kLoadPlainText, 1);
  // The result 1 means that the click was taken, even though the switch refused to change.
  EXPECT_EQ(view->onButtonClick(20, 20, false), 1);
  EXPECT_TRUE(KNConfig::getBool(ConfId::kLoadPlainText));
  EXPECT_STREQ(view->messageLine, "Plain text can be disabled only with office file loading.");
  (void)KNConfig::setInt(ConfId::kLoadOffice, 1);
  EXPECT_EQ(view->onButtonClick(20, 20, false), 1);
  EXPECT_FALSE(KNConfig::getBool(ConfId::kLoadPlainText));
  // turning office loading off brings plain text back
  EXPECT_EQ(view->onButtonClick(110, 20, false), 1);
  EXPECT_FALSE(KNConfig::getBool(ConfId::kLoadOffice));
  EXPECT_TRUE(KNConfig::getBool(ConfId::kLoadPlainText));
}

// One button serves three search switches, chosen by the modifiers, and the right button changes
// the marking instead. The cases build on each other: each pair flips a switch away from its
// default and back again.
TEST_F(ButtonActions, CaseButtonLeftRightAndModifiers) {
  view->chrome.caseButton.set(50, 50, 40, 15);
  struct Case {
    const char* name;
    bool shift, ctrl;
    const char* message;
  } cases[] = {
      {"left flips case search", false, false, "case sensitive search."},
      {"left again", false, false, "ignoring case on search."},
      // A first start has "accentsearch yes" and "punctsearch yes".
      {"shift flips punctuation", true, false, "ignoring some punctuation on search."},
      {"shift again", true, false, "punctuation sensitive search."},
      {"ctrl flips accents", false, true, "ignoring accents and umlauts on search."},
      {"ctrl again", false, true, "accent sensitive search."},
  };
  // Clicks as the window delivers them, the modifiers in the button messages, a second apart.
  auto click = [&](UINT down, UINT up, WPARAM button, WPARAM modifiers) {
    fakeNow += 1000;
    // As Windows delivers it, the button's own flag is set in the press message but no longer in
    // the release message, where only the modifiers are left.
    view->onMessage(nullptr, down, button | modifiers, MAKELPARAM(60, 55));
    fakeNow += 50;
    view->onMessage(nullptr, up, modifiers, MAKELPARAM(60, 55));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WPARAM modifiers = (c.shift ? MK_SHIFT : 0) | (c.ctrl ? MK_CONTROL : 0);
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, modifiers);
    EXPECT_STREQ(view->messageLine, c.message);
  }
  // Only a change is checked, so the test does not depend on which marking a new view starts with.
  uint8_t markCase = view->markCase;
  click(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0);
  EXPECT_NE(view->markCase, markCase);
}

TEST_F(ButtonActions, OpenButtonShowsTheLoadMenuAndAnEntryClosesIt) {
  view->chrome.openButton.set(300, 7, 40, 15);
  EXPECT_EQ(view->onButtonClick(310, 10, false), 1);
  ASSERT_TRUE(view->chrome.loadMenu->visible);
  // The entries get their rectangles here, so the layout has to come before the rectangle of an
  // entry is read and clicked.
  view->chrome.loadMenu->layout(320, 22, false, nullptr, nullptr);
  const ButtonRect& clipList = view->chrome.loadMenu->entries[4].rect;
  EXPECT_EQ(view->onButtonClick(clipList.left + 2, clipList.top + 2, false), 1);
  EXPECT_FALSE(view->chrome.loadMenu->visible);
}

// These are presses (onButtonMouse), not releases (onButtonClick). The left button toggles the
// panel; the right one changes markExcluded and leaves the panel closed.
TEST_F(ButtonActions, SearchSettingsPressOpensThePanelRightGraysExcluded) {
  view->chrome.searchSettingsButton.set(400, 600, 40, 15);
  EXPECT_EQ(view->onButtonMouse(410, 605, false), 1);
  EXPECT_TRUE(view->chrome.switchPanel->open);
  EXPECT_EQ(view->onButtonMouse(410, 605, false), 1);
  EXPECT_FALSE(view->chrome.switchPanel->open);
  uint8_t excluded = view->markExcluded;
  EXPECT_EQ(view->onButtonMouse(410, 605, true), 1);
  EXPECT_NE(view->markExcluded, excluded);
  EXPECT_FALSE(view->chrome.switchPanel->open);
}

// The first click sets fileEndMarked, which makes the next click act differently. The button
// covers x 10 to 30 and y 100 to 111, so (16, 106) is still on it and (200, 300) is not.
TEST_F(ButtonActions, EndOfFileButtonMovesOnAfterTheFirstClick) {
  view->chrome.fileEndButton.set(10, 100, 21, 12);
  EXPECT_EQ(view->chrome.fileEndMarked, 0);
  EXPECT_EQ(view->onButtonClick(15, 105, false), 1);
  EXPECT_EQ(view->chrome.fileEndMarked, 1);
  // On the button the mark stays; a pointer move off it starts the alternation over.
  view->onMouseMove(view->hwnd, 0, MAKELPARAM(16, 106));
  EXPECT_EQ(view->chrome.fileEndMarked, 1);
  view->onMouseMove(view->hwnd, 0, MAKELPARAM(200, 300));
  EXPECT_EQ(view->chrome.fileEndMarked, 0);
}

// pickHoverHelp returns whether there is help under the pointer, not whether it is shown: it is
// true from the first call, while the balloon stays empty at 600 ms and is filled at 800 ms.
TEST_F(ButtonActions, HoverHelpShowsInTheBalloonAfterTheDelay) {
  view->chrome.helpButton.set(200, 7, 40, 15);
  EXPECT_TRUE(view->pickHoverHelp(210, 10));
  EXPECT_EQ(view->chrome.balloon->state, 0);
  fakeNow += 600;
  EXPECT_TRUE(view->pickHoverHelp(210, 10));
  EXPECT_EQ(view->chrome.balloon->state, 0) << "nothing at 600 ms";
  fakeNow += 200;
  EXPECT_TRUE(view->pickHoverHelp(210, 10));
  EXPECT_EQ(view->chrome.balloon->state, 1);
  EXPECT_STREQ(view->chrome.balloon->text, "Display help text");
  EXPECT_STREQ(messageLogLine(0), "Display help text");
  // a click makes the help count as expired at once
  view->chrome.balloon->clear();
  EXPECT_EQ(view->onButtonMouse(210, 10, false), 1);
  fakeNow += 100;
  EXPECT_TRUE(view->pickHoverHelp(210, 10));
  EXPECT_EQ(view->chrome.balloon->state, 0);
}

TEST_F(ButtonActions, ClipButtonClearsTheClipboardChangeGuard) {
  view->chrome.clipButton.set(300, 7, 40, 15);
  // Set by hand, so the false below can only come from the press.
  inputState.clipChangeGuard = true;
  EXPECT_EQ(view->onButtonMouse(310, 10, false), 1);
  EXPECT_FALSE(inputState.clipChangeGuard);
}

TEST_F(ButtonActions, DeactivationClearsTheAssistanceText) {
  view->setActive(true);
  view->setAssistText("tip");
  EXPECT_EQ(view->chrome.balloon->state, 1);
  view->onActivate(false, false);
  EXPECT_EQ(view->chrome.balloon->state, 0);
}

// The same counters feed three places: the short text, the longer hover text and the info box.
TEST_F(ButtonActions, StatisticsTexts) {
  clip.countText("ab cd\nef");
  int32_t bytes = 0, lines = 0, words = 0;
  clip.copyStats(&bytes, &lines, &words);
  char expected[80];
  // Built from the counters just read, so the test checks the layout of the text and not how words
  // and lines are counted.
  std::snprintf(expected, sizeof expected, "clipboard:\n%d bytes, %d lines, %d words",
                static_cast<int>(bytes), static_cast<int>(lines), static_cast<int>(words));
  EXPECT_STREQ(view->statisticsText(false, 0, 0), expected);
  std::string hover = view->statisticsText(true, 0, 0);
  // rfind with position 0 looks only at the start of the string, so this is a "begins with" check.
  EXPECT_EQ(hover.rfind("\npath selects 0 files,\n", 0), 0u) << hover;
  EXPECT_NE(hover.find("\ncopied to clipboard:\n"), std::string::npos);
  EXPECT_EQ(hover.substr(hover.size() - 2), " \n");
  view->clipboardSummary();
  EXPECT_STREQ(view->chrome.infoBox.text, expected);
  // Kind 2 marks the box as the clipboard summary; showClipInfo relies on it to renew the summary
  // after a copy only if that is what the box shows.
  EXPECT_EQ(view->chrome.infoBox.kind, 2);
}

// The overlays are opened directly through their objects, not through buttons, so the test depends
// only on destroyWindow closing each of them.
TEST_F(ButtonActions, OverlaysCloseWhenTheWindowGoes) {
  view->chrome.loadMenu->visible = true;
  view->chrome.clipUrlMenu->visible = true;
  view->chrome.switchPanel->toggleOpen();
  view->chrome.hoverBar->open(100, 100, 100, false, 0);
  view->chrome.balloon->show("tip", 1, 1);
  view->destroyWindow();
  EXPECT_FALSE(view->chrome.loadMenu->visible);
  EXPECT_FALSE(view->chrome.clipUrlMenu->visible);
  EXPECT_FALSE(view->chrome.switchPanel->open);
  EXPECT_FALSE(hoverBarOpen(view.get()));
  EXPECT_EQ(view->chrome.balloon->state, 0);
}

// Sets the type, parameters, script id and title of control slot.
void setControl(int slot, const char* type, const char* parms, const char* script,
                const char* title) {
  (void)KNConfig::setvar(UserControl::varId(slot, UserControl::kType), type);
  (void)KNConfig::setvar(UserControl::varId(slot, UserControl::kParms), parms);
  (void)KNConfig::setvar(UserControl::varId(slot, UserControl::kScript), script);
  (void)KNConfig::setvar(UserControl::varId(slot, UserControl::kTitle), title);
}

bool logHas(const char* text) {
  for (int i = 0; i < 20; ++i)
    if (std::strstr(messageLogLine(i), text)) return true;
  return false;
}

// Type "2" copies its parameters into the path mask, type "1" runs a script and logs a note if it
// has no id, and type "3" takes its title as a hotkey.
TEST_F(ButtonActions, UserControlClicksGoOnToTheMouseHandling) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  ASSERT_EQ(config.replaceLists(), 0);
  struct Case {
    const char* name;
    const char* type;
    const char* parms;
    const char* title;
    const char* pathMask;   // afterwards
    bool noScriptLogged;
  } cases[] = {
      {"a scope button sets the path mask", "2", "src\\", "sources", "src\\", false},
      {"an action button without script", "1", "", "act", "", true},
      {"an invalid hotkey does not run", "3", "", "ctrl+nokey", "", false},
  };
  view->chrome.controlButtons[0].set(200, 10, 56, 18);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    // Emptied for each case, otherwise "src\" from the first one would still be there in the later
    // ones.
    view->state.pathMask[0] = 0;
    setControl(0, c.type, c.parms, "", c.title);
    EXPECT_EQ(view->onButtonClick(210, 15, false), 0) << "the click counts as not taken";
    EXPECT_STREQ(view->state.pathMask, c.pathMask);
    EXPECT_EQ(logHas("No script id given"), c.noScriptLogged);
  }
  // The controls live in the global settings, so the slot is emptied for the tests that follow.
  setControl(0, "", "", "", "");
}

TEST_F(ButtonActions, CtrlClickOnAUserControlOpensItsEditorInsteadOfRunningIt) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  ASSERT_EQ(config.replaceLists(), 0);
  view->chrome.controlButtons[0].set(200, 10, 56, 18);
  setControl(0, "2", "src\\", "", "sources");
  clearMessageLog();
  // onButtonClick has no parameter for modifiers; the Ctrl state reaches it through inputState,
  // which is set only around this one click.
  inputState.ctrlHeld = true;
  EXPECT_EQ(view->onButtonClick(210, 15, false), 0);
  inputState.ctrlHeld = false;
  EXPECT_STREQ(view->state.pathMask, "") << "the scope button did not run";
  // the editor was asked for: it opens, or without a display it reports that it cannot
  EXPECT_TRUE(programStart.scriptDialogWindow || logHas("cannot open the script dialog"));
  (void)view->closeScriptDialog();
  setControl(0, "", "", "", "");
}

// The button turns the path mask into a new scope control. Slot 0 is taken by "src", so an
// accepted path lands in slot 1; that case comes last because the two refused ones expect slot 1
// to be empty.
TEST_F(ButtonActions, ScopeButtonFromThePathMask) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  ASSERT_EQ(config.replaceLists(), 0);
  view->chrome.addScopeButton.set(300, 300, 26, 21);
  setControl(0, "2", "src", "", "Src");
  struct Case {
    const char* name;
    const char* pathMask;
    const char* message;
    const char* addedType;  // of slot 1
  } cases[] = {
      {"a blank path mask", "   ", "type something into path first", ""},
      {"a path a scope button has", "src", "button Src already has this path", ""},
      {"a new path", "docs", nullptr, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied so that a message of the case before can't pass for one of this case.
    view->messageLine[0] = 0;
    std::strcpy(view->state.pathMask, c.pathMask);
    EXPECT_EQ(view->onButtonClick(305, 305, false), 1);
    // A null message means that the text is not checked for this case.
    if (c.message) { EXPECT_STREQ(view->messageLine, c.message); }
    EXPECT_STREQ(KNConfig::getvar(UserControl::varId(1, UserControl::kType)), c.addedType);
  }
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(1, UserControl::kParms)), "docs");
  setControl(0, "", "", "", "");
  setControl(1, "", "", "", "");
}

// The hover text names what the next press would do: with the switch at 0 it offers to show the
// sets, with 1 to hide them.
TEST_F(ButtonActions, EmptySetsButtonFlipsTheSwitchAndItsHoverText) {
  view->chrome.emptySetsButton.set(400, 40, 18, 12);
  config.showSetsWithoutFile = 1;
  struct Case {
    uint8_t after;
    const char* hover;  // the balloon text after the press
  } cases[] = {{0, "Show also bookmark sets without file."}, {1, "Hide bookmark sets without file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    EXPECT_EQ(view->onButtonMouse(405, 45, false), 1);
    EXPECT_EQ(config.showSetsWithoutFile, c.after);
    view->chrome.balloon->clear();
    (void)view->pickHoverHelp(900, 900);  // the mouse leaves and comes back
    // A press makes the hover help count as expired, so the pointer leaves, time passes, and two
    // calls 900 ms apart are needed: the first starts the delay, the second finds it over.
    fakeNow += 5000;
    EXPECT_TRUE(view->pickHoverHelp(405, 45));
    fakeNow += 900;
    EXPECT_TRUE(view->pickHoverHelp(405, 45));
    EXPECT_STREQ(view->chrome.balloon->text, c.hover);
  }
  config.showSetsWithoutFile = 1;
}

// The text is chosen from the setting when the help is picked, so changing config.filterOnCtrlF is
// enough and the view needs no rebuild.
TEST_F(ButtonActions, FindDialogHoverTextFollowsTheFilterSetting) {
  view->chrome.findDialogButton.set(500, 40, 20, 20);
  uint8_t saved = config.filterOnCtrlF;
  struct Case {
    uint8_t filterOnCtrlF;
    const char* hover;
  } cases[] = {{0, "Optional Find Dialog (CONTROL+F)."}, {1, "Find Dialog (CONTROL+SHIFT+F)."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    config.filterOnCtrlF = c.filterOnCtrlF;
    view->chrome.balloon->clear();
    (void)view->pickHoverHelp(900, 900);
    fakeNow += 5000;
    EXPECT_TRUE(view->pickHoverHelp(505, 45));
    fakeNow += 900;
    EXPECT_TRUE(view->pickHoverHelp(505, 45));
    EXPECT_STREQ(view->chrome.balloon->text, c.hover);
  }
  config.filterOnCtrlF = saved;
}

// Both cases use the same button rectangle and the same remark; only the entry's path mask
// differs. "// control 0" ties the bookmark to control slot 0, whose type "4" carries script id 7.
TEST_F(ButtonActions, ScriptCallHoverTextOnlyOverABookmarkWithAScript) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  ASSERT_EQ(config.replaceLists(), 0);
  setControl(0, "4", "", "7", "call it");
  clearBookmarkEntries();
  ViewState& entry = bookmarkTable.entries[0];
  entry.valid = 1;
  entry.rem = 1;
  std::strcpy(entry.clipText, "call it");
  // A changed copy of the current geometry is put back, so fields not named here keep their
  // values. With top 50 and row height 12, the pointer at y 55 is in the first row, that of entry
  // 0.
  BookmarkSession::BarGeometry bar = view->bookmarkSession.bar();
  bar.left = 100;
  bar.right = 300;
  bar.top = 50;
  bar.rowHeight = 12;
  view->bookmarkSession.placeBar(bar);
  view->chrome.scriptCallButton.set(100, 50, 200, 11);
  struct Case {
    const char* name;
    const char* pathMask;
    bool shown;
  } cases[] = {
      {"a control entry", "// control 0", true},
      {"a plain remark", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::strcpy(entry.pathMask, c.pathMask);
    view->chrome.balloon->clear();
    (void)view->pickHoverHelp(900, 900);
    fakeNow += 5000;
    (void)view->pickHoverHelp(150, 55);
    fakeNow += 900;
    // Here the result itself differs: for a plain remark there is no help, even though the pointer
    // is inside the button.
    EXPECT_EQ(view->pickHoverHelp(150, 55), c.shown);
    if (c.shown) {
      EXPECT_STREQ(view->chrome.balloon->text,
                   "Script call. Click small button to edit\nor CTRL+double click here.");
    }
  }
  clearBookmarkEntries();
  setControl(0, "", "", "", "");
}

TEST_F(ButtonActions, HistoryButtonsStepThroughTheRing) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  // Held as a std::string, so the old value survives the change in the next statement.
  std::string savedSteps = KNConfig::getString(ConfId::kHistoryMaxSteps);
  (void)KNConfig::setString(ConfId::kHistoryMaxSteps, "10");
  ASSERT_TRUE(KNConfig::historyEnabled());
  view->chrome.backButton.set(10, 200, 20, 20);
  view->chrome.forwardButton.set(40, 200, 20, 20);
  // With no steps recorded, both directions are still taken as clicks (result 1) and only report
  // that there is nothing to go to.
  EXPECT_EQ(view->onButtonClick(15, 205, false), 1);
  EXPECT_STREQ(view->messageLine, "no further history steps.");
  view->messageLine[0] = 0;
  EXPECT_EQ(view->onButtonClick(45, 205, false), 1);
  EXPECT_STREQ(view->messageLine, "no further history steps.");
  HistoryRing* ring = historyRingOf(view.get());
  ASSERT_NE(ring, nullptr);
  // Two filled slots with the position on the second: back goes from 1 to 0, forward from 0 to 1
  // again.
  ring->current = 1;
  ring->slots[0].valid = 1;
  ring->slots[1].valid = 1;
  view->messageLine[0] = 0;
  EXPECT_EQ(view->onButtonClick(15, 205, false), 1);
  EXPECT_EQ(ring->current, 0) << "one step back";
  EXPECT_EQ(view->onButtonClick(45, 205, false), 1);
  EXPECT_EQ(ring->current, 1) << "and forward again";
  // Released while the view still exists, since the ring is looked up through the view's pointer.
  freeHistoryRing(view.get());
  (void)KNConfig::setString(ConfId::kHistoryMaxSteps, savedSteps.c_str());
}

TEST(ExpandCodeText, MarkedTextsGetTheCodePageNote) {
  const char* plain = "ignore case @(fcase)";
  // Both sides are char pointers, so this demands the very same pointer back, not just an equal
  // text.
  EXPECT_EQ(expandCodeText(plain), plain) << "unmarked texts stay as they are";
  // The ":code:" mark is removed and the note is added on a new line after the text.
  std::string expanded = expandCodeText(":code:ignore umlauts @(noaccent)");
  EXPECT_EQ(expanded.rfind("ignore umlauts @(noaccent)\n", 0), 0u) << expanded;
  EXPECT_NE(expanded.find("codepage"), std::string::npos) << expanded;
  EXPECT_EQ(expandCodeText(nullptr), nullptr);
}

// A button belongs to one group only: the save button and the user controls, up to slot 49, to the
// bar, the case button to the panel. The right edge is exclusive: left 10 plus width 28 makes x 37
// the last column inside.
TEST_F(ButtonActions, BarAndPanelGroups) {
  view->chrome.saveButton.set(10, 10, 28, 29);
  view->chrome.caseButton.set(100, 10, 40, 15);
  view->chrome.controlButtons[49].set(200, 10, 56, 18);
  EXPECT_TRUE(view->isOnBarButton(15, 15));
  EXPECT_FALSE(view->isOnPanelButton(15, 15));
  EXPECT_TRUE(view->isOnPanelButton(105, 15));
  EXPECT_FALSE(view->isOnBarButton(105, 15));
  EXPECT_TRUE(view->isOnBarButton(210, 15));
  EXPECT_FALSE(view->isOnBarButton(38, 15)) << "the right edge is outside";
}

}  // namespace
