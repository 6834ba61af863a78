// editor/FindReplace.cpp - finding in the edited text by the find mask or by a phrase, learning
// a replacement from the user's typing, and "Repeat Edit".
#include <cctype>
#include <cstring>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "editor/EditBuffer.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "textstore/TextBlock.h"
#include "view/View.h"

// Searches the edited text row by row, by the view's find mask or by a literal phrase, and
// replaces what it finds. The one findReplace object is shared by the editors and the find dialog.
// Its phrases come from the dialog or are learned from typing: beginOver keeps a copy of the row,
// and endOver compares the row with it. Each hit becomes the view's selection through selectSpan,
// whose modifier tells repeatEdit which kind of search made it. repeatEdit then replaces a
// selected hit or looks for the next one, so repeated presses walk through the text.
FindReplaceState findReplace;

namespace {

// A negative length means that text ends with a NUL. A text over the limit is refused as a whole
// with 9 and the target stays unchanged; otherwise the target needs limit + 1 bytes. memmove
// permits a source that overlaps the target.
int copyLimited(char* target, const char* text, int length, int limit) {
  if (length < 0) length = static_cast<int>(std::strlen(text));
  if (length > limit) return 9;
  std::memmove(target, text, static_cast<size_t>(length));
  target[length] = 0;
  return 0;
}

}  // namespace

// A refused text leaves the earlier phrase and its flag in force. An empty text is accepted and
// still raises the flag.
int FindReplaceState::setSearch(const char* text, int length) {
  if (copyLimited(searchText, text, length, kPhraseChars) != 0) return 9;
  searchSet = 1;
  return 0;
}

int FindReplaceState::setReplace(const char* text, int length) {
  if (copyLimited(replaceText, text, length, kPhraseChars) != 0) return 9;
  replaceSet = 1;
  return 0;
}

int FindReplaceState::setRowCopy(const char* text, int length) {
  return copyLimited(rowCopy, text, length, kRowChars);
}

// The dialog part outlives the reset, since beginOver calls this while the dialog may be open;
// losing its window handle and view index would cut the dialog off from its view.
void FindReplaceState::reset() {
  const FindDialogState open = dialog;
  *this = FindReplaceState{};
  dialog = open;
}

// A model that is no letter leaves c as it is: 'a' with model 'X' gives 'A', with model '_' it
// stays 'a'. The casts are needed because the ctype functions do not accept negative char values.
char matchCase(char c, char model) {
  unsigned char m = static_cast<unsigned char>(model);
  if (std::isupper(m)) return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (std::islower(m)) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c;
}

// Learning a replacement.

void TextEditor::beginOver() {
  FindReplaceState& f = findReplace;
  // Further typing in the same row keeps the first copy, so endOver compares with the row as it
  // was before the whole series of changes.
  if (row == f.trackedRow) return;
  int32_t keptPrevious = f.trackedRow;
  // Starting on another row forgets the learned phrases as well; only the number of the row
  // tracked before is carried over.
  f.reset();
  f.previousTrackedRow = keptPrevious;
  if (hasSelection()) f.fromFindMask = view->selection.modifier ? 1 : 0;
  // A row longer than kRowChars cannot be copied. trackedRow then keeps its reset value, and
  // nothing is learned from the row.
  if (f.setRowCopy(editBuffer->text + rowOffset(row), rowLength(row)) == 0) {
    f.trackedRow = row;
    f.changeStart = f.changeEnd = column;
    f.furthestColumn = 0;
  }
}

