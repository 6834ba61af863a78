// editor/EditPrimitives.cpp - every change of an edit buffer: insert, overwrite and delete a
// character, delete and insert a block, paste with re-wrap, indent, and the undo ring.
#include <cstdlib>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "editor/EditBuffer.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "textstore/TextBlock.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Shift counts as held if either source says so: the recorded input state or the key state asked
// from the platform at this moment.
bool shiftHeldNow() { return inputState.shiftHeld || platformSeams.keyDown(VK_SHIFT); }

// The result is at least 1, because ichar takes a column modulo this width and a zero would divide
// by zero. Without a view the width is 8.
int32_t tabWidthOf(const View* view) {
  int32_t t = view ? view->state.tabSize : 8;
  return t > 0 ? t : 1;
}

}  // namespace

// A start line of -1 means nothing is selected. A true result also proves that view is not null,
// which dblock relies on, since it reads the selection without a test of its own.
bool TextEditor::hasSelection() const { return view && view->selection.startLine != -1; }

// Drops a selection that names a line but lacks a start or end column. The typing methods call
// this before they ask hasSelection, because dblock refuses a block with a column of -1.
void TextEditor::clearSelection() {
  if (!view) return;
  View::Selection& s = view->selection;
  if (s.startLine != -1 && (s.startColumn == -1 || s.endColumn == -1)) view->resetSelection(0);
}

// The move takes the two bytes behind the text along with the tail. With length 10, offset 3 and
// count 2, seven bytes move from 5 to 3. The range must already be checked, and lineCount is left
// to the caller, who knows how many line breaks went.
int TextEditor::removeBytes(int32_t offset, int32_t count) {
  EditBuffer* b = editBuffer;
  std::memmove(b->text + offset, b->text + offset + count,
               static_cast<size_t>(b->length - offset - count) + 2);
  b->length -= count;
  ++b->changeCount;
  return 0;
}

// The caller must have made room for count more bytes plus the two behind the text, and corrects
// lineCount itself. The bytes must not lie in the buffer's own text, because the tail is moved
// before they are copied.
int TextEditor::openGap(int32_t offset, const char* bytes, int32_t count) {
  EditBuffer* b = editBuffer;
  std::memmove(b->text + offset + count, b->text + offset, static_cast<size_t>(b->length - offset) + 2);
  std::memcpy(b->text + offset, bytes, static_cast<size_t>(count));
  b->length += count;
  ++b->changeCount;
  return 0;
}

// Adds extra to the capacity, not to the text length. Returns 9 if the resize fails, and the line
// cache is then left as it was.
int TextEditor::grow(int32_t extra) {
  if (editBuffer->resize(editBuffer->capacity + extra) != 0) return 9;
  clearLineCache();
  return 0;
}

// Must run before the text changes: for a delete or an overwrite, bytes points into the text that
// is about to go, and linesBefore is the count undo compares against. Kind is 'i' for inserted,
// 'd' for deleted and 'o' for overwritten; col and rowValue are where undo puts the cursor. On 9
// the caller has to give up its edit, since no step was stored.
int TextEditor::recordUndo(char kind, int32_t col, int32_t rowValue, const char* bytes,
                           int32_t length, int32_t offset, int32_t lineBreaks,
                           int32_t linesBefore) {
  EditBuffer* b = editBuffer;
  UndoRecord& r = b->undo[b->nextUndo];
  r.clear();
  // Short texts stay inside the record and longer ones get their own allocation, so readers go
  // through r.bytes() instead of picking a field.
  if (length > UndoRecord::kInlineLimit) {
    r.heapText = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 2));
    if (!r.heapText) {
      reportOutOfMemory(2111, length + 2, 0);
      return 9;
    }
    if (bytes) std::memcpy(r.heapText, bytes, static_cast<size_t>(length));
    r.heapText[length] = 0;
  } else if (bytes) {
    std::memcpy(r.inlineText, bytes, static_cast<size_t>(length));
    r.inlineText[length] = 0;
  }
  r.kind = kind;
  r.column = col;
  r.row = rowValue;
  r.length = length;
  r.offset = offset;
  r.lineBreaks = lineBreaks;
  r.linesBefore = linesBefore;
  // The ring wraps round, so once all slots are used the next edit overwrites the oldest step.
  b->nextUndo = (b->nextUndo + 1) % EditBuffer::kUndoSlots;
  // A step behind an undo past the saved text, or one more than the ring keeps, leaves the
  // saved text out of undo's reach.
  if (b->stepsFromSaved < 0 || ++b->stepsFromSaved > EditBuffer::kUndoSlots) b->savedStepLost = 1;
  if (engine.traceMode) logMessage("undo.set %c len=%ld off=%ld", kind, static_cast<long>(length),
                            static_cast<long>(offset));
  return 0;
}

