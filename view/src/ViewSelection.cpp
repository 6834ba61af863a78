// view/ViewSelection.cpp - the mouse selection of a view and what it does on release: copy,
// search here or in a neighbour view, send to an editor, bookmark or highlight; the words
// picked under the mouse and the reselection that keeps one highlighted.
#include "view/View.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/PlatformSeams.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "editor/TextEditor.h"
#include "textstore/NetTextReceiver.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/Pictures.h"
#include "view/ViewList.h"

namespace {

constexpr UINT_PTR kReselectionTimer = 9;
constexpr int64_t kDoubleCtrlMs = 1000;
constexpr int kPhraseChars = 500;
constexpr int kLineChars = 4096;
constexpr int kMaxColumn = 4095;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
         u >= 0xC0;
}

bool hasNonBlank(const char* text) {
  for (; *text; ++text)
    if (!isBlank(*text)) return true;
  return false;
}

// The line as selections see it: markup applied and TABs expanded; a lone blank is empty.
// Lines outside the view's lines are empty.
int selectionLine(View& view, int64_t line, char* out, int size) {
  out[0] = 0;
  if (line < 0 || line >= view.lineCount(2)) return 0;
  int length = view.expandTabs(view.displayLine(line, 0), out, size, 0, nullptr, 0);
  if (length == 1 && out[0] == ' ') {
    out[0] = 0;
    length = 0;
  }
  return length < 0 ? 0 : length;
}

// The line as selections and picks see it on the screen: the title while screen row 0 shows it
// in place of the top line (the title does not scroll sideways), else the line as above. The
// horizontal offset a screen column needs to find its place in the text goes to *shift.
int shownLine(View& view, int64_t line, char* out, int size, int* shift) {
  if (line == view.state.topline && view.showsTitleInFirstRow()) {
    *shift = 0;
    copyString(out, view.screenRows[0] + 1, static_cast<size_t>(size));
    int length = static_cast<int>(std::strlen(out));
    if (length == 1 && out[0] == ' ') {
      out[0] = 0;
      length = 0;
    }
    return length;
  }
  *shift = view.state.horizontalOffset;
  return selectionLine(view, line, out, size);
}

// Extends [*from, *to] over word characters to the word's boundaries; an end on a blank or
// a sign stays where it is.
void extendToWord(const char* text, int length, int* from, int* to) {
  if (*from < length && isWordChar(text[*from]))
    while (*from > 0 && isWordChar(text[*from - 1])) --*from;
  if (*to < length && isWordChar(text[*to]))
    while (*to + 1 < length && isWordChar(text[*to + 1])) ++*to;
}

}  // namespace


int trimmedLength(const char* text) {
  if (!text) return 0;
  int length = static_cast<int>(std::strlen(text));
  if (!KNConfig::getBool(ConfId::kTrimOnCopy)) {
    if (length > 0 && isBlank(text[length - 1])) --length;
    return length;
  }
  if (length == 1 && text[0] == ' ') return 0;
  int keep = KNConfig::getBool(ConfId::kTrimKeepFirst) ? 1 : 0;
  while (length > keep && isBlank(text[length - 1])) --length;
  return length;
}

void View::resetSelection(int traceNumber) {
  (void)traceNumber;
  selection = Selection{};
  inputState.altOverWord[0] = 0;
}

void View::saveSelection() { savedSelection = selection; }
void View::restoreSelection() { selection = savedSelection; }

void View::clearReselection() {
  reselection.line = -1;
  reselection.startColumn = -1;
  reselection.endColumn = -1;
}

void View::pixelToTextPos(int32_t textX, int32_t textY, int* row, int* column) const {
  *row = lineHeight > 0 ? (textY + flyOver.pixelOffset) / lineHeight : 0;
  *column = charWidth > 0 ? textX / charWidth : 0;
}

// Tracking.

