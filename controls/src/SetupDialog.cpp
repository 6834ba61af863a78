// controls/SetupDialog.cpp - the setup dialog: pages, filling and reading the controls by item
// id, the actions of the controls, info texts and the key probe. Every control stores its value
// into its item as it changes; there is no OK and no Cancel: the close box (and Escape) ends the
// dialog with every change kept, and the touched settings are saved once it has ended.
#include "controls/SetupDialog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <shlobj.h>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/SpecialChars.h"
#include "base/StringTable.h"
#include "base/ToolOptions.h"
#include "bookmarks/ErrorDetails.h"
#include "bookmarks/HistoryRing.h"
#include "config/ConfItem.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/NetOptions.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"
#include "controls/MessageBox.h"
#include "controls/ShellIntegration.h"
#include "controls/ViewConfigFile.h"
#include "resources/CommandIds.h"
#include "search/ContextMatchers.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

// State shared between the dialog object and the view code that opens it: running guards against a
// second dialog, lastPage brings Setup back on the page last shown, and resultPath carries a
// chosen file name past the deletion of the dialog. It is also home to the shell object whose
// pending error the registry actions report.
SetupSession setupSession;

// Drops an error left by an earlier registry action, so that sayPendingError() after the next
// action reports that action alone.
void clearSetupPending() { setupSession.shell.pending = 0; }

namespace {

// Starts with a line break of its own, and the messages that use it add another before it, so the
// note is set off by a blank line.
constexpr const char* kCloseNote = "\nIf you close Setup now, default values will be set.";
constexpr const char* kAdminMessage =
    "ERROR: missing admin rights. Please rerun Kavrin as Administrator to allow such changes.";

// Item ids run without gaps from kFirstId, so a range check is enough to tell an item's control
// from the other controls of the dialog.
bool isItemId(int id) { return id >= ConfItemTable::kFirstId && id < ConfItemTable::kFirstId + confItems.count; }

// The row index is the id's distance from kFirstId: id kFirstId + 5 is rows[5]. This holds as long
// as the table stays in id order without gaps. Ids outside the table give nullptr, which callers
// must test.
ConfItem* row(int id) { return isItemId(id) ? &confItems.rows[id - ConfItemTable::kFirstId] : nullptr; }

// Items that have a control in the dialog (int arrays have none).
bool hasControl(const ConfItem& item) { return item.type != ConfItemType::IntArray; }

// These four radios come in pairs, and both items of a pair are stored by selectFont(). The
// general code in onMessage() must leave them alone, see there.
bool isFontRadio(int id) {
  return id == ConfId::kMainFont1Chosen || id == ConfId::kUseMainFont2 ||
         id == ConfId::kBookFont1Chosen || id == ConfId::kUseBookFont2;
}

// Reads a number kept as text. atoi() stops at the first character that is no digit, so "1200 x"
// gives 1200, and a text without a leading number gives 0, which the range checks of the callers
// then judge.
int32_t leadingNumber(int id) { return std::atoi(KNConfig::getString(id)); }

// takeError() resets the pending flag, so one error is logged once however often this is called.
void sayPendingError() {
  if (const char* error = setupSession.shell.takeError()) logError(0, "%s", error);
}

// The order matters: the new fonts must exist before the views measure them, and the cached
// drawing made with the old fonts must be gone before the views are refreshed.
void renewAllFonts() {
  createFonts();
  sendCommandToAllViews(CMD_MEASURE_FONT, 0, 0);
  sendCommandToAllViews(CMD_CLEAR_DRAW_CACHE, 0, 0);
  sendCommandToAllViews(CMD_REFRESH, 0, 0);
}

// Selects main (group 0) or book (group 1) font 1 or 2 through the radio items.
bool selectFont(int group, int second) {
  // Each group has two radio items that must always be opposite, so both are written here. The
  // result tells whether the selection really changed, which lets callers skip the costly font
  // renewal.
  int first = group == 0 ? ConfId::kMainFont1Chosen : ConfId::kBookFont1Chosen;
  int other = group == 0 ? ConfId::kUseMainFont2 : ConfId::kUseBookFont2;
  // Compared before the items are written, as afterwards the old choice is lost.
  bool changed = KNConfig::getInt(other) != second;
  (void)KNConfig::setInt(first, second ? 0 : 1);
  (void)KNConfig::setInt(other, second ? 1 : 0);
  // The choice is mirrored into serviceSettings. The main font has a switch of its own, while the
  // book font shares bookFontSize with other bits: bit value 2 means the second font, so 1 becomes
  // 3 when it is chosen and 1 again when it is not.
  if (group == 0) {
    serviceSettings.fontSwitches.mainFont2Selected = static_cast<uint8_t>(second ? 1 : 0);
  } else {
    serviceSettings.fontSwitches.bookFontSize =
        second ? (serviceSettings.fontSwitches.bookFontSize | 2)
               : (serviceSettings.fontSwitches.bookFontSize & ~2);
  }
  return changed;
}

INT_PTR CALLBACK setupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object arrives once, as the parameter of DialogBoxParamA(), and is kept in the window's
  // user slot for the messages that follow. Its window handle is set here too, before onMessage()
  // needs it.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<SetupDialog*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    self->dialog = window;
  }
  auto* self = reinterpret_cast<SetupDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG. The slot is still empty
  // then, and they get the default handling.
  if (!self) return FALSE;
  INT_PTR handled = self->onMessage(message, wParam, lParam);
  // The probe sees every message after the normal handling, but its result does not count: what
  // onMessage() returned is the answer to Windows.
  self->onKeyProbe(message, wParam);
  return handled;
}

}  // namespace

// ---- process-wide -----------------------------------------------------------------------