// Takes back the newest step by doing its opposite at the recorded byte offset. Returns 0 when
// done, 1 when there is no step and 9 when the record does not fit the present text; those checks
// come before the text is touched.
int TextEditor::undo() {
  EditBuffer* b = editBuffer;
  int slot = b->nextUndo == 0 ? EditBuffer::kUndoSlots - 1 : b->nextUndo - 1;
  UndoRecord& r = b->undo[slot];
  if (r.kind == 0) {
    if (view) view->blueMsg("no further undo steps.", true, false);
    return 1;
  }
  const int32_t range = b->capacity;
  // Has to come before the text changes, because the other cursors are turned into byte offsets
  // using the old rows.
  rememberOtherCursors();
  if (r.kind == 'i') {
    logMessage("unins by delete len=%ld off=%ld lines=%ld", static_cast<long>(r.length),
               static_cast<long>(r.offset), static_cast<long>(r.lineBreaks));
    if (r.offset < 0 || r.offset > b->length) return logError(0, "internal #2010192541"), 9;
    if (r.offset + r.length > b->length) return logError(0, "internal #2010192542"), 9;
    if (b->lineCount < r.lineBreaks) return logError(0, "internal #2010192543"), 9;
    removeBytes(r.offset, r.length);
    b->lineCount -= r.lineBreaks;
    shiftOtherEditors(1, r.offset, r.length);
  } else if (r.kind == 'd') {
    logMessage("undel by insert len=%ld off=%ld lines=%ld", static_cast<long>(r.length),
               static_cast<long>(r.offset), static_cast<long>(r.lineBreaks));
    if (r.offset < 0 || r.offset > b->length) return logError(0, "internal #2010192544"), 9;
    if (r.offset + r.length > range) return logError(0, "internal #2010192545"), 9;
    // The 2 covers the bytes behind the text that openGap moves with the tail. Growing by 10000
    // more than the block leaves room for later edits.
    if (b->length + r.length + 2 > range) {
      // The block comes back into a text that has no room left for it.
      if (grow(r.length + 10000) != 0) return logError(0, "internal #2010192546"), 9;
    }
    openGap(r.offset, r.bytes(), r.length);
    b->lineCount += r.lineBreaks;
    shiftOtherEditors(0, r.offset, r.length);
  } else {
    logMessage("unwrite by insert len=%ld off=%ld lines=%ld", static_cast<long>(r.length),
               static_cast<long>(r.offset), static_cast<long>(r.lineBreaks));
    // The offset must lie strictly inside the text here, since an existing character is replaced.
    // An overwrite keeps the length, so the other editors' cursor offsets need no shift.
    if (r.offset < 0 || r.offset >= b->length || r.offset >= range)
      return logError(0, "internal #2010192555"), 9;
    char now = b->text[r.offset];
    char old = r.bytes()[0];
    b->text[r.offset] = old;
    ++b->changeCount;
    // Only a change to or from a line break alters the count: putting back '\n' over 'x' splits a
    // row, and putting back 'x' over '\n' joins two.
    if (old == '\n' && now != '\n') ++b->lineCount;
    if (old != '\n' && now == '\n') --b->lineCount;
  }
  column = wanted = r.column;
  row = r.row;
  // A wrong count is logged but does not stop the undo, as the text has already been changed by
  // now.
  if (b->lineCount != r.linesBefore)
    logError(0, "total lines mismatch after undo (%ld/%ld)", static_cast<long>(b->lineCount),
             static_cast<long>(r.linesBefore));
  r.clear();
  // The freed slot becomes the next one to write, so a new edit after an undo takes the place of
  // the step undone.
  b->nextUndo = slot;
  clearLineCache();
  invalidateOtherViews();
  keepOtherEditorsInside();
  // Undone back to the text as saved: no unsaved changes are left.
  if (!b->savedStepLost) --b->stepsFromSaved;
  // Three edits after a save give stepsFromSaved 3, and three undos bring it to 0, which clears
  // the modified mark. With savedStepLost set, the buffer stays modified however far undo goes.
  b->setModified(b->savedStepLost || b->stepsFromSaved != 0);
  if (view) view->resetSelection(0);
  checkIntegrity("undo", 1);
  return 0;
}

