// view/ViewMouse.cpp - the button messages and the mouse movement of a view: what a click means
// over each area (panels, scrollbar, header rows, text rows, masks), the program's own click and
// double-click detection, and the drags (selection, surf, scrollbar, paleness).
#include "resources/CommandIds.h"
#include "view/View.h"

#include <windowsx.h>
#include <cstdlib>
#include <cstring>

#include "base/PlatformSeams.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "controls/Balloon.h"
#include "controls/ChromeOverlays.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/Pictures.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

namespace {

constexpr UINT_PTR kWordDisplayTimer = 10;
constexpr UINT_PTR kFlyTimer = 21;
constexpr int32_t kTolerance = 3;        // pixels of a click
constexpr int64_t kClickMs = 500;
constexpr int64_t kDoubleClickMs = 250;
constexpr int64_t kDoubleCtrlMs = 1000;
constexpr int32_t kMaskTextColumn = 7;    // the mask text starts in column 7

bool within(POINT a, int32_t x, int32_t y, int32_t tolerance) {
  return std::abs(a.x - x) <= tolerance && std::abs(a.y - y) <= tolerance;
}

// Where a button message landed: its point, screen row and column, and the row and column
// counts of the view.
struct Spot {
  int32_t x = 0;
  int32_t y = 0;
  int row = 0;
  int column = 0;
  int visibleRows = 0;
  int columns = 0;
};

Spot spotOf(const View& view, LPARAM lParam, bool clampLeft) {
  Spot s;
  s.x = GET_X_LPARAM(lParam);
  s.y = GET_Y_LPARAM(lParam);
  int32_t tx = s.x - view.textLeft;
  if (clampLeft && tx < 0) tx = 0;
  view.pixelToTextPos(tx, s.y - view.textTop, &s.row, &s.column);
  s.visibleRows = view.rows;
  s.columns = view.charWidth > 0 ? (view.clientWidth - view.textLeft) / view.charWidth : 800;
  if (view.isWide()) s.columns -= 3;
  return s;
}

bool onMaskRow(const Spot& s) { return s.row >= s.visibleRows - 2; }

// The text of a line without the store's name prefix.
const char* lineWithoutPrefix(View& view, int64_t line) {
  const char* text = view.lineText(line, 0);
  if (view.commonPrefix && text[0] == ':') {
    const char* gap = std::strchr(text, ' ');
    if (gap) return gap + 1;
  }
  return text;
}

}  // namespace

bool View::onPanelClick(UINT message, POINT point, int row, int column, int visibleRows,
                        int columns) {
  (void)row, (void)column, (void)visibleRows, (void)columns;
  bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
  bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  if (startColumnResize(point)) return true;
  int taken = onButtonMouse(point.x, point.y, right);
  if (taken > kButtonHandled) return true;
  if (taken == kButtonHandled) {
    press.leftUpTime = -1;
    return true;
  }
  if (showsBookmarkList()) {
    if (isHalfWide(false) && clickSetTab(point.x, point.y, nullptr)) return true;
    if (bookmarkBarHit(point.x, point.y, right, 0, nullptr)) return true;
  }
  if (left) return dragScroll(point.x, point.y);
  return false;
}

void View::recordLeftPress(WPARAM wParam, LPARAM lParam, bool timed) {
  inputState.leftButtonHeld = true;
  press.leftDownHere = 1;
  inputState.ctrlHeld = (wParam & MK_CONTROL) != 0;
  inputState.shiftHeld = (wParam & MK_SHIFT) != 0;
  const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (engine.traceMode)
    logMessage("lbtd x=%d y=%d k=%x r=%d", x, y, static_cast<unsigned>(wParam),
               inputState.rightButtonHeld ? 1 : 0);
  if (!timed) return;
  const int64_t now = platformSeams.now();
  press.repeatedPress =
      within(press.left, x, y, kTolerance) && press.leftTime > 0 && now - press.leftTime < kClickMs;
  press.left = POINT{x, y};
  press.leftTopLine = state.topline;
  press.leftTimeBefore = press.leftTime;
  press.leftTime = now;
  press.surfPressY = y;
  press.surfPressTopLine = state.topline;
  press.surfPressTime = now;
  press.surfPressCount = 0;
}

