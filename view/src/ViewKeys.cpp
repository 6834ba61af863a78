// view/ViewKeys.cpp - the keyboard commands of a view: key down and up, Alt combinations and
// the characters with their Ctrl commands.
#include "resources/CommandIds.h"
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
#include "view/BusyScope.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"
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
    case VK_TAB: return ctrlHeld;
    case VK_SHIFT: return shiftSelection;
    case VK_CONTROL:
    case VK_ESCAPE:
    case VK_F1:
    case VK_F2:
    case VK_F4:
    case VK_F5:
    case VK_F7: return true;
    case 'Q': return ctrlHeld || shiftSelection;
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

LRESULT View::onKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  (void)lParam;
  setAssistText(nullptr);
  lastKeyDown = static_cast<int32_t>(key);
  // A key pressed while Ctrl is down makes a combination (Ctrl+T twice is no double Ctrl tap).
  if (key != VK_CONTROL && key != VK_SHIFT && key != VK_MENU) press.ctrlDownTime = 0;
  if (offerKeyHotkey(this, window, key, true)) return 1;
  int page = pageRows();
  int32_t top = state.topline;
  bool selecting = selection.startLine >= 0;
  if (int bit = heldBitOf(key)) keyHeld(bit);
  if (key == VK_PRIOR) stopNetTextFollow("page up");
  if (key == VK_UP) stopNetTextFollow("cursor up");

  switch (key) {
    case VK_TAB:
      if (ctrlHeld) {
        command(this, shiftHeld ? CMD_STEP_WIDE_TAB_SIZE : CMD_STEP_TAB_SIZE);
      } else {
        if (pathSelection) state.maskFocus = state.maskFocus ? 0 : 1;
        refresh(0);
      }
      break;
    case VK_CONTROL:
      noteControlDown();
      break;
    case VK_PAUSE:
      cycleFindMaskAutoReset(false);
      break;
    case VK_ESCAPE:
      escapePressed = 1;
      break;
    case VK_PRIOR:
      if (ctrlHeld && !selecting) {
        if (hasFilePrefix()) {
          if (traceMode) logMessage("to file start");
          toPreviousFile();
        } else {
          state.topline = 0;
        }
        recompose(0);
        repaint(0);
      } else {
        pageUp(page);
      }
      break;
    case VK_NEXT:
      if (ctrlHeld && !selecting) {
        if (hasFilePrefix()) {
          if (traceMode) logMessage("to next file");
          toNextFile();
        } else {
          int64_t end = lineCount(2) + bottomRows;
          if (end > rows) state.topline = static_cast<int32_t>(end - rows);
        }
        recompose(0);
        repaint(0);
      } else {
        pageDown(page);
      }
      break;
    case VK_HOME:
    case VK_END:
      if (ctrlHeld) {
        if (shiftHeld || filterMode(false) != 0 || !hasFilePrefix()) {
          if (key == VK_HOME)
            state.topline = 0;
          else
            scrollToEnd(false);
        } else if (key == VK_HOME) {
          if (traceMode) logMessage("to local file start");
          toPreviousFile();
        } else {
          if (traceMode) logMessage("to next file end");
          toFileEnd();
        }
        recompose(0);
        repaint(0);
      } else if (moveMaskCursor(this, key == VK_HOME ? 0 : 1 << 20)) {
        scrollMasks();
        recompose(0);
        repaint(0);
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (ctrlHeld) {
        rotateViews(key == VK_LEFT ? -1 : 1);
      } else if (shiftHeld) {
        state.horizontalOffset += key == VK_LEFT ? -10 : 10;
        if (state.horizontalOffset < 0) state.horizontalOffset = 0;
        recompose(0);
        repaint(0);
      } else {
        int32_t cursor = state.maskFocus ? state.pathCursor : state.findCursor;
        if (key == VK_LEFT ? cursor > 0 : true) moveMaskCursor(this, cursor + (key == VK_LEFT ? -1 : 1));
        scrollMasks();
        recompose(0);
        repaint(0);
      }
      break;
    case VK_UP:
      if (ctrlHeld && config.jumpByCtrlCursor)
        previousResult();
      else
        lineUp();
      break;
    case VK_DOWN:
      if (ctrlHeld && config.jumpByCtrlCursor)
        nextResult();
      else
        lineDown(page);
      break;
    case VK_INSERT:
      if (ctrlHeld) {
        copyToClipboardCmd(shiftHeld);
      } else if (shiftHeld) {
        pasteOrImportBookmarks(0);
      } else {
        noteKeystroke(static_cast<int>(key));
        if (state.maskFocus)
          setPathMask("", false);
        else
          setFindMask("", false, 0);
      }
      break;
    case VK_DELETE:
      if (!editSession.editor) {
        noteKeystroke(static_cast<int>(key));
        editMask(static_cast<int>(key) + kDeleteCode);
      }
      break;
    case VK_F1:
      if (shiftHeld)
        masterFrame.toggleMaximized();
      else
        toggleSolo(false);
      break;
    case VK_F2:
      if (shiftHeld || ctrlHeld)
        cycleResultFocus();
      else
        masterFrame.toggleLayout();
      break;
    case VK_F3:
      if (shiftHeld || ctrlHeld)
        previousResult();
      else
        nextResult();
      break;
    case VK_F4:
      if (ctrlHeld)
        toggleOperators();
      else if (shiftHeld)
        toggleWordSequence();
      else
        toggleFilterView();
      break;
    case VK_F5:
      reloadByKey();
      break;
    case VK_F6:
      toggleFileList();
      break;
    case VK_F7:
      if (ctrlHeld) {
        startSwitches.syntaxHighlighting = startSwitches.syntaxHighlighting ? 0 : 1;
        msgf("syntax highlighting %s", startSwitches.syntaxHighlighting ? "on" : "off");
        refresh(0);
      } else {
        state.findQuery.caseSensitive = state.findQuery.caseSensitive ? 0 : 1;
        if (editSession.editor)
          refresh(0);
        else
          startSearch(0);
      }
      break;
    case VK_F12:
      toggleMinimizeAll();
      break;
    default:
      break;
  }

  if (ctrlHeld && !altHeld) {
    if (key == 'Q') {
      if (!config.findOnKey("key ctrl+q")) {
        toggleTextOverBookmarks(false);
        return 0;
      }
    } else if (key >= '0' && key <= '9') {
      if (runDigitHotkey(this, static_cast<char>(key), shiftHeld ? "ctrl+shift+" : "ctrl+")) return 1;
      if (key != '0') {
        // A list hidden automatically while the view moved shows again.
        if (bookmarkListVisibility.hidden == 2) bookmarkListVisibility.hidden = 0;
        bookmarkSession.bookmarkTextMode = 2;
        openBookmarkSet(static_cast<int32_t>(key - '0'));
      }
      return 0;
    }
  }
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
  if (!(chrome.hoverBar && chrome.hoverBar->code() == 303)) setAssistText(nullptr);
  if (key == VK_SHIFT) onShiftUp();
  if (key == VK_CONTROL) onControlUp();
  if (key == VK_MENU) onAltUp();
  if (key == VK_ESCAPE && escapePressed) {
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
      altHeld = true;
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
        moveBookmark(key == VK_UP ? 'u' : 'd', !shiftHeld);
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
  if (ctrlHeld && c == ' ') {
    toggleOneClickSearch();
    return 1;
  }
  if (ctrlHeld && c >= 1 && c <= 26) {
    bool shift = shiftHeld;
    switch (c) {
      case 1:
        if (shift)
          toggleAutoFilter();
        else
          toggleFilterView();
        break;
      case 2:
        if (!shift) {
          toggleBlockRadar();
        } else if (backgroundImage.enabled) {
          backgroundImage.paleness = nextPaleness(backgroundImage.paleness);
          logMessage("backpale = %ld", static_cast<long>(backgroundImage.paleness));
          paleBackground();
          repaint(0);
        }
        break;
      case 3:
        copyToClipboardCmd(shift);
        break;
      case 4:
        if (isNetlogVisible(nullptr))
          command(this, CMD_NET_SENDER_PREFIX);
        else
          toggleFilenameDisplay();
        break;
      case 5:
        if (editSession.editor) {
          if (saveOrRevertEdits(0, true, nullptr) == 0)
            expireFindMask();
        } else {
          (void)dropPausedEditor();
          if (editSession.pausedEditor) continueEdit();
        }
        break;
      case 6:
        if (!shift && config.filterOnCtrlF)
          toggleFilterView();
        else
          openFindDialog(0);
        break;
      case 7:
        if (shift)
          toggleClipGroupMatch();
        else if (jumpToFileAtMouse(false) == 1)
          openGotoLine();
        break;
      case 8:
        if (shift)
          switchFilterMode();
        else
          addHighlightDialog();
        break;
      case 9:
        if (shift && editSession.editor) {
          int32_t on = KNConfig::toggle(ConfId::kAutoIndent);
          msgf("auto indent %s", on ? "on" : "off");
        } else {
          togglePositionHighlight();
          repaint(0);
        }
        break;
      case 10:
        // Ctrl+Enter produces the same character.
        if (lastKeyDown == VK_RETURN) {
          if (traceMode) logMessage("skip ctrl+enter");
        } else if (shift) {
          toggleBookFont(this);
        } else {
          toggleMainFont(this);
        }
        break;
      case 11:
        if (!shift) {
          command(this, CMD_NET_JUMP_OR_PAUSE);
        } else {
          if (!KNConfig::getBool(ConfId::kNetTextReceive)) {
            KNConfig::setInt(ConfId::kNetTextReceive, 1);
            reloadNetText();
          }
          command(this, CMD_NET_TOGGLE_FOLLOW);
        }
        break;
      case 12:
        if (shift)
          toggleAutoReload(this);
        else
          toggleLineMatch();
        break;
      case 13:
        setPathMask("", false);
        break;
      case 14:
        selectCurrentFile(shift);
        break;
      case 15:
        command(this, CMD_OPEN);
        break;
      case 16:
        if (shift)
          applyPowerSettings();
        else
          cycleSearchDelay();
        break;
      case 18: {
        int64_t now = getTickMs();
        if (editSession.repeatEditBlockUntil != 0) {
          if (editSession.repeatEditBlockUntil > now) {
            blueMsg("No more hits on repeat edit.", true, false);
            editSession.repeatEditBlockUntil = now + kRepeatEditBlockMs;
            break;
          }
          editSession.repeatEditBlockUntil = 0;
        }
        command(this, shift ? CMD_SPACER_LINE : CMD_REMARK_LINE);
        break;
      }
      case 19:
        if (editSession.editor) {
          saveOrRevertEdits(0, false, nullptr);
          recompose(0);
          repaint(0);
          if (!shift) break;
        }
        saveBookmarksNow();
        if (shift)
          config.save();
        else if (KNConfig::getBool(ConfId::kSaveConfigOnCtrlS))
          config.saveIfTouched();
        else
          logMessage("saveConfigOnCtrlS is off.");
        break;
      case 20:
        toggleTabHighlight();
        break;
      case 21:
        pathMaskUp();
        break;
      case 22:
        pasteOrImportBookmarks(0);
        break;
      case 23:
        if (editSession.editor) {
          blueMsg("cannot wrap while editing.", true, false);
        } else {
          (void)reloadCurrentFile(shift);
        }
        break;
      case 24: {
        // The reference under the pointer, in whichever view the pointer is.
        View* pointed = viewUnderMouse ? viewUnderMouse : this;
        if (pointed->jumpToFileAtMouse(shift) == 1) pointed->openFileAtMouseInOtherView(shift);
        break;
      }
      case 25:
        stepForward(false);
        break;
      case 26:
        if (shift)
          stepForward(false);
        else
          undoUse(this, false);
        break;
      default:
        break;
    }
    return 0;
  }
  if (c == '\r') {
    bool changed = false;
    if (state.horizontalOffset != 0) {
      state.horizontalOffset = 0;
      changed = true;
    } else if (findMaskExpired) {
      findMaskExpired = 0;
      changed = true;
    }
    if (changed) {
      recompose(0);
      repaint(0);
    }
  } else if (!editSession.editor && c != '\t') {
    editMask(c);
  }
  return 0;
}

void View::cycleSearchDelay() {
  if (extendedSearchDelay == 200 || extendedSearchDelay == 400 || extendedSearchDelay == 800)
    extendedSearchDelay = 1200;
  if (searchDelayBase == extendedSearchDelay)
    searchDelayBase = 800;
  else if (searchDelayBase == 800)
    searchDelayBase = 400;
  else if (searchDelayBase == 400)
    searchDelayBase = 200;
  else
    searchDelayBase = extendedSearchDelay;
  msgf(" %ld msec max delay after typing", static_cast<long>(searchDelayBase));
}

void View::applyPowerSettings() {
  KNConfig::setInt(ConfId::kAssist, 0);
  KNConfig::setAutoReload(true);
  searchDelayBase = 400;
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
  bool current = KNConfig::f5ReloadsCurrent() ? !shiftHeld : ctrlHeld;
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
