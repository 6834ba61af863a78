// editor/EditorInput.cpp - the editor's keys, characters, mouse messages and menu commands, and
// the rule that keeps the cursor on screen.
#include <windowsx.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "editor/EditBuffer.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "resources/CommandIds.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

constexpr UINT_PTR kReselectionTimer = 9;  // ends the display of a kept selection


constexpr int kNextHitFlag = 100;
constexpr int64_t kRepeatEditBlockMs = 2000;  // Ctrl+R in the view says "no more hits" so long
constexpr int kContinueSearchFlag = 101;

bool isWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 128 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
         c == '_';
}

bool freeCursor() { return KNConfig::getBool(ConfId::kFreeCursor); }

}  // namespace

int efc(View* view, bool largerMargins) {
  TextEditor* e = view ? view->editSession.active() : nullptr;
  if (!e) return 0;
  const int64_t y = e->cursorLine();
  const int32_t rows = view->rows > 0 ? view->rows : 1;
  int32_t topMargin = largerMargins ? rows / 5 : 4;
  int32_t target = largerMargins ? rows / 2 : 4;
  if (topMargin < 4) topMargin = 4;
  if (target < 4) target = 4;
  int64_t top = view->state.topline;
  if (engine.traceMode) logMessage("efc.1: top=%ld yabs=%ld", static_cast<long>(top), static_cast<long>(y));
  if (y < top + topMargin) {
    top = y - target;
    if (top < 0) top = 0;
  } else if (topMargin + 1 >= top + rows - y) {
    top = y - rows + 1 + target;
    int64_t last = view->lineCount(4) - 1;
    if (top > last) top = last;
    if (top < 0) top = 0;
  }
  view->state.topline = static_cast<int32_t>(top);
  view->followColumn(e->cursorScreenColumn(true), y);
  if (engine.traceMode) logMessage("efc.2: top=%ld yabs=%ld", static_cast<long>(top), static_cast<long>(y));
  return 0;
}

void TextEditor::finishKey(int follow, int redraw) {
  if (follow >= 1) efc(view, follow >= 2);
  if (redraw >= 2) {
    touch();
    view->recompose(0);
  }
  if (redraw >= 1) view->repaint(0);
}

namespace {

// Moves the cursor of the editor one row up or down (or a page), keeping the aimed column.
void moveRows(TextEditor& e, int32_t step) {
  const bool free = freeCursor();
  const int32_t len = e.rowLength(e.row);
  int32_t screen = e.columnOfIndexRel(e.row, e.column);
  if (free) {
    int32_t inside = e.wanted < len ? e.wanted : len;
    screen = e.columnOfIndexRel(e.row, inside) + (e.wanted > len ? e.wanted - len : 0);
  }
  int32_t target = e.clampRow(e.row + step, true);
  if (target == e.row) return;
  e.row = target;
  int32_t steps = 0;
  e.column = e.indexOfColumnRel(target, screen, &steps);
  e.wanted = free && steps > e.column ? steps : e.column;
}

// Extends the view's selection to the cursor (flags as the view's tracking takes them: 1 an
// end-exclusive start, 2 no redraw). A selection the view made of its own starts anew.
void trackShiftSelection(TextEditor& e, int flags) {
  View& v = *e.view;
  if (v.selection.startLine != -1 && !v.selection.editor) v.selection = View::Selection{};
  v.trackSelection(e.cursorLine(), e.column, 0, flags);
}

// The editor's selection within one line as a new text the caller frees, or none.
char* selectedPiece(TextEditor& e) {
  View::Selection& s = e.view->selection;
  if (s.startLine == -1 || s.endLine != -1 || s.startColumn < 0 || s.endColumn < 0) return nullptr;
  const int32_t r = static_cast<int32_t>(s.startLine - e.firstLine());
  if (r < 2 || r > e.lineCount() - 2) return nullptr;
  int32_t from = e.rowOffset(r) + s.startColumn;
  int32_t to = e.rowOffset(r) + s.endColumn + (s.endExclusive ? 0 : 1);
  if (to > e.editBuffer->length) to = e.editBuffer->length;
  if (to <= from) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(to - from) + 1));
  if (!text) return nullptr;
  std::memcpy(text, e.editBuffer->text + from, static_cast<size_t>(to - from));
  text[to - from] = 0;
  return text;
}