// Inserts text at the cursor without its '\r' characters: "a\r\nb" counts as 3 bytes and 1 line
// break. The size is counted first, then room is made, the undo step stored and the gap opened, so
// a failed allocation leaves the text as it was. A selection is not looked at; callers delete it
// beforehand.
int TextEditor::iblock(const char* bytes, bool moveCursor, bool keepCache) {
  EditBuffer* b = editBuffer;
  rememberOtherCursors();
  int32_t count = 0, lfs = 0;
  for (const char* p = bytes; *p; ++p) {
    if (*p == '\r') continue;
    ++count;
    if (*p == '\n') ++lfs;
  }
  // Keeps 10000 bytes spare beyond the insert, so that single typed characters seldom need a
  // resize. With capacity 50000, length 45000 and count 1, the 5000 left are too few and the
  // buffer grows by 10001.
  if (b->capacity - b->length < count + 10000 && grow(count + 10000) != 0) return 9;
  int32_t len = rowLength(row);
  // A column past the row's end would give an offset inside a following row, so the cursor is
  // pulled back to the end and the state is logged.
  if (column > len) {
    if (view) view->msg("[note] invalid insert pos. @3929252", true, false);
    logMessage("cx=%ld cy=%ld len=%ld trace=%ld line=\"%.20s\"", static_cast<long>(column),
               static_cast<long>(row), static_cast<long>(len), static_cast<long>(placement),
               b->text + rowOffset(row));
    snapshotMessageLog();
    column = wanted = len;
  }
  char* stripped = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
  if (!stripped) {
    reportOutOfMemory(2112, count + 1, 0);
    return 9;
  }
  int32_t copied = 0;
  for (const char* p = bytes; *p; ++p)
    if (*p != '\r') stripped[copied++] = *p;
  stripped[copied] = 0;
  if (copied > count) logError(0, "int. #21612557");
  const int32_t offset = rowOffset(row) + column;
  if (recordUndo('i', column, row, stripped, count, offset, lfs, b->lineCount) != 0) {
    std::free(stripped);
    return 9;
  }
  openGap(offset, stripped, count);
  b->lineCount += lfs;
  // Walks the inserted bytes to find where the cursor ends up: from column 5, "ab\ncd" leads to
  // the next row at column 2.
  if (moveCursor) {
    for (int32_t i = 0; i < count; ++i) {
      if (stripped[i] == '\n') {
        ++row;
        column = 0;
      } else {
        ++column;
      }
    }
    wanted = column;
  }
  std::free(stripped);
  // A caller that passes keepCache must correct the cached line offsets itself, as ichar does with
  // shiftLineOffsets. That works only for text without a line break.
  if (!keepCache) clearLineCache();
  invalidateOtherViews();
  b->setModified(true);
  shiftOtherEditors(0, offset, count);
  checkIntegrity("iblock", keepCache ? 0 : 1);
  return 0;
}

// Flag 1 makes a newline go to the end of the row first, as a held shift key does; flag 2 turns
// off auto-indent and is set on the nested calls. Blanks for a tab and the copied indent go in one
// character at a time, so each of them is an undo step of its own.
int TextEditor::ichar(char c, int flags) {
  clearSelection();
  bool keepCache = c != '\n';
  beginOver();
  if (hasSelection()) {
    dblock(0);
    keepCache = false;
  }
  if (c == '\t' && (KNConfig::getBool(ConfId::kBlankTabs) || editBuffer->tabCount == 0)) {
    const int32_t tab = tabWidthOf(view);
    int32_t x = columnOfIndexRel(row, column);
    // Fills up to the next tab stop: with width 8 and column 10, 10 % 8 is 2 and six blanks go in.
    // Exactly on a stop, a full width is added.
    int32_t blanks = tab - x % tab;
    for (int32_t i = 0; i < blanks; ++i)
      if (ichar(' ', flags | 2) != 0) return 9;
    return 0;
  }
  int32_t indent = 0;
  if (c == '\n') {
    int32_t len = rowLength(row);
    if (((flags & 1) || shiftHeldNow()) && column < len) column = wanted = len;
    if (KNConfig::getBool(ConfId::kAutoIndent) && !(flags & 2)) {
      const char* t = editBuffer->text + rowOffset(row);
      while (indent < len && indent < TextEditor::kMostIndent && (t[indent] == ' ' || t[indent] == '\t'))
        ++indent;
      if (indent >= len) indent = 0;  // a row of blanks only keeps nothing
      // With the cursor inside the indent, only the part before it is copied, because the rest
      // moves down with the text. An indent of 4 split at column 2 copies 2 blanks, and the new
      // row again starts with 4.
      if (column < indent) indent = column;
      std::memcpy(indentText, t, static_cast<size_t>(indent));
      indentText[indent] = 0;
    }
  }
  const int64_t line = cursorLine();
  char one[2] = {c, 0};
  int rc = iblock(one, true, keepCache);
  if (rc != 0) return rc;
  if (keepCache) shiftLineOffsets(line, 1);
  if (indent > 0) {
    char kept[TextEditor::kMostIndent + 1];
    std::memcpy(kept, indentText, static_cast<size_t>(indent) + 1);
    for (int32_t i = 0; i < indent; ++i) ichar(kept[i], 2);
  }
  editBuffer->setModified(true);
  endOver(false);
  checkIntegrity("ichar", keepCache ? 0 : 1);
  return 0;
}

