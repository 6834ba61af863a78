// view/ViewKeys.cpp - the keyboard commands of a view: key down and up, Alt combinations and
// the characters with their Ctrl commands.
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/Pictures.h"

#include <cstdint>
#include <cstring>

#include "base/Clock.h"
#include "bookmarks/HistoryRing.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "controls/HoverBar.h"
#include "controls/ViewConfigFile.h"
#include "view/BusyScope.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"
#include "resources/CommandIds.h"
#include "scripts/UserControls.h"

namespace {

constexpr int64_t kHeldKeyMs = 1000;
constexpr int64_t kRepeatEditBlockMs = 2000;
constexpr int kDeleteCode = 1000;  // Delete reaches the mask editor as its key code + 1000

// Bits of the held navigation keys.
constexpr int kHeldLeft = 1, kHeldRight = 2, kHeldUp = 3, kHeldDown = 4, kHeldHome = 5, kHeldEnd = 6;

int heldBitOf(WPARAM key) {
  switch (key) {
    case VK_LEFT: return kHeldLeft;
    case VK_RIGHT: return kHeldRight;
    case VK_UP:
    case VK_PRIOR: return kHeldUp;
    case VK_DOWN:
    case VK_NEXT: return kHeldDown;
    case VK_HOME: return kHeldHome;
    case VK_END: return kHeldEnd;
    default: return 0;
  }
}

void command(View* view, int id) {
  view->onCommand(id, 0, 0);
}

bool commitAll(View* view) { return view->commitAllEdits(0) == 0; }

// Offers a digit with its modifiers to the user hotkeys: true when one ran.
bool runDigitHotkey(View* view, char digit, const char* modifiers) {
  char key[2] = {digit, 0};
  char event[40];
  wsprintfA(event, "key %s%s", modifiers, key);
  return view->runHotkey(key, event);
}

// The name of a key in hotkey texts ("a", "7", "f9", "num3down", "num3up"), or an empty name.
void hotkeyKeyName(WPARAM key, bool down, char* name) {
  name[0] = 0;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    if (!down) return;
    name[0] = static_cast<char>(key >= 'A' ? key - 'A' + 'a' : key);
    name[1] = 0;
  } else if (key >= VK_F5 && key <= VK_F12) {
    if (down) wsprintfA(name, "f%lu", static_cast<unsigned long>(key - VK_F1 + 1));
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    wsprintfA(name, down ? "num%ludown" : "num%luup", static_cast<unsigned long>(key - VK_NUMPAD0));
  }
}

// Offers a key the view received to the user hotkeys before its own action: true when a hotkey
// ran. The character the key made is taken from the queue first (the message loop translated
// the key before it came here), so that a hotkey types nothing, not even while its script
// waits for messages.
bool offerKeyHotkey(View* view, HWND window, WPARAM key, bool down) {
  char name[16];
  hotkeyKeyName(key, down, name);
  if (!name[0] || findHotkeyControl(hotkeyEvent(name).c_str()) < 0) return false;
  MSG made;
  if (window && down) {
    (void)PeekMessageA(&made, window, WM_CHAR, WM_DEADCHAR, PM_REMOVE);
    (void)PeekMessageA(&made, window, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE);
  }
  return offerHotkey(view, name);
}

// Moves the focused mask's cursor to a position; true when it moved.
bool moveMaskCursor(View* view, int target) {
  ViewState& state = view->state;
  if (state.maskFocus == 0) view->endTyping(false);
  int32_t* cursor = state.maskFocus ? &state.pathCursor : &state.findCursor;
  const char* text = state.maskFocus ? state.pathMask : state.findQuery.maskText;
  int length = lstrlenA(text);
  if (target < 0) target = 0;
  if (target > length) target = length;
  if (*cursor == target) return false;
  *cursor = target;
  return true;
}

}  // namespace

