// scripts/ScriptDialog.cpp - the modeless script and control editor: a user control with the
// script it calls, browsing, creating, copying and testing scripts.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ControlScripts.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "controls/MessageBox.h"
#include "controls/SmallDialogs.h"
#include "controls/ViewConfigFile.h"
#include "resources/ResourceIds.h"
#include "scripts/UserControls.h"
#include "view/MasterFrame.h"
#include "view/StartupSteps.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Both templates, the script call and the scope button, share these ids. kClose has the value of
// IDOK, so a standard OK command closes and stores.
enum Control : int {
  kClose = 1,
  kRename = 929,
  kTitle = 931,
  kViews = 932,
  kScriptId = 933,
  kCode = 934,
  kDelete = 935,
  kInfo = 936,
  kParameters = 937,
  kTitleLabel = 938,
  kSyntaxHelp = 939,
  kShowHelp = 941,
  kPrevious = 942,
  kNext = 943,
  kTest = 944,
  kNewScript = 945,
  kCopyScript = 946,
  kSelectAll = 947,
  kExample = 948,
  kFindById = 949,
};

// Scripts above this length are not edited here. The limit lies below kCodeChars, so a script of
// 30000 characters can still grow by 1080 before reading the field would cut it.
constexpr int kTooLargeChars = 30000;
constexpr int kCodeChars = 31080;
constexpr int kTitleChars = 501;
// Stands in the code field in place of a large script. It must never be stored, or it would
// overwrite the real code; the tooLarge checks see to that.
constexpr const char* kTooLargeNote =
    "// script is too large to edit here.\r\n// you may edit it in the config file directly.\r\n";
constexpr const char* kHotkeyHint =
    "Hotkey examples:\nctrl+1  ctrl+shift+2  alt+2  f7  num1down  num9up\n";

// The one script dialog of the process.
struct ScriptDialogState {
  // The edited control; openScriptDialog checks its range, and controlField and setControlField
  // rely on that.
  int controlSlot = -1;
  bool bookmarkMode = false;
  bool scopeMode = false;
  bool hotkeyMode = false;
  int bookmarkEntry = -1;            // bookmark mode: the edited control's entry, -1 none
  bool newControl = false;           // the next opening is for a control just added
  int scriptSlot = -1;               // the current script slot
  View* owner = nullptr;
  // Set for all slots at each opening, from the length of the stored code.
  bool tooLarge[ScriptSlot::kSlots] = {};
  POINT lastPosition = {0, 0};
  HWND lastHover = nullptr;
  // While set, onCommand ignores all notifications, so filling a field does not count as user
  // input.
  bool initialising = false;
  int32_t editCounter = -1;          // the cnt given to a stored script; -1 until first used
};
ScriptDialogState dialogState;

// Gives "" for an absent variable, so callers can compare the text or test its first character
// without a null check.
const char* var(int id) {
  const char* text = KNConfig::getvar(id);
  return text ? text : "";
}
void setVar(int id, const char* text) { (void)KNConfig::setvar(id, text); }
const char* controlField(int field) { return var(UserControl::varId(dialogState.controlSlot, field)); }
void setControlField(int field, const char* text) {
  setVar(UserControl::varId(dialogState.controlSlot, field), text);
}
const char* scriptField(int slot, int field) { return var(ScriptSlot::varId(slot, field)); }

// Bytes are compared unsigned, so characters above 127 count as visible. Null, empty and blank
// texts give false.
bool hasVisible(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (static_cast<unsigned char>(*p) > ' ') return true;
  return false;
}