void View::trackSelection(int64_t line, int column, int mode, int flags) {
  // An editor selection may reach the lines the editor added behind the stored ones.
  const bool inEditor = (mode & 1) == 0 && isEditing() && mode != 6;
  if (line < 0 || line >= lineCount(inEditor ? 4 : 2)) return;
  selection.editor = inEditor ? 1 : 0;
  if ((flags & 4) && (inputState.ctrlHeld || inputState.shiftHeld || inputState.altHeld)) {
    selection.editor = 0;
    selection.modifier = 1;
  } else {
    selection.modifier = 0;
  }
  if (selection.editor) {
    // A stream range anchored at the first point; start stays the earlier point.
    if (selection.startLine < 0) {
      selection.startLine = line;
      selection.endLine = -1;
      selection.startColumn = selection.endColumn = column;
      selection.direction = 0;
      selection.endExclusive = (flags & 1) ? 1 : 0;
      selection.mode = mode;
    } else {
      int64_t endLine = selection.endLine < 0 ? selection.startLine : selection.endLine;
      bool before = line < selection.startLine ||
                    (line == selection.startLine && column < selection.startColumn);
      if (selection.direction == 0) selection.direction = before ? -1 : 1;
      if (selection.direction > 0) {
        if (before) {
          // Crossing the anchor: the old start becomes the end.
          selection.direction = -1;
          endLine = selection.startLine;
          selection.endColumn = selection.startColumn;
          selection.startLine = line;
          selection.startColumn = column;
        } else {
          endLine = line;
          selection.endColumn = column;
        }
      } else {
        bool afterEnd = line > endLine || (line == endLine && column > selection.endColumn);
        if (afterEnd) {
          selection.direction = 1;
          selection.startLine = endLine;
          selection.startColumn = selection.endColumn;
          endLine = line;
          selection.endColumn = column;
        } else {
          selection.startLine = line;
          selection.startColumn = column;
        }
      }
      selection.endLine = endLine == selection.startLine ? -1 : endLine;
    }
  } else {
    char text[kLineChars];
    int shift = 0;
    int length = shownLine(*this, line, text, sizeof text, &shift);
    int at = column + shift;
    if (selection.startLine < 0) {
      selection.startLine = line;
      selection.endLine = -1;
      selection.startColumn = selection.endColumn = -1;
    }
    selection.mode = mode;
    if (line != selection.startLine || selection.endLine >= 0) {
      int64_t first = selection.startLine;
      int64_t last = selection.endLine >= 0 ? selection.endLine : selection.startLine;
      if (line < first) first = line;
      if (line > last) last = line;
      selection.startLine = first;
      selection.endLine = last;
      selection.startColumn = selection.endColumn = -1;
    } else if (at >= 0 && at < length) {
      int from = selection.startColumn;
      int to = selection.endColumn;
      if (from < 0 || to < 0) from = to = at;
      bool startMoved = at < from;
      bool endMoved = at > to;
      if (startMoved) from = at;
      if (endMoved) to = at;
      if (to >= length) to = length - 1;
      if (mode != 2) {
        int wordFrom = from;
        int wordTo = to;
        extendToWord(text, length, &wordFrom, &wordTo);
        if (startMoved || selection.startColumn < 0) from = wordFrom;
        if (endMoved || selection.endColumn < 0) to = wordTo;
      }
      int nonBlanks = 0;
      for (int i = from; i <= to && i < length; ++i)
        if (!isBlank(text[i])) ++nonBlanks;
      selection.nonBlanks = nonBlanks;
      selection.blanks = to - from + 1 - nonBlanks;
      if (nonBlanks == 0 && !inputState.shiftHeld) {
        selection.startColumn = selection.endColumn = -1;
      } else {
        selection.startColumn = from;
        selection.endColumn = to;
      }
    }
  }
  if (!(flags & 2)) {
    recompose(0);
    repaint(0);
  }
}

// Applying.