namespace {

// A button message as the click steps read it: the message, its parameters, and what the
// handler found on entry (the time, the assistance switch, whether the view is filtered).
struct Click {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int64_t now = 0;
  bool assist = false;
  bool filtered = false;
};

// The default processing of the message.
LRESULT passOn(const Click& c) { return DefWindowProcA(c.window, c.message, c.wParam, c.lParam); }

// The view a press activates under Linux desktops; views minimised together come back.
void activateOnPress(View& v) {
  if (engine.traceMode)
    logMessage("[blue] view %lu active (lbd)", static_cast<unsigned long>(v.index + 1));
  masterFrame.setActiveView(v.index);
  v.activateOnly();
  v.takeFindDialog();
  if (viewsMinimized) {
    // The views minimised together come back; this one without taking the focus.
    viewsMinimized = false;
    for (int i = 0; i < viewCount; ++i) {
      View* other = viewList[i];
      if (other && other->windowHandle())
        ShowWindow(other->windowHandle(), other == &v ? SW_SHOWNOACTIVATE : SW_RESTORE);
    }
  }
  v.repaint(0);
}

// A left press on the scrollbar: a page up or down beside the thumb, a drag on it.
void leftPressOnScrollbar(View& v, const Spot& s, POINT point) {
  switch (v.scrollbarPart(point)) {
    case 1:
      v.pageUp(v.pageRows());
      inputState.leftButtonHeld = false;
      v.press.leftDownHere = 0;
      v.refresh(0);
      break;
    case 2:
      v.press.scrollbarDrag = 1;
      v.dragScroll(s.x, s.y);
      break;
    case 3:
      v.pageDown(v.pageRows());
      inputState.leftButtonHeld = false;
      v.press.leftDownHere = 0;
      v.refresh(0);
      break;
    default:
      // Beside the thumb's column, or no thumb placed: the press is taken, nothing moves.
      break;
  }
}

// True when a bar button, an overlay, the info button, the scrollbar or a panel took the press.
bool leftPressTakenByChrome(View& v, const Click& c, const Spot& s) {
  POINT point{s.x, s.y};
  if (v.isOnBarButton(s.x, s.y)) {
    v.resetSelection(0);
    v.closeHoverBar(0, false);
    return true;
  }
  if (v.chrome.leftPressOnOverlays(v, s.x, s.y)) return true;
  if (v.inScrollbar(point)) {
    leftPressOnScrollbar(v, s, point);
    return true;
  }
  return v.onPanelClick(c.message, point, s.row, s.column, s.visibleRows, s.columns);
}

// A left press with Ctrl copies a mask, the title or a line, or starts a selection.
LRESULT leftPressWithCtrl(View& v, const Click& c, const Spot& s, int64_t line) {
  // A button on the mask rows takes its Ctrl+click on release; the mask stays where it is.
  if (onMaskRow(s) && v.isOnPanelButton(s.x, s.y)) return 0;
  if (onMaskRow(s)) {
    const char* mask = s.row == s.visibleRows - 2 ? v.state.findQuery.maskText : v.state.pathMask;
    if (clip.setText(mask, 0) == 0) v.showClipInfo();
    return 0;
  }
  if (inputState.shiftHeld || c.assist) {
    if (v.isTitleRow(s.row)) {
      v.flashCopyLine(v.currentFileName, -1, 0);
      return 0;
    }
    if (inputState.shiftHeld) {
      if (v.isTextRow(s.row, false) && line < v.lineCount(0))
        v.flashCopyLine(lineWithoutPrefix(v, line), line, 0);
      return 0;
    }
  }
  if (s.row == 0) {
    // The title in the first row is selected like text: the release of Ctrl copies the
    // words of it the press and the drag covered.
    if (v.showsTitleInFirstRow()) {
      v.trackSelection(v.state.topline, s.column, 0, 4);
      return 0;
    }
    const char* row0 = v.screenRows[0] + 1;
    if (row0[0] && clip.setText(row0, 0) == 0) v.showClipInfo();
    return 0;
  }
  if (v.press.ctrlTapTime != 0 && v.press.ctrlTapPoint.x == v.mouseX &&
      v.press.ctrlTapPoint.y == v.mouseY && inputState.viewUnderMouse == &v &&
      c.now - v.press.ctrlTapTime < kDoubleCtrlMs) {
    v.press.ctrlTapTime = 0;
    v.press.ctrlTapPoint = POINT{-1, -1};
    v.trackSelection(line, s.column, 2, 4);
    v.setBarCursor(0);
  } else {
    v.trackSelection(line, s.column, 0, 4);
  }
  return 0;
}

// A left press with Alt starts a bookmark selection on a text row, not in a filtered view.
LRESULT leftPressWithAlt(View& v, const Click& c, const Spot& s, int64_t line) {
  if (c.filtered) {
    v.msg("cannot create bookmark in filtered view.", true, false);
    v.setMessageExpiry(1500);
    return 0;
  }
  if (!v.isTextRow(s.row, false)) return 1;
  v.trackSelection(line, s.column, 1, 4);
  v.stopTimer(kWordDisplayTimer);
  return 0;
}

// A plain left press on a text row follows a link, opens the word bar or starts a selection.
LRESULT leftPressOnTextRow(View& v, const Click& c, const Spot& s, int64_t line) {
  bool markup = false;
  int followed = v.followLinkAt(line, s.column, false, &markup, false);
  // A link at the column that cannot be followed (its target lies beyond the texts, a web
  // address in a filtered view) still takes the press.
  if (followed == 0 || (markup && followed != View::kNoLinkTarget)) return 0;
  if (c.assist && !v.isEditing()) {
    int anchorY = s.row * v.lineHeight + v.textTop - v.lineHeight / 2;
    if (v.pickMouseText(false, false) != 0) {
      if (c.filtered) {
        if (s.row < View::kScreenRows) {
          bool empty = v.screenRows[s.row][1] == 0;
          if (v.chrome.openHoverBar(s.x, anchorY, s.y, false, empty ? 5 : 0)) v.repaint(0);
        }
        return 0;
      }
    } else {
      v.clearReselection();
      if (c.filtered || s.x > v.clientWidth - 25) return 0;
      v.trackSelection(line, s.column, 1, 0);
      // Kept open: the held button drags the word bar along and it stays after the click.
      (void)v.chrome.openHoverBar(s.x, anchorY, s.y, true, 0);
      v.repaint(0);
      return 0;
    }
  }
  if (!c.filtered && v.oneClickSearch) {
    int64_t from = v.selection.startLine >= 0 ? v.selection.startLine : line;
    v.trackSelection(from, s.column, 0, 0);
  }
  return 0;
}

// A left press on the mask rows focuses the mask, places its cursor or clears it.
void leftPressOnMaskRow(View& v, const Spot& s) {
  (void)v.commitEdit(0);  // the mask takes the focus also when the edit stays
  v.endTyping(true);
  int maskRow = v.lineHeight > 0 ? ((s.y - v.textTop) - 6) / v.lineHeight - (s.visibleRows - 2) : 0;
  int columnInMask = s.column - kMaskTextColumn;
  if (maskRow <= 0) {
    v.state.maskFocus = 0;
    int length = static_cast<int>(std::strlen(v.state.findQuery.maskText));
    int cursor = columnInMask + v.state.findScroll;
    v.state.findCursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
    if (s.column >= 3 && s.column <= 5) v.onCommand(CMD_CLEAR_FIND_MASK, 0, 0);
  } else if (v.multiTextSeen) {  // the path line shows the mask
    v.state.maskFocus = 1;
    int length = static_cast<int>(std::strlen(v.state.pathMask));
    int cursor = columnInMask + v.state.pathScroll;
    v.state.pathCursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
    if (s.column >= 3 && s.column <= 5) v.onCommand(CMD_CLEAR_PATH_MASK, 0, 0);
  }
  v.recompose(0);
  v.repaint(0);
}

// A left press: the balloon and the chrome first, then by modifier, then by row.
LRESULT leftButtonDown(View& v, const Click& c) {
  if (config.linuxMode && !v.active) activateOnPress(v);
  Spot s = spotOf(v, c.lParam, false);
  v.flyOver.speed = 0;
  v.stopTimer(kFlyTimer);
  if (v.chrome.balloonHit(s.x, s.y)) {
    v.recordLeftPress(c.wParam, c.lParam, false);
    return 1;
  }
  v.setAssistText(nullptr);
  v.recordLeftPress(c.wParam, c.lParam, true);
  if (leftPressTakenByChrome(v, c, s)) return 1;

  const int64_t line = static_cast<int64_t>(v.state.topline) + s.row;
  if (inputState.ctrlHeld) return leftPressWithCtrl(v, c, s, line);
  if (inputState.altHeld) return leftPressWithAlt(v, c, s, line);
  if (inputState.shiftHeld) {
    v.trackSelection(line, s.column, v.isEditing() ? 6 : 0, 4);
    return 0;
  }
  if (v.isTextRow(s.row, false)) return leftPressOnTextRow(v, c, s, line);
  if (onMaskRow(s) && !v.isOnPanelButton(s.x, s.y)) leftPressOnMaskRow(v, s);
  return 0;
}

// What a left release was: a click, a double click, or neither; and whether it was over a
// button of the word bar.
struct Release {
  bool onBarButton = false;
  bool click = false;
  bool doubleClick = false;
};

// Tells a click and a double click from a drag and notes the release as the last one.
Release noteLeftRelease(View& v, const Click& c, const Spot& s) {
  Release r;
  r.onBarButton = v.chrome.onHoverBarButton(s.x, s.y);
  r.click = within(v.press.left, s.x, s.y, kTolerance) && v.press.leftTime > 0 &&
            v.press.leftTopLine >= 0 && std::abs(v.state.topline - v.press.leftTopLine) < 2 &&
            c.now - v.press.leftTime < kClickMs;
  r.doubleClick = within(POINT{v.mouseX, v.mouseY}, s.x, s.y, kTolerance) &&
                  v.press.leftUpTime >= 0 && c.now - v.press.leftUpTime < kDoubleClickMs &&
                  !r.onBarButton;
  if (r.doubleClick) {
    r.click = false;
    if (engine.traceMode)
      logMessage("ldub x=%d y=%d k=%x r=%d", s.x, s.y, static_cast<unsigned>(c.wParam),
                 inputState.rightButtonHeld ? 1 : 0);
  }
  v.mouseX = s.x;
  v.mouseY = s.y;
  inputState.viewUnderMouse = &v;
  v.press.leftUpTime = c.now;
  v.handCursor = 0;
  if (engine.traceMode)
    logMessage("lbtu x=%d y=%d k=%x r=%d", s.x, s.y, static_cast<unsigned>(c.wParam),
               inputState.rightButtonHeld ? 1 : 0);
  v.setBarCursor(0);
  if (v.bookmarkSession.dragging()) v.cancelBarDrag();
  if (v.bookmarkSession.resizingColumn()) v.endColumnResize();
  return r;
}

// A left release while the word bar is open runs its button; false only for a double click.
bool leftReleaseOnHoverBar(View& v, const Spot& s, const Release& r) {
  if (r.doubleClick) {
    v.closeHoverBar(0, false);
    return false;
  }
  if (!r.click) {
    v.press.leftTime = -1;
    v.chrome.releaseHeldHoverBar();
    return true;
  }
  v.chrome.clickHoverBar(v, s.x, s.y);
  return true;
}

// A double click on a text row starts or resumes the edit, or ends it; true when taken.
bool doubleClickOnTextRow(View& v) {
  if (v.pickMouseText(false, false) == 0) {
    if (v.isEditing()) {
      v.reselectSaved();
    } else {
      v.toggleEdit(0, nullptr, 0);
      v.clearReselection();
    }
    v.recompose(0);
    v.repaint(0);
    return true;
  }
  if (v.isEditing()) {
    v.resetViewLayout(false);
    if (KNConfig::getBool(ConfId::kDoubleClickSave))
      (void)v.toggleEdit(0, nullptr, 0);  // saves and ends
    return true;
  }
  return false;
}

// Both buttons over a plain point: the view is cloned to the right and the selection ends.
void cloneRightOnBothButtons(View& v) {
  v.onCommand(CMD_CLONE_VIEW, 0, 0);
  v.resetSelection(0);
  inputState.rightButtonHeld = false;
}

// The left release of a plain selection applies it; true when the release is done with.
bool leftReleaseAppliesSelection(View& v) {
  if (v.selection.endLine >= 0 || v.selection.startColumn >= 0) {
    v.applySelection(true, false, 'l', 0);
  } else if (inputState.rightButtonHeld) {
    cloneRightOnBothButtons(v);
    return true;
  }
  v.resetSelection(0);
  return false;
}

// A click on a filtered row follows a link or opens the row's line; true when taken.
bool clickInFilteredView(View& v, const Spot& s, int64_t line, Release& r) {
  bool markup = false;
  if (!inputState.rightButtonHeld && v.followLinkAt(line, s.column, false, &markup, false) == 0) return true;
  if (inputState.ctrlHeld || inputState.shiftHeld || inputState.altHeld) return true;
  if (static_cast<int64_t>(v.state.topline) + s.row < v.lineCount(0) && s.column < s.columns - 2) {
    int opened = v.openFilteredRow(s.row, s.column, false);
    if (opened == 0 || opened == View::kNoLineForRow) return true;
  }
  if (inputState.rightButtonHeld) {
    cloneRightOnBothButtons(v);
    return true;
  }
  r.click = false;
  return false;
}

// A double click on a mask's text switches how the clipboard goes into it; true when taken.
bool doubleClickOnMask(View& v, const Spot& s) {
  int maskRow = v.lineHeight > 0 ? ((s.y - v.textTop) - 6) / v.lineHeight - (s.visibleRows - 2) : 0;
  int columnInMask = s.column - kMaskTextColumn;
  if (columnInMask < 0) columnInMask = 0;
  const char* mask = maskRow <= 0 ? v.state.findQuery.maskText : v.state.pathMask;
  if (columnInMask >= static_cast<int>(std::strlen(mask))) return false;
  v.press.maskInsertMode = v.press.maskInsertMode ? 0 : 1;
  if (v.press.maskInsertMode) {
    logMessage("mode set: insert into mask from clipboard");
    v.msg("Press INSERT to clear, or SHIFT+INSERT to insert from clipboard.", true, true);
  } else {
    logMessage("mode set: replace whole mask from clipboard");
    v.msg("Press INSERT to clear, or SHIFT+INSERT to replace from clipboard.", true, true);
  }
  return true;
}

// A left release: the drags and the balloon first, then the word bar, clicks and double clicks.
LRESULT leftButtonUp(View& v, const Click& c) {
  inputState.ctrlHeld = (c.wParam & MK_CONTROL) != 0;
  inputState.shiftHeld = (c.wParam & MK_SHIFT) != 0;
  Spot s = spotOf(v, c.lParam, true);
  const int64_t line = v.clampLine(static_cast<int64_t>(v.state.topline) + s.row);
  if (v.press.scrollbarDrag) {
    v.press.scrollbarDrag = 0;
    inputState.leftButtonHeld = false;
    v.press.leftDownHere = 0;
    v.repaint(0);
    return 1;
  }
  if (!inputState.leftButtonHeld || !v.press.leftDownHere) {
    inputState.leftButtonHeld = false;
    v.press.leftDownHere = 0;
    return 1;
  }
  inputState.leftButtonHeld = false;
  v.press.leftDownHere = 0;
  if (v.chrome.leftReleaseOnBalloon(v, s.x, s.y)) {
    v.mouseSurf.reset();
    return 1;
  }
  Release r = noteLeftRelease(v, c, s);

  bool surfed = v.mouseSurf.state == 1 || v.mouseSurf.state == 2;
  v.mouseSurf.reset();
  if (!inputState.rightButtonHeld && !r.click && surfed) return passOn(c);

  if (v.chrome.hoverBarOpen() && leftReleaseOnHoverBar(v, s, r)) return 1;
  if (r.doubleClick && v.isTextRow(s.row, false) && !r.onBarButton && doubleClickOnTextRow(v))
    return 1;
  if (v.onButtonClick(s.x, s.y, false) != 0) return 1;
  if (!v.isEditing() && v.selection.startLine >= 0 && !inputState.ctrlHeld && !inputState.shiftHeld && !inputState.altHeld &&
      leftReleaseAppliesSelection(v))
    return 1;
  if (c.filtered && !v.isEditing() && r.click && v.isTextRow(s.row, false) &&
      clickInFilteredView(v, s, line, r))
    return 1;
  if (r.doubleClick && !v.isEditing() && onMaskRow(s) && doubleClickOnMask(v, s)) return 1;
  if (r.doubleClick && !onMaskRow(s)) {
    v.resetViewLayout(false);
    return 1;
  }
  if (!masterFrame.stacked && v.selection.startLine < 0 && v.selection.nonBlanks == 0 &&
      v.onBorderClick(c.message, s.x, s.y, s.row, s.column, s.columns) == View::kViewEnlarged)
    return 1;
  if (r.click && !inputState.ctrlHeld && !inputState.shiftHeld && !inputState.altHeld && v.isTextRow(s.row, false) && !c.filtered &&
      !v.isEditing() && KNConfig::getBool(ConfId::kOneClickEdit) && !r.onBarButton &&
      !(v.showsBookmarkList() && v.bookmarkBarHit(s.x, s.y, false, 0, &s.row)) &&
      v.isMouseOnText(2)) {
    v.toggleEdit(0, nullptr, 0);
    v.clearReselection();
    v.recompose(0);
    v.repaint(0);
    return 1;
  }
  if (s.row == v.headerRowCount() + 1 && KNConfig::getBool(ConfId::kUseContext) &&
      v.contextLine >= 0 && !c.filtered && !inputState.ctrlHeld && !inputState.shiftHeld && !inputState.altHeld &&
      !(v.showsBookmarkList() && v.bookmarkSession.overListColumns(s.x))) {
    undoSet(&v, "goto context");
    v.state.topline = static_cast<int32_t>(v.clampLine(v.contextLine - v.headerRowCount() - 3));
    v.closeHoverBar(0, false);
    v.refresh(0);
    return 1;
  }
  return passOn(c);
}

// A right press with Ctrl and Shift copies the title or the line and sends it to the neighbour.
void rightPressCopiesLine(View& v, const Spot& s, int64_t line) {
  const char* copied = nullptr;
  if (v.isTitleRow(s.row)) {
    copied = v.currentFileName;
    v.flashCopyLine(copied, -1, 2);
  } else if (v.isTextRow(s.row, false) && line < v.lineCount(0)) {
    copied = lineWithoutPrefix(v, line);
    v.flashCopyLine(copied, line, 2);
  }
  if (copied && copied[0]) v.sendToView(copied, 'y', 0);
}

// A right press with Ctrl copies the title or starts a bookmark (or editor) selection.
LRESULT rightPressWithCtrl(View& v, const Click& c, const Spot& s, int64_t line) {
  if (v.isTitleRow(s.row)) {
    v.flashCopyLine(v.currentFileName, -1, 0);
    return 0;
  }
  if (onMaskRow(s)) return 0;
  bool anyEditor = false;
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i] && viewList[i]->isEditing()) anyEditor = true;
  int mode = anyEditor ? 5 : 1;
  if (mode == 1 && c.filtered) {
    v.msg("cannot create bookmark in filtered view.", true, false);
    return 0;
  }
  if (!v.isTextRow(s.row, false)) return 1;
  v.trackSelection(line, s.column, mode, 4);
  return passOn(c);
}