// Reads at most limit characters of a field. The string is made one longer for the terminator and
// then shrunk to the length really read, so an empty or missing control gives an empty string.
std::string itemText(HWND dialog, int id, int limit) {
  std::string text(static_cast<size_t>(limit) + 1, '\0');
  int length = GetDlgItemTextA(dialog, id, text.data(), limit + 1);
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

// The type number stored with the control: 1 script call, 2 scope button, 3 hotkey, 4 bookmark
// script. It must never be empty, because addControl takes a slot with an empty type for a free
// one.
const char* modeTypeText() {
  if (dialogState.scopeMode) return "2";
  if (dialogState.hotkeyMode) return "3";
  if (dialogState.bookmarkMode) return "4";
  return "1";
}

// Stores the code field into the current slot unless that script is too large.
void storeCode(HWND dialog) {
  int slot = dialogState.scriptSlot;
  // A scope button has no script, and for a large script the field holds only the note.
  if (dialogState.scopeMode || slot < 0 || dialogState.tooLarge[slot]) return;
  std::string code = itemText(dialog, kCode, kCodeChars);
  if (code != scriptField(slot, ScriptSlot::kCode)) setVar(ScriptSlot::varId(slot, ScriptSlot::kCode), code.c_str());
}

void showScript(HWND dialog) {
  int slot = dialogState.scriptSlot;
  if (slot < 0) return;
  // The flag ends up false whatever it was before. A caller that goes on filling fields whose
  // changes matter has to raise it again, as the search by ID does.
  dialogState.initialising = true;
  SetDlgItemTextA(dialog, kScriptId, scriptField(slot, ScriptSlot::kId));
  SetDlgItemTextA(dialog, kCode, dialogState.tooLarge[slot] ? kTooLargeNote : scriptField(slot, ScriptSlot::kCode));
  dialogState.initialising = false;
}

void showInfo(HWND dialog, const char* text) { SetDlgItemTextA(dialog, kInfo, text); }

// Tells in the info field which script is current now, which other controls use it, and the list
// of script IDs. The edited control is left out of the users, since it calls the script anyway.
// Text beyond the buffer is cut.
void showSwitched(HWND dialog) {
  const char* id = scriptField(dialogState.scriptSlot, ScriptSlot::kId);
  (void)allocScriptId(id, nullptr, false, "lists");
  char text[2400];
  std::snprintf(text, sizeof text, "Switched to script \"%s\" %s\n%s", id,
                describeScriptUsers(id, dialogState.controlSlot), scriptIdLists);
  showInfo(dialog, text);
}

// Leaving the current script: it is stored, and freed when it is empty and nobody else uses
// it.
void leaveScript(HWND dialog) {
  int slot = dialogState.scriptSlot;
  if (slot < 0) return;
  // Storing comes first because the emptiness test below reads the stored code, not the field. A
  // script the user has just typed would otherwise look empty and be freed.
  storeCode(dialog);
  if (dialogState.tooLarge[slot]) return;
  const char* id = scriptField(slot, ScriptSlot::kId);
  if (hasVisible(scriptField(slot, ScriptSlot::kCode))) return;
  if (describeScriptUsers(id, dialogState.controlSlot)[0]) return;
  // Emptying every field, the ID among them, makes the slot free for the next new script.
  for (int field = 0; field < ScriptSlot::kFields; ++field) setVar(ScriptSlot::varId(slot, field), "");
}

// Walks from the current slot in the given direction to the next one with an ID, passing over free
// slots and wrapping at both ends. The current script is stored before the move, so stepping keeps
// edits.
void stepScript(HWND dialog, int direction) {
  int start = dialogState.scriptSlot < 0 ? 0 : dialogState.scriptSlot;
  leaveScript(dialog);
  for (int step = 1; step <= ScriptSlot::kSlots; ++step) {
    // The remainder of a negative number is negative in C++, hence the added kSlots: one step back
    // from slot 0 gives -1, then kSlots - 1, the last slot.
    int slot = ((start + direction * step) % ScriptSlot::kSlots + ScriptSlot::kSlots) % ScriptSlot::kSlots;
    if (slot == start) break;
    if (scriptField(slot, ScriptSlot::kId)[0]) {
      dialogState.scriptSlot = slot;
      break;
    }
  }
  showScript(dialog);
  showSwitched(dialog);
  SetDlgItemTextA(dialog, kFindById, "");
}

void newScript(HWND dialog, bool copy) {
  int slot = dialogState.scriptSlot;
  if (copy && slot >= 0 && dialogState.tooLarge[slot]) {
    messageBox(dialog, "large scripts cannot be copied.", "error", MB_OK);
    return;
  }
  // Taken from the field before leaveScript, so the copy holds what is on screen, including edits
  // not stored yet.
  std::string code = copy ? itemText(dialog, kCode, kCodeChars) : "";
  leaveScript(dialog);
  int newSlot = -1;
  const char* id = allocScriptId("", &newSlot, true, copy ? "copy" : "new");
  // No free slot: the dialog stays on the slot it had.
  if (!id[0] || newSlot < 0) {
    showInfo(dialog, "Error: too many scripts");
    return;
  }
  dialogState.scriptSlot = newSlot;
  // The flag may still stand from a large script that had this slot when the dialog was opened,
  // and would keep the new code from being stored.
  dialogState.tooLarge[newSlot] = false;
  setVar(ScriptSlot::varId(newSlot, ScriptSlot::kCode), code.c_str());
  showScript(dialog);
  showSwitched(dialog);
}

// 929: the current script takes the ID typed into the rename dialog; the controls that called
// the old ID, and the edited control, call the new one.
void renameScript(HWND dialog) {
  ScriptDialogState& s = dialogState;
  int slot = s.scriptSlot;
  if (s.scopeMode || slot < 0) return;
  // Cleared first, so that a result of an earlier rename cannot be taken for this one.
  std::memset(smallDialogs.renameResult, 0, sizeof smallDialogs.renameResult);
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(RENAME_DIALOG),
                                   dialog, renameScriptDialogProc, 0);
  if (result != IDOK) return;
  std::string newId = smallDialogs.renameResult;
  // A script without an ID is a free slot: an empty new ID would throw the script away.
  if (!hasVisible(newId.c_str())) return;
  // The script's own slot is left out, so confirming the unchanged ID is no conflict.
  if (findScriptById(newId.c_str(), slot) >= 0) {
    messageBox(dialog, "this ID is already used.", "error", MB_OK);
    return;
  }
  // Copied, because the slot's ID is overwritten next while the loop still compares against the
  // old one.
  std::string oldId = scriptField(slot, ScriptSlot::kId);
  setVar(ScriptSlot::varId(slot, ScriptSlot::kId), newId.c_str());
  // Controls without a script have an empty script field. An empty old ID would match all of them
  // and hand them this script.
  if (hasVisible(oldId.c_str()) && oldId != newId) {
    for (int i = 0; i < UserControl::kSlots && isControlId(UserControl::varId(i, 0)); ++i) {
      int id = UserControl::varId(i, UserControl::kScript);
      if (oldId == var(id)) setVar(id, newId.c_str());
    }
  }
  // Set apart from the loop: after stepping to another script the control's stored field can still
  // name the one it had before, so the comparison with the old ID may miss it.
  setControlField(UserControl::kScript, newId.c_str());
  showScript(dialog);
  showSwitched(dialog);
}