bool View::keyStaysWithView(WPARAM key) const {
  bool shiftSelection = selection.startLine >= 0 && (selection.mode == 6 || selection.mode == 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return true;
  switch (key) {
    case VK_TAB: return inputState.ctrlHeld;
    case VK_SHIFT: return shiftSelection;
    case VK_CONTROL:
    case VK_ESCAPE:
    case VK_F1:
    case VK_F2:
    case VK_F4:
    case VK_F5:
    case VK_F7: return true;
    case 'Q': return inputState.ctrlHeld || shiftSelection;
    default: return false;
  }
}

int View::pageRows() const {
  if (lineHeight <= 0) return 600;
  // The title row and the block-context rows are not part of a page.
  int reserved = titleRowShown + press.contextRows;
  int n = (clientHeight - textTop) / lineHeight - reserved - 1;
  // A tiny window still steps one row.
  return n < 1 ? 1 : n;
}

namespace {

// A key as its command step reads it: the key, the rows of a page and whether a selection runs.
struct KeyDown {
  WPARAM key = 0;
  int page = 0;
  bool selecting = false;
};

using KeyDownStep = void (*)(View& view, const KeyDown& k);

// Tab moves the focus between the masks; Ctrl+Tab steps the tab size (back with Shift).
void tabKey(View& v, const KeyDown&) {
  if (inputState.ctrlHeld) {
    command(&v, inputState.shiftHeld ? CMD_STEP_WIDE_TAB_SIZE : CMD_STEP_TAB_SIZE);
  } else {
    if (v.multiTextSeen) v.state.maskFocus = v.state.maskFocus ? 0 : 1;  // the path line is shown
    v.refresh(0);
  }
}

// Page Up; with Ctrl the start of the file (or of the texts).
void pageUpKey(View& v, const KeyDown& k) {
  if (inputState.ctrlHeld && !k.selecting) {
    if (v.hasFilePrefix()) {
      if (engine.traceMode) logMessage("to file start");
      v.toPreviousFile();
    } else {
      v.state.topline = 0;
    }
    v.recompose(0);
    v.repaint(0);
  } else {
    v.pageUp(k.page);
  }
}

// Page Down; with Ctrl the next file (or the end of the texts).
void pageDownKey(View& v, const KeyDown& k) {
  if (inputState.ctrlHeld && !k.selecting) {
    if (v.hasFilePrefix()) {
      if (engine.traceMode) logMessage("to next file");
      v.toNextFile();
    } else {
      int64_t end = v.lineCount(2) + v.bottomRows;
      if (end > v.rows) v.state.topline = static_cast<int32_t>(end - v.rows);
    }
    v.recompose(0);
    v.repaint(0);
  } else {
    v.pageDown(k.page);
  }
}

// Home and End move the mask cursor; with Ctrl to the start or end of the file or texts.
void homeEndKey(View& v, const KeyDown& k) {
  if (inputState.ctrlHeld) {
    if (inputState.shiftHeld || v.filterMode(false) != 0 || !v.hasFilePrefix()) {
      if (k.key == VK_HOME)
        v.state.topline = 0;
      else
        v.scrollToEnd(false);
    } else if (k.key == VK_HOME) {
      if (engine.traceMode) logMessage("to local file start");
      v.toPreviousFile();
    } else {
      if (engine.traceMode) logMessage("to next file end");
      v.toFileEnd();
    }
    v.recompose(0);
    v.repaint(0);
  } else if (moveMaskCursor(&v, k.key == VK_HOME ? 0 : 1 << 20)) {
    v.scrollMasks();
    v.recompose(0);
    v.repaint(0);
  }
}

// Left and Right move the mask cursor, with Shift the text, with Ctrl the contents of views.
void leftRightKey(View& v, const KeyDown& k) {
  if (inputState.ctrlHeld) {
    v.rotateViews(k.key == VK_LEFT ? -1 : 1);
  } else if (inputState.shiftHeld) {
    v.state.horizontalOffset += k.key == VK_LEFT ? -10 : 10;
    if (v.state.horizontalOffset < 0) v.state.horizontalOffset = 0;
    v.recompose(0);
    v.repaint(0);
  } else {
    int32_t cursor = v.state.maskFocus ? v.state.pathCursor : v.state.findCursor;
    if (k.key == VK_LEFT ? cursor > 0 : true)
      moveMaskCursor(&v, cursor + (k.key == VK_LEFT ? -1 : 1));
    v.scrollMasks();
    v.recompose(0);
    v.repaint(0);
  }
}

// Up a line; with Ctrl the previous result when so set.
void upKey(View& v, const KeyDown&) {
  if (inputState.ctrlHeld && config.jumpByCtrlCursor)
    v.previousResult();
  else
    v.lineUp();
}

// Down a line; with Ctrl the next result when so set.
void downKey(View& v, const KeyDown& k) {
  if (inputState.ctrlHeld && config.jumpByCtrlCursor)
    v.nextResult();
  else
    v.lineDown(k.page);
}

// Insert clears the focused mask; Ctrl+Insert copies, Shift+Insert pastes.
void insertKey(View& v, const KeyDown& k) {
  if (inputState.ctrlHeld) {
    v.copyToClipboardCmd(inputState.shiftHeld);
  } else if (inputState.shiftHeld) {
    v.pasteOrImportBookmarks(0);
  } else {
    v.noteKeystroke(static_cast<int>(k.key));
    if (v.state.maskFocus)
      v.setPathMask("", false);
    else
      v.setFindMask("", false, 0);
  }
}

// Delete edits the focused mask while no editor is open.
void deleteKey(View& v, const KeyDown& k) {
  if (!v.isEditing()) {
    v.noteKeystroke(static_cast<int>(k.key));
    v.editMask(static_cast<int>(k.key) + kDeleteCode);
  }
}

// F1 shows this view alone; Shift+F1 maximises the frame.
void f1Key(View& v, const KeyDown&) {
  if (inputState.shiftHeld)
    masterFrame.toggleMaximized();
  else
    v.toggleSolo(false);
}

// F2 changes the layout of the views; with Shift or Ctrl the focus of the results.
void f2Key(View& v, const KeyDown&) {
  if (inputState.shiftHeld || inputState.ctrlHeld)
    v.cycleResultFocus();
  else
    masterFrame.toggleLayout();
}

// F3 goes to the next result; with Shift or Ctrl to the previous one.
void f3Key(View& v, const KeyDown&) {
  if (inputState.shiftHeld || inputState.ctrlHeld)
    v.previousResult();
  else
    v.nextResult();
}

// F4 switches the filter view; with Ctrl the operators, with Shift the word sequence.
void f4Key(View& v, const KeyDown&) {
  if (inputState.ctrlHeld)
    v.toggleOperators();
  else if (inputState.shiftHeld)
    v.toggleWordSequence();
  else
    v.toggleFilterView();
}

// F7 switches the case of the search; with Ctrl the syntax highlighting.
void f7Key(View& v, const KeyDown&) {
  if (inputState.ctrlHeld) {
    startSwitches.syntaxHighlighting = startSwitches.syntaxHighlighting ? 0 : 1;
    v.msgf("syntax highlighting %s", startSwitches.syntaxHighlighting ? "on" : "off");
    v.refresh(0);
  } else {
    v.state.findQuery.caseSensitive = v.state.findQuery.caseSensitive ? 0 : 1;
    if (v.isEditing())
      v.refresh(0);
    else
      v.startSearch(0);
  }
}

// The keys with a command of their own and the step that runs it.
struct KeyDownCommand {
  WPARAM key;
  KeyDownStep run;
};

const KeyDownCommand kKeyDownCommands[] = {
    {VK_TAB, tabKey},
    {VK_CONTROL, [](View& v, const KeyDown&) { v.noteControlDown(); }},
    {VK_PAUSE, [](View& v, const KeyDown&) { v.cycleFindMaskAutoReset(false); }},
    // Acts on its release; Shift held at the press counts also when it is let go first.
    {VK_ESCAPE, [](View& v, const KeyDown&) { v.escapePressed = inputState.shiftHeld ? 2 : 1; }},
    {VK_PRIOR, pageUpKey},
    {VK_NEXT, pageDownKey},
    {VK_HOME, homeEndKey},
    {VK_END, homeEndKey},
    {VK_LEFT, leftRightKey},
    {VK_RIGHT, leftRightKey},
    {VK_UP, upKey},
    {VK_DOWN, downKey},
    {VK_INSERT, insertKey},
    {VK_DELETE, deleteKey},
    {VK_F1, f1Key},
    {VK_F2, f2Key},
    {VK_F3, f3Key},
    {VK_F4, f4Key},
    {VK_F5, [](View& v, const KeyDown&) { v.reloadByKey(); }},
    {VK_F6, [](View& v, const KeyDown&) { v.toggleFileList(); }},
    {VK_F7, f7Key},
    {VK_F12, [](View& v, const KeyDown&) { v.toggleMinimizeAll(); }},
};

// Runs the command of the key, if it has one.
void runKeyDownCommand(View& v, const KeyDown& k) {
  for (const KeyDownCommand& entry : kKeyDownCommands) {
    if (entry.key == k.key) {
      entry.run(v, k);
      return;
    }
  }
}

// Ctrl+Q and Ctrl with a digit; true when the key was taken, with the result in *result.
bool ctrlKeyCombination(View& v, WPARAM key, LRESULT* result) {
  if (key == 'Q') {
    if (config.findOnKey("key ctrl+q")) return false;
    v.toggleTextOverBookmarks(false);
    *result = 0;
    return true;
  }
  if (key < '0' || key > '9') return false;
  if (runDigitHotkey(&v, static_cast<char>(key), inputState.shiftHeld ? "ctrl+shift+" : "ctrl+")) {
    *result = 1;
    return true;
  }
  if (key != '0') {
    // A list hidden automatically while the view moved shows again.
    if (bookmarkListVisibility.hidden == 2) bookmarkListVisibility.hidden = 0;
    v.bookmarkSession.setTextMode(2);
    v.openBookmarkSet(static_cast<int32_t>(key - '0'));
  }
  *result = 0;
  return true;
}

}  // namespace

LRESULT View::onKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  (void)lParam;
  setAssistText(nullptr);
  inputState.lastKeyDown = static_cast<int32_t>(key);
  // A key pressed while Ctrl is down makes a combination (Ctrl+T twice is no double Ctrl tap).
  if (key != VK_CONTROL && key != VK_SHIFT && key != VK_MENU) press.ctrlDownTime = 0;
  if (offerKeyHotkey(this, window, key, true)) return 1;
  int page = pageRows();
  int32_t top = state.topline;
  bool selecting = selection.startLine >= 0;
  if (int bit = heldBitOf(key)) keyHeld(bit);
  if (key == VK_PRIOR) stopNetTextFollow("page up");
  if (key == VK_UP) stopNetTextFollow("cursor up");
  runKeyDownCommand(*this, KeyDown{key, page, selecting});

  LRESULT result = 0;
  if (inputState.ctrlHeld && !inputState.altHeld && ctrlKeyCombination(*this, key, &result)) return result;
  if (state.topline != top) {
    recompose(0);
    repaint(0);
  }
  return 0;
}