// A plain right press on a text row follows a link (false), opens the word bar or selects.
bool rightPressOnTextRow(View& v, const Click& c, const Spot& s, int64_t line) {
  bool link = false;
  if (v.isMouseOnText(1)) {
    bool markup = false;
    int followed = v.followLinkAt(line, s.column, true, &markup, false);
    if (followed == 0) return false;
    link = followed == View::kNoLinkTarget ? false : markup;
  }
  POINT point{s.x, s.y};
  if (c.assist) {
    if (!link && v.pickMouseText(false, false) == 0) {
      v.clearReselection();
      if (!c.filtered && !v.inScrollbar(point)) {
        int64_t from = v.selection.startLine >= 0 ? v.selection.startLine : line;
        v.trackSelection(from, s.column, 1, 0);
      }
    } else {
      bool empty = s.row < View::kScreenRows && v.screenRows[s.row][1] == 0;
      if (v.chrome.openHoverBar(s.x, s.row * v.lineHeight + v.textTop - v.lineHeight / 2, s.y,
                                false, c.filtered && empty ? 5 : 0))
        v.repaint(0);
    }
  } else if (!c.filtered && !v.inScrollbar(point)) {
    v.trackSelection(line, s.column, 1, 0);
  }
  return true;
}

// A right press: the word bar closes, then the panels, then by modifier, then the text rows.
LRESULT rightButtonDown(View& v, const Click& c) {
  inputState.rightButtonHeld = true;
  inputState.ctrlHeld = (c.wParam & MK_CONTROL) != 0;
  inputState.shiftHeld = (c.wParam & MK_SHIFT) != 0;
  Spot s = spotOf(v, c.lParam, false);
  v.press.right = POINT{s.x, s.y};
  const int64_t line = static_cast<int64_t>(v.state.topline) + s.row;
  if (v.chrome.hoverBarOpen()) {
    v.closeHoverBar(0, false);
    v.resetSelection(0);
    v.refresh(0);
  }
  if (v.onPanelClick(c.message, POINT{s.x, s.y}, s.row, s.column, s.visibleRows, s.columns))
    return 1;
  if (inputState.ctrlHeld && inputState.shiftHeld) {
    rightPressCopiesLine(v, s, line);
    return 0;
  }
  if (inputState.ctrlHeld) return rightPressWithCtrl(v, c, s, line);
  if (inputState.shiftHeld) {
    v.trackSelection(line, s.column, 1, 4);
    return passOn(c);
  }
  if (inputState.altHeld) {
    if (v.isTitleRow(s.row))
      v.flashCopyLine(v.currentFileName, -1, 0);
    else if (v.isTextRow(s.row, false))
      v.toggleWordHighlight(s.row, s.column, false);
    return passOn(c);
  }
  if (v.isTextRow(s.row, true) && !rightPressOnTextRow(v, c, s, line)) return 0;
  return passOn(c);
}

