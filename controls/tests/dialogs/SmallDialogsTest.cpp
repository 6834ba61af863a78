// controls/tests/dialogs/SmallDialogsTest.cpp - the remark, word highlight and rename dialogs and
// the About box, opened from the program's resources as modeless windows and driven by commands.
// Dialogs need a display: the test runs on a private Xvfb.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/StringTable.h"
#include "bookmarks/BookmarkTable.h"
#include "controls/SmallDialogs.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "view/View.h"
#include "view/ViewGeometry.h"

namespace {

// Opens each small dialog from its resource template, presses its buttons by message and checks
// what ends up in the view or in the shared smallDialogs state. That global carries the input (the
// view, the edit mode) and the output (the new name, the last position), so a test fills it before
// opening, and it is reset around every test. The dialog tests open one modeless window at a time
// through the fixture. The two remark tests at the end instead let the view open the dialog
// itself; a timer set beforehand answers it while the view's call is waiting.
class SmallDialogs : public ::testing::Test {
protected:
  void SetUp() override { smallDialogs = SmallDialogState{}; }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    smallDialogs = SmallDialogState{};
  }
  // Replaces the dialog left from an earlier call, so a test can open several in a row and the
  // shared state carries over between them. On failure it records the error and returns null; the
  // tests stop on that with ASSERT_NE.
  HWND open(int id, DLGPROC procedure) {
    if (dialog) DestroyWindow(dialog);
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr,
                                procedure, 0);
    // Type 5 is RT_DIALOG: the lookup tells whether the template is absent or its creation failed.
    if (!dialog)
      ADD_FAILURE() << "dialog " << id << " error " << GetLastError() << " resource "
                    << (FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr);
    return dialog;
  }
  // SendMessage returns only after the dialog procedure has handled the command, so results can be
  // checked on the next line.
  void press(int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A control that does not exist gives an empty string, and text beyond 399 characters is cut.
  std::string text(int control) {
    char buffer[400] = {};
    GetDlgItemTextA(dialog, control, buffer, sizeof buffer);
    return buffer;
  }
  std::string caption() {
    char buffer[100] = {};
    GetWindowTextA(dialog, buffer, sizeof buffer);
    return buffer;
  }

  HWND dialog = nullptr;
  View view;
};

TEST_F(SmallDialogs, RemarkOkTakesTheTextCutTo303AndCancelKeepsIt) {
  smallDialogs.dialogView = &view;
  std::strcpy(view.state.findQuery.maskText, "old remark");
  // The edit mode decides the caption and the start text: when set, the field is filled from the
  // view's mask text; when clear, it starts empty although the mask still holds "old remark".
  smallDialogs.remarkEditMode = true;
  ASSERT_NE(open(REMARK_DIALOG, remarkDialogProc), nullptr);
  EXPECT_EQ(caption(), "Edit Bookmark Remark");
  EXPECT_EQ(text(IDOK), "Change Remark Line");
  EXPECT_EQ(text(REMARK_EDIT), "old remark");
  SetDlgItemTextA(dialog, REMARK_EDIT, "typed but cancelled");
  press(IDCANCEL);
  EXPECT_STREQ(view.state.findQuery.maskText, "old remark");

  smallDialogs.remarkEditMode = false;
  ASSERT_NE(open(REMARK_DIALOG, remarkDialogProc), nullptr);
  EXPECT_EQ(caption(), "Create Bookmark Remark");
  EXPECT_EQ(text(REMARK_EDIT), "");
  // 350 characters are more than the remark takes, so the comparison below expects just the first
  // 303.
  std::string longText(350, 'r');
  SetDlgItemTextA(dialog, REMARK_EDIT, longText.c_str());
  press(IDOK);
  EXPECT_EQ(std::string(view.state.findQuery.maskText), longText.substr(0, 303));
}