// Replaces the character under the cursor and moves on. A real selection is deleted and the
// character inserted instead, so nothing beyond the block is lost; an empty selection is just
// dropped.
int TextEditor::ochar(char c) {
  clearSelection();
  beginOver();
  if (hasSelection()) {
    const View::Selection& s = view->selection;
    bool empty = s.endLine == -1 && s.startColumn == s.endColumn && s.endExclusive;
    if (empty) {
      view->resetSelection(0);
    } else {
      dblock(0);
      return ichar(c, 0);
    }
  }
  if (c == '\t') return 0;
  EditBuffer* b = editBuffer;
  int32_t len = rowLength(row);
  if (column > len) {
    if (view) view->msg("[note] invalid insert pos. @3929250", true, false);
    logMessage("cx=%ld cy=%ld len=%ld t=%ld line=\"%.20s\"", static_cast<long>(column),
               static_cast<long>(row), static_cast<long>(len), static_cast<long>(placement),
               b->text + rowOffset(row));
    snapshotMessageLog();
    column = wanted = len;
  }
  const int32_t offset = rowOffset(row) + column;
  // At the end of the text there is nothing to replace, so the character is inserted.
  if (offset >= b->length) return ichar(c, 0);
  char old = b->text[offset];
  if (recordUndo('o', column, row, &old, 1, offset, old == '\n' ? 1 : 0, b->lineCount) != 0) return 9;
  b->text[offset] = c;
  ++b->changeCount;
  // Four cases keep row count and cursor right. A new '\n' leads to the start of the next row, and
  // raises the count unless it replaced another '\n'. A plain character over '\n' joins two rows,
  // so the count falls and the column moves on by one.
  if (old != '\n' && c == '\n') {
    ++b->lineCount;
    ++row;
    column = 0;
  } else if (old != '\n') {
    ++column;
  } else if (c == '\n') {
    ++row;
    column = 0;
  } else {
    --b->lineCount;
    ++column;
  }
  wanted = column;
  clearLineCache();
  invalidateOtherViews();
  b->setModified(true);
  endOver(true);
  checkIntegrity("ochar", 1);
  return 0;
}

// Overwrite applies only inside a row. At the row's end the character is inserted, so that the
// line break is not typed over, and a newline is inserted in both modes.
int TextEditor::typeChar(char c) {
  int rc;
  if (overwrite && column < rowLength(row) && c != '\n')
    rc = ochar(c);
  else
    rc = ichar(c, 0);
  // Other views are redrawn only once the cursor's line differs from the one at their last redraw,
  // which refreshOtherViews stores, so typing along one line does not redraw them per key.
  if (cursorLine() != cache.lastCursorLine) refreshOtherViews();
  return rc;
}