// True when the listed entry stands for the control.
bool isEntryOfControl(int entry, int controlSlot) {
  int slot = -1;
  // The order matters: the index is checked to be a listed entry before the table is read with it.
  return entry >= 0 && isListedBookmark(entry) && isControlEntry(bookmarkTable.entries[entry], &slot) &&
         slot == controlSlot;
}

// The kept entry of the edited control; -1 when there is none or the list changed under it.
int controlEntryIndex() {
  // Checked again at every use, because the dialog is modeless and the bookmark list can change
  // while it is open. An index that no longer belongs to this control counts as no entry.
  int entry = dialogState.bookmarkEntry;
  return isEntryOfControl(entry, dialogState.controlSlot) ? entry : -1;
}

// Bookmark mode: the control gets its entry in the bookmark list, behind the last control entry
// when there is one, as a remark made from the owner's find mask; the entry shows the title.
void makeControlEntry(const std::string& title) {
  View* owner = dialogState.owner;
  if (!owner) return;
  int entry = controlEntryIndex();
  if (entry < 0) {
    int lastControl = -1;
    for (int i = 0; i < BookmarkTable::kAppendable && isListedBookmark(i); ++i)
      if (isControlEntry(bookmarkTable.entries[i])) lastControl = i;
    // The selection tells addBookmark where to insert, so the last control entry is selected
    // first; this keeps control entries together. After success the selection is read back as the
    // new entry's index.
    if (lastControl >= 0) bookmarkTable.selected = lastControl;
    if (owner->addBookmark(0, lastControl >= 0 ? 3 : 1) != 0) return;
    entry = bookmarkTable.selected;
    dialogState.bookmarkEntry = entry;
  }
  // Guards the table access below against a selection outside the listed entries.
  if (entry < 0 || entry >= BookmarkTable::kListed) return;
  bookmarkTable.selected = entry;
  ViewState& e = bookmarkTable.entries[entry];
  e.rem = 1;
  copyString(e.clipText, title.c_str(), sizeof e.clipText);
  // The slot number goes into the path mask, so slot 4 gives "// control 4". The title alone could
  // not identify the control, as it can be changed or occur twice.
  std::snprintf(e.pathMask, sizeof e.pathMask, "// control %u", static_cast<unsigned>(dialogState.controlSlot));
  bookmarkTable.changed = 1;
}