void TextEditor::endOver(bool learnSource) {
  FindReplaceState& f = findReplace;
  // An empty copy means that no row is being tracked. repeatEdit empties it on purpose, so that
  // its own insertions are not learned as typing.
  if (!f.rowCopy[0]) return;
  // Leaving the row ends the learning, but the phrases found so far remain for repeatEdit.
  if (row != f.trackedRow) {
    f.rowCopy[0] = 0;
    if (engine.traceMode && view) {
      view->setMessageExpiry(2000);
      char note[1100];
      std::snprintf(note, sizeof note, "%s -> %s", f.searchText, f.replaceText);
      view->msg(note, true, false);
    }
    return;
  }
  if (column > f.furthestColumn) f.furthestColumn = column;
  const char* now = editBuffer->text + rowOffset(row);
  const int32_t nowLength = rowLength(row);
  const char* old = f.rowCopy;
  const int32_t oldLength = static_cast<int32_t>(std::strlen(old));
  // The changed span is what remains between a common start and a common end. If "foo" in "int foo
  // = 1;" becomes "bar", changeStart is 4 and the cursor ends at 7: i stops at 4, j and k stop at
  // 7, which yields "foo" -> "bar".
  int32_t i = 0;
  while (i < oldLength && i < nowLength && i < f.changeStart && old[i] == now[i]) ++i;
  int32_t j = oldLength, k = nowLength;
  // The common end may not reach back over text the cursor has passed; otherwise typed characters
  // that happen to equal the old ones would be missing from the replacement.
  while (j > 0 && k > f.furthestColumn && k > 0 && old[j - 1] == now[k - 1]) {
    --j;
    --k;
  }
  // With no new text in the span, as after a pure deletion, there is nothing to learn as a
  // replacement.
  if (j < i || k <= i) return;
  if (k - i > FindReplaceState::kPhraseChars) return;
  f.setReplace(now + i, k - i);
  f.replaceAtLineEnd = k >= nowLength ? 1 : 0;
  // The source only grows: a shorter span does not displace a longer phrase, and a pure insertion
  // (j equal to i) sets none. In the example 3 exceeds the empty phrase's 0, so "foo" is taken.
  if (learnSource && j - i > static_cast<int32_t>(std::strlen(f.searchText)) &&
      j - i < FindReplaceState::kPhraseChars && i >= 0 && j <= 4095) {
    f.setSearch(old + i, j - i);
    f.changeStart = i;
    f.changeEnd = j;
    if (engine.traceMode) logMessage("[blue] over: \"%s\" -> \"%s\"", f.searchText, f.replaceText);
  }
  if (engine.traceMode && view) {
    view->setMessageExpiry(2000);
    char note[1100];
    std::snprintf(note, sizeof note, "'%s' -> '%s'", f.searchText, f.replaceText);
    view->msg(note, true, false);
  }
}

// Finding.

void TextEditor::selectSpan(int32_t editorRow, int32_t from, int32_t to, bool byFindMask) {
  View::Selection& s = view->selection;
  s = View::Selection{};
  s.editor = 1;
  s.startLine = firstLine() + editorRow;
  s.endLine = -1;
  s.startColumn = from;
  s.endColumn = to;
  s.endExclusive = 1;
  s.nonBlanks = to - from;
  s.modifier = byFindMask ? 1 : 0;
  row = editorRow;
  // The cursor goes to the start of the hit. Both search directions rely on this: forward
  // continues one column later, backward looks left of it.
  column = wanted = from;
  touch();
}

int32_t TextEditor::firstSearchColumn() {
  // Starting behind the cursor avoids finding the selected hit again. searchAtCursor allows one
  // search to include the cursor's own column and is used up by it.
  const int32_t from = searchAtCursor ? column : column + 1;
  searchAtCursor = false;
  return from;
}

// Mode 0 reports nothing, 1 a failure, and 2 a success as well. An empty mask finds nothing and
// gives no message in any mode.
bool TextEditor::nextFindHit(bool backward, int mode) {
  if (!view || !view->state.findQuery.maskText[0]) return false;
  if (backward) return prevFindHit(mode);
  view->prepareQueries(false);
  int32_t startColumn = firstSearchColumn();
  // Text rows run from 2 to lineCount() - 2, as two header rows stand before them and one frame
  // row behind. With 7 lines that is rows 2 to 5.
  const int32_t last = lineCount() - 2;
  for (int32_t r = row; r <= last; ++r) {
    int32_t len = rowLength(r);
    if (len > kSearchRowBytes) len = kSearchRowBytes;
    // The matcher gets a NUL-terminated copy, so that it cannot run on into the next row. What
    // lies beyond kSearchRowBytes in a row is not searched.
    std::memcpy(searchRow, editBuffer->text + rowOffset(r), static_cast<size_t>(len));
    searchRow[len] = 0;
    int32_t hitStart = -1, hitLength = 0;
    // With the cursor at the end of a row, startColumn is len + 1. The row is then skipped, which
    // avoids starting behind the terminator.
    if (startColumn <= len &&
        view->matchLine(searchRow, 0, &view->state.findQuery, &view->foldTables[0], &hitStart,
                        &hitLength, startColumn)) {
      // A match without a position cannot be selected, so the search goes on with the next row.
      if (hitStart >= 0) {
        selectSpan(r, hitStart, hitStart + hitLength, true);
        if (engine.traceMode) logMessage("[blue] skipped to row %ld (%ld %ld)", static_cast<long>(r),
                                  static_cast<long>(hitStart), static_cast<long>(hitLength));
        if (mode == 2) view->msg("found by find mask.", true, false);
        return true;
      }
    }
    startColumn = 0;
  }
  if (mode >= 1) view->msg("no further hits.", true, false);
  return false;
}

