// view/ViewMessages.cpp - the message handler of a view window: the busy state, the editor's
// first look, the message table, the private messages, the clipboard change notice and the
// mouse wheel.
#include "view/View.h"

#include <windowsx.h>
#include <cstdint>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "bookmarks/HistoryRing.h"
#include "controls/Clipboard.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "editor/TextEditor.h"
#include "view/BusyScope.h"
#include "view/ClipWatcher.h"
#include "view/HandlerNesting.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"
#include "scripts/UserControls.h"

namespace {

// Private messages that any program may send to a view window.
constexpr UINT kSetSearchDelay = WM_USER + 0x100;  // 1280
constexpr UINT kSetWordSequence = WM_USER + 0x101;
constexpr UINT kRecomposeRequest = WM_USER + 0x102;
constexpr UINT kIgnored1283 = WM_USER + 0x103;
constexpr UINT kExternalActivate = WM_USER + 0x104;
constexpr UINT kIgnored1286 = WM_USER + 0x106;
constexpr UINT kClipboardChangeNow = WM_USER + 0x10E;  // 1294
constexpr int32_t kMaxSearchDelayOverride = 10000;

constexpr UINT_PTR kClipboardTimer = 12;
constexpr UINT_PTR kFileMonitorTimer = 16;
constexpr int32_t kMinBusyMonitorMs = 200;
constexpr UINT kClipForwardTimeoutMs = 1000;
constexpr int kWheelNotch = 120;
constexpr int32_t kWheelLines = 5;
constexpr int kEditorContinueSearch = 101;  // editor flags: search on after the edit
constexpr int kEditorNextHit = 100;

unsigned long handleNumber(HWND window) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
}

bool clipboardBusy() { return clip.busyCount > 0; }

// The notice stems from the program's own write.
bool ownClipboardWrite() { return clip.ownWriteUntil > getTickMs(); }

// The guards of a clipboard change: start-up done, the first view, no own clipboard operation
// running, something on the clipboard.
bool clipboardChangeApplies(const View& view) {
  return engine.startupComplete && view.index == 0 && !clipboardBusy() && clip.hasContent();
}

bool isControlCharacterForEditor(WPARAM c) {
  return c == 1 || c == 3 || c == 4 || c == 18 || c == 22 || c == 23 || c == 26;
}

