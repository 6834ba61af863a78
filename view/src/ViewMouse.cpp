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

constexpr UINT_PTR kSearchTimerId = 1;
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
  if (taken > 1) return true;
  if (taken == 1) {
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
  leftButtonHeld = true;
  press.leftDownHere = 1;
  ctrlHeld = (wParam & MK_CONTROL) != 0;
  shiftHeld = (wParam & MK_SHIFT) != 0;
  const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (traceMode)
    logMessage("lbtd x=%d y=%d k=%x r=%d", x, y, static_cast<unsigned>(wParam),
               rightButtonHeld ? 1 : 0);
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

LRESULT View::onMouseClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int64_t now = platformSeams.now();
  const bool assist = KNConfig::getBool(ConfId::kAssist);
  const bool filtered = filterMode(false) != 0;
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (config.linuxMode && !active) {
        if (traceMode) logMessage("[blue] view %lu active (lbd)", static_cast<unsigned long>(index + 1));
        masterFrame.setActiveView(index);
        activateOnly();
        takeFindDialog();
        if (viewsMinimized) {
          // The views minimised together come back; this one without taking the focus.
          viewsMinimized = false;
          for (int i = 0; i < viewCount; ++i) {
            View* other = viewList[i];
            if (other && other->windowHandle())
              ShowWindow(other->windowHandle(), other == this ? SW_SHOWNOACTIVATE : SW_RESTORE);
          }
        }
        repaint(0);
      }
      Spot s = spotOf(*this, lParam, false);
      flyOver.speed = 0;
      stopTimer(kFlyTimer);
      if (chrome.balloon && chrome.balloon->hitTest(s.x, s.y)) {
        recordLeftPress(wParam, lParam, false);
        return 1;
      }
      setAssistText(nullptr);
      recordLeftPress(wParam, lParam, true);

      POINT point{s.x, s.y};
      if (isOnBarButton(s.x, s.y)) {
        resetSelection(0);
        closeHoverBar(0, false);
        return 1;
      }
      if (chrome.switchPanel && chrome.switchPanel->open) {
        if (chrome.switchPanel->closeIfLeft(s.x, s.y, chrome.searchSettingsButton.top,
                                     chrome.searchSettingsButton.bottom))
          repaint(0);
        return 1;
      }
      // The load menu takes its click on button-up.
      if (chrome.loadMenu && chrome.loadMenu->visible) return 1;
      if (chrome.hoverBar && chrome.hoverBar->mode != 0) {
        if (chrome.hoverBar->hitTest(s.x, s.y, true) != 0) return 1;
        closeHoverBar(0, false);
        resetSelection(0);
        refresh(0);
        return 1;
      }
      if (buttonHit(chrome.infoRect, s.x, s.y, true)) return 1;
      if (inScrollbar(point)) {
        switch (scrollbarPart(point)) {
          case 1:
            pageUp(pageRows());
            leftButtonHeld = false;
            press.leftDownHere = 0;
            refresh(0);
            break;
          case 2:
            press.scrollbarDrag = 1;
            dragScroll(s.x, s.y);
            break;
          case 3:
            pageDown(pageRows());
            leftButtonHeld = false;
            press.leftDownHere = 0;
            refresh(0);
            break;
          default:
            // Beside the thumb's column, or no thumb placed: the press is taken, nothing moves.
            break;
        }
        return 1;
      }
      if (onPanelClick(message, point, s.row, s.column, s.visibleRows, s.columns)) return 1;

      const int64_t line = static_cast<int64_t>(state.topline) + s.row;
      if (ctrlHeld) {
        if (onMaskRow(s)) {
          const char* mask = s.row == s.visibleRows - 2 ? state.findQuery.maskText : state.pathMask;
          if (clip.setText(mask, 0) == 0) showClipInfo();
          return 0;
        }
        if (shiftHeld || assist) {
          if (isTitleRow(s.row)) {
            flashCopyLine(currentFileName, -1, 0);
            return 0;
          }
          if (shiftHeld) {
            if (isTextRow(s.row, false) && line < lineCount(0))
              flashCopyLine(lineWithoutPrefix(*this, line), line, 0);
            return 0;
          }
        }
        if (s.row == 0) {
          // The title in the first row is selected like text: the release of Ctrl copies the
          // words of it the press and the drag covered.
          if (showsTitleInFirstRow()) {
            trackSelection(state.topline, s.column, 0, 4);
            return 0;
          }
          const char* row0 = screenRows[0] + 1;
          if (row0[0] && clip.setText(row0, 0) == 0) showClipInfo();
          return 0;
        }
        if (press.ctrlTapTime != 0 && press.ctrlTapPoint.x == mouseX &&
            press.ctrlTapPoint.y == mouseY && viewUnderMouse == this &&
            now - press.ctrlTapTime < kDoubleCtrlMs) {
          press.ctrlTapTime = 0;
          press.ctrlTapPoint = POINT{-1, -1};
          trackSelection(line, s.column, 2, 4);
          setBarCursor(0);
        } else {
          trackSelection(line, s.column, 0, 4);
        }
        return 0;
      }
      if (altHeld) {
        if (filtered) {
          msg("cannot create bookmark in filtered view.", true, false);
          setMessageExpiry(1500);
          return 0;
        }
        if (!isTextRow(s.row, false)) return 1;
        trackSelection(line, s.column, 1, 4);
        stopTimer(kWordDisplayTimer);
        return 0;
      }
      if (shiftHeld) {
        trackSelection(line, s.column, isEditing() ? 6 : 0, 4);
        return 0;
      }
      if (isTextRow(s.row, false)) {
        bool markup = false;
        int followed = followLinkAt(line, s.column, false, &markup, false);
        // A link at the column that cannot be followed (its target lies beyond the texts, a web
        // address in a filtered view) still takes the press.
        if (followed == 0 || (markup && followed != 4)) return 0;
        if (assist && !isEditing()) {
          int anchorY = s.row * lineHeight + textTop - lineHeight / 2;
          if (pickMouseText(false, false) != 0) {
            if (filtered) {
              if (s.row < kScreenRows && chrome.hoverBar) {
                bool empty = screenRows[s.row][1] == 0;
                chrome.hoverBar->open(s.x, anchorY, s.y, false, empty ? 5 : 0);
                repaint(0);
              }
              return 0;
            }
          } else {
            clearReselection();
            if (filtered || s.x > clientWidth - 25) return 0;
            trackSelection(line, s.column, 1, 0);
            // Kept open: the held button drags the word bar along and it stays after the click.
            if (chrome.hoverBar) chrome.hoverBar->open(s.x, anchorY, s.y, true, 0);
            repaint(0);
            return 0;
          }
        }
        if (!filtered && oneClickSearch) {
          int64_t from = selection.startLine >= 0 ? selection.startLine : line;
          trackSelection(from, s.column, 0, 0);
        }
        return 0;
      }
      if (onMaskRow(s)) {
        (void)commitEdit(0);  // the mask takes the focus also when the edit stays
        endTyping(true);
        int maskRow = lineHeight > 0 ? ((s.y - textTop) - 6) / lineHeight - (s.visibleRows - 2) : 0;
        int columnInMask = s.column - kMaskTextColumn;
        if (maskRow <= 0) {
          state.maskFocus = 0;
          int length = static_cast<int>(std::strlen(state.findQuery.maskText));
          int cursor = columnInMask + state.findScroll;
          state.findCursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
          if (s.column >= 3 && s.column <= 5) onCommand(CMD_CLEAR_FIND_MASK, 0, 0);
        } else if (multiTextSeen) {  // the path line shows the mask
          state.maskFocus = 1;
          int length = static_cast<int>(std::strlen(state.pathMask));
          int cursor = columnInMask + state.pathScroll;
          state.pathCursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
          if (s.column >= 3 && s.column <= 5) onCommand(CMD_CLEAR_PATH_MASK, 0, 0);
        }
        recompose(0);
        repaint(0);
      }
      return 0;
    }

    case WM_LBUTTONUP: {
      ctrlHeld = (wParam & MK_CONTROL) != 0;
      shiftHeld = (wParam & MK_SHIFT) != 0;
      Spot s = spotOf(*this, lParam, true);
      const int64_t line = clampLine(static_cast<int64_t>(state.topline) + s.row);
      if (press.scrollbarDrag) {
        press.scrollbarDrag = 0;
        leftButtonHeld = false;
        press.leftDownHere = 0;
        repaint(0);
        return 1;
      }
      if (!leftButtonHeld || !press.leftDownHere) {
        leftButtonHeld = false;
        press.leftDownHere = 0;
        return 1;
      }
      leftButtonHeld = false;
      press.leftDownHere = 0;
      if (chrome.balloon && chrome.balloon->hitTest(s.x, s.y)) {
        if (chrome.balloon->topic[0]) showHelp(chrome.balloon->topic);
        chrome.balloon->clear();
        mouseSurf.reset();
        return 1;
      }
      bool onBarButton = chrome.hoverBar && chrome.hoverBar->mode != 0 &&
                         chrome.hoverBar->hitTest(s.x, s.y, true) != 0;
      bool click = within(press.left, s.x, s.y, kTolerance) && press.leftTime > 0 &&
                   press.leftTopLine >= 0 && std::abs(state.topline - press.leftTopLine) < 2 &&
                   now - press.leftTime < kClickMs;
      bool doubleClick = within(POINT{mouseX, mouseY}, s.x, s.y, kTolerance) &&
                         press.leftUpTime >= 0 && now - press.leftUpTime < kDoubleClickMs &&
                         !onBarButton;
      if (doubleClick) {
        click = false;
        if (traceMode)
          logMessage("ldub x=%d y=%d k=%x r=%d", s.x, s.y, static_cast<unsigned>(wParam),
                     rightButtonHeld ? 1 : 0);
      }
      mouseX = s.x;
      mouseY = s.y;
      viewUnderMouse = this;
      press.leftUpTime = now;
      handCursor = 0;
      if (traceMode)
        logMessage("lbtu x=%d y=%d k=%x r=%d", s.x, s.y, static_cast<unsigned>(wParam),
                   rightButtonHeld ? 1 : 0);
      setBarCursor(0);
      if (bookmarkSession.bookmarkBar.dragging) cancelBarDrag();
      if (bookmarkSession.columnDrag) endColumnResize();

      bool surfed = mouseSurf.state == 1 || mouseSurf.state == 2;
      mouseSurf.reset();
      if (!rightButtonHeld && !click && surfed)
        return DefWindowProcA(window, message, wParam, lParam);

      if (chrome.hoverBar && chrome.hoverBar->mode != 0) {
        if (doubleClick) {
          closeHoverBar(0, false);
        } else if (!click) {
          press.leftTime = -1;
          chrome.hoverBar->keepOpen = 0;
          return 1;
        } else {
          int barCode = chrome.hoverBar->code();
          // The bar closes below unless it is kept or the hit keeps it, so that the release of
          // the press that opened a kept bar leaves it open.
          int hit = chrome.hoverBar->hitTest(s.x, s.y, true);
          if (chrome.hoverBar->keepOpen && (hit == 0 || hit == 300)) {
            chrome.hoverBar->keepOpen = 0;
            return 1;
          }
          if (hit != 0) onHoverBarClick(hit, barCode);
          bool stays = hit == 101 || hit == 102 || hit == 103 || hit == 106 || hit == 107 ||
                       hit == 300;
          if (!stays) closeHoverBar(0, false);
          repaint(0);
          return 1;
        }
      }
      if (doubleClick && isTextRow(s.row, false) && !onBarButton) {
        if (pickMouseText(false, false) == 0) {
          if (isEditing()) {
            reselectSaved();
          } else {
            toggleEdit(0, nullptr, 0);
            clearReselection();
          }
          recompose(0);
          repaint(0);
          return 1;
        }
        if (isEditing()) {
          resetViewLayout(false);
          if (KNConfig::getBool(ConfId::kDoubleClickSave))
            (void)toggleEdit(0, nullptr, 0);  // saves and ends
          return 1;
        }
      }
      if (onButtonClick(s.x, s.y, false) != 0) return 1;
      if (!isEditing() && selection.startLine >= 0 && !ctrlHeld && !shiftHeld && !altHeld) {
        if (selection.endLine >= 0 || selection.startColumn >= 0) {
          applySelection(true, false, 'l', 0);
        } else if (rightButtonHeld) {
          onCommand(CMD_CLONE_VIEW, 0, 0);
          resetSelection(0);
          rightButtonHeld = false;
          return 1;
        }
        resetSelection(0);
      }
      if (filtered && !isEditing() && click && isTextRow(s.row, false)) {
        bool markup = false;
        if (!rightButtonHeld && followLinkAt(line, s.column, false, &markup, false) == 0) return 1;
        if (ctrlHeld || shiftHeld || altHeld) return 1;
        if (static_cast<int64_t>(state.topline) + s.row < lineCount(0) && s.column < s.columns - 2) {
          int opened = openFilteredRow(s.row, s.column, false);
          if (opened == 0 || opened == 5) return 1;
        }
        if (rightButtonHeld) {
          onCommand(CMD_CLONE_VIEW, 0, 0);
          resetSelection(0);
          rightButtonHeld = false;
          return 1;
        }
        click = false;
      }
      if (doubleClick && !isEditing() && onMaskRow(s)) {
        int maskRow = lineHeight > 0 ? ((s.y - textTop) - 6) / lineHeight - (s.visibleRows - 2) : 0;
        int columnInMask = s.column - kMaskTextColumn;
        if (columnInMask < 0) columnInMask = 0;
        const char* mask = maskRow <= 0 ? state.findQuery.maskText : state.pathMask;
        if (columnInMask < static_cast<int>(std::strlen(mask))) {
          press.maskInsertMode = press.maskInsertMode ? 0 : 1;
          if (press.maskInsertMode) {
            logMessage("mode set: insert into mask from clipboard");
            msg("Press INSERT to clear, or SHIFT+INSERT to insert from clipboard.", true, true);
          } else {
            logMessage("mode set: replace whole mask from clipboard");
            msg("Press INSERT to clear, or SHIFT+INSERT to replace from clipboard.", true, true);
          }
          return 1;
        }
      }
      if (doubleClick && !onMaskRow(s)) {
        resetViewLayout(false);
        return 1;
      }
      if (!masterFrame.stacked && selection.startLine < 0 && selection.nonBlanks == 0 &&
          onBorderClick(message, s.x, s.y, s.row, s.column, s.columns) == 1)
        return 1;
      if (click && !ctrlHeld && !shiftHeld && !altHeld && isTextRow(s.row, false) && !filtered &&
          !isEditing() && KNConfig::getBool(ConfId::kOneClickEdit) && !onBarButton &&
          !(showsBookmarkList() && bookmarkBarHit(s.x, s.y, false, 0, &s.row)) &&
          isMouseOnText(2)) {
        toggleEdit(0, nullptr, 0);
        clearReselection();
        recompose(0);
        repaint(0);
        return 1;
      }
      if (s.row == headerRowCount() + 1 && KNConfig::getBool(ConfId::kUseContext) &&
          contextLine >= 0 && !filtered && !ctrlHeld && !shiftHeld && !altHeld &&
          !(showsBookmarkList() && s.x >= bookmarkSession.bookmarkListRect.left &&
            s.x < bookmarkSession.bookmarkListRect.right)) {
        undoSet(this, "goto context");
        state.topline = static_cast<int32_t>(clampLine(contextLine - headerRowCount() - 3));
        closeHoverBar(0, false);
        refresh(0);
        return 1;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }

    case WM_RBUTTONDOWN: {
      rightButtonHeld = true;
      ctrlHeld = (wParam & MK_CONTROL) != 0;
      shiftHeld = (wParam & MK_SHIFT) != 0;
      Spot s = spotOf(*this, lParam, false);
      press.right = POINT{s.x, s.y};
      const int64_t line = static_cast<int64_t>(state.topline) + s.row;
      if (chrome.hoverBar && chrome.hoverBar->mode != 0) {
        closeHoverBar(0, false);
        resetSelection(0);
        refresh(0);
      }
      if (onPanelClick(message, POINT{s.x, s.y}, s.row, s.column, s.visibleRows, s.columns))
        return 1;
      if (ctrlHeld && shiftHeld) {
        const char* copied = nullptr;
        if (isTitleRow(s.row)) {
          copied = currentFileName;
          flashCopyLine(copied, -1, 2);
        } else if (isTextRow(s.row, false) && line < lineCount(0)) {
          copied = lineWithoutPrefix(*this, line);
          flashCopyLine(copied, line, 2);
        }
        if (copied && copied[0]) sendToView(copied, 'y', 0);
        return 0;
      }
      if (ctrlHeld) {
        if (isTitleRow(s.row)) {
          flashCopyLine(currentFileName, -1, 0);
          return 0;
        }
        if (onMaskRow(s)) return 0;
        bool anyEditor = false;
        for (int i = 0; i < viewCount; ++i)
          if (viewList[i] && viewList[i]->isEditing()) anyEditor = true;
        int mode = anyEditor ? 5 : 1;
        if (mode == 1 && filtered) {
          msg("cannot create bookmark in filtered view.", true, false);
          return 0;
        }
        if (!isTextRow(s.row, false)) return 1;
        trackSelection(line, s.column, mode, 4);
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (shiftHeld) {
        trackSelection(line, s.column, 1, 4);
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (altHeld) {
        if (isTitleRow(s.row))
          flashCopyLine(currentFileName, -1, 0);
        else if (isTextRow(s.row, false))
          toggleWordHighlight(s.row, s.column, false);
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (isTextRow(s.row, true)) {
        bool link = false;
        if (isMouseOnText(1)) {
          bool markup = false;
          int followed = followLinkAt(line, s.column, true, &markup, false);
          if (followed == 0) return 0;
          link = followed == 4 ? false : markup;
        }
        POINT point{s.x, s.y};
        if (assist) {
          if (!link && pickMouseText(false, false) == 0) {
            clearReselection();
            if (!filtered && !inScrollbar(point)) {
              int64_t from = selection.startLine >= 0 ? selection.startLine : line;
              trackSelection(from, s.column, 1, 0);
            }
          } else if (chrome.hoverBar) {
            bool empty = s.row < kScreenRows && screenRows[s.row][1] == 0;
            chrome.hoverBar->open(s.x, s.row * lineHeight + textTop - lineHeight / 2, s.y, false,
                           filtered && empty ? 5 : 0);
            repaint(0);
          }
        } else if (!filtered && !inScrollbar(point)) {
          trackSelection(line, s.column, 1, 0);
        }
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }

    case WM_RBUTTONUP: {
      if (!rightButtonHeld) return 1;
      rightButtonHeld = false;
      Spot s = spotOf(*this, lParam, false);
      bool noModifier = !ctrlHeld && !shiftHeld && !altHeld;
      int headers = headerRowCount();
      if (noModifier && contextRowShown && s.row == headers + 1 && contextLine >= 0 &&
          within(press.right, s.x, s.y, 10)) {
        View* right = rview(this);
        if (!right) right = sendToView("", 'r', 0);
        if (right) {
          right->closeFilter(true);
          right->gotoLine(contextLine - 3 - headers);
        }
        resetSelection(0);
        refresh(0);
        return 1;
      }
      bool doubleRight = within(POINT{mouseX, mouseY}, s.x, s.y, kTolerance) &&
                         press.rightUpTime >= 0 && now - press.rightUpTime < kDoubleClickMs;
      if (doubleRight && traceMode) logMessage("rdub x=%d y=%d", s.x, s.y);
      mouseX = s.x;
      mouseY = s.y;
      viewUnderMouse = this;
      press.rightUpTime = now;
      handCursor = 0;
      if (chrome.hoverBar && chrome.hoverBar->mode != 0) {
        if (!doubleRight) return 1;
        closeHoverBar(0, false);
        refresh(0);
        if (selection.startLine < 0) sendToView("", 'r', 0);
        return 1;
      }
      if (bookmarkSession.bookmarkBar.dragToView) {
        (void)dragTargetView(bookmarkSession.bookmarkBar.dragStartX, s.x);
        View* target = viewByNumber(bookmarkDragViewIndex + 1);
        if (bookmarkDragViewIndex >= 0 && target && bookmarkSession.bookmarkBar.draggedEntry >= 0) {
          target->activate(false);
          (void)target->applyState(bookmarkSession.bookmarkBar.draggedEntry, shiftHeld, true);
        }
        bookmarkSession.bookmarkBar.dragToView = 0;
        bookmarkSession.bookmarkBar.draggedEntry = -1;
        bookmarkDragViewIndex = -1;
        refreshAllViews(false);
        return 1;
      }
      if (onButtonClick(s.x, s.y, true) != 0) return 1;
      if (!inScrollbar(POINT{s.x, s.y}) && noModifier) {
        if (selection.startLine >= 0) {
          if (!assist && !KNConfig::getBool(ConfId::kNoAssistUserBlank)) {
            if (traceMode) logMessage("ignoring rbutton");
            resetSelection(0);
            return 1;
          }
          if (selection.endLine >= 0 ||
              (selection.startColumn >= 0 && selection.endColumn != selection.startColumn))
            applySelection(true, false, 'r', 0);
          else
            sendToView("", 'r', 0);
          resetSelection(0);
          return 1;
        }
        if (isHalfWide(false) && showsBookmarkList() && bookmarkBarHit(s.x, s.y, true, 0, nullptr))
          return 1;
        bool markup = false;
        int64_t line = static_cast<int64_t>(state.topline) + s.row;
        if (followLinkAt(line, s.column, true, &markup, false) == 0) return 1;
        if (filtered && !onMaskRow(s)) {
          openFilteredRowIn(s.row, s.column, ' ', false);
          return 1;
        }
      }
      return onBorderClick(message, s.x, s.y, s.row, s.column, s.columns) == 1 ? 1 : 0;
    }

    case WM_MBUTTONDOWN: {
      middleButtonHeld = true;
      Spot s = spotOf(*this, lParam, false);
      press.middle = POINT{s.x, s.y};
      if (chrome.hoverBar && chrome.hoverBar->mode != 0) {
        closeHoverBar(0, false);
        resetSelection(0);
        refresh(0);
      }
      if (showsBookmarkList() && bookmarkBarHit(s.x, s.y, false, 2, nullptr)) return 1;
      const int64_t line = static_cast<int64_t>(state.topline) + s.row;
      if (shiftHeld || (!filtered && isTextRow(s.row, true))) trackSelection(line, s.column, 1, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    }

    case WM_MBUTTONUP: {
      if (!middleButtonHeld) return 1;
      middleButtonHeld = false;
      Spot s = spotOf(*this, lParam, false);
      int headers = headerRowCount();
      if (!ctrlHeld && !shiftHeld && !altHeld && contextRowShown && s.row == headers + 1 &&
          contextLine >= 0 && within(press.middle, s.x, s.y, 10)) {
        if (View* left = lview(this)) {
          left->closeFilter(true);
          left->gotoLine(contextLine - headers - 3);
        }
        resetSelection(0);
        refresh(0);
        return 1;
      }
      if (selection.startLine < 0) {
        if (filtered && !onMaskRow(s)) {
          openFilteredRowIn(s.row, s.column, 'm', false);
          return 1;
        }
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (selection.endLine >= 0 ||
          (selection.startColumn >= 0 && selection.endColumn != selection.startColumn))
        applySelection(true, false, 'm', 0);
      else
        sendToView("", 'm', 0);
      resetSelection(0);
      return 1;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT View::onMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  const int32_t x = GET_X_LPARAM(lParam);
  const int32_t y = GET_Y_LPARAM(lParam);
  reshowBookmarksAtMouse(POINT{x, y});
  const bool leftDrag = (wParam & MK_LBUTTON) && leftButtonHeld;
  const bool rightDrag = (wParam & MK_RBUTTON) && rightButtonHeld;
  previousMouseX = mouseX;
  previousMouseY = mouseY;
  mouseX = x;
  mouseY = y;
  viewUnderMouse = this;
  int row = 0, column = 0;
  pixelToTextPos(x - textLeft, y - textTop, &row, &column);
  // The text line under the pointer (Ctrl+G reads it), also over the blank part of a row.
  {
    int64_t line = state.topline + static_cast<int64_t>(row);
    mouseLine = x >= textLeft && y >= textTop && isTextRow(row, false) && line < lineCount(2) ? line : -1;
  }
  int level = 1;
  // Off the end-of-file button its alternation starts over: the next click goes to an end again.
  if (chrome.fileEndMarked && !buttonHit(chrome.fileEndButton, x, y, true))
    chrome.fileEndMarked = 0;
  if (chrome.hoverBar && chrome.hoverBar->mode != 0) chrome.hoverBar->onMouseMove(x, y);
  if (press.editorMove) {
    press.editorMove = 0;
    (void)pickHoverHelp(x, y);
    return 1;
  }
  if (bookmarkSession.bookmarkBar.dragToView) {
    if (dragTargetView(bookmarkSession.bookmarkBar.dragStartX, x)) refreshAllViews(false);
    return 1;
  }
  // The load menu and the switch panel close when the pointer leaves them.
  if (closeChromeOverlaysIfLeft(this, x, y)) return 1;

  if (selection.startLine >= 0 && (leftButtonHeld || rightButtonHeld || middleButtonHeld)) {
    bool surfInstead = leftButtonHeld && !rightButtonHeld && !middleButtonHeld &&
                       std::abs(x - press.left.x) <= kTolerance &&
                       std::abs(y - press.left.y) > kTolerance + 1;
    if (!surfInstead &&
        !(chrome.hoverBar && chrome.hoverBar->mode != 0 && !chrome.hoverBar->keepOpen)) {
      trackSelection(selection.startLine, column, selection.mode, 4);
      if (selection.nonBlanks > 0) return 1;
    }
  }

  if (leftDrag) {
    if (bookmarkSession.bookmarkBar.dragging) {
      dragOverBar(x, y);
    } else if (bookmarkSession.columnDrag) {
      trackColumnResize(POINT{x, y});
    } else if (altHeld && backgroundImage.enabled) {
      int32_t before = backgroundImage.paleness;
      if (y < previousMouseY && backgroundImage.paleness < 30) ++backgroundImage.paleness;
      if (y > previousMouseY && backgroundImage.paleness > 1) --backgroundImage.paleness;
      if (backgroundImage.paleness != before) {
        palenessChanged = 1;
        paleBackground();
        repaint(0);
      }
    } else if (!ctrlHeld && !altHeld) {
      if (!isTextRow(row, false)) return 1;
      if (masterFrame.stacked && !active) return 1;
      View* first = masterFrame.firstActiveView();
      if (!first) first = this;
      if (first->press.scrollbarDrag) {
        first->dragScroll(x, y);
        return 1;
      }
      if (!active) return 1;
      resetSelection(0);
      int surfed = mouseSurf.onMouseMove(x, y, previousMouseX, previousMouseY);
      if (surfed >= 2) {
        if (lineMatchOn || shiftHeld)
          refreshAllViews(false);
        else
          refresh(0);
      } else if (surfed == 1) {
        repaint(0);
      }
      if (surfed != 0) return 1;
    }
    return DefWindowProcA(window, WM_MOUSEMOVE, wParam, lParam);
  }

  if (!rightDrag) {
    // The button bar appears and goes as the pointer nears it: away from the last button the
    // last paint placed (or with none placed) the view is painted anew, also while a fly step
    // holds back the paint below.
    bool repainted = false;
    {
      const ButtonRect* last = nullptr;
      for (int i = 0; i < 50; ++i)
        if (chrome.controlButtons[i].left >= 0) last = &chrome.controlButtons[i];
      if (!last || y < last->top - 85 || x < last->left - 55) {
        repaint(0);
        repainted = true;
      }
    }
    if (pickHoverHelp(x, y)) return 1;
    int hovered = -1;
    if (showsBookmarkList()) {
      int entry = -1;
      if (bookmarkBarHit(x, y, false, 0, &entry)) hovered = entry;
    } else {
      bookmarkDragViewIndex = -1;
    }
    if ((hovered >= 0) != (bookmarkSession.hoveredItem >= 0)) {
      if (hovered < 0 && searchTimerArmed) {
        int delay = mouseBookDelay();
        if (delay < 0) {
          stopTimer(kSearchTimerId);
          searchTimerArmed = 0;
          searchDelayOverride = 0;
          msg("bookmarks left, no search.", true, false);
        } else if (delay > 0) {
          startSearch(1);
        }
      }
      level = 2;
    }
    bookmarkSession.hoveredItem = hovered;
    if (KNConfig::getBool(ConfId::kTextOverBook)) {
      if (hovered >= 0) {
        if (bookmarkSession.bookmarkTextMode != 1) level = 2;
        bookmarkSession.bookmarkTextMode = 1;
      } else if (bookmarkSession.bookmarkTextMode == 1) {
        if (x < bookmarkSession.bookmarkListRect.left ||
            x > bookmarkSession.bookmarkListRect.right) {
          bookmarkSession.bookmarkTextMode = 2;
        } else {
          bookmarkSession.bookmarkTextMode = 0;
          level = 2;
        }
      }
    }
    // The file under the pointer: the window title follows it, and position highlighting its
    // line.
    int moved = trackTextUnderMouse(x, y, nullptr);
    if ((positionHighlight && (moved & 1)) || (moved & 2)) level = 2;
    if (config.wordShowDelay > 0) {
      copyString(previousAltOverWord, altOverWord, sizeof previousAltOverWord);
      if (altHeld && !shiftHeld && selection.startLine < 0) {
        if (pickMouseText(false, false) == 0) {
          copyString(altOverWord, reselection.text, sizeof altOverWord);
          clearReselection();
        } else {
          altOverWord[0] = 0;
        }
      } else {
        altOverWord[0] = 0;
        wordDisplayActive = false;
      }
      if (std::strcmp(altOverWord, previousAltOverWord) != 0) {
        wordDisplayActive = false;
        armTimer(kWordDisplayTimer, config.wordShowDelay);
      }
    }
    if (level > 0 && !flyPending()) {
      if (level == 2) recompose(0);
      if (level == 2 || !repainted) repaint(0);
    }
  }
  return DefWindowProcA(window, WM_MOUSEMOVE, wParam, lParam);
}