bool isSetupDialogOpen() { return setupSession.running != nullptr; }
bool setupDialogRunning() { return setupSession.running != nullptr; }

// A control id that the dialog does not have is ignored.
void enableDlgItem(HWND dialog, int controlId, bool enable) {
  if (HWND control = GetDlgItem(dialog, controlId)) EnableWindow(control, enable ? TRUE : FALSE);
}

// Returns the message for the first problem found, or an empty string when the setting is fine or
// the id is none of the three. It checks the stored items, not the controls, so a typed value must
// have been stored before the call.
std::string netTextSettingProblem(int id) {
  char text[400] = {};
  if (id == ConfId::kNetTextReceivePort) {
    int32_t port = leadingNumber(ConfId::kNetTextReceivePort);
    if (port < 1 || port > 65535)
      std::snprintf(text, sizeof text, "Invalid net text port, must be 1 to 65535.\n%s", kCloseNote);
  } else if (id == ConfId::kNetTextLines || id == ConfId::kNetTextCharsPerLine) {
    // Lines and characters are checked together whichever of them was edited, because their
    // product is limited as well. 64-bit numbers keep that product from overflowing. With 5000
    // characters, 2097 lines (10485000) pass and 2098 lines (10490000) are too many for the limit
    // of 10485760.
    int64_t lines = leadingNumber(ConfId::kNetTextLines);
    int64_t chars = leadingNumber(ConfId::kNetTextCharsPerLine);
    if (lines < 10)
      std::snprintf(text, sizeof text, "Invalid net text lines, must be >= 10.\n%s", kCloseNote);
    else if (chars < 30 || chars > 5000)
      std::snprintf(text, sizeof text,
                    "Invalid net text characters per line, must be 30 to 5000.\n%s", kCloseNote);
    else if (lines * chars > 10485760)
      std::snprintf(text, sizeof text, "Net text too large, keep below 10 MB.\n%s", kCloseNote);
  }
  return text;
}

// Reports to the dialog's info area when a dialog window exists, and to the message log otherwise.
// The extra text is shown in the dialog and left out of the log line.
void setupReport(const char* extra, SetupDialog* dialog, const char* format, ...) {
  char text[2139] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!dialog || !dialog->dialog) {
    logError(0, "%s", text);
    return;
  }
  std::string shown = text;
  // The first ": " becomes a line break, so "pattern 1: not valid" is shown as "pattern 1:" with
  // the reason on the next line. Later colons stay as they are.
  size_t colon = shown.find(": ");
  if (colon != std::string::npos) shown.replace(colon, 2, ":\n");
  if (extra && extra[0]) shown += std::string("\n\n") + extra;
  (void)dialog->showInfo(7000, "%s", shown.c_str());
}

// ---- opening ----------------------------------------------------------------------------

void View::openSetup() {
  // Setup is modal to its owner, but the command can still arrive while it runs, for instance from
  // another view. The user gets a message instead of a second dialog.
  if (setupSession.running) {
    msg("Setup dialog is already open.", true, false);
    return;
  }
  // -1 stands for no wish, so the page shown last comes up again.
  openSetupPage(-1);
}

void View::openLoadingSetup() {
  if (setupSession.running) {
    msg("Setup dialog is already open.", true, false);
    return;
  }
  // Goes straight to page 2, and as openSetupPage() stores it as the last page, a later
  // openSetup() starts there too unless the user moved on.
  openSetupPage(2);
}

// Runs the whole life of a Setup dialog: it notes the old values, runs the dialog modally, saves
// what was touched, then carries out the action that ended the dialog. Work that replaces or opens
// the config file waits until the dialog is gone.
void View::openSetupPage(int page) {
  if (setupSession.running) {
    logError(0, "Dialog already open, please close first");
    return;
  }
  // Noted before the dialog runs, because its controls write into the items at once and the old
  // size could not be read afterwards.
  setupSession.historySizeAtOpen = KNConfig::historyMaxSteps();
  SetupDialog* setup = new SetupDialog;
  // Pages run from 1 to 9. Any other number, -1 included, leaves the last page in force.
  if (page != -1 && page >= 1 && page <= 9) setupSession.lastPage = page;
  // Must come before the dialog runs for the same reason: configChanged() below needs the values
  // from before the edits to compare with.
  netTextReceiver.snapshotConfig();
  (void)setup->run(this);
  // Taken out before the object is deleted. The path that goes with the action is in setupSession
  // and outlives the dialog.
  int action = setup->resultAction;
  delete setup;
  // Saved before the action runs, so action 1 opens the editor on a file that already holds the
  // changes made in this dialog.
  showConfigSaveResult(this, config.saveIfTouched());
  runSetupResult(action);
  // The line-end switch of raw network text takes effect without a restart of the receiver.
  netTextReceiver.udp.autoLineEnd = KNConfig::getBool(ConfId::kNetRawAutoLf);
  // Another port, ring size or switch starts the receiver again (its lines are lost then).
  if (netTextReceiver.configChanged()) reloadNetText();
}

// Does the work the dialog left behind in resultAction: 1 opens the config file, 2 and 3 write a
// default config to the chosen place, 4 applies a config already loaded. 0, an ordinary close,
// does nothing here.
void View::runSetupResult(int action) {
  switch (action) {
    case 1:
      (void)editConfigFile();
      break;
    case 2:
    case 3: {
      // Actions 2 and 3 write to the path left in the session. They differ in one point: after a
      // failed write, action 2 also resets the config path, while action 3 leaves it alone.
      std::string target = setupSession.resultPath;
      if (writeDefaultConfig(target.c_str()) != 0 && action == 2) config.setConfigPath("");
      break;
    }
    case 4:
      // "load from ..." read another configuration file
      applyReadConfig(this);
      refresh(0);
      break;
    default:
      break;
  }
}

