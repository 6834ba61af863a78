// editor/FindDialog.cpp - the modeless Find dialog of a view: it searches the view as the user
// types and, while the view edits, finds and replaces in the edited text.
#include "editor/FindDialog.h"

#include <cstdio>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "resources/ResourceIds.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/MonitorList.h"
#include "view/StartupSteps.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {


// Runs one modeless dialog that serves whichever view findReplace.dialog.viewIndex names. Each
// message first resolves that view, then fills the fields from it or passes a command on to it. A
// viewing view is searched again as its fields change, while an editing view receives the texts
// when a find or replace button is pressed. Opening must set the view index before the window is
// created, because the dialog procedure needs the view during WM_INITDIALOG. The text copies in
// findReplace.dialog tell a real change of a field from a mere refresh.
View* dialogView() {
  int i = findReplace.dialog.viewIndex;
  return i >= 0 && i < viewCount ? viewList[i] : nullptr;
}

// Clears both holders of the window handle, and sets the index to -1 so that dialogView returns
// null until the next opening. The position is not saved here: a caller that wants it kept calls
// rememberPosition first, while the window still exists.
void destroyDialog() {
  if (findReplace.dialog.window) DestroyWindow(findReplace.dialog.window);
  findReplace.dialog.window = nullptr;
  programStart.findDialogWindow = nullptr;
  findReplace.dialog.viewIndex = -1;
}

void rememberPosition(HWND dialog) {
  RECT r;
  if (GetWindowRect(dialog, &r)) findReplace.dialog.lastPosition = POINT{r.left, r.top};
}

void setNote(HWND dialog, const char* text) { SetDlgItemTextA(dialog, FIND_NOTE, text); }

// Fills the fields from the view (opening: whatever the dialog held before).
void fillFromView(HWND dialog, View& v, bool opening) {
  char title[200];
  if (v.isEditing()) {
    SetDlgItemTextA(dialog, FIND_TEXT, v.state.findQuery.maskText);
    // The replacement appears only together with a search phrase. A replacement learned from a
    // pure insertion has no source, so the field then stays empty.
    SetDlgItemTextA(dialog, FIND_PATH_OR_REPLACE,
                    findReplace.hasSearch() && findReplace.hasReplace() ? findReplace.replaceText : "");
    CheckDlgButton(dialog, FIND_CASE, v.state.findQuery.caseSensitive ? BST_CHECKED : BST_UNCHECKED);
    std::snprintf(title, sizeof title, "%s Find And Replace", v.titlePrefix());
    // Filling the fields makes forward the direction of Replace again, until Find Previous is
    // pressed.
    findReplace.dialogBackward = 0;
  } else {
    // The copies hold the texts last exchanged with a viewing view. Typing updates them in
    // onCommand, so a refresh caused by that typing sees no difference and leaves the fields
    // alone; rewriting them would move the caret under the user's hands.
    bool changed = std::strcmp(findReplace.dialog.findCopy, v.state.findQuery.maskText) != 0 ||
                   std::strcmp(findReplace.dialog.pathCopy, v.state.pathMask) != 0;
    if (changed || opening) {
      copyString(findReplace.dialog.findCopy, v.state.findQuery.maskText, sizeof findReplace.dialog.findCopy);
      copyString(findReplace.dialog.pathCopy, v.state.pathMask, sizeof findReplace.dialog.pathCopy);
      SetDlgItemTextA(dialog, FIND_TEXT, findReplace.dialog.findCopy);
      SetDlgItemTextA(dialog, FIND_PATH_OR_REPLACE, findReplace.dialog.pathCopy);
    }
    findReplace.dialog.filtered = v.filterMode(false) != 0;
    CheckDlgButton(dialog, FIND_FILTERED, findReplace.dialog.filtered ? BST_CHECKED : BST_UNCHECKED);
    std::snprintf(title, sizeof title, "%s Find", v.titlePrefix());
  }
  SetWindowTextA(dialog, title);
}