namespace {

// Refreshes the view (or all views) and ends a used selection, unless the caller keeps it.
void finishSelection(View& v, char letter, int flags, bool allViews) {
  if (letter == 'e' || (flags & 4)) return;
  if (allViews)
    refreshAllViews(false);
  else
    v.refresh(0);
  v.resetSelection(0);
}

// The words of a selection within one line go to the view's selected word, at most a phrase.
void pickSelectedWord(View& v) {
  char text[kLineChars];
  int shift = 0;
  int length = shownLine(v, v.selection.startLine, text, sizeof text, &shift);
  v.selectedWord[0] = 0;
  int from = v.selection.startColumn;
  int to = v.selection.endColumn;
  if (v.selection.editor && v.isEditing() && from >= 0 && to >= from) {
    // The editor keeps character indexes; the composed line has its TABs expanded.
    int endColumn = v.editSession.columnOfIndex(v.selection.startLine,
                                                        v.selection.endExclusive ? to : to + 1);
    from = v.editSession.columnOfIndex(v.selection.startLine, from);
    to = v.selection.endExclusive ? endColumn : endColumn - 1;
  }
  if (from >= 0 && to >= from && to <= kMaxColumn && from < length) {
    int end = v.selection.endExclusive ? to : to + 1;
    if (end > length) end = length;
    int n = end - from;
    if (n > kPhraseChars) n = kPhraseChars;
    if (n > 0) std::memcpy(v.selectedWord, text + from, static_cast<size_t>(n));
    v.selectedWord[n > 0 ? n : 0] = 0;
  }
}

// Uses the selected words as letter and request say; true when all views need a refresh.
bool useSelectedWord(View& v, bool search, bool bookmark, char letter) {
  bool allViews = false;
  if (letter == 'y') {
    if (clip.setText(v.selectedWord, 0) == 0) v.showClipInfo();
    v.sendToView(v.selectedWord, 'y', 0);
  } else if (letter == 'w') {
    v.addHighlight(v.selectedWord, "any", true, true);
    v.selectedWord[0] = 0;
    allViews = !v.usesLocalHighlights();
  } else if (search) {
    if (v.selection.mode == 0) {
      if (v.oneClickSearch)
        v.setPendingFindMask(v.selectedWord, static_cast<int>(config.oneClickSearchDelay));
      else
        v.setFindMask(v.selectedWord, false, 1);
    } else {
      v.sendToView(v.selectedWord, letter, 0);
    }
    v.selectedWord[0] = 0;
    v.recompose(0);
  } else if (bookmark) {
    // The phrase is the selection text of the view's state and the new bookmark's title.
    copyString(v.state.selectionText, v.selectedWord, sizeof v.state.selectionText);
    copyString(v.state.clipText, v.selectedWord, sizeof v.state.clipText);
    if (v.addBookmark(static_cast<int32_t>(v.selection.startLine), 0) == 0) {
      v.repaintOtherViews();
      v.msg("bookmark created.", true, false);
    }
  } else if (clip.setText(v.selectedWord, 0) == 0) {
    v.showClipInfo();
  }
  return allViews;
}

// A selection of blanks only: copied in an editor, else searched or sent on as it is.
void useBlankSelection(View& v, bool search, bool bookmark, char letter) {
  if (v.isEditing()) {
    if (letter != 'w' && !search && !bookmark && clip.setText(v.selectedWord, 0) == 0)
      v.showClipInfo();
  } else if (v.selectedWord[0] && std::strcmp(v.selectedWord, " ") != 0) {
    if (v.selection.mode == 0 && v.oneClickSearch)
      v.setPendingFindMask(v.selectedWord, static_cast<int>(config.oneClickSearchDelay));
    else if (v.selection.mode == 0)
      v.setFindMask(v.selectedWord, false, 1);
    else
      v.sendToView(v.selectedWord, letter, 0);
  }
  v.selectedWord[0] = 0;
  v.recompose(0);
}

// A selection within one line: its words are picked and used (letter 'x' only picks them).
int applyLineSelection(View& v, bool search, bool bookmark, char letter, int flags) {
  if (v.selection.startLine >= v.lineCount(v.selection.editor && v.isEditing() ? 4 : 2)) {
    v.resetSelection(0);
    return 2;
  }
  pickSelectedWord(v);
  if (letter == 'x') return View::kExtracted;
  bool allViews = false;
  if (hasNonBlank(v.selectedWord))
    allViews = useSelectedWord(v, search, bookmark, letter);
  else
    useBlankSelection(v, search, bookmark, letter);
  finishSelection(v, letter, flags, allViews);
  return 0;
}

// The longest trimmed line after the first selected one, the measure a reflow joins lines by.
int longestFollowingLine(View& v, int64_t last, int64_t count, int lineFlags) {
  int longest = 0;
  for (int64_t line = v.selection.startLine + 1; line <= last + 1 && line < count; ++line) {
    int n = trimmedLength(v.displayLine(line, lineFlags));
    if (n > longest) longest = n;
  }
  return longest;
}

// Writes the selected lines with their line breaks (or joining blanks) to out; returns the end.
char* writeSelectedLines(View& v, char* out, int64_t last, int64_t count, int lineFlags,
                         bool reflow, int longest) {
  const View::Selection& selection = v.selection;
  for (int64_t line = selection.startLine; line <= last; ++line) {
    const char* text = v.displayLine(line, lineFlags);
    int length = trimmedLength(text);
    const int ownLength = trimmedLength(text[0] == ' ' ? text + 1 : text);
    // A line's text is followed by the blank every stored line ends in.
    const int textLength = static_cast<int>(std::strlen(text)) - 1;
    int from = 0;
    // An editor selection whose end lies past its last line's text takes that line's end along:
    // the line is cut off at its end and its line break follows.
    bool cut = false;
    if (selection.editor) {
      if (line == selection.startLine && selection.startColumn > 0) {
        from = selection.startColumn < length ? selection.startColumn : length;
      }
      if (line == selection.endLine && selection.endColumn >= 0) {
        if (selection.endColumn == 0 && line != selection.startLine) break;
        int end = selection.endColumn + (selection.endExclusive ? 0 : 1);
        if (end > textLength) cut = true;
        if (end < length) length = end;
      }
    }
    if (length > from) {
      std::memcpy(out, text + from, static_cast<size_t>(length - from));
      out += length - from;
    }
    bool lastLine = line == last;
    bool join = false;
    // The line before the end line never joins; the end line joins the line after the
    // selection, unless an editor selection ends within it.
    bool mayJoin = line + 1 < count && line + 1 != selection.endLine &&
                   !(line == selection.endLine && selection.editor && selection.endColumn > 0);
    if (reflow && length > 0 && mayJoin) {
      const char* next = v.displayLine(line + 1, lineFlags);
      unsigned char first = static_cast<unsigned char>(next[0]);
      join = next[0] && first != ' ' && first != '\t' && first != 0xA0 && ownLength * 3 >= longest * 2;
    }
    if (join) {
      *out++ = ' ';
    } else if (!selection.editor || !lastLine || cut || reflow) {
      *out++ = '\r';
      *out++ = '\n';
    }
  }
  return out;
}

// A selection of several lines is copied (and sent on for 'y'), reflowed with flag 0x20.
int applyLinesSelection(View& v, char letter, int flags) {
  // Several lines. An editor selection reads the lines of its editor, which may differ from
  // the stored text; the editor gives each line in one buffer of its own, so a line is used up
  // before the next one is read.
  const int lineFlags = v.selection.editor && v.isEditing() ? 4 : 0;
  int64_t count = v.lineCount(lineFlags ? 4 : 2);
  int64_t last = v.selection.endLine < count ? v.selection.endLine : count - 1;
  int64_t total = 0;
  for (int64_t line = v.selection.startLine; line <= last; ++line)
    total += trimmedLength(v.displayLine(line, lineFlags)) + 2;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(total + 1000)));
  if (!buffer) {
    v.resetSelection(0);
    reportOutOfMemory(2126, static_cast<int32_t>(total + 1000), 0);
    return 9;
  }
  bool reflow = (flags & 0x20) != 0;
  int longest = reflow ? longestFollowingLine(v, last, count, lineFlags) : 0;
  char* out = writeSelectedLines(v, buffer, last, count, lineFlags, reflow, longest);
  *out = 0;
  if (clip.setText(buffer, 0) == 0) {
    if (letter == 'y') v.sendToView(buffer, 'y', 0);
    v.showClipInfo();
  }
  std::free(buffer);
  finishSelection(v, letter, flags, false);
  return 0;
}

}  // namespace