void View::reloadNetText() { (void)reloadTexts(0x10, nullptr, nullptr, 0, false); }

// Returns after the dialog has closed, as DialogBoxParamA() runs its own message loop. 9 means
// that another dialog is running and this one was not shown. The owner may be null, in which case
// the dialog has no parent and the items have no actions.
int SetupDialog::run(View* owner) {
  if (setupSession.running) {
    logError(0, "Dialog already open, please close first");
    return 9;
  }
  view = owner;
  // Set before the window is created, so code called while the controls are being filled already
  // sees Setup as open.
  setupSession.running = this;
  HWND parent = owner ? owner->windowHandle() : nullptr;
  (void)DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), parent,
                        setupDialogProc, reinterpret_cast<LPARAM>(this));
  setupSession.running = nullptr;
  // The window no longer exists. With a null handle showInfo(), showPage() and fillControls() do
  // nothing, and setupReport() goes to the log.
  dialog = nullptr;
  return 0;
}

// ---- pages and controls -----------------------------------------------------------------

void SetupDialog::showPage(int page) {
  // All pages live in one window, and a page is shown by showing its controls and hiding those of
  // the others. Page numbers outside 1 to 9 are ignored.
  if (page < 1 || page > 9 || !dialog) return;
  // A page without an info area leaves this at -1, and showInfo() then returns 9 without showing
  // anything.
  infoControl = -1;
  for (int i = 0; i < confItems.count; ++i) {
    const ConfItem& item = confItems.rows[i];
    // Items of page 0 belong to no page, so their controls are neither shown nor hidden here.
    if (item.page == 0) continue;
    HWND control = GetDlgItem(dialog, item.id);
    if (!control) continue;
    ShowWindow(control, item.page == page ? SW_SHOW : SW_HIDE);
    if (item.page == page && (item.flags & kConfItemInfoArea)) {
      infoControl = item.id;
      SetWindowTextA(control, "");
    }
  }
  // The message of the page just left no longer blocks the help texts of this one.
  messageShown = 0;
  // Moves the focus to the button of this page: page 3 is kFirstPageButton + 2. The message is
  // posted, not sent, so it runs after the current one. While the dialog starts, Windows sets the
  // first focus itself once WM_INITDIALOG returns, and this comes after that.
  PostMessageA(dialog, WM_NEXTDLGCTL,
               reinterpret_cast<WPARAM>(GetDlgItem(dialog, ConfId::kFirstPageButton + page - 1)),
               TRUE);
  setupSession.lastPage = page;
}

// Copies the items into their controls, the opposite way of onMessage(). It runs at the start and
// again after actions that changed items behind the user's back, so each control shows what is
// stored.
void SetupDialog::fillControls() {
  if (!dialog) return;
  char located[600] = {};
  (void)KNConfig::prepareDialogItem(ConfId::kConfigPath, located, sizeof located);
  // Setting the text of an edit control sends EN_CHANGE at once, from inside the call. While this
  // flag is set onMessage() swallows such notifications. Without it every refill would run the
  // actions of the fields, and an action that refills would call itself again.
  filling = true;
  for (int i = 0; i < confItems.count; ++i) {
    const ConfItem& item = confItems.rows[i];
    // The info area of the current page is passed over, so a message shown by an action survives
    // the refill that follows it.
    if (!hasControl(item) || item.id == infoControl) continue;
    HWND control = GetDlgItem(dialog, item.id);
    if (!control) continue;
    switch (item.type) {
      case ConfItemType::String:
        if (item.value) SetWindowTextA(control, static_cast<const char*>(item.value));
        break;
      case ConfItemType::Bool:
        SendMessageA(control, BM_SETCHECK, item.intValue ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case ConfItemType::Int: {
        char number[24];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(item.intValue));
        SetWindowTextA(control, number);
        break;
      }
      case ConfItemType::Button:
        // the file button's caption follows whether the file exists
        if (item.id == ConfId::kConfigFileButton && item.text) SetWindowTextA(control, item.text);
        break;
      default:
        break;
    }
    // Set anew on each fill, so an item whose disabled flag was changed by an action is greyed or
    // freed as soon as that action has led to a refill.
    EnableWindow(control, (item.flags & kConfItemDisabled) ? FALSE : TRUE);
  }
  filling = false;
}

// Shows a message in the info area of the current page, or returns 9 when there is none. The
// message goes through the member text, the same buffer that onMessage() and onKeyProbe() use, so
// it must not be passed in as an argument.
int SetupDialog::showInfo(int milliseconds, const char* format, ...) {
  if (!dialog || infoControl < 0) return 9;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetDlgItemTextA(dialog, infoControl, text);
  // The time is a deadline, not a timer: the text goes with the first mouse move over the dialog
  // after it. With 0 it stays until another message or a page change.
  clearTime = milliseconds > 0 ? getTickMs() + milliseconds : 0;
  // Keeps the help texts of WM_SETCURSOR from overwriting the message while it is up.
  messageShown = 1;
  return 0;
}