void placeOnOpening(HWND dialog) {
  const POINT& p = findReplace.dialog.lastPosition;
  // A remembered position is used with a single monitor and when both coordinates are above zero.
  // A dialog left at x = 0, y = 300 is therefore centred on the next opening.
  if (monitorList.count <= 1 && p.x > 0 && p.y > 0)
    SetWindowPos(dialog, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  else
    centerDialogInArea(dialog);
}

// An empty result clears the note line; that is also what a pointer over no control (id 0) gives.
const char* hoverText(int control, bool editing) {
  switch (control) {
    case FIND_NEXT: return editing ? "Find next occurrence" : "[F3 in main window]";
    case FIND_PREVIOUS: return editing ? "Find previous occurrence" : "[SHIFT+F3 in main window]";
    case FIND_FILTERED: return "Results only [F4 in main window]";
    case IDCANCEL: return "Continue search without this dialog";
    case FIND_TEXT: return editing ? "" : "Use AND OR NOT to combine words";
    case FIND_PATH_OR_REPLACE: return editing ? "" : "For example: .cpp OR .hpp";
    case FIND_REPLACE: return "Replace current, or repeat find/replace";
    default: return "";
  }
}

// Takes the dialog's find and replace texts into the editor's state.
void storeTexts(HWND dialog, View& v) {
  char search[FindReplaceState::kPhraseChars + 1] = {};
  char replace[FindReplaceState::kPhraseChars + 1] = {};
  // GetDlgItemTextA cuts the text to the buffer, terminator included, so at most kPhraseChars
  // characters arrive and setSearch and setReplace do not refuse them for length.
  GetDlgItemTextA(dialog, FIND_TEXT, search, sizeof search);
  GetDlgItemTextA(dialog, FIND_PATH_OR_REPLACE, replace, sizeof replace);
  findReplace.setSearch(search, -1);
  findReplace.setReplace(replace, -1);
  // The view's mask gets the text as well, because nextFindHit searches by the mask and not by
  // searchText.
  v.setFindMask(search, true);
  logMessage("[blue] skip to %s %s", search, replace);
}

// Fills the fields from the view; the change notes of the fields filled here are no commands.
void refill(HWND dialog, View& v, bool opening) {
  // Restoring the earlier value instead of clearing the flag keeps an enclosing fill protected
  // when this runs inside it.
  const bool kept = findReplace.dialog.initialising;
  findReplace.dialog.initialising = true;
  fillFromView(dialog, v, opening);
  findReplace.dialog.initialising = kept;
}

void onCommand(HWND dialog, View& v, int id, int code) {
  // A field's focus and update notes are no commands: only its change is one.
  if ((id == FIND_TEXT || id == FIND_PATH_OR_REPLACE) && code != EN_CHANGE) return;
  // Each accepted command wipes the note and releases it, so hover texts can appear again after a
  // "no further hits".
  setNote(dialog, "");
  findReplace.dialog.noteSticky = false;
  const bool editing = v.isEditing();
  switch (id) {
    case IDCANCEL:
      // The position has to be read while the window exists. Focus is given to the view before the
      // window goes, so that it is not left to Windows to pick the next active window.
      rememberPosition(dialog);
      if (v.hwnd) SetFocus(v.hwnd);
      destroyDialog();
      return;
    case FIND_TEXT:
    case FIND_PATH_OR_REPLACE:
    case FIND_FILTERED: {
      if (id == FIND_FILTERED && code != BN_CLICKED) return;
      // While editing, typing starts no search. The view's window is only raised, without
      // activation, so the keyboard stays with the dialog.
      if (editing) {
        if (v.hwnd) SetWindowPos(v.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
      }
      if (id != FIND_FILTERED) v.noteKeystroke(0);
      GetDlgItemTextA(dialog, FIND_TEXT, findReplace.dialog.findCopy, sizeof findReplace.dialog.findCopy);
      GetDlgItemTextA(dialog, FIND_PATH_OR_REPLACE, findReplace.dialog.pathCopy, sizeof findReplace.dialog.pathCopy);
      bool differs = std::strcmp(findReplace.dialog.findCopy, v.state.findQuery.maskText) != 0 ||
                     std::strcmp(findReplace.dialog.pathCopy, v.state.pathMask) != 0;
      // An edit field can report a change although its text equals the view's mask; that needs no
      // new search. A click on the filter box goes on regardless, since there the mode changes and
      // not the text.
      if (!differs && id != FIND_FILTERED) return;
      v.setPathMask(findReplace.dialog.pathCopy, true);
      findReplace.dialog.filtered = IsDlgButtonChecked(dialog, FIND_FILTERED) == BST_CHECKED;
      // The order differs by case: with the filter on, the new mask is set before the filter
      // opens; with it off, the filter is closed before the mask is set and the pass starts.
      if (findReplace.dialog.filtered) {
        v.setFindMask(findReplace.dialog.findCopy, true);
        if (v.filterMode(false) == 0) v.openFilter(1, true);
        v.startSearch(0);
      } else {
        if (v.filterMode(false) != 0) v.closeFilter(true);
        v.setFindMask(findReplace.dialog.findCopy, true);
        v.searchPass(true);
      }
      return;
    }
    case FIND_NEXT:
    case FIND_PREVIOUS: {
      const bool backward = id == FIND_PREVIOUS;
      if (editing) {
        // Kept for the Replace button, which continues in the direction of the last find.
        findReplace.dialogBackward = backward ? 1 : 0;
        storeTexts(dialog, v);
        // Mode 0 keeps nextFindHit silent, as the dialog shows the failure itself. The sticky flag
        // stops the next mouse movement from replacing that note with a hover text.
        if (!v.editSession.active()->nextFindHit(backward, 0)) {
          setNote(dialog, "no further hits");
          findReplace.dialog.noteSticky = true;
        }
        efc(&v, true);
        v.refresh(0);
      } else if (backward) {
        v.previousResult();
      } else {
        v.nextResult();
      }
      return;
    }
    case FIND_CASE:
      // Takes effect with the next search; the hit shown now stays as it is.
      v.state.findQuery.caseSensitive = IsDlgButtonChecked(dialog, FIND_CASE) == BST_CHECKED ? 1 : 0;
      logMessage("[blue] %s", v.state.findQuery.caseSensitive ? "case" : "nocase");
      return;
    case FIND_REPLACE:
      if (!editing) return;
      storeTexts(dialog, v);
      // Shift is passed on as oneStep: a phrase is then found and replaced with one press, where
      // otherwise the first press selects and the second replaces.
      v.editSession.active()->repeatEdit(findReplace.dialogBackward != 0,
                                       inputState.shiftHeld || (GetKeyState(VK_SHIFT) < 0), false);
      efc(&v, true);
      v.refresh(0);
      return;
    default:
      return;
  }
}

INT_PTR CALLBACK findDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  View* v = dialogView();
  // Without a view the dialog has nothing to work on and removes itself at the next message.
  // During WM_INITDIALOG the handle is not stored yet, so that message is just accepted.
  if (!v) {
    if (message == WM_INITDIALOG) return TRUE;
    if (dialog == findReplace.dialog.window) destroyDialog();
    return FALSE;
  }
  switch (message) {
    case WM_INITDIALOG:
      // Setting an edit field's text sends EN_CHANGE at once. Without the flag, the WM_COMMAND
      // branch would take half-filled fields for typing and start a search.
      findReplace.dialog.initialising = true;
      fillFromView(dialog, *v, true);
      placeOnOpening(dialog);
      findReplace.dialog.initialising = false;
      return TRUE;
    case FIND_REFRESH_MESSAGE:
      refill(dialog, *v, false);
      return TRUE;
    case WM_SETCURSOR:
      // For this message wParam is the window under the pointer. Returning FALSE afterwards leaves
      // the choice of the cursor shape to Windows.
      if (!findReplace.dialog.noteSticky) {
        HWND control = reinterpret_cast<HWND>(wParam);
        setNote(dialog, hoverText(control ? GetDlgCtrlID(control) : 0, v->isEditing()));
      }
      return FALSE;
    case WM_COMMAND:
      if (findReplace.dialog.initialising) return TRUE;
      onCommand(dialog, *v, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Closing by the title bar takes the same path as Cancel, so the position is saved and the
      // focus returned there too.
      onCommand(dialog, *v, IDCANCEL, 0);
      return TRUE;
    case WM_CHAR:
      logMessage("dialog.wmchar");
      v->repaint(0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// On false the caller's struct is left untouched. The texts are those of the last viewing use:
// fields changed while editing are not written into findCopy and pathCopy.
bool findDialogCopies(const View* view, FindDialogCopies* copies) {
  if (!findReplace.dialog.window || dialogView() != view) return false;
  copies->dialog = findReplace.dialog.window;
  copies->findText = findReplace.dialog.findCopy;
  copies->pathText = findReplace.dialog.pathCopy;
  copies->filtered = findReplace.dialog.filtered;
  return true;
}

HWND findDialogHandle() { return findReplace.dialog.window; }

// Only redirects the dialog; its fields change when FIND_REFRESH_MESSAGE arrives. The previous
// index is returned so that a caller can put it back, and -1 if no dialog is open.
int findDialogFollowView(int index) {
  if (!findReplace.dialog.window || !IsWindow(findReplace.dialog.window)) return -1;
  int before = findReplace.dialog.viewIndex;
  findReplace.dialog.viewIndex = index;
  return before;
}

void View::openFindDialog(int flags) {
  (void)flags;
  stopAllFileMonitors();
  if (programStart.scriptDialogWindow && IsWindow(programStart.scriptDialogWindow)) {
    msg("close Script dialogue first.", true, false);
    return;
  }
  // There is one dialog for the whole process. If it is open it only gets the focus, and it keeps
  // the view it serves.
  if (findReplace.dialog.window && IsWindow(findReplace.dialog.window)) {
    SetFocus(findReplace.dialog.window);
    return;
  }
  findReplace.dialog.viewIndex = index;
  findReplace.dialog.editing = isEditing();
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr),
                                   MAKEINTRESOURCEA(isEditing() ? FIND_REPLACE_DIALOG : FIND_DIALOG),
                                   nullptr, findDialogProc, 0);
  if (!dialog) {
    // No window came into being, so the index must not go on naming a view.
    findReplace.dialog.viewIndex = -1;
    logError(0, "cannot open the find dialog (%lu)", static_cast<unsigned long>(GetLastError()));
    return;
  }
  findReplace.dialog.window = dialog;
  programStart.findDialogWindow = dialog;
  // The fields were filled before the window handle was known: fill them again now.
  refill(dialog, *this, true);
  // Typing replaces the shown find text.
  SendDlgItemMessageA(dialog, FIND_TEXT, EM_SETSEL, 0, -1);
  ShowWindow(dialog, SW_SHOW);
}

// Returns whether a dialog was open. Unlike Cancel it does not move the focus to the view.
bool View::closeFindDialog() {
  if (!findReplace.dialog.window) return false;
  rememberPosition(findReplace.dialog.window);
  destroyDialog();
  return true;
}