int View::applySelection(bool search, bool bookmark, char letter, int flags) {
  if (selection.startLine < 0 && selection.endLine < 0) return 1;
  if (selection.endLine < 0) return applyLineSelection(*this, search, bookmark, letter, flags);
  return applyLinesSelection(*this, letter, flags);
}

// Modifier actions.

void View::noteControlDown() { press.ctrlDownTime = inputState.altHeld ? 0 : platformSeams.now(); }

void View::onControlUp() {
  modifierClick = 0;
  int64_t now = platformSeams.now();
  bool selecting = selection.startLine >= 0 && !(isEditing() && selection.mode == 87);
  if (!selecting) {
    if (selection.startLine >= 0) return;
    if (inputState.altHeld) {
      press.ctrlTapTime = 0;
      press.ctrlTapPoint = POINT{-1, -1};
      return;
    }
    bool samePoint = press.ctrlTapPoint.x == mouseX && press.ctrlTapPoint.y == mouseY;
    if (samePoint && inputState.viewUnderMouse == this && press.ctrlTapTime != 0 &&
        now - press.ctrlTapTime < kDoubleCtrlMs) {
      int row = 0, column = 0;
      pixelToTextPos(mouseX - textLeft, mouseY - textTop, &row, &column);
      toggleWordHighlight(row, column, inputState.shiftHeld);
      press.ctrlTapTime = 0;
      press.ctrlTapPoint = POINT{-1, -1};
    } else if (press.ctrlDownTime != 0 && now - press.ctrlDownTime < kDoubleCtrlMs) {
      press.ctrlTapPoint = POINT{mouseX, mouseY};
      press.ctrlTapTime = now;
    } else {
      press.ctrlTapTime = 0;
      press.ctrlTapPoint = POINT{-1, -1};
    }
    return;
  }
  if (inputState.shiftHeld) {
    applySelection(true, false, 'c', 0);
    resetSelection(0);
  } else if (selection.mode == 5) {
    applySelection(false, false, 'y', 0);
  } else if (selection.mode == 2) {
    applySelection(false, false, 'w', 0);
  } else if (selection.mode & 1) {
    applySelection(false, true, 'c', 0);
  } else if (selection.mode == 0 && selection.modifier && isEditing()) {
    if (config.wordShowTime > 0 && selection.startColumn >= 0) {
      // The reselection is drawn in screen columns; an editor selection holds character
      // indexes, which a TAB before them sets apart.
      bool indexes = isEditing() && selection.editor;
      reselection.line = selection.startLine;
      reselection.startColumn =
          indexes ? editSession.columnOfIndex(selection.startLine, selection.startColumn)
                  : selection.startColumn;
      reselection.endColumn =
          indexes ? editSession.columnOfIndex(selection.startLine, selection.endColumn)
                  : selection.endColumn;
      // The record's text too: a later double click takes the word from it.
      if (applySelection(false, false, 'x', 4) == kExtracted)
        copyString(reselection.text, selectedWord, sizeof reselection.text);
      selectedWord[0] = 0;
      armTimer(kReselectionTimer, config.wordShowTime);
    }
    // Applying resets the selection; the editor keeps it (a Repeat Edit hit stays selected for
    // the next Ctrl+R).
    saveSelection();
    applySelection(false, false, 'E', 0);
    restoreSelection();
    if (isEditing() && KNConfig::getBool(ConfId::kAutoInsert))
      (void)editSession.active()->pasteClip(false);
  } else if (selection.mode == 0 && !(isEditing() && !selection.modifier)) {
    applySelection(false, false, 'c', 0);
  }
  if (!isEditing()) resetSelection(0);
  inputState.leftButtonHeld = inputState.rightButtonHeld = inputState.middleButtonHeld = false;
  recompose(0);
  repaint(0);
  press.ctrlTapTime = 0;
  press.ctrlTapPoint = POINT{-1, -1};
}