// Does nothing when the control has no entry or the kept index no longer fits, so another bookmark
// is never deleted in its place.
void deleteControlEntry() {
  int entry = controlEntryIndex();
  if (entry >= 0 && dialogState.owner) dialogState.owner->deleteBookmark(entry, false);
}

// Runs inside CreateDialogParamA, on WM_INITDIALOG, and so relies on openScriptDialog having set
// the state before. It places the window, settles the script slot and fills the fields from the
// stored control.
void initialise(HWND dialog) {
  ScriptDialogState& s = dialogState;
  s.initialising = true;
  // A position of 0, as before the first closing, or a negative one centres the dialog instead.
  if (s.lastPosition.x > 0 && s.lastPosition.y > 0)
    SetWindowPos(dialog, nullptr, s.lastPosition.x, s.lastPosition.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  else
    centerDialogInArea(dialog);
  if (!s.scopeMode) {
    // The slot stays -1 when no script could be found or made; showScript then leaves the script
    // fields alone.
    int slot = -1;
    (void)allocScriptId(controlField(UserControl::kScript), &slot, true, "init");
    s.scriptSlot = slot;
  }
  SetDlgItemTextA(dialog, kTitle, controlField(UserControl::kTitle));
  SetDlgItemTextA(dialog, kParameters, controlField(UserControl::kParms));
  SetDlgItemTextA(dialog, kViews, controlField(UserControl::kViews));
  // Bookmark scripts and hotkeys are not tied to a choice of views, so the field is shown but
  // cannot be edited.
  EnableWindow(GetDlgItem(dialog, kViews), !(s.bookmarkMode || s.hotkeyMode));
  if (!s.scopeMode) {
    SetWindowTextA(dialog, s.hotkeyMode ? "Edit Hotkey" : "Edit Script Call");
    SetDlgItemTextA(dialog, kTitleLabel, s.hotkeyMode ? "Hotkey" : "Title");
    showScript(dialog);
    std::string info = s.hotkeyMode ? kHotkeyHint : "";
    info += scriptIdLists;
    showInfo(dialog, info.c_str());
  }
  s.initialising = false;
}

// Stores everything and closes the dialog; with remove the control is deleted instead.
void finish(HWND dialog, bool remove) {
  ScriptDialogState& s = dialogState;
  // Only a script that was editable gets its code stored and a new count; a removed control or a
  // large script leaves both as they were.
  if (!remove && !s.scopeMode && s.scriptSlot >= 0 && !s.tooLarge[s.scriptSlot]) {
    storeCode(dialog);
    // Counting starts behind the largest count in the configuration and goes on for the life of
    // the process: with 41 as the largest, the first stored script gets 42 and the next one 43.
    if (s.editCounter < 0) s.editCounter = config.largestScriptCount;
    char cnt[24];
    std::snprintf(cnt, sizeof cnt, "%ld", static_cast<long>(++s.editCounter));
    setVar(ScriptSlot::varId(s.scriptSlot, ScriptSlot::kCnt), cnt);
  }
  std::string title = itemText(dialog, kTitle, kTitleChars);
  // An empty title deletes the control just like the delete button. Emptying all fields also
  // empties the type, which frees the slot for addControl.
  if (remove || !hasVisible(title.c_str())) {
    for (int field = 0; field < UserControl::kFields; ++field) setControlField(field, "");
    if (s.bookmarkMode) deleteControlEntry();
    // A control's own script is freed with it when nothing else calls it and it is empty.
    if (!remove && s.scriptSlot >= 0) leaveScript(dialog);
  } else {
    setControlField(UserControl::kTitle, title.c_str());
    setControlField(UserControl::kType, modeTypeText());
    if (!s.scopeMode && s.scriptSlot >= 0)
      setControlField(UserControl::kScript, scriptField(s.scriptSlot, ScriptSlot::kId));
    setControlField(UserControl::kParms, itemText(dialog, kParameters, 190).c_str());
    setControlField(UserControl::kViews, itemText(dialog, kViews, 190).c_str());
    if (s.bookmarkMode) makeControlEntry(title);
  }
  config.markDuplicateControls();
  // Saving comes after all fields, the bookmark entry and the duplicate marks are settled. The
  // result is shown only once the dialog is gone.
  int saved = config.saveIfTouched();
  RECT rect;
  // The position has to be read while the window still exists; the next opening uses it.
  if (GetWindowRect(dialog, &rect)) s.lastPosition = {rect.left, rect.top};
  View* owner = s.owner;
  DestroyWindow(dialog);
  programStart.scriptDialogWindow = nullptr;
  if (owner) owner->repaint(0);
  showConfigSaveResult(owner, saved);
}

// A leading '+' is a mark for onHover, not part of the text: it asks for the list of script IDs
// below the help line. Null means that the info field keeps its text. The title of a hotkey gives
// null so that the result of the syntax check stays visible.
const char* hoverText(int id) {
  switch (id) {
    case kPrevious: return "+Switch to previous script. Changes to current script are applied immediately.";
    case kNext: return "+Switch to next script. Changes to current script are applied immediately.";
    case kTest: return "Test current script code.";
    case kNewScript: return "Create a new empty script with own ID.";
    case kCopyScript: return "Duplicate script into a new one.";
    case kSelectAll: return "Click here then press CTRL+C to copy all.";
    case kExample: return "Show example usage.";
    case kSyntaxHelp: return "Show syntax help. CTRL+click into help text to copy examples.";
    case kDelete: return "Delete current control.";
    case kParameters: return "Optional parameters, else taken from title.";
    case kViews: return "Type 1+2 to show only in first and second view.";
    case kClose: return "Apply changes and close.";
    case kTitle: return dialogState.hotkeyMode ? nullptr : "Title text or parameters.";
    default: return nullptr;
  }
}

void onHover(HWND dialog, HWND control) {
  // The cursor message repeats with every mouse move; the same control is handled once, so other
  // messages in the info field are not overwritten while the pointer rests.
  if (control == dialogState.lastHover) return;
  dialogState.lastHover = control;
  int id = GetDlgCtrlID(control);
  // Over the ID the info field shows who else calls the script, and becomes empty when nobody
  // does.
  if (id == kScriptId && dialogState.scriptSlot >= 0) {
    showInfo(dialog, describeScriptUsers(scriptField(dialogState.scriptSlot, ScriptSlot::kId),
                                         dialogState.controlSlot));
    return;
  }
  const char* text = hoverText(id);
  if (!text) return;
  if (text[0] == '+') {
    (void)allocScriptId("", nullptr, false, "lists");
    std::string info = std::string(text + 1) + "\n" + scriptIdLists;
    showInfo(dialog, info.c_str());
  } else {
    showInfo(dialog, text);
  }
}

void onCommand(HWND dialog, int id, int code) {
  ScriptDialogState& s = dialogState;
  // Initialise and showScript fill fields with this flag up, and the notifications that causes
  // must not be taken for input.
  if (s.initialising) return;
  switch (id) {
    case kClose:
    // Escape takes the same way as Close: the edits are stored, not discarded.
    case IDCANCEL:
      finish(dialog, false);
      return;
    case kDelete:
      finish(dialog, true);
      return;
    case kExample:
      if (s.owner) s.owner->showHelp("fed");
      return;
    case kSyntaxHelp:
      if (s.owner) s.owner->showHelp("script");
      return;
    case kShowHelp:
      if (s.owner) s.owner->showHelp(s.hotkeyMode ? "hotkey" : "sdia");
      return;
    case kPrevious:
    case kNext:
      if (!s.scopeMode) stepScript(dialog, id == kNext ? 1 : -1);
      return;
    case kNewScript:
    case kCopyScript:
      if (!s.scopeMode) newScript(dialog, id == kCopyScript);
      return;
    case kRename:
      if (!s.scopeMode) renameScript(dialog);
      return;
    case kSelectAll:
      SendDlgItemMessageA(dialog, kCode, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, kCode));
      return;
    // Runs the text as it stands in the field, without storing it, so a script can be tried before
    // closing. The title serves as parameters when the parameter field has nothing visible.
    case kTest: {
      std::string parms = itemText(dialog, kParameters, 190);
      if (!hasVisible(parms.c_str())) parms = itemText(dialog, kTitle, 190);
      std::string code = itemText(dialog, kCode, kCodeChars);
      if (s.owner) {
        (void)runscript(s.owner, -1, code.c_str(), parms.c_str());
        s.owner->repaint(0);
      }
      return;
    }
    case kFindById:
      // Looked up at every keystroke: nothing happens until the typed text equals the ID of
      // another script, then the dialog switches to it. The current script is stored first, as
      // with the previous and next buttons.
      if (code == EN_CHANGE && !s.scopeMode) {
        std::string wanted = itemText(dialog, kFindById, 40);
        // Also ends the notification that follows when stepScript empties this field.
        if (wanted.empty() || static_cast<unsigned char>(wanted[0]) <= ' ') return;
        int found = findScriptById(wanted.c_str(), s.scriptSlot);
        if (found < 0) return;
        leaveScript(dialog);
        s.scriptSlot = found;
        showScript(dialog);
        showSwitched(dialog);
        // Emptied while the fields are filled, so that the change does not look again.
        bool was = s.initialising;
        s.initialising = true;
        SetDlgItemTextA(dialog, kFindById, "");
        s.initialising = was;
      }
      return;
    case kTitle:
      // Checks the hotkey while it is typed and only changes the info text: empty when the syntax
      // is right, otherwise the reason with examples.
      if (code == EN_CHANGE && s.hotkeyMode) {
        char message[200];
        std::string text = itemText(dialog, kTitle, kTitleChars);
        if (parseHotkeySpec(text.c_str(), message, sizeof message) == 0) {
          showInfo(dialog, "");
        } else {
          std::string hint = std::string(message) +
                             "\n\nvalid are for example:\nctrl+1  ctrl+shift+1  alt+1  f7  num1down";
          showInfo(dialog, hint.c_str());
        }
      }
      return;
    default:
      return;
  }
}