void SetupDialog::countReloadFiles() {
  char entry[2049];
  const char* cursor = KNConfig::getString(ConfId::kAutoReloadMask);
  long count = 0;
  std::vector<std::string> beginnings;
  while (*cursor) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    int n = 0;
    while (cursor[n] && cursor[n] != ' ' && cursor[n] != '\t' && n < 2048) ++n;
    // Nothing but blanks was left at the end of the mask. An empty beginning would match every
    // file, so it must not enter the list.
    if (n == 0) break;
    std::memcpy(entry, cursor, static_cast<size_t>(n));
    entry[n] = 0;
    beginnings.push_back(entry);
    cursor += n;
  }
  for (int i = 0; i < textStore.blockCount(); ++i) {
    TextBlock* block = textStore.blockAt(i);
    if (!block || !block->name) continue;
    for (const std::string& start : beginnings) {
      if (std::strncmp(block->name, start.c_str(), start.size()) == 0) {
        ++count;
        // A file that matches several beginnings counts once.
        break;
      }
    }
  }
  if (count > 0)
    (void)showInfo(10000, "%ld files selected for autoreload checking.", count);
  else
    (void)showInfo(10000, "no files selected. type exact beginnings of paths of loaded files.");
}

void SetupDialog::armCountTimer(int milliseconds) {
  // Setting a timer that is already running starts it anew. Each key typed into the mask therefore
  // pushes the count back, and it runs once the typing pauses.
  if (dialog) SetTimer(dialog, kCountTimer, static_cast<UINT>(milliseconds), nullptr);
}

// ---- messages ---------------------------------------------------------------------------

INT_PTR SetupDialog::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      fillControls();
      showPage(setupSession.lastPage);
      centerDialogInArea(dialog);
      // Set last, so that notifications caused by the filling and the first page are not taken for
      // changes by the user.
      initialised = true;
      return TRUE;
    case WM_SETCURSOR: {
      // The control under the mouse shows its help text, unless a message is up or the page has no
      // info area. FALSE lets Windows set the cursor as usual.
      if (messageShown || infoControl < 0) return FALSE;
      int id = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
      ConfItem* item = row(id);
      if (item && item->help && item->help[0]) {
        SetDlgItemTextA(dialog, infoControl, item->help);
        // messageShown stays 0 here, so moving on to another control replaces the help at once.
        clearTime = getTickMs() + 5000;
      }
      return FALSE;
    }
    case WM_MOUSEMOVE:
      // No timer clears the info area; an expired text is noticed when the mouse moves over the
      // dialog itself.
      if (clearTime && getTickMs() >= clearTime && infoControl >= 0) {
        SetDlgItemTextA(dialog, infoControl, "");
        clearTime = 0;
        messageShown = 0;
      }
      return FALSE;
    case WM_TIMER:
      if (wParam == kCountTimer) {
        // A window timer repeats until it is killed, but one count after the typing is enough.
        KillTimer(dialog, kCountTimer);
        countReloadFiles();
      }
      return FALSE;
    case WM_COMMAND:
      break;
    default:
      return FALSE;
  }
  // Notifications that come from the program filling the controls are dropped here, see
  // fillControls().
  if (!initialised || filling) return TRUE;
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (id == IDCANCEL) {
    // the close box, or Escape: every change is kept
    KillTimer(dialog, kKeyProbeTimer);
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (id >= ConfId::kFirstPageButton && id <= ConfId::kLastPageButton) {
    // The page buttons have ids in page order, so the third one, kFirstPageButton + 2, gives page
    // 3.
    showPage(id - ConfId::kFirstPageButton + 1);
    return TRUE;
  }
  ConfItem* item = row(id);
  if (!item) return FALSE;
  HWND control = reinterpret_cast<HWND>(lParam);
  bool checked = false;
  if (item->type == ConfItemType::String || item->type == ConfItemType::Int) {
    // An edit control sends several notifications. EN_CHANGE comes after each change of its text,
    // so values are stored with every key typed and not when the field is left.
    if (code != EN_CHANGE) return FALSE;
    GetWindowTextA(control, text, 9910);
    if (item->type == ConfItemType::Int) {
      // A number field edits its int item as a text control edits its string: what the user
      // typed is kept (and saved when the dialog ends) instead of being dropped.
      int32_t value = std::atoi(text);
      // Same number, nothing to store and no action to run: typing a letter after "12" still gives
      // 12.
      if (value == item->intValue) return TRUE;
      (void)KNConfig::setInt(id, value);
    } else if (!item->value) {
      logError(0, "int. #21121202");
      return TRUE;
    } else {
      if (std::strcmp(text, static_cast<const char*>(item->value)) == 0) return TRUE;
      // A short item is shown, not taken; its action still runs.
      if (item->size > 20) {
        // The text is cut to 10 characters less than the item's size: an item of size 100 takes 90
        // characters and the closing zero. For a shorter text the extra zero lands behind its end
        // and changes nothing. The action below reads the item and so sees the cut text.
        int capacity = item->size - 10;
        text[capacity] = 0;
        std::memcpy(item->value, text, std::strlen(text) + 1);
        (void)config.touch(id);
      }
    }
  } else if (item->type == ConfItemType::Bool) {
    if (code != BN_CLICKED) return FALSE;
    // Buttons of this kind have already switched when BN_CLICKED arrives, so the state read here
    // is the new one.
    checked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Font radios are left to selectFont(). If the click on kUseMainFont2 were stored here,
    // selectFont() would find the new value in place, report no change, and the fonts would not be
    // renewed.
    if (!isFontRadio(id)) (void)KNConfig::setInt(id, checked ? 1 : 0);
  } else if (item->type == ConfItemType::Button) {
    if (code != BN_CLICKED) return FALSE;
  } else {
    return FALSE;
  }
  // True means that the action changed more than the clicked control shows. If it also left a
  // resultAction the dialog ends, and openSetupPage() finishes the work; otherwise the controls
  // are filled again. After false nothing more happens.
  if (onItemChanged(view, dialog, id, checked)) {
    if (resultAction != 0) {
      if (KNConfig::historyMaxSteps() != setupSession.historySizeAtOpen)
        clearHistoryOnResize(setupSession.historySizeAtOpen);
      KillTimer(dialog, kKeyProbeTimer);
      EndDialog(dialog, IDOK);
    } else {
      fillControls();
      SetFocus(dialog);
      // the keyboard stays where the user was
      if (control && IsWindowVisible(control) && IsWindowEnabled(control))
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }
  }
  return TRUE;
}