// Kind 'b' deletes the character before the cursor, any other kind the one under it. Returns 1
// when there is nothing to delete: at the start of row 2, the first text row, or at the end of the
// text.
int TextEditor::dchar(char kind) {
  EditBuffer* b = editBuffer;
  int32_t offset = rowOffset(row) + column;
  if (kind == 'b' && row <= 2 && column == 0) return 1;
  if (kind != 'b' && offset >= b->length) return 1;
  int32_t len = rowLength(row);
  if (column > len) {
    logError(0, "invalid delete pos. @3929224");
    snapshotMessageLog();
    return 9;
  }
  // The position before the step back goes into the undo record, so undo returns the cursor to
  // where the key was pressed.
  const int32_t keyColumn = column, keyRow = row;
  beginOver();
  if (kind == 'b') {
    // From column 0 the cursor goes to the end of the row above. The character there is that row's
    // line break, so deleting it joins the two rows.
    if (column == 0) {
      --row;
      column = rowLength(row);
    } else {
      --column;
    }
    offset = rowOffset(row) + column;
  }
  if (offset >= b->length) {
    logError(0, "invalid delete pos. @3929225");
    snapshotMessageLog();
    return 9;
  }
  char gone = b->text[offset];
  if (recordUndo('d', keyColumn, keyRow, &gone, 1, offset, gone == '\n' ? 1 : 0, b->lineCount) != 0)
    return 9;
  removeBytes(offset, 1);
  wanted = column;
  // A removed line break renumbers the rows below, so the cache is dropped; for any other
  // character the cached offsets only need to move by one.
  if (gone == '\n') {
    --b->lineCount;
    clearLineCache();
  } else {
    shiftLineOffsets(cursorLine(), -1);
  }
  invalidateOtherViews();
  b->setModified(true);
  endOver(false);
  checkIntegrity("dchar", gone == '\n' ? 1 : 0);
  return 0;
}

// Deletes the selected block as a single undo step. Flag 2 leaves the cursor where it is, apart
// from clipping it to its row, and flag 1 also clears the stored replacement. Returns 9 with the
// text unchanged if the selection does not fit the buffer.
int TextEditor::dblock(int flags) {
  EditBuffer* b = editBuffer;
  const View::Selection s = view->selection;
  rememberOtherCursors();
  const int64_t first = firstLine();
  // The selection holds line numbers of the whole view, while rows count from this editor's first
  // line. An end line of -1 means that the block ends on its start line.
  const int32_t firstRow = static_cast<int32_t>(s.startLine - first);
  const int32_t lastRow = static_cast<int32_t>((s.endLine == -1 ? s.startLine : s.endLine) - first);
  auto report = [&](const char* what) {
    logError(0, "%s", what);
    logMessage("sabs=%ld eabs=%ld sloc=%ld eloc=%ld", static_cast<long>(s.startLine),
               static_cast<long>(s.endLine), static_cast<long>(firstRow), static_cast<long>(lastRow));
  };
  if (firstRow < 2 || firstRow > lineCount() - 2 || s.startColumn < 0 ||
      s.startColumn > rowLength(firstRow)) {
    report("invalid delete start @910292040");
    // The offsets the block would have had; -1 for a row outside the buffer.
    auto offsetAt = [&](int32_t r, int32_t c) { return static_cast<long>(isValidRow(r) ? rowOffset(r) + c : -1); };
    logMessage("start=%ld end=%ld used=%ld", offsetAt(firstRow, s.startColumn), offsetAt(lastRow, s.endColumn),
               static_cast<long>(b->length));
    return 9;
  }
  const int32_t start = rowOffset(firstRow) + s.startColumn;
  // Stays -1 if the last row or end column is unusable, so the test of end against start below
  // rejects it. An inclusive end takes one more byte: columns 3 to 5 delete three characters, or
  // two when endExclusive is set.
  int32_t end = -1;
  if (lastRow >= firstRow && lastRow <= lineCount() - 2 && s.endColumn >= 0)
    end = rowOffset(lastRow) + s.endColumn + (s.endExclusive ? 0 : 1);
  // An inclusive end at the close of the last row can point one past the text, where there is no
  // character, so it is cut back to the length.
  if (end > b->length && s.endColumn <= rowLength(lastRow) + 1) end = b->length;
  if (end < start || end > b->length) {
    report("invalid delete end @910292041");
    logMessage("start=%ld end=%ld used=%ld", static_cast<long>(start), static_cast<long>(end),
               static_cast<long>(b->length));
    logMessage("pstart=%p pend=%p echars=%p pmax=%p", static_cast<void*>(b->text + start),
               static_cast<void*>(b->text + (end < 0 ? 0 : end)), static_cast<void*>(b->text + b->length),
               static_cast<void*>(b->text + b->capacity));
    return 9;
  }
  const int32_t size = end - start;
  if (!(flags & 2)) {
    row = firstRow;
    column = wanted = s.startColumn;
  }
  int32_t lfs = 0;
  for (int32_t i = start; i < end; ++i) lfs += b->text[i] == '\n';
  const int32_t linesBefore = b->lineCount;

  // The deleted text within one row becomes the source of a replacement to learn.
  findReplace.clearSearch();
  findReplace.rowCopy[0] = 0;
  findReplace.previousTrackedRow = findReplace.trackedRow;
  findReplace.trackedRow = -1;
  if (flags & 1) findReplace.clearReplace();
  if (lfs == 0 && size > 0 && size <= FindReplaceState::kPhraseChars) {
    findReplace.setSearch(b->text + start, size);
    findReplace.trackedRow = firstRow;
    findReplace.changeStart = s.startColumn;
    findReplace.changeEnd = s.endColumn;
    findReplace.furthestColumn = 0;
    findReplace.setRowCopy(b->text + rowOffset(firstRow), rowLength(firstRow));
  }
  // The step is stored while the bytes are still in the text. Undo will put the cursor at the end
  // of the block, not at its start.
  if (recordUndo('d', s.endColumn, lastRow, b->text + start, size, start, lfs, linesBefore) != 0)
    return 9;
  b->lineCount -= lfs;
  removeBytes(start, size);
  int32_t len = rowLength(row);
  if (column > len) column = wanted = len;
  if (column < 0) column = wanted = 0;
  clearLineCache();
  invalidateOtherViews();
  b->setModified(true);
  view->resetSelection(0);
  shiftOtherEditors(1, start, size);
  checkIntegrity("dblock", 1);
  return 0;
}