void View::onShiftUp() {
  handCursor = 0;
  setBarCursor(0);
  if (inputState.ctrlHeld) return;
  if (selection.startLine < 0) return;
  if (selection.mode == 6 && isEditing()) {
    applySelection(false, false, 'x', 4);
    setFindMask(selectedWord, true, 1);
    selectedWord[0] = 0;
    resetSelection(0);
    // An edit that could not be written back keeps its editor; a search now would show the
    // store's text beside it.
    if (commitEdit(0) != status::kFailed) startSearch(0);
    return;
  }
  applySelection(true, false, 's', 0);
  resetSelection(0);
  inputState.leftButtonHeld = inputState.rightButtonHeld = inputState.middleButtonHeld = false;
  recompose(0);
  repaint(0);
}

bool View::onAltUp() {
  bool used = false;
  if (palenessChanged) {
    logMessage("backpale = %ld", static_cast<long>(backgroundImage.paleness));
    palenessChanged = 0;
    used = true;
  }
  // Alt held to show the word under the pointer does not open the menu bar either.
  if (inputState.altOverWord[0]) used = true;
  if (selection.startLine < 0) return used;
  applySelection(false, true, 'a', 0);
  resetSelection(0);
  inputState.leftButtonHeld = inputState.rightButtonHeld = inputState.middleButtonHeld = false;
  recompose(0);
  repaint(0);
  return true;
}

