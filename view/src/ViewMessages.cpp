// view/ViewMessages.cpp - the message handler of a view window: the busy state, the editor's
// first look, the message table, the private messages, the clipboard change notice and the
// mouse wheel.
#include "view/View.h"

#include <windowsx.h>
#include <cstdint>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "bookmarks/HistoryRing.h"
#include "controls/Clipboard.h"
#include "controls/HoverBar.h"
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

bool clipboardBusy() { return clipBusyCount > 0; }

// The notice stems from the program's own write.
bool ownClipboardWrite() { return clipOwnWriteUntil > getTickMs(); }

// The guards of a clipboard change: start-up done, the first view, no own clipboard operation
// running, something on the clipboard.
bool clipboardChangeApplies(const View& view) {
  return startupComplete && view.index == 0 && !clipboardBusy() && clip.hasContent();
}

bool isControlCharacterForEditor(WPARAM c) {
  return c == 1 || c == 3 || c == 4 || c == 18 || c == 22 || c == 23 || c == 26;
}

}  // namespace

LRESULT View::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The busy state swallows the file monitor poll unless it is kept running.
  if (busyKind != 0 && message == WM_TIMER && wParam == kFileMonitorTimer) {
    if (isMonitoring() && fileMonitor.interval >= kMinBusyMonitorMs)
      armTimer(kFileMonitorTimer, fileMonitor.interval);
    else
      logMessage("[note] monitor stopped during reload.");
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (busyKind != 0 && busyView && busyView != this)
    return DefWindowProcA(window, message, wParam, lParam);
  readModifierKeys();
  if (busyKind != 0) {
    switch (message) {
      case WM_KEYUP:
        if (wParam == VK_ESCAPE && closeOrExit(false) != 0) return 0;
        break;
      case WM_PAINT:
        paint(window, textLeft, textTop);
        break;
      case WM_LBUTTONDOWN: {
        int32_t px = static_cast<int16_t>(LOWORD(lParam));
        int32_t py = static_cast<int16_t>(HIWORD(lParam));
        if (buttonHit(chrome.stopButton, px, py, false)) stopRequest = 1;
        break;
      }
      case WM_ACTIVATE: {
        bool now = LOWORD(wParam) != 0;
        bool changed = now != (active != 0);
        setActive(now);
        if (traceMode)
          logMessage(now ? "[blue] view %lu active (lp)" : "[blue] view %lu inactive (lp)",
                     static_cast<unsigned long>(index + 1));
        if (changed) repaint(0);
        break;
      }
      default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HandlerScope handler(this);
  if (editSession.editor && !hoverBarOpen(this)) {
    int flags = 0;
    switch (message) {
      case WM_MOUSEMOVE: {
        // A move the editor takes (its cursor drag) or one over a bar button leaves the view
        // only its hover help.
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        reshowBookmarksAtMouse(at);
        if (isOnBarButton(at.x, at.y)) {
          press.editorMove = 1;
        } else if (!ctrlHeld && !shiftHeld && !altHeld && !bookmarkSession.columnDrag) {
          editSession.editor->onMessage(window, message, wParam, lParam, &flags);
          if (!(flags & 1)) press.editorMove = 1;
        }
        break;
      }
      case WM_SYSKEYDOWN:
        editSession.editor->onMessage(window, message, wParam, lParam, &flags);
        break;
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (message == WM_KEYDOWN) lastKeyDown = static_cast<int32_t>(wParam);
        if (!keyStaysWithView(wParam)) {
          LRESULT result = editSession.editor->onMessage(window, message, wParam, lParam, &flags);
          if (flags == kEditorContinueSearch && commitEdit(0) != 9) {
            undoSet(this, "search continue");
            editNextHit(true);
          }
          return result;
        }
        break;
      case WM_CHAR:
        press.ctrlDownTime = 0;
        if (wParam >= 32 || isControlCharacterForEditor(wParam)) {
          LRESULT result = editSession.editor->onMessage(window, message, wParam, lParam, &flags);
          if (wParam < 32 && flags == kEditorNextHit) editNextHit(false);
          return result;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP: {
        int32_t px = static_cast<int16_t>(LOWORD(lParam));
        int32_t py = static_cast<int16_t>(HIWORD(lParam));
        if (isOnBarButton(px, py)) break;
        if (chrome.switchPanel && chrome.switchPanel->open) {
          if (chrome.switchPanel->closeIfLeft(px, py, chrome.searchSettingsButton.top,
                                       chrome.searchSettingsButton.bottom))
            repaint(0);
          break;
        }
        (void)editSession.editor->onMessage(window, message, wParam, lParam, &flags);
        if (flags & 2) {
          // The editor placed its cursor; the press still counts for the click and the double
          // click that its release makes.
          if (message == WM_LBUTTONDOWN) recordLeftPress(wParam, lParam, true);
          return 1;
        }
        break;
      }
      default:
        break;
    }
  }

  switch (message) {
    case WM_DESTROY:
      closeFindDialog();
      closeScriptDialog();
      (void)waitNotBusy("exit");
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      if (!selfMoving) {
        storeWindowRect(!masterFrame.isMaster());
        // The client size also of windows too small for the stored rectangle.
        RECT client;
        if (GetClientRect(window, &client)) {
          clientWidth = client.right > 10 ? client.right : 10;
          clientHeight = client.bottom > 10 ? client.bottom : 10;
        }
        recompose(0);
        repaint(0);
      }
      return 0;
    case WM_ACTIVATE:
      onActivate(LOWORD(wParam) != 0, false);
      return 0;
    case WM_PAINT:
      paint(window, textLeft, textTop);
      return 0;
    case WM_ACTIVATEAPP:
      autoReloadOnActivate(wParam != 0);
      return 0;
    case WM_CANCELMODE:
      if (config.linuxMode) {
        bool wasActive = active != 0;
        active = 0;
        if (traceMode)
          logMessage("[blue] view %lu inactive (wcm)", static_cast<unsigned long>(index + 1));
        setAssistText(nullptr);
        if (wasActive) repaint(0);
      }
      return 0;
    case WM_SETCURSOR:
      // The frame of the window keeps its sizing pointers.
      if (LOWORD(lParam) != HTCLIENT) return DefWindowProcA(window, message, wParam, lParam);
      if (mouseSurf.state != 0) return 1;
      setBarCursor(0);
      // Without a special pointer the class pointer is shown.
      if (!barCursor) DefWindowProcA(window, message, wParam, lParam);
      return 1;
    case WM_MOUSEACTIVATE:
      if (!masterFrame.isMaster()) return 0;
      masterFrame.setActiveView(index);
      for (int i = 0; i < viewCount; ++i) {
        View* other = viewList[i];
        if (!other || other == this) continue;
        other->active = 0;
        other->repaint(0);
      }
      SetFocus(window);
      onActivate(true, true);
      return 1;
    case WM_WINDOWPOSCHANGING:
      return 0;
    case WM_KEYDOWN:
      return onKeyDown(window, wParam, lParam);
    case WM_KEYUP:
      return onKeyUp(window, wParam, lParam);
    case WM_CHAR:
      return onChar(window, wParam, lParam);
    case WM_SYSKEYDOWN:
      return onSysKeyDown(window, wParam, lParam);
    case WM_SYSKEYUP:
      return onSysKeyUp(window, wParam, lParam);
    case WM_SYSCHAR:
      return onSysChar(wParam);
    case WM_UNICHAR:
      return 0;  // no default processing
    case WM_TIMER:
      onTimer(wParam);
      return 0;
    case WM_MOUSEMOVE:
      return onMouseMove(window, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return onMouseClick(window, message, wParam, lParam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // The middle and the extra buttons may be hotkeys, ahead of what they do otherwise.
      if (offerHotkey(this, message == WM_MBUTTONDOWN ? "mbuttondown" : "mbuttonup")) return 0;
      return onMouseClick(window, message, wParam, lParam);
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: {
      char name[20];
      wsprintfA(name, message == WM_XBUTTONDOWN ? "xbutton%ludown" : "xbutton%luup",
                static_cast<unsigned long>(HIWORD(wParam)));
      if (offerHotkey(this, name)) return 1;
      if (traceMode)
        logMessage(message == WM_XBUTTONDOWN ? "[blue] xbutton%ludown" : "[blue] xbutton%luup",
                   static_cast<unsigned long>(HIWORD(wParam)));
      return 1;
    }
    case WM_MOUSEWHEEL:
      return onMouseWheel(window, wParam, lParam);
    case WM_ENTERSIZEMOVE:
      sizing = 1;
      return 0;
    case WM_EXITSIZEMOVE:
      sizing = 0;
      if (traceMode)
        logMessage("[blue] area %ld:%ld:%ld:%ld:%ld", static_cast<long>(masterFrame.x),
                   static_cast<long>(masterFrame.y), static_cast<long>(masterFrame.w),
                   static_cast<long>(masterFrame.h), static_cast<long>(masterFrame.areaExtra));
      if (storeWindowRect(!masterFrame.isMaster()) != 0)
        blueMsg("Window Creation Area was changed.", true, false);
      recompose(0);
      repaint(0);
      return 0;
    case WM_DRAWCLIPBOARD:
      onDrawClipboard();
      return 0;
    case kSetSearchDelay:
      // Any program may send it: the delay is kept within 0..10,000 ms.
      searchDelayOverride = static_cast<int32_t>(
          lParam < 0 ? 0 : (lParam > kMaxSearchDelayOverride ? kMaxSearchDelayOverride : lParam));
      return 0;
    case kSetWordSequence:
      searchSeq = (lParam & 0xFF) != 0;
      return 0;
    case kRecomposeRequest:
      recompose(0);
      repaint(0);
      return 0;
    case kIgnored1283:
    case kIgnored1286:
      return 0;
    case kExternalActivate:
      logMessage("ext. activate %d", static_cast<int>(wParam));
      // Another program never forces the activation.
      activate(false);
      return 0;
    case kClipboardChangeNow:
      if (!clipChangeGuard && !ownClipboardWrite() && clipboardChangeApplies(*this)) {
        clipChangeGuard = true;
        onClipboardChange();
        clipChangeGuard = false;
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void View::onDrawClipboard() {
  if (traceMode)
    logMessage("received drawclip, phase=%ld",
               static_cast<long>(clipBusyCount));
  if (clipChangeGuard) {
    logError(0, "too many clip messages, skipping");
    return;
  }
  clipChangeGuard = true;
  if (ownClipboardWrite()) {
    if (traceMode) logMessage("ignoring clip event after own write");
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
      if (traceMode) logMessage("[blue] forwarding clip change to %lxh", handleNumber(nextClipViewer));
      // A hung viewer further down the chain must not freeze this program.
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(nextClipViewer, WM_DRAWCLIPBOARD, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                          kClipForwardTimeoutMs, &ignored);
    } else {
      if (traceMode) logMessage("[blue] next clipviewer window was closed");
      nextClipViewer = nullptr;
    }
  }
  clipChangeGuard = false;
}

LRESULT View::onMouseWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  bool jump = (config.jumpByShiftWheel && shiftHeld) || (config.jumpByLButtonWheel && leftButtonHeld);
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
          if (shiftHeld) scrollPartnerView(-kWheelLines, true);
        } else {
          wheelUnits += kWheelNotch;
          if (state.topline + rows < lineCount(2) + bottomRows) {
            state.topline += kWheelLines;
            if (shiftHeld) scrollPartnerView(kWheelLines, true);
          }
        }
      }
      if (lineMatchOn)
        refreshAllViews(false);
      else
        refresh(0);
    }
  }
  return DefWindowProcA(window, WM_MOUSEWHEEL, wParam, lParam);
}