int TextEditor::insertText(const char* bytes) {
  beginOver();
  if (hasSelection()) dblock(0);
  int rc = iblock(bytes, true, false);
  endOver(false);
  return rc;
}

namespace {
// A paste larger than the memory limit is refused with a note in the status line: true.
bool pasteTooLarge(TextEditor& e, const char* bytes) {
  const int64_t size = static_cast<int64_t>(std::strlen(bytes));
  // The limit counts megabytes of 1000000 bytes: with a setting of 2, a paste of 2000000 bytes
  // passes and one byte more is refused. Zero or less switches the check off.
  const int64_t limit = static_cast<int64_t>(config.safeLoadLimitMb) * 1000000;
  if (limit <= 0 || size <= limit) return false;
  e.status("paste of %lld bytes refused, more than the memory limit of %ld mb.",
           static_cast<long long>(size), static_cast<long>(config.safeLoadLimitMb));
  return true;
}
}  // namespace

// The size is checked before the selection is deleted, so a refused paste leaves the selected text
// in place.
int TextEditor::pasteText(const char* bytes, bool wrap) {
  if (pasteTooLarge(*this, bytes)) return 9;
  beginOver();
  if (hasSelection()) dblock(0);
  return insertPasted(bytes, wrap);
}

// Expects the caller to have called beginOver and removed the selection; it closes with endOver
// after the insert.
int TextEditor::insertPasted(const char* bytes, bool wrap) {
  char* work = nullptr;
  if (wrap) {
    const int columns = view ? view->textColumns() : 80;
    // The first pass has no output and only measures; the second fills a buffer of that size. A
    // result of 0, from an empty text or too few columns, ends the paste with 9.
    int needed = wrapText(bytes, columns, nullptr, static_cast<int>(std::strlen(bytes) * 2));
    if (needed <= 0) return 9;
    work = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 10));
    if (!work) {
      reportOutOfMemory(2113, needed + 10, 0);
      return 9;
    }
    wrapText(bytes, columns, work, needed + 10);
    status("wrap-insert with %d columns", columns);
  }
  int rc = iblock(work ? work : bytes, true, false);
  std::free(work);
  endOver(false);
  return rc;
}

int TextEditor::pasteClip(bool wrap) {
  // The selection goes first: a paste replaces it, and an empty clipboard still deletes it.
  beginOver();
  if (hasSelection()) dblock(0);
  int readStatus = 0;
  char* text = clip.takeText(0, &readStatus);
  if (!text) {
    logMessage("[note] no clip text available.");
    return 1;
  }
  int rc = pasteTooLarge(*this, text) ? 9 : insertPasted(text, wrap);
  std::free(text);
  return rc;
}