// Copies the editor's selection to the clipboard; the selection stays. Several lines are
// copied as the view copies them (each line with CR LF behind it, the last one only when it
// was cut; with flag 0x20 joined into paragraphs). A part of one line goes as its bytes: the
// view's copy of a line shows its TABs as blanks and keeps at most 500 characters, which would
// change or shorten the text a cut takes away. True when a text went to the clipboard.
bool copySelection(TextEditor& e, char letter = 'e', int flags = 0) {
  if (!e.hasSelection()) return false;
  if (e.view->selection.endLine != -1)
    return e.view->applySelection(false, false, letter, flags) == 0 && clip.lastCopyLength() > 0;
  char* text = selectedPiece(e);
  if (!text) return false;
  bool copied = clip.setText(text, 0) == 0;
  std::free(text);
  if (copied) e.view->showClipInfo();
  return copied;
}

void selectRows(TextEditor& e, int32_t fromRow, int32_t fromColumn, int32_t toRow, int32_t toColumn) {
  View::Selection& s = e.view->selection;
  s = View::Selection{};
  s.editor = 1;
  s.startLine = e.firstLine() + fromRow;
  s.endLine = toRow == fromRow ? -1 : e.firstLine() + toRow;
  s.startColumn = fromColumn;
  s.endColumn = toColumn;
  s.endExclusive = 1;
}

}  // namespace