// A message as the steps of the handler read it.
struct Message {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The default processing of the message.
LRESULT passOn(const Message& m) { return DefWindowProcA(m.window, m.message, m.wParam, m.lParam); }

// The file monitor poll while busy: it is kept running when its interval allows, else it stops.
LRESULT keepMonitorWhileBusy(View& v, const Message& m) {
  if (v.isMonitoring() && v.fileMonitor.interval >= kMinBusyMonitorMs)
    v.armTimer(kFileMonitorTimer, v.fileMonitor.interval);
  else
    logMessage("[note] monitor stopped during reload.");
  return passOn(m);
}

// While busy a view takes only Escape, painting, its stop button and activation.
LRESULT onBusyMessage(View& v, const Message& m) {
  switch (m.message) {
    case WM_KEYUP:
      if (m.wParam == VK_ESCAPE && v.closeOrExit(false) != 0) return 0;
      break;
    case WM_PAINT:
      v.paint(m.window, v.textLeft, v.textTop);
      break;
    case WM_LBUTTONDOWN: {
      int32_t px = static_cast<int16_t>(LOWORD(m.lParam));
      int32_t py = static_cast<int16_t>(HIWORD(m.lParam));
      if (v.buttonHit(v.chrome.stopButton, px, py, false)) engine.stopRequest = 1;
      break;
    }
    case WM_ACTIVATE: {
      bool now = LOWORD(m.wParam) != 0;
      bool changed = now != (v.active != 0);
      v.setActive(now);
      if (engine.traceMode)
        logMessage(now ? "[blue] view %lu active (lp)" : "[blue] view %lu inactive (lp)",
                   static_cast<unsigned long>(v.index + 1));
      if (changed) v.repaint(0);
      break;
    }
    default:
      break;
  }
  return passOn(m);
}

// A pointer move offered to the editor.
void editorMouseMove(View& v, const Message& m, int* flags) {
  // A move the editor takes (its cursor drag) or one over a bar button leaves the view
  // only its hover help.
  const POINT at{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  v.reshowBookmarksAtMouse(at);
  if (v.isOnBarButton(at.x, at.y)) {
    v.press.editorMove = 1;
  } else if (!inputState.ctrlHeld && !inputState.shiftHeld && !inputState.altHeld && !v.bookmarkSession.resizingColumn()) {
    v.editSession.offerMessage(m.window, m.message, m.wParam, m.lParam, flags);
    if (!(*flags & 1)) v.press.editorMove = 1;
  }
}

// A left button message offered to the editor; true when it placed its cursor and took it.
bool editorLeftButton(View& v, const Message& m, int* flags) {
  int32_t px = static_cast<int16_t>(LOWORD(m.lParam));
  int32_t py = static_cast<int16_t>(HIWORD(m.lParam));
  if (v.isOnBarButton(px, py)) return false;
  // The open load menu lies over the text: its entries take the click, not the editor.
  if (v.chrome.pressOnOpenPopups(v, px, py)) return false;
  (void)v.editSession.offerMessage(m.window, m.message, m.wParam, m.lParam, flags);
  if (*flags & 2) {
    // The editor placed its cursor; the press still counts for the click and the double
    // click that its release makes.
    if (m.message == WM_LBUTTONDOWN) v.recordLeftPress(m.wParam, m.lParam, true);
    return true;
  }
  return false;
}

// Offers the pointer, keys and characters to the editor; true when taken, result in *result.
bool offerToEditor(View& v, const Message& m, LRESULT* result) {
  int flags = 0;
  switch (m.message) {
    case WM_MOUSEMOVE:
      editorMouseMove(v, m, &flags);
      break;
    case WM_SYSKEYDOWN:
      v.editSession.offerMessage(m.window, m.message, m.wParam, m.lParam, &flags);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (m.message == WM_KEYDOWN) inputState.lastKeyDown = static_cast<int32_t>(m.wParam);
      if (!v.keyStaysWithView(m.wParam)) {
        *result = v.editSession.offerMessage(m.window, m.message, m.wParam, m.lParam, &flags);
        if (flags == kEditorContinueSearch && v.commitEdit(0) != status::kFailed) {
          undoSet(&v, "search continue");
          v.editNextHit(true);
        }
        return true;
      }
      break;
    case WM_CHAR:
      v.press.ctrlDownTime = 0;
      if (m.wParam >= 32 || isControlCharacterForEditor(m.wParam)) {
        *result = v.editSession.offerMessage(m.window, m.message, m.wParam, m.lParam, &flags);
        if (m.wParam < 32 && flags == kEditorNextHit) v.editNextHit(false);
        return true;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (editorLeftButton(v, m, &flags)) {
        *result = 1;
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

// A move or a new size: the window rectangle is stored and the view laid out anew.
LRESULT onMoveOrSize(View& v, const Message& m) {
  if (!v.selfMoving) {
    v.storeWindowRect(!masterFrame.isMaster());
    // The client size also of windows too small for the stored rectangle.
    RECT client;
    if (GetClientRect(m.window, &client)) {
      v.clientWidth = client.right > 10 ? client.right : 10;
      v.clientHeight = client.bottom > 10 ? client.bottom : 10;
    }
    v.recompose(0);
    v.repaint(0);
  }
  return 0;
}

// A cancelled mode under Linux desktops leaves the view inactive.
LRESULT onCancelMode(View& v) {
  if (config.linuxMode) {
    bool wasActive = v.active != 0;
    v.active = 0;
    if (engine.traceMode)
      logMessage("[blue] view %lu inactive (wcm)", static_cast<unsigned long>(v.index + 1));
    v.setAssistText(nullptr);
    if (wasActive) v.repaint(0);
  }
  return 0;
}

// The pointer shape: the frame's sizing pointers, the surf's, the bar's or the class pointer.
LRESULT onSetCursor(View& v, const Message& m) {
  // The frame of the window keeps its sizing pointers.
  if (LOWORD(m.lParam) != HTCLIENT) return passOn(m);
  if (v.mouseSurf.state != 0) return 1;
  v.setBarCursor(0);
  // Without a special pointer the class pointer is shown.
  if (!v.barCursor) passOn(m);
  return 1;
}

// A click into a view of the frame makes it the active view and the others inactive.
LRESULT onMouseActivate(View& v, const Message& m) {
  if (!masterFrame.isMaster()) return 0;
  masterFrame.setActiveView(v.index);
  for (int i = 0; i < viewCount; ++i) {
    View* other = viewList[i];
    if (!other || other == &v) continue;
    other->active = 0;
    other->repaint(0);
  }
  SetFocus(m.window);
  v.onActivate(true, true);
  return 1;
}

// The extra mouse buttons are only hotkeys.
LRESULT onExtraButton(View& v, const Message& m) {
  char name[20];
  wsprintfA(name, m.message == WM_XBUTTONDOWN ? "xbutton%ludown" : "xbutton%luup",
            static_cast<unsigned long>(HIWORD(m.wParam)));
  if (offerHotkey(&v, name)) return 1;
  if (engine.traceMode)
    logMessage(m.message == WM_XBUTTONDOWN ? "[blue] xbutton%ludown" : "[blue] xbutton%luup",
               static_cast<unsigned long>(HIWORD(m.wParam)));
  return 1;
}

// The end of a move or a resize by the user stores the window area.
LRESULT onExitSizeMove(View& v) {
  v.sizing = 0;
  if (engine.traceMode)
    logMessage("[blue] area %ld:%ld:%ld:%ld:%ld", static_cast<long>(masterFrame.x),
               static_cast<long>(masterFrame.y), static_cast<long>(masterFrame.w),
               static_cast<long>(masterFrame.h), static_cast<long>(masterFrame.areaExtra));
  if (v.storeWindowRect(!masterFrame.isMaster()) != 0)
    v.blueMsg("Window Creation Area was changed.", true, false);
  v.recompose(0);
  v.repaint(0);
  return 0;
}

// The private messages other programs may send.
LRESULT onPrivateMessage(View& v, const Message& m) {
  switch (m.message) {
    case kSetSearchDelay:
      // Any program may send it: the delay is kept within 0..10,000 ms.
      searchTiming.searchDelayOverride = static_cast<int32_t>(
          m.lParam < 0 ? 0
                       : (m.lParam > kMaxSearchDelayOverride ? kMaxSearchDelayOverride : m.lParam));
      return 0;
    case kSetWordSequence:
      v.searchSeq = (m.lParam & 0xFF) != 0;
      return 0;
    case kRecomposeRequest:
      v.recompose(0);
      v.repaint(0);
      return 0;
    case kIgnored1283:
    case kIgnored1286:
      return 0;
    case kExternalActivate:
      logMessage("ext. activate %d", static_cast<int>(m.wParam));
      // Another program never forces the activation.
      v.activate(false);
      return 0;
    case kClipboardChangeNow:
      if (!inputState.clipChangeGuard && !ownClipboardWrite() && clipboardChangeApplies(v)) {
        inputState.clipChangeGuard = true;
        v.onClipboardChange();
        inputState.clipChangeGuard = false;
      }
      return 0;
    default:
      return passOn(m);
  }
}

// The messages of a view window once the busy state and the editor have had theirs.
LRESULT onViewMessage(View& v, const Message& m) {
  switch (m.message) {
    case WM_DESTROY:
      v.closeFindDialog();
      v.closeScriptDialog();
      (void)v.waitNotBusy("exit");
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
    case WM_SIZE: return onMoveOrSize(v, m);
    case WM_ACTIVATE:
      v.onActivate(LOWORD(m.wParam) != 0, false);
      return 0;
    case WM_PAINT:
      v.paint(m.window, v.textLeft, v.textTop);
      return 0;
    case WM_ACTIVATEAPP:
      v.autoReloadOnActivate(m.wParam != 0);
      return 0;
    case WM_CANCELMODE: return onCancelMode(v);
    case WM_SETCURSOR: return onSetCursor(v, m);
    case WM_MOUSEACTIVATE: return onMouseActivate(v, m);
    case WM_WINDOWPOSCHANGING: return 0;
    case WM_KEYDOWN: return v.onKeyDown(m.window, m.wParam, m.lParam);
    case WM_KEYUP: return v.onKeyUp(m.window, m.wParam, m.lParam);
    case WM_CHAR: return v.onChar(m.window, m.wParam, m.lParam);
    case WM_SYSKEYDOWN: return v.onSysKeyDown(m.window, m.wParam, m.lParam);
    case WM_SYSKEYUP: return v.onSysKeyUp(m.window, m.wParam, m.lParam);
    case WM_SYSCHAR: return v.onSysChar(m.wParam);
    case WM_UNICHAR: return 0;  // no default processing
    case WM_TIMER:
      v.onTimer(m.wParam);
      return 0;
    case WM_MOUSEMOVE: return v.onMouseMove(m.window, m.wParam, m.lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return v.onMouseClick(m.window, m.message, m.wParam, m.lParam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // The middle and the extra buttons may be hotkeys, ahead of what they do otherwise.
      if (offerHotkey(&v, m.message == WM_MBUTTONDOWN ? "mbuttondown" : "mbuttonup")) return 0;
      return v.onMouseClick(m.window, m.message, m.wParam, m.lParam);
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: return onExtraButton(v, m);
    case WM_MOUSEWHEEL: return v.onMouseWheel(m.window, m.wParam, m.lParam);
    case WM_ENTERSIZEMOVE:
      v.sizing = 1;
      return 0;
    case WM_EXITSIZEMOVE: return onExitSizeMove(v);
    case WM_DRAWCLIPBOARD:
      v.onDrawClipboard();
      return 0;
    default: return m.message >= WM_USER ? onPrivateMessage(v, m) : passOn(m);
  }
}

}  // namespace

LRESULT View::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Message m{window, message, wParam, lParam};
  // The busy state swallows the file monitor poll unless it is kept running.
  if (busyKind != 0 && message == WM_TIMER && wParam == kFileMonitorTimer)
    return keepMonitorWhileBusy(*this, m);
  if (busyKind != 0 && viewBusy.busyView && viewBusy.busyView != this) return passOn(m);
  readModifierKeys();
  if (busyKind != 0) return onBusyMessage(*this, m);

  HandlerScope handler(this);
  LRESULT result = 0;
  if (isEditing() && !hoverBarOpen(this) && offerToEditor(*this, m, &result)) return result;
  return onViewMessage(*this, m);
}

void View::onDrawClipboard() {
  if (engine.traceMode)
    logMessage("received drawclip, phase=%ld",
               static_cast<long>(clip.busyCount));
  if (inputState.clipChangeGuard) {
    logError(0, "too many clip messages, skipping");
    return;
  }
  inputState.clipChangeGuard = true;
  if (ownClipboardWrite()) {
    if (engine.traceMode) logMessage("ignoring clip event after own write");
  } else if (clipboardChangeApplies(*this)) {
    uint32_t delay = config.clip.readDelay;
    stopTimer(kClipboardTimer);
    if (delay > 0)
      armTimer(kClipboardTimer, static_cast<int32_t>(delay));
    else
      onClipboardChange();
  }
  if (nextClipViewer && nextClipViewer != hwnd) {
    if (IsWindow(nextClipViewer)) {
      if (engine.traceMode) logMessage("[blue] forwarding clip change to %lxh", handleNumber(nextClipViewer));
      // A hung viewer further down the chain must not freeze this program.
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(nextClipViewer, WM_DRAWCLIPBOARD, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                          kClipForwardTimeoutMs, &ignored);
    } else {
      if (engine.traceMode) logMessage("[blue] next clipviewer window was closed");
      nextClipViewer = nullptr;
    }
  }
  inputState.clipChangeGuard = false;
}

LRESULT View::onMouseWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  bool jump = (config.jumpByShiftWheel && inputState.shiftHeld) || (config.jumpByLButtonWheel && inputState.leftButtonHeld);
  if (selection.startLine >= 0 || press.scrollbarDrag || state.hitCount == 0) jump = false;
  int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  wheelUnits += delta;
  if (hoverBarOpen(this)) {
    resetSelection(0);
    closeHoverBar(0, false);
    refresh(0);
  }
  if (KNConfig::getBool(ConfId::kSoftScroll)) {
    wheelUnits = 0;
    double base = KNConfig::softScrollBase();
    double limit = KNConfig::softScrollSteps();
    double& speed = flyOver.speed;
    if (delta > 0) {
      if (speed > 0.05) {
        speed = 0.01;
        planFly(0, 1.0);
        speed = 0;
      } else {
        stopNetTextFollow("mouse wheel up");
        if (speed > 0) speed = 0;
        speed -= delta * base / kWheelNotch;
        if (speed < -limit) speed = -limit;
        planFly(0, 0.0);
      }
    } else if (delta < 0) {
      if (speed < -0.05) {
        speed = -0.01;
        planFly(0, 1.0);
        speed = 0;
      } else {
        if (speed < 0) speed = 0;
        speed -= delta * base / kWheelNotch;
        if (speed > limit) speed = limit;
        planFly(0, 0.0);
      }
    }
  } else if (wheelUnits >= kWheelNotch || wheelUnits <= -kWheelNotch) {
    bool up = wheelUnits > 0;
    if (jump) {
      wheelUnits = 0;
      handCursor = 1;
      setBarCursor(0);
      if (up)
        previousResult();
      else
        nextResult();
    } else {
      if (up) stopNetTextFollow("mouse wheel up");
      // A remainder may change sign: 130 scrolls twice and leaves -110.
      while (up ? wheelUnits > 0 : wheelUnits < 0) {
        if (up) {
          wheelUnits -= kWheelNotch;
          state.topline = state.topline < kWheelLines ? 0 : state.topline - kWheelLines;
          if (inputState.shiftHeld) scrollPartnerView(-kWheelLines, true);
        } else {
          wheelUnits += kWheelNotch;
          if (state.topline + rows < lineCount(2) + bottomRows) {
            state.topline += kWheelLines;
            if (inputState.shiftHeld) scrollPartnerView(kWheelLines, true);
          }
        }
      }
      if (lineMatch.lineMatchOn)
        refreshAllViews(false);
      else
        refresh(0);
    }
  }
  return DefWindowProcA(window, WM_MOUSEWHEEL, wParam, lParam);
}