// Copies text in pieces of at most columns characters, preferring to cut where a word starts. With
// 10 columns, "hello brave world" becomes "hello ", "brave " and "world", each followed by '\n',
// and the result is 20. The returned length leaves out the closing zero and is the full need even
// if limit cut the output short.
int wrapText(const char* text, int columns, char* output, int limit) {
  if (columns < 10) {
    logError(0, "not enough columns for wrap");
    return 0;
  }
  const int length = static_cast<int>(std::strlen(text));
  if (!output && limit <= 0) limit = length * 2;
  int out = 0;
  auto put = [&](char c) {
    if (output && out < limit - 1) output[out] = c;
    ++out;
  };
  int at = 0;
  while (at < length) {
    int end = at, pieceEnd = -1;
    bool hard = false;
    int lastWordStart = -1;
    while (end < length && end - at < columns) {
      if (text[end] == '\n') {
        hard = true;
        pieceEnd = end + 1;
        break;
      }
      if (end > at && text[end] != ' ' && text[end - 1] == ' ') lastWordStart = end;
      ++end;
    }
    // A word that starts right behind the full width also ends the piece there.
    if (!hard && end < length && end > at && text[end] != ' ' && text[end - 1] == ' ')
      lastWordStart = end;
    // The last piece takes the rest of the text, and a word longer than the width is cut at the
    // full width. Each choice ends behind at, so the outer loop moves forward.
    if (!hard) {
      if (end >= length) pieceEnd = length;
      else if (lastWordStart > at) pieceEnd = lastWordStart;
      else pieceEnd = end;
    }
    for (int i = at; i < pieceEnd; ++i)
      if (text[i] != '\r') put(text[i]);
    // A piece ended by its own '\n' has already copied it. All others get one here, including the
    // last, so text without a closing line break gains one.
    if (!hard) put('\n');
    at = pieceEnd;
  }
  if (output) output[out < limit ? out : limit - 1] = 0;
  return out;
}

// Builds the changed rows as one new text, deletes the old rows with dblock and inserts the result
// with iblock. This leaves two steps in the undo ring, a delete and an insert.
int TextEditor::indentBlock(bool unindent) {
  View::Selection& s = view->selection;
  const int64_t first = firstLine();
  s.startColumn = 0;
  if (s.endLine == -1) s.endLine = s.startLine;
  // A last line selected part-way is taken whole: the selection then ends at the start of the
  // line below, or, on the text's last line, that line stays in as it is.
  bool partLastLine = false;
  if (s.endColumn > 0) {
    s.endColumn = 0;
    if (isBodyLine(s.endLine + 1) && s.endLine + 1 <= first + lineCount() - 2) ++s.endLine;
    else partLastLine = true;
  }
  if (!isBodyLine(s.startLine)) return logError(0, "int. #11129949"), 9;
  if (!isBodyLine(s.endLine)) return logError(0, "int. #11129950"), 9;
  if (s.endLine < s.startLine) return logError(0, "int. #11129951"), 9;
  int32_t firstRow = static_cast<int32_t>(s.startLine - first);
  int32_t lastRow = static_cast<int32_t>(s.endLine - first);
  if (!isValidRow(firstRow)) return logError(0, "int. #11129952"), 9;
  if (!isValidRow(lastRow)) return logError(0, "int. #11129953"), 9;
  if (lastRow > lineCount() - 2) lastRow = lineCount() - 2;
  if (s.endColumn == 0 && !partLastLine && lastRow > firstRow) --lastRow;  // a last line selected at column 0
  const int32_t tab = tabWidthOf(view);
  bool anyTab = false;
  int32_t total = 0;
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const char* t = editBuffer->text + rowOffset(r);
    int32_t len = rowLength(r);
    // A single tab anywhere in the rows makes the whole block use tabs; otherwise blanks are used.
    if (std::memchr(t, '\t', static_cast<size_t>(len))) anyTab = true;
    // Worst case for a row: its text, a full indent of blanks and the line break.
    total += len + 1 + tab;
  }
  char* result = static_cast<char*>(std::malloc(static_cast<size_t>(total) + 100));
  if (!result) {
    reportOutOfMemory(2114, total + 100, 0);
    return 9;
  }
  int32_t n = 0;
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const char* t = editBuffer->text + rowOffset(r);
    int32_t len = rowLength(r);
    // Counts the leading bytes to leave out when unindenting: one tab, or up to a tab width of
    // blanks. With width 4, a row that starts with 2 blanks loses just those 2.
    int32_t from = 0;
    if (!unindent) {
      if (anyTab) result[n++] = '\t';
      else
        for (int32_t i = 0; i < tab; ++i) result[n++] = ' ';
    } else if (anyTab && len > 0 && t[0] == '\t') {
      from = 1;
    } else {
      while (from < len && from < tab && t[from] == ' ') ++from;
    }
    std::memcpy(result + n, t + from, static_cast<size_t>(len - from));
    n += len - from;
    result[n++] = '\n';
  }
  result[n] = 0;
  // dblock resets the selection, so this copy is put back at the end and the same lines can be
  // indented again.
  const View::Selection kept = s;
  // The selected rows go as one block, ending after the last row's line break.
  s.endLine = first + lastRow + 1;
  s.endColumn = 0;
  s.endExclusive = 1;
  s.editor = 1;
  int32_t endOffset = rowOffset(lastRow) + rowLength(lastRow);
  bool lastHasBreak = endOffset < editBuffer->length;
  if (!lastHasBreak) {
    // The last text row has no line break behind it: the block ends at the text's end.
    s.endLine = first + lastRow;
    s.endColumn = rowLength(lastRow);
    // The closing line break is taken off as well, or the text would gain a line it did not have.
    result[--n] = 0;
  }
  int rc = dblock(0);
  if (rc == 0) {
    row = firstRow;
    column = wanted = 0;
    rc = iblock(result, true, false);
  }
  std::free(result);
  view->selection = kept;
  return rc;
}