LRESULT View::onKeyUp(HWND window, WPARAM key, LPARAM lParam) {
  (void)lParam;
  if (offerKeyHotkey(this, window, key, false)) return 1;
  // The location actions in their three-button form keep their tip.
  if (chrome.hoverBarCode() != 303) setAssistText(nullptr);
  if (key == VK_SHIFT) onShiftUp();
  if (key == VK_CONTROL) onControlUp();
  if (key == VK_MENU) onAltUp();
  if (key == VK_ESCAPE && escapePressed) {
    if (escapePressed == 2) inputState.shiftHeld = true;
    escapePressed = 0;
    if (closeOrExit(false) != 0) return 0;
  }
  if (int bit = heldBitOf(key)) keyReleased(bit);
  return 0;
}

LRESULT View::onSysKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  if (offerKeyHotkey(this, window, key, true)) return 1;
  int page = pageRows();
  int32_t top = state.topline;
  switch (key) {
    case VK_MENU:
      inputState.altHeld = true;
      break;
    case VK_PRIOR:
      pageUp(page);
      break;
    case VK_NEXT:
      pageDown(page);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      moveBookmark(key == VK_LEFT ? 'l' : 'r', false);
      return 0;
    case VK_UP:
    case VK_DOWN:
      if (selection.startLine >= 0 || selection.startColumn >= 0) {
        if (key == VK_UP)
          lineUp();
        else
          lineDown(page);
        if (state.topline != top) refresh(0);
      } else {
        moveBookmark(key == VK_UP ? 'u' : 'd', !inputState.shiftHeld);
      }
      return 0;
    case '1':
    case '2':
    case '3':
      if (runDigitHotkey(this, static_cast<char>(key), "alt+")) return 1;
      break;
    default:
      break;
  }
  if (state.topline != top) refresh(0);
  // Alt+F4 and the system menu keep working.
  return DefWindowProcA(window, WM_SYSKEYDOWN, key, lParam);
}