TEST_F(SmallDialogs, HighlightOkAppendsAnyEntryEvenWhenEmpty) {
  smallDialogs.dialogView = &view;
  StringTable* list = view.highlightList();
  ASSERT_NE(list, nullptr);
  // Entries are counted from here, because the list need not be empty at the start.
  int before = list->numberOfEntries();
  ASSERT_NE(open(HIGHLIGHT_DIALOG, highlightDialogProc), nullptr);
  SetDlgItemTextA(dialog, HIGHLIGHT_EDIT, "needle");
  press(IDOK);
  ASSERT_NE(open(HIGHLIGHT_DIALOG, highlightDialogProc), nullptr);
  // OK on an untouched field still appends an entry, which is then the bare prefix "any " with its
  // blank.
  press(IDOK);
  ASSERT_EQ(list->numberOfEntries(), before + 2);
  EXPECT_STREQ(list->getEntry(before, 0), "any needle");
  EXPECT_STREQ(list->getEntry(before + 1, 0), "any ");
  ASSERT_NE(open(HIGHLIGHT_DIALOG, highlightDialogProc), nullptr);
  press(IDCANCEL);
  press(3);  // neither OK nor Cancel: ignored
  EXPECT_EQ(list->numberOfEntries(), before + 2);
}

TEST_F(SmallDialogs, RenameTakesAtMost179Characters) {
  ASSERT_NE(open(RENAME_DIALOG, renameScriptDialogProc), nullptr);
  EXPECT_EQ(caption(), "Rename Script");
  // 190 characters go in and the first 179 come out in renameResult.
  std::string name(190, 'n');
  SetDlgItemTextA(dialog, RENAME_EDIT, name.c_str());
  press(IDOK);
  EXPECT_EQ(std::string(smallDialogs.renameResult), name.substr(0, 179));
}