// A plain right release sends the selection on or opens a bookmark, link or row; true if taken.
bool plainRightRelease(View& v, const Click& c, const Spot& s) {
  if (v.selection.startLine >= 0) {
    if (!c.assist && !KNConfig::getBool(ConfId::kNoAssistUserBlank)) {
      if (engine.traceMode) logMessage("ignoring rbutton");
      v.resetSelection(0);
      return true;
    }
    if (v.selection.endLine >= 0 ||
        (v.selection.startColumn >= 0 && v.selection.endColumn != v.selection.startColumn))
      v.applySelection(true, false, 'r', 0);
    else
      v.sendToView("", 'r', 0);
    // The phrase went to the right view: this view no longer shows it selected.
    v.resetSelection(0);
    v.refresh(0);
    return true;
  }
  if (v.isHalfWide(false) && v.showsBookmarkList() && v.bookmarkBarHit(s.x, s.y, true, 0, nullptr))
    return true;
  bool markup = false;
  int64_t line = static_cast<int64_t>(v.state.topline) + s.row;
  if (v.followLinkAt(line, s.column, true, &markup, false) == 0) return true;
  if (c.filtered && !onMaskRow(s)) {
    v.openFilteredRowIn(s.row, s.column, ' ', false);
    return true;
  }
  return false;
}