LRESULT View::onSysKeyUp(HWND window, WPARAM key, LPARAM lParam) {
  if (key == VK_SHIFT) onShiftUp();
  if (key == VK_CONTROL) onControlUp();
  // An Alt that made a bookmark or an Alt drag does not also open the menu bar.
  if (key == VK_MENU && onAltUp()) return 0;
  return DefWindowProcA(window, WM_SYSKEYUP, key, lParam);
}

namespace {

using CtrlLetterStep = void (*)(View& view, bool shift);

// Ctrl+A: the filter view; with Shift the automatic filter.
void toggleFilters(View& v, bool shift) {
  if (shift)
    v.toggleAutoFilter();
  else
    v.toggleFilterView();
}

// Ctrl+B: the block radar; with Shift the next paleness of the background image.
void toggleRadarOrPaleness(View& v, bool shift) {
  if (!shift) {
    v.toggleBlockRadar();
  } else if (backgroundImage.enabled) {
    backgroundImage.paleness = nextPaleness(backgroundImage.paleness);
    logMessage("backpale = %ld", static_cast<long>(backgroundImage.paleness));
    v.paleBackground();
    v.repaint(0);
  }
}

// Ctrl+D: the sender prefix of the network log while it shows, else the file names.
void netlogOrFileNames(View& v, bool) {
  if (v.isNetlogVisible(nullptr))
    command(&v, CMD_NET_SENDER_PREFIX);
  else
    v.toggleFilenameDisplay();
}

// Ctrl+E: saves the edits, or continues the paused edit.
void saveOrContinueEdit(View& v, bool) {
  if (v.isEditing()) {
    if (v.saveOrRevertEdits(0, true, nullptr) == 0)
      v.expireFindMask();
  } else {
    (void)v.dropPausedEditor();
    if (v.editSession.paused()) v.continueEdit();
  }
}

// Ctrl+F: the filter view when so set, else (and with Shift) the find dialog.
void filterOrFindDialog(View& v, bool shift) {
  if (!shift && config.filterOnCtrlF)
    v.toggleFilterView();
  else
    v.openFindDialog(0);
}

// Ctrl+G: the file named under the pointer, or the line dialog; with Shift the clipboard group.
void gotoFileOrLine(View& v, bool shift) {
  if (shift)
    v.toggleClipGroupMatch();
  else if (v.jumpToFileAtMouse(false) == View::kNoFileNameThere)
    v.openGotoLine();
}

// Ctrl+H: the highlight dialog; with Shift the next filter mode.
void highlightOrFilterMode(View& v, bool shift) {
  if (shift)
    v.switchFilterMode();
  else
    v.addHighlightDialog();
}

// Ctrl+I: the position highlighting; with Shift in an editor the automatic indent.
void positionHighlightOrIndent(View& v, bool shift) {
  if (shift && v.isEditing()) {
    int32_t on = KNConfig::toggle(ConfId::kAutoIndent);
    v.msgf("auto indent %s", on ? "on" : "off");
  } else {
    v.togglePositionHighlight();
    v.repaint(0);
  }
}

// Ctrl+J: the main font; with Shift the bookmark font.
void switchFont(View& v, bool shift) {
  // Ctrl+Enter produces the same character.
  if (inputState.lastKeyDown == VK_RETURN) {
    if (engine.traceMode) logMessage("skip ctrl+enter");
  } else if (shift) {
    toggleBookFont(&v);
  } else {
    toggleMainFont(&v);
  }
}

// Ctrl+K: jumps to the network text or pauses it; with Shift switches following it.
void netTextCommand(View& v, bool shift) {
  if (!shift) {
    command(&v, CMD_NET_JUMP_OR_PAUSE);
  } else {
    if (!KNConfig::getBool(ConfId::kNetTextReceive)) {
      KNConfig::setInt(ConfId::kNetTextReceive, 1);
      v.reloadNetText();
    }
    command(&v, CMD_NET_TOGGLE_FOLLOW);
  }
}

// Ctrl+L: the line match; with Shift the automatic reload.
void lineMatchOrAutoReload(View& v, bool shift) {
  if (shift)
    toggleAutoReload(&v);
  else
    v.toggleLineMatch();
}

// Ctrl+P: the search delay after typing; with Shift the power settings.
void searchDelayOrPowerSettings(View& v, bool shift) {
  if (shift)
    v.applyPowerSettings();
  else
    v.cycleSearchDelay();
}

// Ctrl+R: a remark line in the bookmark list, with Shift a spacer line (held back a while).
void remarkOrSpacerLine(View& v, bool shift) {
  int64_t now = getTickMs();
  if (v.editSession.repeatEditHeldBack(now, kRepeatEditBlockMs)) {
    v.blueMsg("No more hits on repeat edit.", true, false);
    return;
  }
  command(&v, shift ? CMD_SPACER_LINE : CMD_REMARK_LINE);
}

// Ctrl+S: saves the edits, or the bookmarks and the touched settings; with Shift all of them.
void saveKey(View& v, bool shift) {
  if (v.isEditing()) {
    v.saveOrRevertEdits(0, false, nullptr);
    v.recompose(0);
    v.repaint(0);
    if (!shift) return;
  }
  v.saveBookmarksNow();
  if (shift)
    showConfigSaveResult(&v, config.save());
  else if (KNConfig::getBool(ConfId::kSaveConfigOnCtrlS))
    showConfigSaveResult(&v, config.saveIfTouched());
  else
    logMessage("saveConfigOnCtrlS is off.");
}

// Ctrl+W: wraps the current text at the view's width or unwraps it (not while editing).
void wrapCurrentFile(View& v, bool shift) {
  if (v.isEditing()) {
    v.blueMsg("cannot wrap while editing.", true, false);
  } else {
    (void)v.reloadCurrentFile(shift);
  }
}

// Ctrl+X: opens the file named under the pointer in the other view.
void openFileAtMouse(View& v, bool shift) {
  // The reference under the pointer, in whichever view the pointer is.
  View* pointed = inputState.viewUnderMouse ? inputState.viewUnderMouse : &v;
  if (pointed->jumpToFileAtMouse(shift) == View::kNoFileNameThere)
    pointed->openFileAtMouseInOtherView(shift);
}

// Ctrl+Z: undo; with Shift a step forward.
void undoOrForward(View& v, bool shift) {
  if (shift)
    v.stepForward(false);
  else
    undoUse(&v, false);
}

// The Ctrl letters by the character they make (Ctrl+A makes 1) and the step that runs them.
struct CtrlLetterCommand {
  int character;
  CtrlLetterStep run;
};

const CtrlLetterCommand kCtrlLetterCommands[] = {
    {1, toggleFilters},
    {2, toggleRadarOrPaleness},
    {3, [](View& v, bool shift) { v.copyToClipboardCmd(shift); }},  // Ctrl+C: copy
    {4, netlogOrFileNames},
    {5, saveOrContinueEdit},
    {6, filterOrFindDialog},
    {7, gotoFileOrLine},
    {8, highlightOrFilterMode},
    {9, positionHighlightOrIndent},
    {10, switchFont},
    {11, netTextCommand},
    {12, lineMatchOrAutoReload},
    {13, [](View& v, bool) { v.setPathMask("", false); }},  // Ctrl+M: clears the path mask
    {14, [](View& v, bool shift) { v.selectCurrentFile(shift); }},  // Ctrl+N: the current file
    {15, [](View& v, bool) { command(&v, CMD_OPEN); }},  // Ctrl+O: the load dialog
    {16, searchDelayOrPowerSettings},
    {18, remarkOrSpacerLine},
    {19, saveKey},
    {20, [](View& v, bool) { v.toggleTabHighlight(); }},  // Ctrl+T: the tab highlighting
    {21, [](View& v, bool) { v.pathMaskUp(); }},  // Ctrl+U: the path mask a folder up
    {22, [](View& v, bool) { v.pasteOrImportBookmarks(0); }},  // Ctrl+V: paste
    {23, wrapCurrentFile},
    {24, openFileAtMouse},
    {25, [](View& v, bool) { v.stepForward(false); }},  // Ctrl+Y: a step forward
    {26, undoOrForward},
};

// Runs the command of a Ctrl letter, if it has one.
void runCtrlLetter(View& v, int c, bool shift) {
  for (const CtrlLetterCommand& entry : kCtrlLetterCommands) {
    if (entry.character == c) {
      entry.run(v, shift);
      return;
    }
  }
}

// Enter brings the text back to its left edge, or shows the expired find mask again.
void enterKey(View& v) {
  bool changed = false;
  if (v.state.horizontalOffset != 0) {
    v.state.horizontalOffset = 0;
    changed = true;
  } else if (v.findMaskExpired) {
    v.findMaskExpired = 0;
    changed = true;
  }
  if (changed) {
    v.recompose(0);
    v.repaint(0);
  }
}

}  // namespace