bool TextEditor::prevFindHit(int mode) {
  view->prepareQueries(false);
  logMessage("[blue] toprev %ld %ld", static_cast<long>(row), static_cast<long>(column));
  int32_t r = row;
  int32_t cut = column;
  // Nothing lies left of column 0, so the search starts in the row above; a cut of -1 means the
  // whole row.
  if (cut == 0) {
    --r;
    cut = -1;
  }
  for (; r >= 2; --r) {
    int32_t len = rowLength(r);
    if (cut >= 0 && cut < len) len = cut;
    if (len > kSearchRowBytes) len = kSearchRowBytes;
    std::memcpy(searchRow, editBuffer->text + rowOffset(r), static_cast<size_t>(len));
    searchRow[len] = 0;
    int32_t bestStart = -1, bestLength = 0, from = 0;
    // The matcher only works forwards, so the hits are stepped through and the last one is kept.
    // For the mask "foo" in "foo foo foo" with the cursor at column 8, the copy is "foo foo " and
    // the hit at 4 wins. The count bounds the loop.
    for (int n = 0; n < 1000; ++n) {
      int32_t hitStart = -1, hitLength = 0;
      if (from > len || !view->matchLine(searchRow, 0, &view->state.findQuery, &view->foldTables[0],
                                         &hitStart, &hitLength, from) || hitStart < 0)
        break;
      bestStart = hitStart;
      bestLength = hitLength;
      from = hitStart + 1;
      if (n == 999) logError(0, "int. #21612654");
    }
    if (bestStart >= 0) {
      selectSpan(r, bestStart, bestStart + bestLength, true);
      if (mode == 2) view->msg("found by find mask.", true, false);
      return true;
    }
    cut = -1;
  }
  if (mode >= 1) view->msg("no previous hits.", true, false);
  return false;
}

// Same row walk and message modes as nextFindHit, but for a literal phrase; of the view's query
// only the case setting is used.
bool TextEditor::nextRecentSource(const char* phrase, bool backward, int mode) {
  if (!phrase || !phrase[0] || !view) return false;
  if (backward) return prevRecentSource(phrase, mode);
  const bool withCase = view->state.findQuery.caseSensitive != 0;
  const int32_t phraseLength = static_cast<int32_t>(std::strlen(phrase));
  int32_t startColumn = firstSearchColumn();
  for (int32_t r = row; r <= lineCount() - 2; ++r) {
    int32_t len = rowLength(r);
    if (len > kSearchRowBytes) len = kSearchRowBytes;
    std::memcpy(searchRow, editBuffer->text + rowOffset(r), static_cast<size_t>(len));
    searchRow[len] = 0;
    if (startColumn <= len) {
      int offset = -1;
      const char* from = searchRow + startColumn;
      const char* hit = nullptr;
      if (withCase) {
        hit = std::strstr(from, phrase);
      } else if (findNocaseAt(from, phrase, &offset) && offset >= 0) {
        // The offset is relative to the starting point, not to the row.
        hit = from + offset;
      }
      if (hit) {
        int32_t at = static_cast<int32_t>(hit - searchRow);
        selectSpan(r, at, at + phraseLength, false);
        if (mode == 2) view->msg("found by recent source.", true, false);
        return true;
      }
    }
    startColumn = 0;
  }
  if (mode >= 1) view->msg("no further hits.", true, false);
  return false;
}