// A right release: the context row, the word bar, a bookmark drop, the buttons, the rows.
LRESULT rightButtonUp(View& v, const Click& c) {
  if (!inputState.rightButtonHeld) return 1;
  inputState.rightButtonHeld = false;
  Spot s = spotOf(v, c.lParam, false);
  bool noModifier = !inputState.ctrlHeld && !inputState.shiftHeld && !inputState.altHeld;
  int headers = v.headerRowCount();
  if (noModifier && v.contextRowShown && s.row == headers + 1 && v.contextLine >= 0 &&
      within(v.press.right, s.x, s.y, 10)) {
    View* right = rview(&v);
    if (!right) right = v.sendToView("", 'r', 0);
    if (right) {
      right->closeFilter(true);
      right->gotoLine(v.contextLine - 3 - headers);
    }
    v.resetSelection(0);
    v.refresh(0);
    return 1;
  }
  bool doubleRight = within(POINT{v.mouseX, v.mouseY}, s.x, s.y, kTolerance) &&
                     v.press.rightUpTime >= 0 && c.now - v.press.rightUpTime < kDoubleClickMs;
  if (doubleRight && engine.traceMode) logMessage("rdub x=%d y=%d", s.x, s.y);
  v.mouseX = s.x;
  v.mouseY = s.y;
  inputState.viewUnderMouse = &v;
  v.press.rightUpTime = c.now;
  v.handCursor = 0;
  if (v.chrome.hoverBarOpen()) {
    if (!doubleRight) return 1;
    v.closeHoverBar(0, false);
    v.refresh(0);
    if (v.selection.startLine < 0) v.sendToView("", 'r', 0);
    return 1;
  }
  if (v.bookmarkSession.draggingToView()) {
    v.bookmarkSession.dropOnView(v, s.x);
    return 1;
  }
  if (v.onButtonClick(s.x, s.y, true) != 0) return 1;
  if (!v.inScrollbar(POINT{s.x, s.y}) && noModifier && plainRightRelease(v, c, s)) return 1;
  int border = v.onBorderClick(c.message, s.x, s.y, s.row, s.column, s.columns);
  return border == View::kViewEnlarged ? 1 : 0;
}