INT_PTR CALLBACK userControlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initialise(dialog);
      return TRUE;
    case WM_COMMAND:
      onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SETCURSOR:
      // Over the dialog's own background the last info stays.
      if (reinterpret_cast<HWND>(wParam) != dialog) onHover(dialog, reinterpret_cast<HWND>(wParam));
      return FALSE;
    case WM_CLOSE:
      finish(dialog, false);
      return TRUE;
    default:
      (void)lParam;
      return FALSE;
  }
}

}  // namespace

// Opens the modeless editor for one control slot: 0 when it is open, 9 when it cannot be. There is
// one editor per process with one shared state, so a second request only brings the open window to
// the front and keeps the control it was editing.
int View::openScriptDialog(int controlSlot, bool bookmarkMode, bool scopeMode, bool hotkeyMode) {
  // The handle may outlive its window, so IsWindow is asked as well before the Find dialog counts
  // as open.
  if (programStart.findDialogWindow && IsWindow(programStart.findDialogWindow)) {
    msg("close Find dialogue first.", true, false);
    return 9;
  }
  if (programStart.scriptDialogWindow && IsWindow(programStart.scriptDialogWindow)) {
    SetFocus(programStart.scriptDialogWindow);
    return 0;
  }
  if (controlSlot < 0 || controlSlot >= UserControl::kSlots) return 9;
  ScriptDialogState& s = dialogState;
  // All state has to be set before CreateDialogParamA, which runs initialise before it returns.
  s.controlSlot = controlSlot;
  s.bookmarkMode = bookmarkMode;
  s.scopeMode = scopeMode;
  s.hotkeyMode = hotkeyMode;
  s.owner = this;
  // Opened from a control's bookmark entry: the entry clicked last; a control just added has
  // none yet.
  s.bookmarkEntry = -1;
  if (bookmarkMode && !s.newControl && isEntryOfControl(bookmarkTable.lastClicked, controlSlot))
    s.bookmarkEntry = bookmarkTable.lastClicked;
  // The mark holds for one opening only; the next one may use the clicked bookmark entry again.
  s.newControl = false;
  s.scriptSlot = -1;
  s.lastHover = nullptr;
  for (int j = 0; j < ScriptSlot::kSlots; ++j)
    s.tooLarge[j] = std::strlen(scriptField(j, ScriptSlot::kCode)) > kTooLargeChars;
  programStart.scriptDialogWindow = CreateDialogParamA(GetModuleHandleA(nullptr),
                                          MAKEINTRESOURCEA(scopeMode ? SCOPE_BUTTON_DIALOG : SCRIPT_CALL_DIALOG),
                                          hwnd, userControlDialogProc, 0);
  if (!programStart.scriptDialogWindow) {
    logError(2, "cannot open the script dialog");
    return 9;
  }
  ShowWindow(programStart.scriptDialogWindow, SW_SHOW);
  return 0;
}