// Helps the user find hotkey names: a timer polls the keypad and the mouse buttons and writes what
// it finds into the config info area. Polling also notices keys and buttons pressed over child
// controls, whose messages do not reach the dialog procedure.
void SetupDialog::onKeyProbe(UINT message, WPARAM wParam) {
  if (!dialog) return;
  if (message == WM_INITDIALOG) {
    if (config.linuxMode) enableDlgItem(dialog, ConfId::kDesktopIconButton, false);
    const char* pathValue = std::getenv("PATH");
    std::string value = pathValue ? pathValue : "";
    for (char& c : value)
      if (c == ';') c = ' ';
    // A PATH too long for the buffer is cut, not refused.
    std::snprintf(text, sizeof text, "the %s contains:\n%s",
                  config.linuxMode ? "WINE PATH (not Linux shell path)" : "PATH", value.c_str());
    SetDlgItemTextA(dialog, ConfId::kConfigInfoArea, text);
    // Five looks a second; a press shorter than that may go unnoticed. The timer is killed
    // wherever the dialog ends.
    SetTimer(dialog, kKeyProbeTimer, 200, nullptr);
    return;
  }
  if (message != WM_TIMER || wParam != kKeyProbeTimer) return;
  // The high bit tells that the key is down right now. It is read here because the mouse part
  // below needs it for the combined text.
  bool keypadZero = (GetAsyncKeyState(VK_NUMPAD0) & 0x8000) != 0;
  // The lowest digit held wins, and its text is written again on each tick while the key stays
  // down. Windows reports these codes while Num Lock is on.
  for (unsigned digit = 0; digit <= 9; ++digit) {
    if (GetAsyncKeyState(static_cast<int>(VK_NUMPAD0 + digit)) & 0x8000) {
      std::snprintf(text, sizeof text, "Numeric Keypad %u detected.\nHotkey is num%udown or num%uup",
                    digit, digit, digit);
      SetDlgItemTextA(dialog, ConfId::kConfigInfoArea, text);
      break;
    }
  }
  POINT point;
  RECT area;
  // Mouse buttons count while the pointer is over the dialog. heldButtons is not updated outside
  // it, so a button pressed inside and released outside is reported as released when the pointer
  // comes back.
  if (!GetCursorPos(&point) || !GetWindowRect(dialog, &area) || !PtInRect(&area, point)) return;
  struct ButtonName {
    int key;
    const char* pressed;
    const char* released;
  };
  static const ButtonName kButtons[3] = {
      {VK_LBUTTON, "Left mouse button pressed.", "Left mouse button released."},
      {VK_RBUTTON, "Right mouse button pressed.", "Right mouse button released."},
      {VK_MBUTTON, "Middle mouse button pressed.", "Middle mouse button released."}};
  // One bit of heldButtons per button: 0 left, 1 right, 2 middle, 3 and 4 the extra ones.
  // Comparing it with the present state gives one text per press and one per release, not one per
  // tick.
  for (int i = 0; i < 5; ++i) {
    int key = i < 3 ? kButtons[i].key : (i == 3 ? VK_XBUTTON1 : VK_XBUTTON2);
    bool down = (GetAsyncKeyState(key) & 0x8000) != 0;
    bool wasDown = (heldButtons >> i) & 1;
    if (down == wasDown) continue;
    heldButtons = down ? (heldButtons | (1u << i)) : (heldButtons & ~(1u << i));
    if (i < 3) {
      // Written after the keypad text above, so the combination replaces the plain "Numeric Keypad
      // 0" message.
      if (i == 0 && down && keypadZero)
        std::snprintf(text, sizeof text, "Numeric Keypad %u and left mouse button pressed.", 0u);
      else
        std::snprintf(text, sizeof text, "%s", down ? kButtons[i].pressed : kButtons[i].released);
    } else {
      // Index 3 is extra button 1 and index 4 is extra button 2, as in the hotkey names
      // xbutton1down and xbutton2up.
      unsigned long number = static_cast<unsigned long>(i - 2);
      std::snprintf(text, sizeof text, "Extra button no. %lu %s.\nHotkey is xbutton%lu%s", number,
                    down ? "pressed" : "released", number, down ? "down" : "up");
    }
    SetDlgItemTextA(dialog, ConfId::kConfigInfoArea, text);
  }
}

// ---- actions ----------------------------------------------------------------------------