// Other editors of the same buffer.

template <typename Visit>
void TextEditor::visitOtherEditors(bool activeOnly, Visit visit) {
  if (!editBuffer) return;
  const std::vector<TextEditor*>& editors = editBuffer->editors();
  for (size_t i = 0; i < editors.size(); ++i) {
    TextEditor* e = editors[i];
    if (e == this) continue;
    // Leaves out editors without a view, those in this same view and those not active in their
    // view's session. Visitors called with activeOnly may therefore use e->view without a test.
    if (activeOnly && (!e->view || e->view == view || !e->view->editSession.isActive(e))) continue;
    visit(e);
  }
}

void TextEditor::rememberOtherCursors() {
  visitOtherEditors(true, [](TextEditor* e) { e->rememberCursor(); });
}

// Keeps the cursor as a byte offset and its distance from the top line. The offset can be
// corrected by plain arithmetic after an edit, whereas a row number could not.
void TextEditor::rememberCursor() {
  keptOffset = rowOffset(row) + column;
  keptScreenRow = cursorLine() - (view ? view->state.topline : 0);
}

void TextEditor::shiftOtherEditors(int kind, int32_t offset, int32_t length) {
  visitOtherEditors(true, [&](TextEditor* e) {
    e->shiftCursorForEdit(kind, offset, length);
    e->clearLineCache();
  });
}

// Kind 0 is an insert, anything else a delete. For a kept offset of 100, inserting 5 bytes at 40
// gives 105 and deleting 10 at 40 gives 90; deleting 10 at 95 takes the cursor's own place, so it
// lands on 95.
bool TextEditor::shiftCursorForEdit(int kind, int32_t offset, int32_t length) {
  int32_t kept = keptOffset;
  if (kind == 0) {
    if (kept >= offset) kept += length;
  } else if (kept >= offset + length) {
    kept -= length;
  } else if (kept >= offset) {
    kept = offset;
  }
  // The edit lay behind this cursor, so its row, column and top line still hold.
  if (kept == keptOffset) return false;
  if (kept > editBuffer->length) kept = editBuffer->length - 10 < 0 ? 0 : editBuffer->length - 10;
  int32_t col = 0;
  row = rowOfOffset(kept, &col);
  column = wanted = col;
  keptOffset = kept;
  // Moves the top line along with the cursor, so the cursor stays at the same height on the screen
  // while text above it grows or shrinks.
  if (view) view->state.topline = static_cast<int32_t>(view->clampLine(cursorLine() - keptScreenRow));
  return true;
}

void TextEditor::invalidateOtherViews() {
  visitOtherEditors(true, [](TextEditor* e) { e->clearLineCache(); });
}

// Text rows run from 2 to lineCount - 2. Inactive editors are visited too, because
// shiftOtherEditors passes them by and an undo may have removed the row they stand on.
void TextEditor::keepOtherEditorsInside() {
  const int32_t lastRow = editBuffer ? editBuffer->lineCount - 2 : 0;
  visitOtherEditors(false, [&](TextEditor* e) {
    if (e->row > lastRow || e->row < 2 || e->column > e->rowLength(e->row))
      (void)e->placeCursor(e->row, e->column, false, false);
  });
}

void TextEditor::refreshOtherViews() {
  visitOtherEditors(true, [](TextEditor* e) {
    e->clearLineCache();
    e->view->refresh(0);
  });
  cache.lastCursorLine = cursorLine();
}