// Sending a phrase to another view.

View* View::nearbyEditor() {
  for (int step = 1; step < viewCount; ++step) {
    View* other = viewList[(index + step) % viewCount];
    if (other && other->isEditing()) return other;
  }
  return nullptr;
}

void unsoloAllViews() {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i] && viewList[i]->solo) viewList[i]->toggleSolo(true);
}

View* View::sendToView(const char* phrase, char letter, int flags) {
  const char* text = phrase ? phrase : "";
  int64_t line = selection.startLine >= 0 ? selection.startLine : state.topline;
  if (letter == 'm') {
    View* left = lviewOrLast();
    if (!left) return nullptr;
    return selectInView(text, state.topline, 0, line, 0, letter, flags, 0, left);
  }
  if (letter == 'y') {
    View* target = nearbyEditor();
    if (!target) {
      msg("no nearby editor found.", true, false);
      return nullptr;
    }
    return selectInView(text, state.topline, 0, line, 0, letter, flags, 0, target);
  }
  View* right = rview(this);
  if (!right || viewCount < 2 || letter == 'b' || (letter == 'l' && inputState.rightButtonHeld) ||
      (letter == 'r' && inputState.leftButtonHeld))
    return selectInRightView(text, state.topline, 0, line, 0, letter, flags, 0);
  return selectInView(text, state.topline, 0, line, 0, letter, flags, 0, nullptr);
}