// Closes without storing: DestroyWindow sends no WM_CLOSE, so finish does not run and the contents
// of the fields are lost. Only the window position is kept. True when a window was really open; a
// stale handle is just forgotten.
bool View::closeScriptDialog() {
  if (!programStart.scriptDialogWindow) return false;
  bool open = IsWindow(programStart.scriptDialogWindow) != 0;
  if (open) {
    RECT rect;
    if (GetWindowRect(programStart.scriptDialogWindow, &rect)) dialogState.lastPosition = {rect.left, rect.top};
    DestroyWindow(programStart.scriptDialogWindow);
  }
  programStart.scriptDialogWindow = nullptr;
  return open;
}

void View::toggleScriptDialog() {
  scriptDialogFlag = scriptDialogFlag ? 0 : 1;
  // Switching the flag on opens nothing here; switching it off closes the editor without storing.
  if (!scriptDialogFlag) closeScriptDialog();
  repaint(0);
}

// Takes the first control slot with an empty type. A scope button is complete at once, made from
// the view's path mask; a script call opens the editor and becomes a control when finish stores
// its type. Returns 0 on success, 1 when no slot is free, 9 when there is no free bookmark or the
// editor does not open.
int View::addControl(bool asBookmarkScript, bool asScopeButton) {
  if (asBookmarkScript) {
    // Checked before a slot is taken, as a bookmark script needs an entry in the bookmark list
    // too.
    if (!hasFreeBookmark()) return 9;
    stopTimer(1);
  }
  int slot = -1;
  for (int i = 0; i < UserControl::kSlots && isControlId(UserControl::varId(i, 0)); ++i) {
    if (!var(UserControl::varId(i, UserControl::kType))[0]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    msg("too many controls, cannot add further.", true, false);
    return 1;
  }
  // Clears what an earlier control may have left in the slot, so that none of it shows up in the
  // new one.
  for (int field = 0; field < UserControl::kFields; ++field) setVar(UserControl::varId(slot, field), "");
  if (asScopeButton) {
    char title[300];
    titleFromSearchMask(state.pathMask, title, sizeof title);
    setVar(UserControl::varId(slot, UserControl::kType), "2");
    // The full mask is kept as the parameters, while the title is only a short form of it for the
    // button.
    setVar(UserControl::varId(slot, UserControl::kParms), state.pathMask);
    setVar(UserControl::varId(slot, UserControl::kTitle), title);
    refreshAllViews(false);
    return 0;
  }
  // Tells openScriptDialog that the bookmark entry clicked last does not belong to this control.
  dialogState.newControl = true;
  return openScriptDialog(slot, asBookmarkScript, false, false) == 0 ? 0 : 9;
}

// Opens the editor in hotkey mode on the first free slot. Nothing marks the slot as used until
// finish stores a title and type, so closing with an empty title leaves it free.
int View::addEmptyControl() {
  for (int i = 0; i < UserControl::kSlots && isControlId(UserControl::varId(i, 0)); ++i)
    if (!var(UserControl::varId(i, UserControl::kType))[0])
      return openScriptDialog(i, false, false, true) == 0 ? 0 : 9;
  msg("too many controls, cannot add further.", true, false);
  return 1;
}