LRESULT View::onChar(HWND window, WPARAM character, LPARAM lParam) {
  (void)window;
  (void)lParam;
  if (config.linuxMode && heldKeys != 0) {
    // Under some desktops a held cursor key also sends characters.
    int64_t elapsed = getTickMs() - heldKeysChanged;
    if (elapsed < kHeldKeyMs) return 1;
    heldKeys = 0;
    logMessage("cursor key state reset.1 (%ld)", static_cast<long>(elapsed));
  }
  int c = static_cast<int>(character & 0xFF);
  noteKeystroke(c);
  if (inputState.ctrlHeld && c == ' ') {
    toggleOneClickSearch();
    return 1;
  }
  if (inputState.ctrlHeld && c >= 1 && c <= 26) {
    runCtrlLetter(*this, c, inputState.shiftHeld);
    return 0;
  }
  if (c == '\r')
    enterKey(*this);
  else if (!isEditing() && c != '\t')
    editMask(c);
  return 0;
}

void View::cycleSearchDelay() {
  if (serviceSettings.extendedSearchDelay == 200 || serviceSettings.extendedSearchDelay == 400 ||
      serviceSettings.extendedSearchDelay == 800)
    serviceSettings.extendedSearchDelay = 1200;
  if (serviceSettings.searchDelayBase == serviceSettings.extendedSearchDelay)
    serviceSettings.searchDelayBase = 800;
  else if (serviceSettings.searchDelayBase == 800)
    serviceSettings.searchDelayBase = 400;
  else if (serviceSettings.searchDelayBase == 400)
    serviceSettings.searchDelayBase = 200;
  else
    serviceSettings.searchDelayBase = serviceSettings.extendedSearchDelay;
  msgf(" %ld msec max delay after typing", static_cast<long>(serviceSettings.searchDelayBase));
}