namespace {

// Item 113: the config file opens in the editor, or its path is chosen for the default file.
bool editOrPlaceConfigFile(SetupDialog& d) {
  // An existing file leads to action 1. Otherwise the suggested place becomes the target of action
  // 2, which writes the default file after the dialog has ended.
  int exists = 0;
  const char* located = config.locateFile(false, &exists);
  if (exists) {
    d.resultAction = 1;
  } else {
    // SHIFT or CTRL: the documents folder instead of the suggested place
    const char* target = located;
    if ((inputState.shiftHeld || inputState.ctrlHeld || (GetKeyState(VK_SHIFT) & 0x8000) ||
         (GetKeyState(VK_CONTROL) & 0x8000))) {
      char documents[MAX_PATH + 1] = {};
      // When the documents folder cannot be found, the suggested place remains the target.
      if (setupSession.shell.specialFolder(CSIDL_PERSONAL, documents, sizeof documents) == 0) {
        // Static, because target points into this string after the block has been left.
        static std::string alternative;
        alternative = std::string(documents) + "\\kavrin-config.txt";
        target = alternative.c_str();
      }
    }
    std::snprintf(d.path, sizeof d.path, "%s", target ? target : "");
    d.resultAction = 2;
  }
  setupSession.resultPath = d.path;
  return true;
}

// Item 115: another config file is chosen and loaded.
bool loadChosenConfig(SetupDialog& d, View* owner) {
  // A cancelled file dialog returns false with resultAction untouched, so Setup stays open as it
  // was.
  const char* chosen = owner->chooseFiles("select a kavrin-config.txt file", nullptr);
  if (!chosen || !chosen[0]) return false;
  // The file is read while Setup is still open; action 4 then brings its values to the view once
  // the dialog is gone.
  config.setConfigPath(chosen);
  (void)config.load(false);
  d.resultAction = 4;
  return true;
}

// Item 116: the file the config is saved to is chosen.
bool chooseConfigTarget(SetupDialog& d, View* owner) {
  const char* chosen = owner->chooseSaveFile("select config target filename", "kavrin-config.txt");
  if (!chosen || !chosen[0]) return false;
  std::snprintf(d.path, sizeof d.path, "%s", chosen);
  // Kept in the session, because runSetupResult() reads the path after this dialog object has been
  // deleted.
  setupSession.resultPath = d.path;
  d.resultAction = 3;
  return true;
}

// Item 128: the explorer command is registered (after a warning) or removed.
bool switchExplorerCommand(SetupDialog& d, bool checked) {
  // The item already holds the new state when this runs. Where the user says no or the registry
  // refuses, it is set back to 0, and returning true makes the refill clear the box as well.
  clearSetupPending();
  if (checked) {
    const char* exe = ownExePath();
    static const char kNote[] =
        "You are about to create an explorer command\nthat calls your Kavrin executable.\n\n1. "
        "your kavrin.exe must always be present\non this machine to allow use of that "
        "command.\n\n2. to remove the explorer command later,\nyou must run kavrin.exe, then "
        "use Setup again.\n\nDo you really want to continue?";
    if (!exe || messageBox(d.dialog, kNote, "Please Note:", MB_YESNO) != IDYES) {
      (void)KNConfig::setInt(ConfId::kRegisterExplorer, 0);
      return true;
    }
    if (setupSession.shell.registerFolderCommand(exe) != 0) {
      (void)d.showInfo(5000, "%s", kAdminMessage);
      (void)KNConfig::setInt(ConfId::kRegisterExplorer, 0);
    } else {
      // The boxes for the extensions can be used as long as the folder command is registered. The
      // loop relies on their ids following each other from kRegisterAll to kRegisterXpi.
      for (int box = ConfId::kRegisterAll; box <= ConfId::kRegisterXpi; ++box)
        KNConfig::enableItem(box);
      (void)setupSession.shell.registerArchiveType();
    }
  } else {
    if (setupSession.shell.unregisterFolderCommand() != 0) {
      (void)d.showInfo(5000, "%s", kAdminMessage);
    } else {
      for (int box = ConfId::kRegisterAll; box <= ConfId::kRegisterXpi; ++box)
        KNConfig::disableItem(box);
      (void)setupSession.shell.unregisterArchiveType();
    }
  }
  sayPendingError();
  return true;
}

// Items 130-134: all extension groups, or one of them, are associated with the program.
bool switchExtensionGroups(SetupDialog& d, int id, bool checked) {
  // The group number is the distance from kRegisterAll: item 133 is group 3. Choosing a single
  // group clears the "all" item, while clearing "all" itself leaves the bindings as they are.
  clearSetupPending();
  bool failed = false;
  if (id == ConfId::kRegisterAll) {
    if (checked) {
      // Each group is unbound and then bound afresh. The loop stops at the first group that fails,
      // and the groups done before it keep their checked items.
      for (int group = 1; group <= 4 && !failed; ++group) {
        (void)setupSession.shell.setExtensionGroup(group, false);
        if (setupSession.shell.setExtensionGroup(group, true) != 0) failed = true;
        else (void)KNConfig::setInt(ConfId::kRegisterAll + group, 1);
      }
    }
  } else {
    (void)KNConfig::setInt(ConfId::kRegisterAll, 0);
    failed = setupSession.shell.setExtensionGroup(id - ConfId::kRegisterAll, checked) != 0;
  }
  if (failed) {
    // Logged on failure alone: unbinding an extension that has no key also leaves an error behind,
    // although the binding after it may succeed.
    sayPendingError();
    (void)d.showInfo(5000, "rerun Kavrin as Admin to allow changes.");
  }
  return true;
}

// Item 138: the Linux mode switches; the fonts go back to their defaults.
bool switchLinuxMode(View* owner, bool checked) {
  if (checked) {
    setLinuxSyntax(2);
    config.linuxMode = 1;
  } else {
    config.linuxMode = 0;
  }
  // The config is written at once here, after the font reset, and not when the dialog ends.
  owner->resetFontsToDefault();
  refreshAllViews(false);
  showConfigSaveResult(owner, config.save());
  return true;
}

// Item 151: office files load or not; plain text is switched on when it was off.
bool switchOfficeLoading(SetupDialog& d, View* owner, bool checked) {
  setArchiveLevel(checked ? 1 : 0);
  if (!KNConfig::getBool(ConfId::kLoadPlainText)) {
    (void)KNConfig::setInt(ConfId::kLoadPlainText, 1);
    // This function returns false, so onMessage() does not fill the controls; the changed plain
    // text box has to be shown from here.
    d.fillControls();
  }
  owner->repaint(0);
  return false;
}

// Item 152: plain text files load or not; it stays on while office files do not load.
bool switchPlainTextLoading(SetupDialog& d, View* owner, bool checked) {
  // At least one of the two kinds must load. Clearing plain text while office loading is off is
  // undone, in the item, in the box and in the value used below.
  if (!KNConfig::getBool(ConfId::kLoadOffice) && !checked) {
    (void)KNConfig::setInt(ConfId::kLoadPlainText, 1);
    checked = true;
    d.fillControls();
  }
  setOfficeOnly(checked ? 0 : 1);
  owner->repaint(0);
  return false;
}

// Items 193, 202, 211, 220, 229: a font is chosen with the font dialog.
bool chooseFontOfItem(View* owner, int id) {
  // The change buttons lie 9 ids apart: 193 gives slot 0, 202 slot 1, 211 slot 2. Slots 0 and 1
  // are the main fonts, 2 and 3 the book fonts. Slot 4, the menu font, has no second font to
  // select.
  int slot = (id - ConfId::kMainFontChangeButton) / 9;
  bool changed = slot < 4 ? selectFont(slot / 2, slot % 2) : false;
  (void)owner->chooseFont(slot);
  if (changed) renewAllFonts();
  return true;
}

// Items 195/196 and the same places of the other fonts: the font gets one size smaller or larger.
bool stepFontSize(int id) {
  // The minus button starts each group of 9 and plus follows it: 204 is slot 1 minus, 205 is slot
  // 1 plus, since (205 - 195) / 9 is 1 with rest 1.
  int slot = (id - ConfId::kMainFontSpacingMinus) / 9;
  int base = ConfId::kMainFont + 9 * slot;  // the font's name item
  int32_t value = KNConfig::getArrayItem(base + 1, 3);
  bool minus = (id - ConfId::kMainFontSpacingMinus) % 9 == 0;
  // One step within -30 to 100: 12 becomes 13 with plus, and 100 stays 100. The value is kept both
  // in the font's array and in an item of its own, and the two must be written together.
  value = minus ? (value > -30 ? value - 1 : -30) : (value < 100 ? value + 1 : 100);
  (void)KNConfig::setArrayItem(base + 1, 3, value);
  (void)KNConfig::setInt(base + 3, value);
  (void)config.touch(base);
  (void)selectFont(slot / 2, slot % 2);
  renewAllFonts();
  return true;
}

// Item 289: the number of history steps is held within what is supported.
bool clampHistorySteps(SetupDialog& d) {
  // The text is checked after it was stored: "20" becomes 15 and "-3" becomes 0. Returning true
  // fills the controls again, so the field shows the corrected number; a number within range is
  // left alone while the user types.
  int32_t steps = leadingNumber(ConfId::kHistoryMaxSteps);
  int32_t clamped = steps < 0 ? 0 : (steps > 15 ? 15 : steps);
  if (clamped != steps) {
    (void)d.showInfo(5000, "up to %d history steps are supported.", 15);
    (void)KNConfig::setNumberString(ConfId::kHistoryMaxSteps, clamped);
    return true;
  }
  return false;
}

// Items 302, 304, 306: a problem of the network text settings is shown, or the info cleared.
bool showNetTextProblem(SetupDialog& d, int id) {
  // The value is already stored and stays stored even when there is a problem; this only tells the
  // user. An empty message removes an earlier warning once the value is right.
  std::string problem = netTextSettingProblem(id);
  if (problem.empty())
    (void)d.showInfo(100, "%s", "");
  else
    (void)d.showInfo(5000, "%s", problem.c_str());
  return false;
}

// The items without a case of their own: the display switches of all views (241-250, 252)
// and the context patterns, which are compiled at once.
bool onRangeItemChanged(SetupDialog& d, View* owner, int id, bool checked) {
  // Open filters are closed before the views take the new switch, and the views are redrawn last.
  if (id >= ConfId::kAutoFilter && id <= ConfId::kMarkExcluded) {
    closeAllFilters(false);
    sendCommandToAllViews(CMD_TAKE_SETUP_SWITCH, id, checked ? 1 : 0);
    if (id == ConfId::kOneClickSearch)
      (void)KNConfig::setInt(ConfId::kOneClickEdit, checked ? 0 : 1);
    refreshAllViews(false);
    // One-click search and one-click edit exclude each other, so switching one has just changed
    // the other item too. True makes the refill show that.
    return id == ConfId::kOneClickSearch;
  }
  // The views know a single switch for the pair, kOneClickSearch, so they are sent the opposite of
  // this box.
  if (id == ConfId::kOneClickEdit) {
    (void)KNConfig::setInt(ConfId::kOneClickSearch, checked ? 0 : 1);
    closeAllFilters(false);
    sendCommandToAllViews(CMD_TAKE_SETUP_SWITCH, ConfId::kOneClickSearch, checked ? 0 : 1);
    refreshAllViews(false);
    return true;
  }
  // The pattern items are at odd distances from kContextPath1, and half the distance is the
  // pattern's index: distance 3 gives index 1. An empty pattern is not compiled.
  if (isContextPatternId(id) && (id - ConfId::kContextPath1) % 2 == 1 &&
      KNConfig::getString(id)[0]) {
    char report[1200] = {};
    ContextReport target{report, static_cast<int>(sizeof report)};
    (void)compileContextPattern((id - ConfId::kContextPath1) / 2, &target);
    // The report stays empty unless the compiler has something to say about the pattern.
    if (report[0]) setupReport(nullptr, &d, "%s", report);
    owner->refresh(0);
    return false;
  }
  return false;
}

}  // namespace