bool TextEditor::prevRecentSource(const char* phrase, int mode) {
  const bool withCase = view->state.findQuery.caseSensitive != 0;
  const int32_t phraseLength = static_cast<int32_t>(std::strlen(phrase));
  // Column 0 needs no special case here: the row is cut to length 0, a non-empty phrase is not in
  // it, and the loop moves up. nextRecentSource has already refused empty phrases.
  int32_t cut = column;
  for (int32_t r = row; r >= 2; --r) {
    int32_t len = rowLength(r);
    if (cut >= 0 && cut < len) len = cut;
    if (len > kSearchRowBytes) len = kSearchRowBytes;
    std::memcpy(searchRow, editBuffer->text + rowOffset(r), static_cast<size_t>(len));
    searchRow[len] = 0;
    const char* hit = withCase ? findLast(searchRow, phrase) : findLastNocase(searchRow, phrase);
    if (hit) {
      int32_t at = static_cast<int32_t>(hit - searchRow);
      selectSpan(r, at, at + phraseLength, false);
      if (mode == 2) view->msg("found by recent source.", true, false);
      return true;
    }
    cut = -1;
  }
  if (mode >= 1) view->msg("no previous hits.", true, false);
  return false;
}

// On failure out is an empty string. Selections over several rows, outside the text rows, empty,
// or too long for size including the NUL are refused and not shortened.
bool TextEditor::selectionText(char* out, int size) {
  const View::Selection& s = view->selection;
  out[0] = 0;
  if (s.startLine == -1 || (s.endLine != -1 && s.endLine != s.startLine)) return false;
  int32_t r = static_cast<int32_t>(s.startLine - firstLine());
  if (r < 2 || r > lineCount() - 2) return false;
  int32_t len = rowLength(r);
  int32_t from = s.startColumn < 0 ? 0 : s.startColumn;
  // Turns an inclusive end into an exclusive one: columns 3 to 5 inclusive become 3 to 6, three
  // characters.
  int32_t to = s.endColumn + (s.endExclusive ? 0 : 1);
  if (to > len) to = len;
  if (to <= from || to - from >= size) return false;
  std::memcpy(out, editBuffer->text + rowOffset(r) + from, static_cast<size_t>(to - from));
  out[to - from] = 0;
  return true;
}

const char* TextEditor::findText() const {
  return findReplace.hasSearch() ? findReplace.searchText : nullptr;
}

// Returns 0 for a hit and 1 otherwise. Without a selection the stored search phrase goes before
// the find mask.
int TextEditor::findPrevNext(bool backward, int messageMode) {
  if (!editBuffer || !view) return 1;
  const char* direction = backward ? "prev" : "next";
  if (!hasSelection()) {
    if (!findReplace.hasSearch()) {
      logMessage("[blue] %s %s ...", direction, view->state.findQuery.maskText);
      return nextFindHit(backward, messageMode) ? 0 : 1;
    }
    logMessage("[blue] %s %s / %s ...", direction, findReplace.searchText, findReplace.replaceText);
    return nextRecentSource(findReplace.searchText, backward, messageMode) ? 0 : 1;
  }
  // The selection is searched as a phrase, and a phrase lies within one row: a selection over
  // several rows has none (selectionText refuses it) and finds nothing.
  char phrase[501];
  if (!selectionText(phrase, sizeof phrase)) return 1;
  return nextRecentSource(phrase, backward, messageMode) ? 0 : 1;
}