void View::applyPowerSettings() {
  KNConfig::setInt(ConfId::kAssist, 0);
  KNConfig::setAutoReload(true);
  serviceSettings.searchDelayBase = 400;
  KNConfig::setInt(ConfId::kScrollAll, 0);
  logMessage("[blue] power settings.");
  logMessage("autoreload, autofilter, noassist.");
  logMessage("nocase, noseq, noaccent, nopunct.");
  logMessage("no scrollbar with vertical tiling.");
  logMessage("reduced delay after typing.");
  for (int i = 0; i < viewCount; ++i) {
    View* view = viewList[i];
    if (!view) continue;
    view->autoFilter = 1;
    view->state.findQuery.caseSensitive = 0;
    view->accentSearch = 0;
    view->punctSearch = 0;
    view->searchSeq = 0;
    view->repaint(0);
  }
}

void View::reloadByKey() {
  if (!commitAll(this)) return;
  bool current = KNConfig::f5ReloadsCurrent() ? !inputState.shiftHeld : inputState.ctrlHeld;
  if (!current) {
    reloadTexts(1, nullptr, nullptr, 0, false);
    return;
  }
  // With no current file name, or none of that name loaded, nothing is reloaded.
  if (!currentFileName[0] || !store) return;
  if (TextBlock* block = store->blockByName(currentFileName)) reloadText(block);
}

namespace {

// The popup of the menu bar whose text has "&" before the letter.
bool menuHasMnemonic(HMENU menu, WPARAM character) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[80] = {};
    if (GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0) continue;
    const char* amp = std::strchr(text, '&');
    if (amp && amp[1] && CharLowerA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(
                             static_cast<unsigned char>(amp[1])))) ==
                             CharLowerA(reinterpret_cast<LPSTR>(character & 0xFF)))
      return true;
  }
  return false;
}

}  // namespace

LRESULT View::onSysChar(WPARAM character) {
  HWND frame = masterFrame.isMaster() ? masterFrame.hwnd : nullptr;
  HMENU menu = frame ? GetMenu(frame) : nullptr;
  if (menu && menuHasMnemonic(menu, character))
    PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(character));
  return 0;
}