namespace {

// What a message step leaves to the dispatcher: the window's default handling, or a result
// and the finish of the key as finishKey takes it.
struct StepResult {
  bool passOn = false;  // the message goes on to DefWindowProcA
  LRESULT result = 0;
  int follow = -1;      // finishKey's follow; -1 when finishKey is not called
  int redraw = 0;       // finishKey's redraw
};

// The message goes on to the default window procedure.
StepResult passOn() { return StepResult{true, 0, -1, 0}; }

// The message is handled with this result; the key needs no finish.
StepResult done(LRESULT result) { return StepResult{false, result, -1, 0}; }

// The message is handled (result 0) and the key is finished as finishKey takes it.
StepResult finished(int follow, int redraw) { return StepResult{false, 0, follow, redraw}; }

// The key's bit in the view's held cursor keys; 0 for other keys.
int cursorKeyBit(int key) {
  return key == VK_LEFT ? 1 : key == VK_RIGHT ? 2 : (key == VK_UP || key == VK_PRIOR) ? 3
         : (key == VK_DOWN || key == VK_NEXT) ? 4 : key == VK_HOME ? 5 : key == VK_END ? 6 : 0;
}

// LEFT: one character back, with CTRL to the start of a word; from a row's start to the end
// of the row above.
void cursorLeft(TextEditor& e, bool ctrl) {
  do {
    if (e.wanted > e.column) {
      e.wanted = ctrl ? e.column : e.wanted - 1;
      if (!ctrl) break;
    }
    if (e.column > 0) {
      --e.column;
    } else if (e.row > 2) {
      --e.row;
      e.column = e.rowLength(e.row);
      e.wanted = e.column;
      break;
    } else {
      break;
    }
    e.wanted = e.column;
    if (!ctrl) break;
    const char* t = e.editBuffer->text + e.rowOffset(e.row);
    if (e.column == 0 || (isWordChar(t[e.column]) && !isWordChar(t[e.column - 1]))) break;
  } while (true);
}

// RIGHT: one character on, with CTRL to the next word start; past a row's end to the next
// row, or with a free cursor beyond the end.
void cursorRight(TextEditor& e, bool ctrl) {
  int32_t len = e.rowLength(e.row);
  if (e.column >= len) {
    if (ctrl || !freeCursor() || e.hasSelection()) {
      if (e.row < e.lineCount() - 2) {
        ++e.row;
        e.column = e.wanted = 0;
      }
    } else {
      ++e.wanted;
    }
    return;
  }
  ++e.column;
  e.wanted = e.column;
  if (ctrl) {
    const char* t = e.editBuffer->text + e.rowOffset(e.row);
    while (e.column < len && !(isWordChar(t[e.column]) && !isWordChar(t[e.column - 1]))) ++e.column;
    e.wanted = e.column;
  }
}

// A cursor key moves the cursor; with SHIFT the selection follows it.
StepResult onCursorKey(TextEditor& e, int key, bool ctrl, bool shift) {
  View& v = *e.view;
  v.keyHeld(cursorKeyBit(key));
  if (shift && key != VK_LEFT) trackShiftSelection(e, 3);
  else if (!shift) v.resetSelection(0);
  switch (key) {
    case VK_LEFT: cursorLeft(e, ctrl); break;
    case VK_RIGHT: cursorRight(e, ctrl); break;
    case VK_UP: moveRows(e, -1); break;
    case VK_DOWN: moveRows(e, 1); break;
    case VK_PRIOR: moveRows(e, -v.rows); break;
    case VK_NEXT: moveRows(e, v.rows); break;
    case VK_HOME:
      if (ctrl) e.row = 2;
      e.column = e.wanted = 0;
      break;
    case VK_END:
      if (ctrl) e.row = e.clampRow(e.lineCount() - 2, true);
      e.column = e.wanted = e.rowLength(e.row);
      break;
  }
  // LEFT tracks only behind its move, from an inclusive start: the character it passed.
  if (shift) trackShiftSelection(e, key == VK_LEFT ? 2 : 3);
  return finished(1, 2);
}

// F3 (CTRL+F3 backwards) finds the next hit of the find mask; past the last hit the search
// goes on in the view.
StepResult onFindKey(TextEditor& e, bool ctrl, int* flags) {
  View& v = *e.view;
  if (v.state.findQuery.maskText[0]) {
    logMessage("[blue] %s %s ...", ctrl ? "prev" : "next", v.state.findQuery.maskText);
    bool found = e.nextFindHit(ctrl, 1);
    if (!found && !ctrl) {
      v.resetSelection(0);
      if (v.nextHitText(nullptr, e.textIndexOfLine(e.cursorLine()))) {
        *flags = kContinueSearchFlag;
        return done(0);
      }
    }
  }
  return finished(2, 2);
}

// The editing keys: TAB, INSERT, DELETE, BACKSPACE, RETURN and F3; others go on.
StepResult onEditKey(TextEditor& e, int key, bool ctrl, bool shift, int* flags) {
  View& v = *e.view;
  switch (key) {
    case VK_TAB:
      if (v.selection.startLine != -1 && v.selection.endLine != -1)
        e.indentBlock(shift);
      else
        e.typeChar('\t');
      break;
    case VK_INSERT:
      if (ctrl) (void)copySelection(e);
      else if (shift) e.pasteClip(false);
      else e.overwrite = !e.overwrite;
      break;
    case VK_DELETE:
      if (ctrl && shift) {
        e.onCommand(CMD_DELETE_TO_LINE_END);
      } else if (e.hasSelection()) {
        if (ctrl) e.onCommand(CMD_MOVE_TO_NEARBY_EDITOR);
        else if (shift) e.onCommand(CMD_CUT);
        else e.dblock(1);
      } else {
        e.dchar('d');
      }
      break;
    case VK_BACK:
      if (e.hasSelection()) e.dblock(1);
      else e.dchar('b');
      break;
    case VK_RETURN:
      e.typeChar('\n');
      break;
    case VK_F3: return onFindKey(e, ctrl, flags);
    default:
      return passOn();
  }
  return finished(1, 2);
}

// A key press: the cursor keys, then the editing keys.
StepResult onKeyDown(TextEditor& e, int key, bool ctrl, bool shift, int* flags) {
  const bool cursorKey = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
                         key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END;
  if (cursorKey) return onCursorKey(e, key, ctrl, shift);
  return onEditKey(e, key, ctrl, shift, flags);
}

// A control character typed with CTRL; done when the key is finished elsewhere.
bool onControlChar(TextEditor& e, char c, WPARAM code, bool shift, int* flags) {
  View& v = *e.view;
  switch (code) {
    case 4: e.onCommand(CMD_DELETE_LINE); break;   // Ctrl+D
    case 1: e.onCommand(CMD_SELECT_ALL); break;    // Ctrl+A
    case 3:                                        // Ctrl+C
      if (shift) e.onCommand(CMD_DUPLICATE_LINE);
      else (void)copySelection(e);
      break;
    case 22: e.pasteClip(shift); break;            // Ctrl+V
    case 23:                                       // Ctrl+W
      // The lines are copied as paragraphs (a line joins the next one unless it ends one)
      // and, without Shift, pasted back over the selection re-wrapped to the view width.
      if (v.selection.startLine == -1 || v.selection.endLine == -1) {
        e.status("select multi line text first.");
      } else if (copySelection(e, 'W', 0x24)) {
        v.selection.mode = 'W';
        if (!shift) e.pasteClip(true);
      }
      break;
    case 18: {                                     // Ctrl+R
      // A press of Ctrl+R that reaches the view itself within this time (no editor left
      // after the search went on) says there are no more hits.
      v.editSession.holdBackRepeatEdit(getTickMs() + kRepeatEditBlockMs);
      int rc = e.repeatEdit(false, shift, false);  // only Alt+R adapts the case
      if (rc == TextEditor::kNextHitText) {
        *flags = kNextHitFlag;
        return true;
      }
      break;
    }
    case 26: e.undo(); break;                      // Ctrl+Z
    default: e.typeChar(c); break;
  }
  return false;
}

// A typed character.
StepResult onChar(TextEditor& e, WPARAM code, bool ctrl, bool shift, int* flags) {
  View& v = *e.view;
  char c = static_cast<char>(code);
  if (config.linuxMode && v.heldKeys) {
    // Under WINE a held cursor key can leave its key-up unseen; characters that follow
    // it at once are its repeats and are dropped.
    int64_t since = getTickMs() - v.heldKeysChanged;
    if (since < 1000) return done(1);
    v.heldKeys = 0;
    logMessage("cursor key state reset.2 (%ld)", static_cast<long>(since));
  }
  if (ctrl && code < 32) {
    if (onControlChar(e, c, code, shift, flags)) return done(0);
  } else if (ctrl && c == ' ') {
    e.ichar(' ', 0);
  } else {
    if (c == '\r') c = '\n';
    e.typeChar(c);
  }
  return finished(1, 2);
}

// The first click with a modifier keeps the current selection: CTRL saves it, and it stays
// shown for "wordshowtime".
void keepSelectionForModifierClick(TextEditor& e, bool ctrl) {
  View& v = *e.view;
  if (ctrl) v.saveSelection();
  if (config.wordShowTime > 0 && v.selection.startLine >= 0) {
    // The record is painted by screen columns; the editor's selection counts characters.
    const View::Selection& s = v.selection;
    int32_t from = s.startColumn, to = s.endColumn;
    if (s.editor && from >= 0 && to >= 0) {
      const int64_t endLine = s.endLine == -1 ? s.startLine : s.endLine;
      to = e.columnOfIndex(endLine, s.endExclusive ? to : to + 1) - 1;
      from = e.columnOfIndex(s.startLine, from);
    }
    v.reselection.line = s.startLine;
    v.reselection.startColumn = from;
    v.reselection.endColumn = to;
    v.armTimer(kReselectionTimer, config.wordShowTime);
  }
  v.resetSelection(0);
  v.modifierClick = 1;
}

// A left click on a text row places the cursor; with a modifier the view's selection
// handling takes it.
StepResult onLeftButtonDown(TextEditor& e, LPARAM lParam, bool ctrl, bool shift, int* flags) {
  View& v = *e.view;
  const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const int32_t lineHeight = v.lineHeight > 0 ? v.lineHeight : 16;
  const int32_t charWidth = v.charWidth > 0 ? v.charWidth : 8;
  int screenRow = (y - v.textTop) / lineHeight;
  if (!v.isTextRow(screenRow, false)) return done(0);
  const int64_t line = v.state.topline + screenRow;
  const int32_t screenColumn = (x - v.textLeft) / charWidth;
  if (engine.traceMode)
    logMessage("elbtn: rrow=%lu arow=%lu col=%lu", static_cast<unsigned long>(screenRow),
               static_cast<unsigned long>(line), static_cast<unsigned long>(screenColumn));
  if (ctrl || shift || inputState.altHeld) {
    // The view's own selection handling takes the click. The first such click keeps the
    // current selection.
    if (!v.modifierClick) keepSelectionForModifierClick(e, ctrl);
    return done(0);
  }
  e.placeCursor(line, screenColumn, true, false);
  v.resetSelection(0);
  *flags = 2;
  return finished(0, 2);
}

// A move with the left button held extends the selection to the pointer, unless the pointer
// is well behind the end of the selection's own line.
StepResult onMouseMove(TextEditor& e, LPARAM lParam, int* flags) {
  View& v = *e.view;
  if (!inputState.leftButtonHeld) {
    *flags = 1;
    return done(0);
  }
  const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const int32_t lineHeight = v.lineHeight > 0 ? v.lineHeight : 16;
  const int32_t charWidth = v.charWidth > 0 ? v.charWidth : 8;
  const int64_t line = v.state.topline + (y - v.textTop) / lineHeight;
  const int32_t r = e.clampRow(static_cast<int32_t>(line - e.firstLine()), true);
  const int32_t len = e.rowLength(r);
  int32_t c =
      e.indexOfColumnRel(r, (x - v.textLeft) / charWidth + v.state.horizontalOffset, nullptr);
  if (c > len) c = len;
  const int32_t screenCol = (x - v.textLeft) / charWidth + v.state.horizontalOffset;
  const bool nearText = screenCol < e.columnOfIndexRel(r, len) + 3;
  const bool otherLine = v.selection.startLine == -1 || e.firstLine() + r != v.selection.startLine;
  if (nearText || otherLine) {
    if (engine.traceMode)
      logMessage("[blue] edit.move use %ld %ld", static_cast<long>(r), static_cast<long>(c));
    trackShiftSelection(e, 3);
    e.row = r;
    e.column = e.wanted = c;
    trackShiftSelection(e, 3);
    return finished(0, 2);
  }
  if (engine.traceMode)
    logMessage("[blue] edit.move1 ignore %ld %ld", static_cast<long>(r), static_cast<long>(c));
  *flags = 1;
  return done(0);
}

// The editor's handling of one message.
StepResult onEditorMessage(TextEditor& e, UINT message, WPARAM wParam, LPARAM lParam, bool ctrl,
                           bool shift, int* flags) {
  View& v = *e.view;
  switch (message) {
    case WM_KEYDOWN: return onKeyDown(e, static_cast<int>(wParam), ctrl, shift, flags);
    case WM_KEYUP: {
      int bit = cursorKeyBit(static_cast<int>(wParam));
      if (bit) v.keyReleased(bit);
      return passOn();
    }
    case WM_SYSKEYDOWN:
      if (wParam == 'R') {
        e.repeatEdit(false, !shift ? false : true, true);
        return finished(2, 2);
      }
      return passOn();
    case WM_CHAR: return onChar(e, wParam, ctrl, shift, flags);
    case WM_LBUTTONDOWN: return onLeftButtonDown(e, lParam, ctrl, shift, flags);
    case WM_LBUTTONUP: {
      View::Selection& s = v.selection;
      if (s.startLine != -1 && s.endLine == -1 && s.startColumn == s.endColumn) v.resetSelection(0);
      return done(0);
    }
    case WM_MOUSEMOVE: return onMouseMove(e, lParam, flags);
    default:
      return passOn();
  }
}

}  // namespace

