// controls/MessageBox.cpp - the program's message box.
#include "controls/MessageBox.h"

#include <initializer_list>

#include "base/Strings.h"
#include "resources/ResourceIds.h"
#include "view/MasterFrame.h"
#include "view/MonitorList.h"
#include "view/View.h"

// Shows a message and returns the pressed button as an ID value, through either an own dialog or
// the system's MessageBoxA. messageBox counts each call in this shared settings object, returns a
// preset answer if there is one, and otherwise chooses by the monitor index of the program frame
// and by the type. The own dialog gets its data through an OwnDialog on the stack; WM_INITDIALOG
// sizes it with messageDialogLayout, and a button command ends it. A box that fails to open counts
// as cancelled on both paths.
MessageBoxSettings messageBoxSettings;

namespace {

// What the own dialog shows; it travels with the dialog as its user data for the length of
// the modal call.
struct OwnDialog {
  const char* text = "";
  const char* caption = "";
  unsigned type = 0;
  // Set while the dialog is being laid out, so that commands arriving meanwhile do not end it.
  bool initialising = false;
};

OwnDialog* ownDialogOf(HWND dialog) {
  return reinterpret_cast<OwnDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void layOutDialog(HWND dialog, const OwnDialog& ownDialog) {
  MessageDialogLayout layout = messageDialogLayout(ownDialog.text, ownDialog.type);
  if (layout.extraWidth > 0 || layout.extraHeight > 0) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    SetWindowPos(dialog, nullptr, 0, 0, rect.right - rect.left + layout.extraWidth,
                 rect.bottom - rect.top + layout.extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The 7 by 16 pixels per character must match messageDialogLayout, which derives the extra
    // size from the same figures.
    moveDlgItem(dialog, MESSAGE_TEXT, 0, 0, 7 * layout.longestLine, 16 * layout.lines);
    for (int id : {MESSAGE_OK, MESSAGE_YES, MESSAGE_NO, MESSAGE_CANCEL})
      moveDlgItem(dialog, id, 0, layout.extraHeight, 0, 0);
  }
  // Hiding has to come after the moves above, since moveDlgItem shows each control it moves.
  if (!layout.showOk) hideDlgItem(dialog, MESSAGE_OK);
  if (!layout.showYesNo) {
    hideDlgItem(dialog, MESSAGE_YES);
    hideDlgItem(dialog, MESSAGE_NO);
  } else if (layout.yesNoShift) {
    moveDlgItem(dialog, MESSAGE_YES, layout.yesNoShift, 0, 0, 0);
    moveDlgItem(dialog, MESSAGE_NO, layout.yesNoShift, 0, 0, 0);
  }
  if (!layout.showCancel) hideDlgItem(dialog, MESSAGE_CANCEL);
  SetWindowTextA(dialog, ownDialog.caption);
  SetDlgItemTextA(dialog, MESSAGE_TEXT, ownDialog.text);
  centerDialogInArea(dialog);
}

INT_PTR CALLBACK messageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      OwnDialog* own = reinterpret_cast<OwnDialog*>(lParam);
      // Stored before the layout, so that a WM_COMMAND sent during it finds the initialising flag.
      SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
      if (!own) return TRUE;
      own->initialising = true;
      layOutDialog(dialog, *own);
      own->initialising = false;
      return TRUE;
    }
    case WM_COMMAND: {
      const OwnDialog* own = ownDialogOf(dialog);
      if (own && own->initialising) return TRUE;
      int result;
      switch (LOWORD(wParam)) {
        case MESSAGE_OK: result = IDOK; break;
        case MESSAGE_YES: result = IDYES; break;
        case MESSAGE_NO: result = IDNO; break;
        case MESSAGE_CANCEL:
        // Escape and the close box arrive as IDCANCEL, even when the cancel button is hidden.
        case IDCANCEL: result = IDCANCEL; break;
        default: return FALSE;
      }
      EndDialog(dialog, result);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int showOwnDialog(HWND owner, const char* text, const char* caption, unsigned type) {
  OwnDialog own{text, caption, type, false};
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(MESSAGE_DIALOG),
                                   owner, messageDialogProc, reinterpret_cast<LPARAM>(&own));
  // A dialog that cannot be created answers like a cancelled one.
  return result > 0 ? static_cast<int>(result) : IDCANCEL;
}

}  // namespace