// A middle press closes the word bar and hits a bookmark or starts a selection.
LRESULT middleButtonDown(View& v, const Click& c) {
  inputState.middleButtonHeld = true;
  Spot s = spotOf(v, c.lParam, false);
  v.press.middle = POINT{s.x, s.y};
  if (v.chrome.hoverBarOpen()) {
    v.closeHoverBar(0, false);
    v.resetSelection(0);
    v.refresh(0);
  }
  if (v.showsBookmarkList() && v.bookmarkBarHit(s.x, s.y, false, 2, nullptr)) return 1;
  const int64_t line = static_cast<int64_t>(v.state.topline) + s.row;
  if (inputState.shiftHeld || (!c.filtered && v.isTextRow(s.row, true)))
    v.trackSelection(line, s.column, 1, 0);
  return passOn(c);
}

// A middle release sends the context row, the selection or a filtered row to the left view.
LRESULT middleButtonUp(View& v, const Click& c) {
  if (!inputState.middleButtonHeld) return 1;
  inputState.middleButtonHeld = false;
  Spot s = spotOf(v, c.lParam, false);
  int headers = v.headerRowCount();
  if (!inputState.ctrlHeld && !inputState.shiftHeld && !inputState.altHeld && v.contextRowShown && s.row == headers + 1 &&
      v.contextLine >= 0 && within(v.press.middle, s.x, s.y, 10)) {
    if (View* left = lview(&v)) {
      left->closeFilter(true);
      left->gotoLine(v.contextLine - headers - 3);
    }
    v.resetSelection(0);
    v.refresh(0);
    return 1;
  }
  if (v.selection.startLine < 0) {
    if (c.filtered && !onMaskRow(s)) {
      v.openFilteredRowIn(s.row, s.column, 'm', false);
      return 1;
    }
    return passOn(c);
  }
  if (v.selection.endLine >= 0 ||
      (v.selection.startColumn >= 0 && v.selection.endColumn != v.selection.startColumn))
    v.applySelection(true, false, 'm', 0);
  else
    v.sendToView("", 'm', 0);
  v.resetSelection(0);
  v.refresh(0);
  return 1;
}

}  // namespace

