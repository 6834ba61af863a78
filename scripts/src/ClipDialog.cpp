// scripts/ClipDialog.cpp - the modal "Clipboard Control" dialog over the clipboard automation
// settings.
#include "scripts/ClipDialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/ClipControl.h"
#include "config/Config.h"
#include "controls/Clipboard.h"
#include "resources/ResourceIds.h"
#include "view/ClipWatcher.h"
#include "view/MasterFrame.h"
#include "view/View.h"

namespace {

// The numbers must match the controls of the CLIP_CONTROL_DIALOG template. kLoadNow, kAppendNow
// and kResetText have to stay consecutive, because the command handler subtracts kLoadNow to get
// the action for loadClipboard.
enum Control : int {
  kLoadNow = 960,
  kAppendNow = 961,
  kResetText = 962,
  kAutoReload = 963,
  kAutoAppend = 964,
  kSearch1 = 965,
  kInfo = 977,
  kApply = 978,
  kDefaults = 979,
  kCancel = 980,
  kKeepOpen = 981,
  kMinLines = 984,
  kDuplicates = 985,
  kFileNames = 997,
};
// These three tables run in parallel: index v picks the search box, find field and path field of
// view v + 1, and the same v indexes the arrays in config.clip. View 2, for instance, is index 1
// with the controls 968, 969 and 970.
constexpr int kSearchBoxes[3] = {965, 968, 971};
constexpr int kFindFields[3] = {966, 969, 972};
constexpr int kPathFields[3] = {967, 970, 973};
// Longest mask in characters. GetDlgItemTextA gets one more for the terminator, so each mask
// buffer in config.clip must hold at least 191 bytes.
constexpr int kMaskChars = 190;
constexpr int kFirstMaskItem = 5;  // "view1clipfind"; the six mask settings follow in order
constexpr int kLastMaskItem = 10;  // "view3clippath"

// The one clipboard control dialog of the process, from its opening to its end.
struct ClipDialogState {
  bool open = false;           // the dialog runs
  bool initialising = false;   // its fields are being filled: their changes are not commands
  // Only compared with the next control, so that the help line is set once per change.
  // openClipDialog clears it for each opening.
  HWND hover = nullptr;        // the control under the pointer, for its help line
  View* owner = nullptr;       // the view that opened it
};

ClipDialogState clipDialog;

// Gives the help line for a control as a constant text the caller must not free. An id without
// help gives "", which empties the info field when the pointer moves onto such a control.
const char* hoverText(int id) {
  switch (id) {
    case 960: return "If the clipboard contains plain ASCII text, load it into a text with name \"// clip\".";
    case 961: return "If the clipboard contains plain ASCII text, append it to a text with name \"// clip\". After collecting many text contents into the clip text, you may press CTRL+SHIFT+C to copy the whole collected text back to the clipboard, to paste and save it in an external editor.";
    case 962: return "Reset the \"// clip\" text content.";
    case 963: return "Update the \"// clip\" text whenever the clipboard is changed. The reload is done in the FIRST VIEW (WINDOW) only. If the first view is hidden in the background, you may see no change.\n\nClipboard changes are ignored as long as this dialog is open.";
    case 964: return "Append to the \"// clip\" text whenever the clipboard is changed. The append is done in the FIRST VIEW (WINDOW) only. If the first view is hidden in the background, you may see no change.\n\nAfter collecting many text contents into the clip text, you may press CTRL+SHIFT+C to copy the whole collected text back to the clipboard, so you can paste and save it in an external editor.";
    case 984: return "Add/reload text from clipboard only if it has at least so many text lines.\nSet this to 2 or higher to ignore single text line or word copies,\nor set a configuration file entry like \"clipminlines 2\".\n\nTo change this permanently, set config file entry: clipminlines";
    case 985: return "By default, if the same text is put TWICE into the clipboard, the second put is ignored, as this is often done in error either by the user or a buggy external application. If you are absolutely sure that you need duplicate text being appended correctly, check this option, or set the configuration file entry \"clipallowdups yes\"";
    case 986: return "Jump to start of clipboard text whenever it is reloaded.\n\nTo change this permanently, set config file entry: clipreloadtop";
    case 987: return "Jump to end of clipboard text whenever it is reloaded.\n\nTo change this permanently, set config file entry: clipreloadbottom";
    case 983: return "Separate text blocks appended to the \"// clip\" text by a separator line.\nThis line can be configured with a config file entry like\n\nseparatorline --------------------------";
    case 965: return "Check to run an automated search in the first view (window).\n\nClipboard changes are ignored as long as this dialog is open.";
    case 966: return "On every clipboard change, set the find mask to this string. The word $clipline will be replaced by the first line of clipboard text. You may leave the field empty to not change the find mask at all.";
    case 967: return "On every clipboard change, set the path mask to this string. Leave this field empty to NOT change the path mask at all. The word $clipline, if present, will be replaced by the first line of clipboard text.";
    case 982: return "Whenever a view is running a search, place it on top of all windows.";
    case 978: return "Apply changes and close the dialog.";
    case 979: return "Reset values to those from the config file.";
    case 981: return "Keep the dialog open while clicking on Append.";
    default: return "";
  }
}

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
// Any state but BST_CHECKED counts as off.
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Fills the controls from config.clip. Setting an edit field's text sends change notifications as
// WM_COMMAND before the call returns, so the initialising flag is up for the whole fill and the
// dialog procedure drops them.
void initialise(HWND dialog) {
  ClipControl& c = config.clip;
  clipDialog.initialising = true;
  check(dialog, kAutoReload, c.autoReload);
  check(dialog, kAutoAppend, c.autoAppend);
  check(dialog, kDuplicates, c.allowDuplicates);
  for (int v = 0; v < 3; ++v) {
    check(dialog, kSearchBoxes[v], c.searchInView[v]);
    SetDlgItemTextA(dialog, kFindFields[v], c.findMasks[v]);
    SetDlgItemTextA(dialog, kPathFields[v], c.pathMasks[v]);
  }
  SetDlgItemInt(dialog, kMinLines, c.minLines, FALSE);
  SetDlgItemInt(dialog, kFileNames, c.fileNameMonitoring, FALSE);
  std::string info;
  // The value selects which button the hint names: 1 the one for Open, 2 the one for Append. With
  // any other value the info starts directly with the general text.
  if (c.fileNameMonitoring == 1)
    info = "Clipboard filename monitoring is active. To disable, press ESCAPE then right-click on Open.\n\n";
  else if (c.fileNameMonitoring == 2)
    info = "Clipboard filename monitoring is active. To disable, press ESCAPE then right-click on Append.\n\n";
  char tail[600];
  std::snprintf(tail, sizeof tail,
                "To load clipboard text instantly, right click on the clip button.\nTo copy visible "
                "text lines to clipboard, press CTRL+Insert, or CTRL+C.\nTo copy all lines of a "
                "text to clipboard, press CTRL+SHIFT+Insert, or CTRL+SHIFT+C.\n\nClipboard changes "
                "are currently read with %ld msec delay.\n",
                static_cast<long>(c.readDelay));
  info += tail;
  SetDlgItemTextA(dialog, kInfo, info.c_str());
  centerDialogInArea(dialog);
  clipDialog.initialising = false;
}

// Copies the controls into config.clip, the counterpart of initialise. The masks are read straight
// into the configuration's buffers, so there is no undo once this has run; the caller ends the
// dialog right after it.
void apply(HWND dialog) {
  ClipControl& c = config.clip;
  c.autoReload = checked(dialog, kAutoReload);
  c.autoAppend = checked(dialog, kAutoAppend);
  c.allowDuplicates = checked(dialog, kDuplicates);
  for (int v = 0; v < 3; ++v) {
    c.searchInView[v] = checked(dialog, kSearchBoxes[v]);
    GetDlgItemTextA(dialog, kFindFields[v], c.findMasks[v], kMaskChars + 1);
    GetDlgItemTextA(dialog, kPathFields[v], c.pathMasks[v], kMaskChars + 1);
  }
  BOOL read = FALSE;
  UINT lines = GetDlgItemInt(dialog, kMinLines, &read, FALSE);
  // GetDlgItemInt reports failure for an empty field, a text that is no number or a value too
  // large. The former minimum then stays instead of becoming 0.
  if (read) c.minLines = lines;
  config.variablesChanged = 1;
  // The masks are settings of the file (view1clipfind .. view3clippath): marked, they are
  // written by the next save.
  for (int id = kFirstMaskItem; id <= kLastMaskItem; ++id) (void)config.touch(id);
  // The watcher is needed only when at least one automatic action is on. A failed installation is
  // logged, but the settings just taken over stay as they are.
  bool any = c.autoReload || c.autoAppend || c.searchInView[0] || c.searchInView[1] || c.searchInView[2];
  if (any && installClipWatcher() != 0) logError(2, "cannot listen to clipboard changes");
}

// Changes the fields only: the configured masks come back and the automatic actions are unchecked,
// while config.clip waits until Apply reads the fields. Cancelling afterwards therefore leaves the
// masks in use as they were.
void resetToConfigured(HWND dialog) {
  const ClipControl& c = config.clip;
  for (int id : {963, 964, 965, 968, 971}) check(dialog, id, false);
  for (int v = 0; v < 3; ++v) {
    SetDlgItemTextA(dialog, kFindFields[v], c.configuredFindMasks[v]);
    SetDlgItemTextA(dialog, kPathFields[v], c.configuredPathMasks[v]);
  }
  SetDlgItemTextA(dialog, kInfo, "Click on apply now to use the default settings.");
}

INT_PTR CALLBACK clipControlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      initialise(dialog);
      return TRUE;
    case WM_SETCURSOR: {
      HWND control = reinterpret_cast<HWND>(wParam);
      // WM_SETCURSOR arrives with every mouse move, so the help text is set only when the pointer
      // reaches another control. Over the bare dialog the last help line stays readable.
      if (control != clipDialog.hover) {
        clipDialog.hover = control;
        if (control != dialog) SetDlgItemTextA(dialog, kInfo, hoverText(GetDlgCtrlID(control)));
      }
      // FALSE lets the default handling go on and set the cursor shape.
      return FALSE;
    }
    case WM_COMMAND: {
      // Notifications caused by initialise filling the fields end here.
      if (clipDialog.initialising) return TRUE;
      int id = LOWORD(wParam);
      switch (id) {
        case kLoadNow:
        case kAppendNow:
        case kResetText:
          // The difference is the action number: 960 gives 0 for load, 961 gives 1 for append and
          // 962 gives 2 for reset.
          if (clipDialog.owner) (void)clipDialog.owner->loadClipboard(id - kLoadNow, 0);
          // With the box checked, several clips can be collected in one opening. The owner is then
          // repainted here, since the dialog stays in front and openClipDialog has not yet
          // returned.
          if (!checked(dialog, kKeepOpen))
            EndDialog(dialog, 0);
          else if (clipDialog.owner)
            clipDialog.owner->repaint(0);
          return TRUE;
        case kAutoReload:
          // Reload and append exclude each other, so switching one on switches the other off, in
          // the box and in config.clip at once. CheckDlgButton sends no click notification, so the
          // two cases cannot trigger one another.
          if (checked(dialog, kAutoReload)) {
            check(dialog, kAutoAppend, false);
            config.clip.autoAppend = 0;
          }
          return TRUE;
        case kAutoAppend:
          if (checked(dialog, kAutoAppend)) {
            check(dialog, kAutoReload, false);
            config.clip.autoReload = 0;
          }
          return TRUE;
        case kDefaults:
          resetToConfigured(dialog);
          return TRUE;
        case kApply:
          apply(dialog);
          // This result is what makes openClipDialog repaint and report the change; the other ways
          // out end with 0.
          EndDialog(dialog, View::kClipDialogApplied);
          return TRUE;
        case kCancel:
        // Escape and the window's close box arrive as IDCANCEL.
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return TRUE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool isClipDialogOpen() { return clipDialog.open; }

// Runs the dialog modally and returns kClipDialogApplied after Apply, 0 when it ended otherwise or
// could not be created, and 9 when it is already open. Only the owner window is disabled
// meanwhile, so another view can still get here; the open flag turns it away, because there is a
// single shared state.
int View::openClipDialog() {
  if (clipDialog.open) {
    msg("close clip dialog in other view first", true, false);
    return 9;
  }
  clipDialog.open = true;
  clipDialog.owner = this;
  clipDialog.hover = nullptr;
  clipBusyEnter();  // clipboard changes are ignored while the dialog is open
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(CLIP_CONTROL_DIALOG),
                                   hwnd, clipControlDialogProc, 0);
  // Must follow clipBusyEnter on every path, also when the dialog could not be created; both
  // outcomes pass through here.
  clipBusyLeave();
  clipDialog.open = false;
  clipDialog.owner = nullptr;
  if (result == kClipDialogApplied) {
    // apply installs the watcher only for the automatic actions. File name monitoring needs it
    // too, even when all of those are off.
    if (config.clip.fileNameMonitoring) installClipWatcher();
    repaint(0);
    return kClipDialogApplied;
  }
  return 0;
}