// The next small dialog opens where the last one was closed; a close at the top edge or above
// makes the next one open centred again.
TEST_F(SmallDialogs, TheNextDialogOpensWhereTheLastWasClosed) {
  ASSERT_NE(open(RENAME_DIALOG, renameScriptDialogProc), nullptr);
  SetWindowPos(dialog, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Cancel records the position too, not only OK.
  press(IDCANCEL);
  EXPECT_EQ(smallDialogs.left, 123);
  EXPECT_EQ(smallDialogs.top, 77);
  smallDialogs.dialogView = &view;
  // A different dialog is opened on purpose: the position is shared by all of them, not kept per
  // dialog.
  ASSERT_NE(open(HIGHLIGHT_DIALOG, highlightDialogProc), nullptr);
  RECT rect;
  GetWindowRect(dialog, &rect);
  EXPECT_EQ(rect.left, 123);
  EXPECT_EQ(rect.top, 77);
  SetWindowPos(dialog, nullptr, 50, -20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  press(IDCANCEL);
  // The position above the screen is stored as it is; it is the next opening that declines to use
  // it.
  EXPECT_EQ(smallDialogs.top, -20);
  ASSERT_NE(open(REMARK_DIALOG, remarkDialogProc), nullptr);
  GetWindowRect(dialog, &rect);
  EXPECT_NE(rect.top, -20);
}

TEST_F(SmallDialogs, AboutBoxShowsTheProductLine) {
  ASSERT_NE(open(ABOUT_DIALOG, aboutDialogProc), nullptr);
  EXPECT_EQ(caption(), "About");
  EXPECT_EQ(text(ABOUT_PRODUCT), "Kavrin 1.7.3");
  EXPECT_EQ(text(ABOUT_SUBLINE), "");
  EXPECT_EQ(text(ABOUT_OK), "OK");
  EXPECT_EQ(GetDlgItem(dialog, ABOUT_HELP), nullptr);
}

// What the remark dialog is answered with when it shows up, and what it showed.
struct RemarkAnswer {
  const char* text = "";
  int button = IDOK;
  std::string shown;
  int answered = 0;
};
RemarkAnswer remarkAnswer;

// Runs from the message loop while the view's call waits in the dialog. A tick that finds neither
// caption leaves the timer running for the next try. Once the box is found the timer is stopped
// before the button is pressed, so each dialog gets a single answer.
void CALLBACK answerRemarkDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowA(nullptr, "Edit Bookmark Remark");
  if (!box) box = FindWindowA(nullptr, "Create Bookmark Remark");
  if (!box) return;
  KillTimer(nullptr, timer);
  char shown[400] = {};
  GetDlgItemTextA(box, REMARK_EDIT, shown, sizeof shown);
  remarkAnswer.shown = shown;
  ++remarkAnswer.answered;
  SetDlgItemTextA(box, REMARK_EDIT, remarkAnswer.text);
  // The button id alone is a full wParam here, since BN_CLICKED in the high word is 0.
  SendMessageA(box, WM_COMMAND, remarkAnswer.button, 0);
}

// A second click on the selected remark within 400 ms edits it in the remark dialog; Cancel
// keeps it, and the view's own masks come back either way.
TEST_F(SmallDialogs, DoubleClickOnARemarkEditsIt) {
  // The bookmark table is global, so it is emptied before and after the test; entry 0 is then
  // built by hand as the one remark.
  for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
  bookmarkTable.openSet = 1;
  bookmarkListVisibility.hidden = 0;
  ViewState& remark = bookmarkTable.entries[0];
  remark.valid = 1;
  remark.rem = 1;
  std::strcpy(remark.clipText, " old remark");
  struct Case {
    const char* typed;
    int button;
    const char* after;
  } cases[] = {{"typed but cancelled", IDCANCEL, " old remark"}, {" new remark", IDOK, " new remark"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    bookmarkTable.selected = 0;
    // The dialog takes and returns its text through this same mask field, so a search text placed
    // here shows whether the view restores its own.
    std::strcpy(view.state.findQuery.maskText, "my search");
    view.press.leftUpTime = platformSeams.now();  // the left button was just released
    remarkAnswer = RemarkAnswer{c.typed, c.button, "", 0};
    SetTimer(nullptr, 0, 30, answerRemarkDialog);
    view.applyState(0, false, false);
    EXPECT_EQ(remarkAnswer.answered, 1);
    EXPECT_EQ(remarkAnswer.shown, " old remark");
    EXPECT_STREQ(remark.clipText, c.after);
    EXPECT_EQ(remark.rem, 1);
    EXPECT_EQ(listedBookmarkCount(), 1);
    EXPECT_STREQ(view.state.findQuery.maskText, "my search");
    // Puts the first text back, so that the next case starts from the same remark.
    std::strcpy(remark.clipText, " old remark");
  }
  // A single click only shows the remark.
  view.press.leftUpTime = -1;
  // No timer is set for this call, so a dialog that opened now would find nobody to answer it.
  remarkAnswer = RemarkAnswer{};
  view.applyState(0, false, false);
  EXPECT_EQ(remarkAnswer.answered, 0);
  for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
  bookmarkTable.selected = -1;
  bookmarkTable.openSet = -1;
}

// "Create remark line" asks the text in the remark dialog, which starts empty; Cancel adds
// nothing, and the view's find mask comes back either way.
TEST_F(SmallDialogs, RemarkLineTakesItsTextFromTheDialog) {
  for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
  bookmarkTable.openSet = 1;
  bookmarkTable.selected = -1;
  bookmarkListVisibility.hidden = 0;
  struct Case {
    // Cancel comes first, so that the count of 0 is seen before OK adds the one entry.
    const char* typed;
    int button;
    int entries;
  } cases[] = {{"cancelled", IDCANCEL, 0}, {"Chapter two", IDOK, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::strcpy(view.state.findQuery.maskText, "my search");
    remarkAnswer = RemarkAnswer{c.typed, c.button, "", 0};
    SetTimer(nullptr, 0, 30, answerRemarkDialog);
    view.onCommand(CMD_REMARK_LINE, 0, 0);  // "Create remark line"
    // Exactly one answer also proves that the command waited for the dialog before it returned.
    EXPECT_EQ(remarkAnswer.answered, 1);
    EXPECT_EQ(remarkAnswer.shown, "") << "a new remark starts empty";
    EXPECT_EQ(listedBookmarkCount(), c.entries);
    if (c.entries) {
      EXPECT_STREQ(bookmarkTable.entries[0].clipText, c.typed);
      EXPECT_EQ(bookmarkTable.entries[0].rem, 1);
    }
    EXPECT_STREQ(view.state.findQuery.maskText, "my search");
  }
  remarkAnswer = RemarkAnswer{};
  // Leaves the global table empty, with nothing selected and no set open, for whatever test runs
  // next.
  for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
  bookmarkTable.selected = -1;
  bookmarkTable.openSet = -1;
}

}  // namespace