namespace {

// The steps both ways of sending share once the target is known.
View* selectInTarget(View* source, View* target, const char* phrase, int64_t topLine, int64_t line,
                     char letter, int flags, const char* historyName) {
  if (!target) return nullptr;
  if (source->solo) source->toggleSolo(true);
  if (target->isMonitoring()) target->stopFileMonitor();
  target->stopNetTextFollow(historyName[0] == 'r' ? "right select" : "select");
  if (target->isEditing()) {
    if (letter == 'y') {
      if (target->isEditing()) (void)target->editSession.active()->insertText(phrase);
      target->recompose(0);
      if (!(flags & 2)) target->activate(false);
      target->repaint(0);
      return target;
    }
    if (target->commitEdit(0) == status::kFailed) return nullptr;
  }
  if (source->filterMode(false) == 0 && target->filterMode(false) != 0) target->closeFilter(true);
  undoSet(target, historyName);
  bool text = phrase && phrase[0];
  bool whole = !(flags & 0x10) && !text;
  if ((target->filterMode(false) != 0 && line >= 0) ||
      (whole && !source->state.findQuery.maskText[0]))
    target->closeFilter(true);
  if (!(flags & 0x10) || whole) target->copySearchStateFrom(source, whole);
  if (flags & 1) target->state.horizontalOffset = 0;
  if (text) {
    target->setFindMask(phrase, false, 1);
  } else if (line >= 0) {
    // The caller's top line when it shows the line (a followed link puts its target below the
    // bars); otherwise the line itself at the top.
    int64_t top = line;
    // (A view made for this has no rows measured yet.)
    if (topLine >= 0 && topLine <= line && (target->rows <= 2 || line - topLine < target->rows - 2))
      top = topLine;
    else if (masterFrame.stacked)
      top -= target->focusOffset();
    target->state.topline = static_cast<int32_t>(target->clampLine(top < 0 ? 0 : top));
    target->markedLine = line;
  }
  target->recompose(0);
  target->repaint(0);
  if (!(flags & 2)) target->activate(false);
  return target;
}

}  // namespace

View* View::selectInView(const char* phrase, int64_t topLine, int column, int64_t line,
                         int column2, char letter, int flags, int traceNumber, View* target) {
  (void)column, (void)column2, (void)traceNumber;
  if (!target) target = rviewOrFirst();
  return selectInTarget(this, target, phrase, topLine, line, letter, flags, "lsel");
}

View* View::selectInRightView(const char* phrase, int64_t topLine, int column, int64_t line,
                              int column2, char letter, int flags, int traceNumber) {
  (void)column, (void)column2, (void)traceNumber;
  View* target = rview(this);
  if (!target || (flags & 8)) {
    target = masterFrame.insertView(index + 1);
    if (!target) return nullptr;
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->setTitle(true);
    if (target) target->copySearchStateFrom(this, true);
  }
  return selectInTarget(this, target, phrase, topLine, line, letter, flags, "rsel");
}

// Words under the mouse.

bool View::isMouseOnText(int level) {
  int32_t x = mouseX - textLeft;
  int32_t y = mouseY - textTop;
  if (x < 0 || y < 0 || mouseX >= clientWidth) return false;
  int row = 0, column = 0;
  pixelToTextPos(x, y, &row, &column);
  int64_t line = static_cast<int64_t>(state.topline) + row;
  if (line >= lineCount(2)) return false;
  if (level == 0) return true;
  char text[kLineChars];
  int length = selectionLine(*this, line, text, sizeof text);
  int at = column + state.horizontalOffset;
  if (at < 0 || at >= length) return false;
  if (level == 1) return true;
  if (!isBlank(text[at])) return true;
  if (level == 3) return false;
  int before = at;
  while (before >= 0 && isBlank(text[before])) --before;
  int after = at;
  while (after < length && isBlank(text[after])) ++after;
  return before >= 0 && after < length;
}

