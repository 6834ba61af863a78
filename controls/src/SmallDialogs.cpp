// controls/SmallDialogs.cpp - the remark dialog (900), the word highlight dialog (920), the script
// rename dialog (925) and the About box (2501).
#include "controls/SmallDialogs.h"

#include <cstring>

#include "resources/ResourceIds.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/View.h"

// Runs the small modal dialogs and carries what the user typed back to the program. Three of them
// share the handler smallDialog and differ in a slot number and in the function called on OK; the
// About box has its own handler. The procedures are not passed a view, so runViewDialog keeps it
// in smallDialogs.dialogView while a dialog is up. The remark and highlight input goes to that
// view, the rename input stays in smallDialogs.renameResult.
SmallDialogState smallDialogs;

namespace {

constexpr int kRemarkChars = 303;
constexpr int kHighlightChars = 179;
constexpr int kRenameChars = 179;

enum Slot { kRemarkSlot = 0, kHighlightSlot = 1, kRenameSlot = 2, kAboutSlot = 3 };

// Centred in the frame area the first time and after a close at the screen's left or top edge,
// else where the last small dialog was closed.
void placeSmallDialog(HWND dialog) {
  // Zero or less in either coordinate counts as no place: left = -200, on a monitor left of the
  // primary one, leads to centring too.
  if (smallDialogs.left <= 0 || smallDialogs.top <= 0) {
    centerDialogInArea(dialog);
    return;
  }
  SetWindowPos(dialog, HWND_TOP, smallDialogs.left, smallDialogs.top, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void rememberPlace(HWND dialog) {
  RECT rect;
  // On failure the earlier place stays in force.
  if (!GetWindowRect(dialog, &rect)) return;
  smallDialogs.left = rect.left;
  smallDialogs.top = rect.top;
}

// The text of a field, at most limit characters.
void readField(HWND dialog, int field, char* out, int limit) {
  // The zeroed buffer makes a failed read an empty text. The caller's array needs limit + 1 bytes:
  // 400 typed characters with limit 303 are cut, and the terminator goes to out[303].
  char buffer[1024] = {};
  GetDlgItemTextA(dialog, field, buffer, sizeof buffer);
  int length = static_cast<int>(std::strlen(buffer));
  if (length > limit) length = limit;
  std::memcpy(out, buffer, length);
  out[length] = 0;
}

using OkAction = void (*)(HWND dialog);

INT_PTR smallDialog(HWND dialog, UINT message, WPARAM wParam, Slot slot, OkAction onOk) {
  switch (message) {
    case WM_INITDIALOG:
      // Setting a field's text sends WM_COMMAND notifications back here before the call returns;
      // the flag makes the handler ignore them until the dialog is set up.
      smallDialogs.initialising[slot] = true;
      placeSmallDialog(dialog);
      if (slot == kRemarkSlot && smallDialogs.remarkEditMode && smallDialogs.dialogView) {
        SetDlgItemTextA(dialog, REMARK_EDIT,
                        smallDialogs.dialogView->state.findQuery.maskText);
        SetWindowTextA(dialog, "Edit Bookmark Remark");
        SetDlgItemTextA(dialog, IDOK, "Change Remark Line");
      }
      smallDialogs.initialising[slot] = false;
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (smallDialogs.initialising[slot] || (id != IDOK && id != IDCANCEL)) return FALSE;
      // The fields must be read before EndDialog, whose second argument becomes the result that
      // runViewDialog compares with IDOK.
      if (id == IDOK) onOk(dialog);
      rememberPlace(dialog);
      EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void takeRemark(HWND dialog) {
  View* view = smallDialogs.dialogView;
  if (!view) return;
  char* text = view->state.findQuery.maskText;
  // Clears the whole array first, so nothing of a longer old text remains behind the new
  // terminator.
  std::memset(text, 0, sizeof view->state.findQuery.maskText);
  readField(dialog, REMARK_EDIT, text, kRemarkChars);
}

void takeHighlight(HWND dialog) {
  View* view = smallDialogs.dialogView;
  if (!view) return;
  // Prefix, text and terminator take 4 + 179 + 1 = 184 bytes; typing "foo" gives "any foo".
  char entry[4 + kHighlightChars + 1] = "any ";
  readField(dialog, HIGHLIGHT_EDIT, entry + 4, kHighlightChars);
  view->appendHighlight(entry, true);
}

void takeRename(HWND dialog) {
  readField(dialog, RENAME_EDIT, smallDialogs.renameResult, kRenameChars);
}

// Runs one of the dialogs 900 and 920 for the view: true when it was cancelled.
bool runViewDialog(View* view, int dialogId, DLGPROC procedure) {
  smallDialogs.dialogView = view;
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialogId),
                                   view->windowHandle(), procedure, 0);
  smallDialogs.dialogView = nullptr;
  if (view->windowHandle()) SetFocus(view->windowHandle());
  // A dialog that could not be created returns 0 or -1 and so counts as cancelled.
  return result != IDOK;
}

}  // namespace

INT_PTR CALLBACK remarkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return smallDialog(dialog, message, wParam, kRemarkSlot, takeRemark);
}

INT_PTR CALLBACK highlightDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return smallDialog(dialog, message, wParam, kHighlightSlot, takeHighlight);
}

INT_PTR CALLBACK renameScriptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return smallDialog(dialog, message, wParam, kRenameSlot, takeRename);
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      smallDialogs.initialising[kAboutSlot] = true;
      if (fontSet.menufont)
        SendDlgItemMessageA(dialog, ABOUT_PRODUCT, WM_SETFONT,
                            reinterpret_cast<WPARAM>(fontSet.menufont), FALSE);
      SetDlgItemTextA(dialog, ABOUT_PRODUCT, "Kavrin 1.7.3");
      centerDialogInArea(dialog);
      smallDialogs.initialising[kAboutSlot] = false;
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (smallDialogs.initialising[kAboutSlot]) return FALSE;
      if (id != IDCANCEL && id != ABOUT_HELP && id != ABOUT_OK) return FALSE;
      EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

bool View::editRemarkDialog(bool editMode) {
  // Must be set before the dialog runs, since WM_INITDIALOG reads it to choose between the
  // prefilled edit form and the plain one.
  smallDialogs.remarkEditMode = editMode;
  return runViewDialog(this, REMARK_DIALOG, remarkDialogProc);
}

bool View::addHighlightDialog() { return runViewDialog(this, HIGHLIGHT_DIALOG, highlightDialogProc); }

void View::showAbout() {
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ABOUT_DIALOG),
                                   hwnd, aboutDialogProc, 0);
  // Help opens only after the modal box has closed and returned its button id.
  if (result == ABOUT_HELP) openHelpFromAbout();
}

void View::openHelpFromAbout() { showHelp("2"); }