LRESULT TextEditor::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* flags) {
  int dummy = 0;
  if (!flags) flags = &dummy;
  *flags = 0;
  if (!editBuffer || !view) return DefWindowProcA(window, message, wParam, lParam);
  const bool ctrl = inputState.ctrlHeld || platformSeams.keyDown(VK_CONTROL);
  const bool shift = inputState.shiftHeld || platformSeams.keyDown(VK_SHIFT);
  StepResult step = onEditorMessage(*this, message, wParam, lParam, ctrl, shift, flags);
  if (step.passOn) return DefWindowProcA(window, message, wParam, lParam);
  if (step.follow >= 0) finishKey(step.follow, step.redraw);
  return step.result;
}

bool TextEditor::onCommand(int commandId) {
  if (!editBuffer || !view) return false;
  View& v = *view;
  bool handled = true;
  int follow = 1, redraw = 2;
  switch (commandId) {
    case CMD_FIND_NEXT: nextFindHit(false, 1); follow = 2; break;
    case CMD_FIND_PREVIOUS: nextFindHit(true, 1); follow = 2; break;
    case CMD_REPEAT_EDIT_TWO_STEPS: repeatEdit(false, false, false); break;
    case CMD_REPEAT_EDIT_ONE_STEP: repeatEdit(false, true, false); break;
    case CMD_UNDO: undo(); break;
    case CMD_CUT:
      // Cut: the selection goes only once the clipboard holds it.
      if (copySelection(*this)) dblock(1);
      break;
    case CMD_COPY: (void)copySelection(*this); break;
    case CMD_PASTE: pasteClip(false); break;
    case CMD_EDIT_RESERVED_1: case CMD_EDIT_RESERVED_2: case CMD_EDIT_RESERVED_3: break;
    case CMD_INDENT_RIGHT:
    case CMD_INDENT_LEFT:
      if (v.selection.startLine != -1 && v.selection.endLine != -1)
        indentBlock(commandId == CMD_INDENT_LEFT);
      break;
    case CMD_DUPLICATE_LINE: {
      handled = false;
      const int32_t keptColumn = column;
      std::string copy(editBuffer->text + rowOffset(row), static_cast<size_t>(rowLength(row)));
      copy += '\n';
      clip.setText(copy.c_str(), 0);
      v.resetSelection(0);
      column = 0;
      pasteText(copy.c_str(), false);
      column = wanted = keptColumn;
      break;
    }
    case CMD_MOVE_TO_NEARBY_EDITOR: {
      handled = false;
      redraw = 0;
      View* nearby = v.nearbyEditor();
      if (!nearby || !nearby->editSession.active()) {
        status("no nearby editor found.");
        break;
      }
      if (!copySelection(*this, 'e', 6)) {
        status("no text selected.");
        break;
      }
      dblock(1);
      nearby->editSession.active()->pasteClip(false);
      nearby->refresh(0);
      break;
    }
    case CMD_DELETE_LINE: {
      handled = false;
      int32_t last = lineCount() - 2;
      if (row < last) selectRows(*this, row, 0, row + 1, 0);
      else if (row > 2) selectRows(*this, row - 1, rowLength(row - 1), row, rowLength(row));
      else selectRows(*this, row, 0, row, rowLength(row));
      dblock(3);
      if (row > lineCount() - 2) row = clampRow(row, true);
      if (column > rowLength(row)) column = wanted = rowLength(row);
      break;
    }
    case CMD_INSERT_BLANK_LINE:
      handled = false;
      ichar('\n', 1);
      break;
    case CMD_DELETE_TO_LINE_END:
      handled = false;
      selectRows(*this, row, column, row, rowLength(row));
      dblock(3);
      break;
    case CMD_SELECT_ALL: {
      handled = false;
      int32_t last = lineCount() - 2;
      if (editBuffer->length == 0) break;
      selectRows(*this, 2, 0, last, rowLength(last));
      v.msgfQuiet("selected %d lines", static_cast<int>(last - 1));
      break;
    }
    default:
      return false;
  }
  finishKey(follow, redraw);
  return handled;
}