namespace {

// Picks the word (or the whole line) at a display column of a line: 0 with text,
// View::kNoTextThere, View::kBlankThere. Columns are -1 for a blank pick.
int pickFrom(View& view, int64_t line, int column, bool wholeLine, bool raw, char* word,
             int wordSize, int* startColumn, int* endColumn) {
  word[0] = 0;
  *startColumn = *endColumn = -1;
  if (line < 0 || line >= view.lineCount(2)) return View::kNoTextThere;
  char text[kLineChars];
  int shift = 0;
  int length = 0;
  if (raw) {
    // The stored line as it is: no markup applied, no TAB expanded.
    shift = view.state.horizontalOffset;
    {
      // A network-text line is copied under the receiver's lock: its slot may be rewritten.
      RingReadScope ringRead(netTextReceiver.block());
      copyString(text, view.lineText(line, 4), sizeof text);
    }
    if (engine.traceMode) logMessage("use raw line: \"%.50s\"", text);
    length = static_cast<int>(std::strlen(text));
    if (length == 1 && text[0] == ' ') {
      text[0] = 0;
      length = 0;
    }
  } else {
    RingReadScope ringRead(netTextReceiver.block());
    length = shownLine(view, line, text, sizeof text, &shift);
  }
  int at = column + shift;
  int from, to;
  if (wholeLine) {
    from = 0;
    while (from < length && isBlank(text[from])) ++from;
    to = length - 1;
    while (to >= from && isBlank(text[to])) --to;
    if (to < from) return View::kBlankThere;
  } else {
    if (at < 0 || at >= length) return View::kNoTextThere;
    from = to = at;
    if (isBlank(text[at])) return View::kBlankThere;
    extendToWord(text, length, &from, &to);
  }
  int n = to - from + 1;
  if (n > wordSize - 1) n = wordSize - 1;
  std::memcpy(word, text + from, static_cast<size_t>(n));
  word[n] = 0;
  if (!hasNonBlank(word)) return View::kBlankThere;
  *startColumn = from;
  *endColumn = to;
  return 0;
}

}  // namespace

int View::pickMouseText(bool wholeLine, bool raw) {
  if (!isMouseOnText(0)) return kNoTextThere;
  int row = 0, column = 0;
  pixelToTextPos(mouseX - textLeft, mouseY - textTop, &row, &column);
  int64_t line = static_cast<int64_t>(state.topline) + row;
  int startColumn, endColumn;
  int result = pickFrom(*this, line, column, wholeLine, raw, reselection.text,
                        sizeof reselection.text, &startColumn, &endColumn);
  if (result == kNoTextThere) return kNoTextThere;
  reselection.line = line;
  reselection.startColumn = startColumn;
  reselection.endColumn = endColumn;
  return result;
}

int View::pickWordAt(int row, int column, int wholeLine) {
  int64_t line = static_cast<int64_t>(state.topline) + row;
  int startColumn, endColumn;
  int result = pickFrom(*this, line, column, wholeLine != 0, false, mouseText, kPhraseChars + 1,
                        &startColumn, &endColumn);
  if (result == kNoTextThere) return kNoTextThere;
  selection.startLine = line;
  selection.endLine = -1;
  selection.startColumn = startColumn;
  selection.endColumn = endColumn;
  return result;
}

int View::wordBounds(int row, int column) {
  int64_t line = static_cast<int64_t>(state.topline) + row;
  if (line < 0 || line >= lineCount(2)) return kBoundsNoLine;
  char text[kLineChars];
  int length = selectionLine(*this, line, text, sizeof text);
  int at = column + state.horizontalOffset;
  if (at < 0 || at >= length) return kBoundsBeyondText;
  return isBlank(text[at]) ? kBoundsBlank : 0;
}

int View::reselectSaved() {
  if (reselection.line < 0 || reselection.startColumn < 0) return 9;
  resetSelection(0);
  selection.startLine = reselection.line;
  selection.endLine = -1;
  selection.startColumn = reselection.startColumn;
  selection.endColumn = reselection.endColumn;
  if (isEditing()) {
    selection.startColumn =
        editSession.indexOfColumn(reselection.line, reselection.startColumn);
    selection.endColumn =
        editSession.indexOfColumn(reselection.line, reselection.endColumn);
  }
  selection.editor = 1;
  selection.mode = 0;
  selection.nonBlanks = static_cast<int32_t>(std::strlen(reselection.text));
  reselection.startColumn = reselection.endColumn = -1;
  return 0;
}