LRESULT View::onMouseClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Click c;
  c.window = window;
  c.message = message;
  c.wParam = wParam;
  c.lParam = lParam;
  c.now = platformSeams.now();
  c.assist = KNConfig::getBool(ConfId::kAssist);
  c.filtered = filterMode(false) != 0;
  switch (message) {
    case WM_LBUTTONDOWN: return leftButtonDown(*this, c);
    case WM_LBUTTONUP: return leftButtonUp(*this, c);
    case WM_RBUTTONDOWN: return rightButtonDown(*this, c);
    case WM_RBUTTONUP: return rightButtonUp(*this, c);
    case WM_MBUTTONDOWN: return middleButtonDown(*this, c);
    case WM_MBUTTONUP: return middleButtonUp(*this, c);
    default: return passOn(c);
  }
}

namespace {

// A drag extends the running selection unless it surfs; true when the selection covers text.
bool dragSelection(View& v, int32_t x, int32_t y, int column) {
  bool surfInstead = inputState.leftButtonHeld && !inputState.rightButtonHeld && !inputState.middleButtonHeld &&
                     std::abs(x - v.press.left.x) <= kTolerance &&
                     std::abs(y - v.press.left.y) > kTolerance + 1;
  if (surfInstead || v.chrome.hoverBarOpenNotKept()) return false;
  v.trackSelection(v.selection.startLine, column, v.selection.mode, 4);
  return v.selection.nonBlanks > 0;
}

// An Alt drag up or down makes the background image paler or stronger.
void dragPaleness(View& v, int32_t y) {
  int32_t before = backgroundImage.paleness;
  if (y < v.previousMouseY && backgroundImage.paleness < 30) ++backgroundImage.paleness;
  if (y > v.previousMouseY && backgroundImage.paleness > 1) --backgroundImage.paleness;
  if (backgroundImage.paleness != before) {
    v.palenessChanged = 1;
    v.paleBackground();
    v.repaint(0);
  }
}

// A plain left drag over the text drags the scrollbar or surfs; true when the move is done with.
bool dragText(View& v, int32_t x, int32_t y, int row) {
  if (!v.isTextRow(row, false)) return true;
  if (masterFrame.stacked && !v.active) return true;
  View* first = masterFrame.firstActiveView();
  if (!first) first = &v;
  if (first->press.scrollbarDrag) {
    first->dragScroll(x, y);
    return true;
  }
  if (!v.active) return true;
  v.resetSelection(0);
  int surfed = v.mouseSurf.onMouseMove(x, y, v.previousMouseX, v.previousMouseY);
  if (surfed >= redraw::kRecompose) {
    if (lineMatch.lineMatchOn || inputState.shiftHeld)
      refreshAllViews(false);
    else
      v.refresh(0);
  } else if (surfed == redraw::kRepaint) {
    v.repaint(0);
  }
  return surfed != 0;
}

// A left drag: a bookmark, a column border, the paleness with Alt, or the text.
LRESULT leftDragMove(View& v, HWND window, WPARAM wParam, LPARAM lParam, int32_t x, int32_t y,
                     int row) {
  if (v.bookmarkSession.dragging()) {
    v.dragOverBar(x, y);
  } else if (v.bookmarkSession.resizingColumn()) {
    v.trackColumnResize(POINT{x, y});
  } else if (inputState.altHeld && backgroundImage.enabled) {
    dragPaleness(v, y);
  } else if (!inputState.ctrlHeld && !inputState.altHeld) {
    if (dragText(v, x, y, row)) return 1;
  }
  return DefWindowProcA(window, WM_MOUSEMOVE, wParam, lParam);
}

// Paints the view anew while the pointer is away from the button bar; true when it did.
bool repaintAwayFromButtons(View& v, int32_t x, int32_t y) {
  // The button bar appears and goes as the pointer nears it: away from the last button the
  // last paint placed (or with none placed) the view is painted anew, also while a fly step
  // holds back the paint below.
  const ButtonRect* last = v.chrome.lastControlButton();
  if (!last || y < last->top - 85 || x < last->left - 55) {
    v.repaint(0);
    return true;
  }
  return false;
}

// The word under the pointer while Alt is held: a new word arms the timer that shows it.
void noteWordUnderAlt(View& v) {
  copyString(inputState.previousAltOverWord, inputState.altOverWord, sizeof inputState.previousAltOverWord);
  if (inputState.altHeld && !inputState.shiftHeld && v.selection.startLine < 0) {
    if (v.pickMouseText(false, false) == 0) {
      copyString(inputState.altOverWord, v.reselection.text, sizeof inputState.altOverWord);
      v.clearReselection();
    } else {
      inputState.altOverWord[0] = 0;
    }
  } else {
    inputState.altOverWord[0] = 0;
    inputState.wordDisplayActive = false;
  }
  if (std::strcmp(inputState.altOverWord, inputState.previousAltOverWord) != 0) {
    inputState.wordDisplayActive = false;
    v.armTimer(kWordDisplayTimer, config.wordShowDelay);
  }
}

// A move without a drag: hover help, bookmarks, file and word under it; true if help took it.
bool hoverMove(View& v, int32_t x, int32_t y) {
  bool repainted = repaintAwayFromButtons(v, x, y);
  if (v.pickHoverHelp(x, y)) return true;
  int level = v.bookmarkSession.hover(v, x, y);
  // The file under the pointer: the window title follows it, and position highlighting its
  // line.
  int moved = v.trackTextUnderMouse(x, y, nullptr);
  if ((v.positionHighlight && (moved & 1)) || (moved & 2)) level = redraw::kRecompose;
  if (config.wordShowDelay > 0) noteWordUnderAlt(v);
  if (level > 0 && !v.flyPending()) {
    if (level == redraw::kRecompose) v.recompose(0);
    if (level == redraw::kRecompose || !repainted) v.repaint(0);
  }
  return false;
}

}  // namespace