bool usesOwnMessageDialog(int monitorIndex, unsigned type) {
  if (monitorIndex <= 0) return false;
  // The mask covers the low three bits, so MB_YESNO with an icon qualifies, but an icon flag
  // alone, being neither MB_OK nor MB_TOPMOST, goes to the system box.
  return type == MB_OK || type == MB_TOPMOST || (type & (MB_YESNO | 3u)) != 0;
}

MessageDialogLayout messageDialogLayout(const char* text, unsigned type) {
  MessageDialogLayout layout;
  int column = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n') {
      ++layout.lines;
      column = 0;
    } else if (++column > layout.longestLine) {
      layout.longestLine = column;
    }
  }
  // A longest line of 60 gives 420 - 330 = 90 extra pixels, and 5 lines give 80 - 60 = 20. A
  // longest line of 40 gives -50, which is raised to 0 below, so the dialog never shrinks.
  layout.extraWidth = 7 * layout.longestLine - 330;
  layout.extraHeight = 16 * layout.lines - 60;
  if (layout.extraWidth < 0) layout.extraWidth = 0;
  if (layout.extraHeight < 0) layout.extraHeight = 0;
  // MB_YESNOCANCEL is 3 and MB_YESNO is 4, so a plain yes/no box misses this mask and falls to the
  // next branch.
  if (type & 3u) {
    layout.showYesNo = layout.showCancel = true;
  } else if (type & MB_YESNO) {
    layout.showYesNo = true;
    layout.yesNoShift = 40;
  } else {
    layout.showOk = true;
  }
  return layout;
}

void hideDlgItem(HWND dialog, int controlId) {
  if (HWND item = GetDlgItem(dialog, controlId)) ShowWindow(item, SW_HIDE);
}

void moveDlgItem(HWND dialog, int controlId, int dx, int dy, int width, int height) {
  HWND item = GetDlgItem(dialog, controlId);
  if (!item) return;
  RECT rect;
  GetWindowRect(item, &rect);
  // GetWindowRect yields screen coordinates, but MoveWindow expects a child's position relative to
  // its parent's client area.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  int w = width ? width : rect.right - rect.left;
  int h = height ? height : rect.bottom - rect.top;
  MoveWindow(item, rect.left + dx, rect.top + dy, w, h, TRUE);
  ShowWindow(item, SW_SHOW);
}

HWND modalOwner(HWND window) {
  if (!window) return window;
  // A modal dialog of a view disables the view's top-level window, not the view: the view
  // itself still counts as enabled.
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root || IsWindowEnabled(root)) return window;
  // Without an open popup this returns root itself, which is disabled at this point, hence the
  // comparison with root below.
  HWND popup = GetLastActivePopup(root);
  return popup && popup != root && IsWindowEnabled(popup) ? popup : window;
}

HWND programWindow() {
  HWND window = masterFrame.isMaster() ? masterFrame.hwnd : nullptr;
  if (!window) {
    const View* view = masterFrame.lastActiveView();
    window = view ? view->hwnd : nullptr;
  }
  // A window that is gone or hidden is not used as owner; null then leaves the box unowned.
  return window && IsWindow(window) && IsWindowVisible(window) ? window : nullptr;
}

int messageBox(HWND owner, const char* text, const char* caption, unsigned type) {
  MessageBoxSettings& s = messageBoxSettings;
  ++s.boxesAsked;
  if (!text) text = "";
  if (!caption) caption = "";
  copyString(s.lastText, text, sizeof s.lastText);
  copyString(s.lastCaption, caption, sizeof s.lastCaption);
  s.lastType = type;
  // A preset answer skips the box, but only after the call has been recorded.
  if (s.answer != 0) return s.answer;
  RECT frame = {masterFrame.x, masterFrame.y, masterFrame.x + masterFrame.w,
                masterFrame.y + masterFrame.h};
  // A box of no particular window belongs to the program's window: an unowned one may open
  // under it, where nobody sees it.
  if (!owner) owner = programWindow();
  if (usesOwnMessageDialog(monitorList.indexOfRect(frame), type))
    return showOwnDialog(modalOwner(owner), text, caption, type);
  int pressed = MessageBoxA(modalOwner(owner), text, caption, type);
  return pressed ? pressed : IDCANCEL;
}