// Runs the action of an item whose new value is already stored. The result is what onMessage()
// acts on: true for a refill or, with resultAction set, the end of the dialog. Without an owner
// the value is kept but nothing is done with it.
bool SetupDialog::onItemChanged(View* owner, HWND window, int id, bool checked) {
  (void)window;
  if (!owner) return false;
  switch (id) {
    case ConfId::kConfigFileButton: return editOrPlaceConfigFile(*this);
    case ConfId::kReloadConfigButton: {
      bool exists = false;
      int reloaded = owner->reloadConfigIfChanged(&exists, false);
      if (reloaded == 0) logMessage("[blue] no changes in config file.");
      return true;
    }
    case ConfId::kLoadConfigFromButton: return loadChosenConfig(*this, owner);
    case ConfId::kCreateConfigToButton: return chooseConfigTarget(*this, owner);
    // The bookmark functions return 0 for success, which is turned into true here.
    case ConfId::kLoadBookmarksFromButton: return owner->loadBookmarksFrom() == 0;
    case ConfId::kSaveBookmarksToButton: return owner->copyBookmarkSets() == 0;
    case ConfId::kClearBookmarksButton: return owner->removeAllBookmarks() == 0;
    case ConfId::kRecentErrorsButton: showErrorDetails(); return false;
    case ConfId::kCopyBookmarksButton: return owner->exportBookmarks() == 0;
    case ConfId::kImportBookmarksButton: return owner->pasteOrImportBookmarks(1) == 0;
    case ConfId::kRegisterExplorer: return switchExplorerCommand(*this, checked);
    case ConfId::kRegisterAll:
    case ConfId::kRegisterZip:
    case ConfId::kRegisterJar:
    case ConfId::kRegisterTar:
    case ConfId::kRegisterXpi: return switchExtensionGroups(*this, id, checked);
    case ConfId::kDesktopIconButton: (void)owner->createDesktopIcon(); return true;
    case ConfId::kLinuxMode: return switchLinuxMode(owner, checked);
    case ConfId::kUseFileMask: owner->repaint(0); return false;
    case ConfId::kLoadOffice: return switchOfficeLoading(*this, owner, checked);
    case ConfId::kLoadPlainText: return switchPlainTextLoading(*this, owner, checked);
    case ConfId::kLoadSub: setRecursion(checked); owner->repaint(0); return false;
    case ConfId::kLoadZips:
      applyZipLoadOptions();
      (void)KNConfig::setInt(ConfId::kLoadXZips, 0);
      applyZipLoadOptions();
      return true;
    case ConfId::kLoadXZips:
      // Switching this on needs kLoadZips as well, so that item is set along with it and true
      // shows both boxes as stored.
      if (checked) (void)KNConfig::setInt(ConfId::kLoadZips, 1);
      applyZipLoadOptions();
      return true;
    case ConfId::kLoadWideChar: setUtf16Detection(checked); return false;
    case ConfId::kLoadHidden: setIncludeHidden(checked); return false;
    case ConfId::kLoadBinary: setIncludeAllBinaries(checked); return false;
    case ConfId::kAutoReload: owner->repaint(0); return false;
    // Not counted at once, as this runs for each key typed; the count follows 700 ms after the
    // last one.
    case ConfId::kAutoReloadMask: armCountTimer(700); return false;
    case ConfId::kReloadWorkspaceButton:
      if (KNConfig::hasWorkspacePath()) (void)owner->loadDialog(0, KNConfig::workspacePath());
      return false;
    case ConfId::kMainFont1Chosen:
    case ConfId::kUseMainFont2:
      // The fonts are renewed when the selection changed. True is returned in either case, so both
      // radios are drawn from the stored items.
      if (selectFont(0, id == ConfId::kUseMainFont2 ? 1 : 0)) renewAllFonts();
      return true;
    case ConfId::kBookFont1Chosen:
    case ConfId::kUseBookFont2:
      if (selectFont(1, id == ConfId::kUseBookFont2 ? 1 : 0)) renewAllFonts();
      return true;
    case ConfId::kMainFontChangeButton:
    case ConfId::kMainFont2ChangeButton:
    case ConfId::kBookFontChangeButton:
    case ConfId::kBookFont2ChangeButton:
    case ConfId::kMenuFontChangeButton: return chooseFontOfItem(owner, id);
    case ConfId::kMainFontSpacingMinus:
    case ConfId::kMainFontSpacingPlus:
    case ConfId::kMainFont2SpacingMinus:
    case ConfId::kMainFont2SpacingPlus:
    case ConfId::kBookFontSpacingMinus:
    case ConfId::kBookFontSpacingPlus:
    case ConfId::kBookFont2SpacingMinus:
    case ConfId::kBookFont2SpacingPlus: return stepFontSize(id);
    case ConfId::kResetDefaultsButton:
      (void)KNConfig::defaultFonts();
      renewAllFonts();
      return true;
    case ConfId::kHighEditResults: owner->refresh(0); return false;
    case ConfId::kHistoryMaxSteps: return clampHistorySteps(*this);
    case ConfId::kNetTextReceivePort:
    case ConfId::kNetTextLines:
    case ConfId::kNetTextCharsPerLine: return showNetTextProblem(*this, id);
    // The three net options are handed on with each change of the text, not when the dialog ends.
    // The first argument selects the option.
    case ConfId::kWebProxy: setNetOption(3, KNConfig::getString(ConfId::kWebProxy)); return false;
    case ConfId::kWebTimeout:
      setNetOption(1, KNConfig::getString(ConfId::kWebTimeout));
      return false;
    case ConfId::kWebDownloadLimit:
      setNetOption(2, KNConfig::getString(ConfId::kWebDownloadLimit));
      return false;
    default:
      break;
  }
  return onRangeItemChanged(*this, owner, id, checked);
}