LRESULT View::onMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  const int32_t x = GET_X_LPARAM(lParam);
  const int32_t y = GET_Y_LPARAM(lParam);
  reshowBookmarksAtMouse(POINT{x, y});
  const bool leftDrag = (wParam & MK_LBUTTON) && inputState.leftButtonHeld;
  const bool rightDrag = (wParam & MK_RBUTTON) && inputState.rightButtonHeld;
  previousMouseX = mouseX;
  previousMouseY = mouseY;
  mouseX = x;
  mouseY = y;
  inputState.viewUnderMouse = this;
  int row = 0, column = 0;
  pixelToTextPos(x - textLeft, y - textTop, &row, &column);
  // The text line under the pointer (Ctrl+G reads it), also over the blank part of a row.
  {
    int64_t line = state.topline + static_cast<int64_t>(row);
    mouseLine = x >= textLeft && y >= textTop && isTextRow(row, false) && line < lineCount(2) ? line : -1;
  }
  chrome.followMouse(*this, x, y);
  if (press.editorMove) {
    press.editorMove = 0;
    (void)pickHoverHelp(x, y);
    return 1;
  }
  if (bookmarkSession.followDragToView(*this, x)) return 1;
  // The load menu and the switch panel close when the pointer leaves them.
  if (chrome.closeOverlaysIfLeft(*this, x, y)) return 1;

  if (selection.startLine >= 0 && (inputState.leftButtonHeld || inputState.rightButtonHeld || inputState.middleButtonHeld) &&
      dragSelection(*this, x, y, column))
    return 1;
  if (leftDrag) return leftDragMove(*this, window, wParam, lParam, x, y, row);
  if (!rightDrag && hoverMove(*this, x, y)) return 1;
  return DefWindowProcA(window, WM_MOUSEMOVE, wParam, lParam);
}