// The steps are tried in order, and hasSelection() is asked anew each time because earlier steps
// may drop or create the selection. kNextHitText is returned when the edited text has no further
// hit and the view's nextHitText succeeded.
int TextEditor::repeatEdit(bool backward, bool oneStep, bool adaptCase) {
  FindReplaceState& f = findReplace;
  View::Selection& s = view->selection;
  // 1. A find-mask hit is selected: replace it.
  if (hasSelection() && s.modifier) {
    if (f.hasReplace()) {
      view->blueMsg("replaced by recent edit.", true, false);
      char replacement[501];
      // The phrase is taken out before the deletion and stored again after the insertion, because
      // these edits can themselves change what is learned.
      copyString(replacement, f.replaceText, sizeof replacement);
      dblock(0);
      iblock(replacement, true, false);
      f.setReplace(replacement, -1);
    } else {
      view->blueMsg("no replace phrase exists.", true, false);
    }
    // Makes the next press, now without a selection, look for the next mask hit in step 2.
    f.fromFindMask = 1;
    return 0;
  }
  // 2. The last replacement was made on a find-mask hit: find the next one.
  if (!hasSelection() && f.fromFindMask) {
    if (!nextFindHit(backward, 2)) {
      if (view->nextHitText(nullptr, textIndexOfLine(cursorLine()))) return kNextHitText;
    }
    return 0;
  }
  // 3. A selection that is not the source is dropped.
  char selected[501] = {};
  if (hasSelection()) {
    if (!selectionText(selected, sizeof selected) || !f.hasSearch() ||
        !isSameNocase(selected, f.searchText))
      view->resetSelection(0);
  }
  // 4. Only a replacement: insert it, stepping down the rows.
  if (!hasSelection() && !f.hasSearch() && f.hasReplace()) {
    if (f.replaceAtLineEnd) column = wanted = rowLength(row);
    char replacement[501];
    copyString(replacement, f.replaceText, sizeof replacement);
    const int32_t keptColumn = column;
    iblock(replacement, f.replaceAtLineEnd != 0, false);
    // Keeping the column lets the insertions of successive presses stand below each other.
    if (!f.replaceAtLineEnd) column = wanted = keptColumn;
    // Only once the user moved down from the tracked row do the presses step down the rows.
    if (row == f.trackedRow + 1) f.lineStep = 1;
    if (f.lineStep) {
      if (row + 1 <= lineCount() - 2) {
        ++row;
        int32_t len = rowLength(row);
        if (column > len) column = wanted = len;
        f.trackedRow = row;
      }
    }
    f.rowCopy[0] = 0;
    return 0;
  }
  // 5. Find the next occurrence of the source.
  if (!hasSelection() && f.hasSearch()) {
    logMessage("[blue] %s %s / %s ...", backward ? "prev" : "next", f.searchText, f.replaceText);
    if (!nextRecentSource(f.searchText, backward, 2)) {
      if (view->nextHitText(f.searchText, textIndexOfLine(cursorLine()))) return kNextHitText;
      return 0;
    }
    // Normally the hit is only shown, and the next press replaces it; with oneStep the code falls
    // through to the replacement.
    if (!oneStep) return 0;
  }
  // 6. Replace the selected occurrence.
  if (hasSelection() && f.hasSearch()) {
    // The selection is read again because step 5 may have made a new one since step 3.
    if (!selectionText(selected, sizeof selected) || !isSameNocase(selected, f.searchText)) {
      if (engine.traceMode) logMessage("[blue] nomatch /%s/%s/", selected, f.searchText);
      return 0;
    }
    view->blueMsg("replaced by recent edit.", true, false);
    char search[501], replacement[501];
    copyString(search, f.searchText, sizeof search);
    copyString(replacement, f.replaceText, sizeof replacement);
    // An empty or missing replacement is valid: the occurrence is then just deleted.
    bool hasReplacement = f.hasReplace() && replacement[0];
    if (adaptCase && hasReplacement) {
      int32_t n = static_cast<int32_t>(std::strlen(selected));
      // Case is copied character by character, and positions beyond the selected text follow its
      // last character: "barista" over "Foo" becomes "Barista", over "FOO" it becomes "BARISTA".
      // selectionText has refused empty text, so n - 1 is a valid index.
      for (int32_t i = 0; replacement[i]; ++i)
        replacement[i] = matchCase(replacement[i], selected[i < n ? i : n - 1]);
    }
    dblock(0);
    if (hasReplacement) iblock(replacement, true, false);
    // Deleting the selection set the deleted text as the source; the learned pair stays.
    f.setSearch(search, -1);
    if (hasReplacement) f.setReplace(replacement, -1);
    f.rowCopy[0] = 0;
    // With no tracked row, the next typing takes a fresh copy even in this same row.
    f.trackedRow = -1;
  }
  return 0;
}
