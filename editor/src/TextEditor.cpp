// editor/TextEditor.cpp - the editor object: life cycle, rows, offsets and columns, display
// lines with their offset cache, the cursor blink, the integrity check, save and revert.
#include "editor/TextEditor.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/MessageBox.h"
#include "LiveCounts.h"
#include "editor/EditBuffer.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/View.h"
#include "view/ViewList.h"

// Keeps one view's cursor in an edit buffer that several editors can share, and converts between
// buffer offsets, editor rows, global lines and screen columns. Rows count from the block's first
// line: 0 and 1 are header rows, text starts at row 2, and the last row is a frame line. init
// joins the block's buffer or creates and loads one; release leaves it again. Offsets are found by
// scanning for LFs, shortened by one remembered row and by a slot cache for display lines, which
// have to be renewed or shifted when the text changes. save checks the buffer's integrity before
// writing.
LiveCounts liveCounts;

namespace {

constexpr int kMaxColumnSteps = 1000;

int32_t tabWidthOf(const View* view) {
  // Column calculations divide by this value, so it is kept at 1 or more.
  int32_t t = view ? view->state.tabSize : 8;
  return t > 0 ? t : 1;
}

}  // namespace

int32_t textEditorCount() { return liveCounts.editors; }
bool anyEditorOpen() { return liveCounts.editors > 0; }

TextEditor* TextEditor::init(TextBlock* textBlock, View* owningView, int64_t topLine, int flags) {
  (void)topLine;
  // An editor that is already attached first gives up its old buffer, which keeps locks and the
  // editor count balanced.
  release();
  view = owningView;
  row = 2;
  if (textBlock->editBuffer) {
    editBuffer = textBlock->editBuffer;
    editBuffer->lock();
    editBuffer->addEditor(this);
    if (engine.traceMode) status("reuse editor, locks=%ld", static_cast<long>(editBuffer->lockCount));
    // The stored cursor is checked against the present text, as the buffer may have lost rows
    // since storeCursor.
    if ((flags & 1) && editBuffer->savedRow > 1 && editBuffer->savedRow < editBuffer->lineCount) {
      row = editBuffer->savedRow;
      int32_t shown = static_cast<int32_t>(std::strlen(displayLine(firstLine() + row)));
      if (editBuffer->savedColumn >= 0 && editBuffer->savedColumn <= shown)
        column = wanted = editBuffer->savedColumn;
    }
  } else {
    EditBuffer* fresh = new (std::nothrow) EditBuffer;
    if (!fresh) {
      error = 1;
      setError("out of memory");
      // This failed editor is counted too, because release lowers the count even for one that has
      // a view but no buffer.
      ++liveCounts.editors;
      return this;
    }
    editBuffer = fresh;
    fresh->lock();
    fresh->addEditor(this);
    textBlock->attachEditBuffer(fresh);
    fresh->lineCountAtStart = static_cast<int32_t>(textBlock->lineCount);
    if (fresh->resize(1000) != 0) error = 1;
    bool untitled = textBlock->name && strBegins(textBlock->name, "// untitled");
    if (!error && (untitled || textBlock->isNewFile())) {
      const char* reason = nullptr;
      if (fresh->load(&reason, "") != 0) {
        error = 1;
        setError(reason);
      }
    } else if (!error) {
      reload();
    }
    if (engine.traceMode) status("initial edit, locks=%ld", static_cast<long>(fresh->lockCount));
  }
  ++liveCounts.editors;
  return this;
}

void TextEditor::release() {
  // Nothing is attached before init or after an earlier release, so a repeated call does not lower
  // the count twice.
  if (!view && !editBuffer) return;
  if (editBuffer) {
    // The editor leaves the buffer's list while it still holds its lock; after the unlock the
    // buffer is not touched any more.
    editBuffer->removeEditor(this);
    editBuffer->unlock();
  }
  --liveCounts.editors;
  error = 0;
  editBuffer = nullptr;
  column = wanted = 0;
  row = 2;
  view = nullptr;
  overwrite = 0;
  lastActivity = 0;
  placement = 0;
  keptOffset = 0;
  keptScreenRow = 0;
  headerLine[0] = lineBuffer[0] = searchRow[0] = indentText[0] = errorText[0] = 0;
  cache = LineOffsetCache{};
}

TextBlock* TextEditor::block() const { return editBuffer ? editBuffer->owner : nullptr; }

// wanted is the column the cursor aims for and may lie beyond the row's end; a negative
// wantedValue makes it equal to the real column.
int32_t TextEditor::setCursorColumn(int32_t value, int32_t placementNumber, int32_t wantedValue) {
  column = value;
  placement = placementNumber;
  wanted = wantedValue < 0 ? value : wantedValue;
  return column;
}

int64_t TextEditor::firstLine() const {
  TextBlock* b = block();
  return b ? b->firstLine : 0;
}

int64_t TextEditor::cursorLine() const { return firstLine() + row; }

int32_t TextEditor::lineCount() const { return editBuffer ? editBuffer->lineCount : 0; }

int32_t TextEditor::textLineCount() const {
  // The three are the two header rows and the closing frame row.
  int32_t n = lineCount() - 3;
  return n > 0 ? n : 0;
}

// Says how far global lines behind the edited text have moved against the store's numbering. A
// block that grew from 10 to 12 lines gives 2, so the displayed line first + 12 is the store's
// line first + 10.
int32_t TextEditor::lineDelta() const {
  return editBuffer ? editBuffer->lineCount - editBuffer->lineCountAtStart : 0;
}

bool TextEditor::isModified() const { return editBuffer && editBuffer->modified; }
bool TextEditor::wasEverModified() const { return editBuffer && editBuffer->everModified; }

void TextEditor::setModified(bool flag) {
  if (editBuffer) editBuffer->setModified(flag);
}

void TextEditor::setError(const char* text) { copyString(errorText, text ? text : "", 100); }

// Restarts the blink period, so the cursor shows right after an action.
void TextEditor::touch() { lastActivity = platformSeams.now(); }

void TextEditor::toggleLineEnds() {
  if (!editBuffer) return;
  editBuffer->lineEndMode = editBuffer->lineEndMode == 2 ? 3 : 2;
  editBuffer->setModified(true);
}

void TextEditor::storeCursor() {
  if (!editBuffer) return;
  editBuffer->savedColumn = column;
  editBuffer->savedRow = row;
}

// Rows and offsets.

int32_t TextEditor::lineOffset(int32_t n) const {
  if (!editBuffer || !editBuffer->text) return 0;
  const char* t = editBuffer->text;
  const int32_t length = editBuffer->length;
  int32_t line = 0, at = 0;
  const RowLookup& known = rowLookup;
  // The remembered row counts only for the same text pointer and the same change count. An edit
  // that did not raise changeCount would therefore bring back old offsets.
  if (known.line >= 0 && known.text == t && known.changeCount == editBuffer->changeCount) {
    if (known.line <= n) {
      line = known.line;
      at = known.offset;
    } else if (known.line - n < n) {
      // Closer to the row found last than to the start: walk back from there.
      at = known.offset;
      for (int32_t d = known.line - n; d > 0 && at > 0; --d) {
        // The character before a line's start is the LF of the line above, so the search for that
        // line's own start begins two characters back.
        int32_t p = at - 2;
        while (p >= 0 && t[p] != '\n') --p;
        at = p + 1;
      }
      line = n;
    }
  }
  while (line < n && at < length) {
    const char* lf = static_cast<const char*>(std::memchr(t + at, '\n', static_cast<size_t>(length - at)));
    if (!lf) {
      at = length;
      break;
    }
    at = static_cast<int32_t>(lf - t) + 1;
    ++line;
  }
  // Only a line that was really reached is remembered. A number beyond the text yields the text's
  // length and leaves the old entry in place.
  if (line == n) rowLookup = RowLookup{n, at, t, editBuffer->changeCount};
  return at;
}

int32_t TextEditor::rowOffset(int32_t editorRow) const { return lineOffset(editorRow - 2); }

int32_t TextEditor::lineLength(const char* at) {
  int32_t n = 0;
  while (at[n] && at[n] != '\n') ++n;
  return n;
}

int32_t TextEditor::rowLength(int32_t editorRow) const {
  // Header and frame rows have no text in the buffer and count as empty.
  if (!editBuffer || !editBuffer->text || editorRow < 2 || editorRow > lineCount() - 2) return 0;
  return lineLength(editBuffer->text + rowOffset(editorRow));
}

// Row 2 wins over the upper limit. With 7 lines the result is at most 5 with excludeLast, which
// keeps the cursor off the frame row, and 6 without it.
int32_t TextEditor::clampRow(int32_t value, bool excludeLast) const {
  int32_t max = lineCount() - (excludeLast ? 1 : 0);
  if (value > max - 1) value = max - 1;
  if (value < 2) value = 2;
  return value < 0 ? 0 : value;
}

// The closing frame row counts as body here, while rowLength and indexOfColumn stop one row
// earlier.
bool TextEditor::isBodyLine(int64_t line) const {
  int64_t first = firstLine();
  return line >= first + 2 && line <= first + lineCount() - 1;
}

// The reverse of rowOffset: in "ab\ncd" offset 4 is row 3, column 1. It scans from the start each
// time.
int32_t TextEditor::rowOfOffset(int32_t offset, int32_t* columnOut) const {
  int32_t r = 2, lineStart = 0;
  const char* t = editBuffer->text;
  for (int32_t i = 0; i < offset && i < editBuffer->length; ++i)
    if (t[i] == '\n') {
      ++r;
      lineStart = i + 1;
    }
  if (columnOut) *columnOut = offset - lineStart;
  return r;
}

// Global lines while editing.

const char* TextEditor::displayLine(int64_t line) {
  int64_t first = firstLine();
  if (!view) return "";
  if (line < first) return view->lineText(line, 1);
  if (line >= first + lineCount()) return view->lineText(line - lineDelta(), 1);
  int32_t r = static_cast<int32_t>(line - first);
  if (r == 0) {
    std::snprintf(headerLine, sizeof headerLine, ":file:%s%s%s",
                  editBuffer->lineEndMode == 2 ? " [unix]" : " [crlf]",
                  editBuffer->tabCount > 0
                      ? (KNConfig::getBool(ConfId::kBlankTabs) ? " [tab/spc]" : " [tabs]")
                      : "",
                  editBuffer->modified ? " [*]" : "");
    return headerLine;
  }
  TextBlock* b = block();
  if (r == 1) return b && b->name ? b->name : "";
  if (r == lineCount() - 1) return " ";
  const char* start = lookupLine(line);
  // On a miss in the line cache the offset is computed by rowOffset and stored for the next call.
  if (!start) {
    int32_t offset = rowOffset(r);
    start = editBuffer->text + offset;
    cacheLineOffset(line, offset);
  }
  int32_t n = 0;
  while (n < kDisplayBytes && start[n] && start[n] != '\n') {
    lineBuffer[n] = start[n];
    ++n;
  }
  lineBuffer[n] = ' ';
  lineBuffer[n + 1] = 0;
  return lineBuffer;
}

const uint16_t* TextEditor::lineFlags(int64_t line) {
  int64_t first = firstLine();
  if (line < first) return view->lineFlags(line, 1);
  if (line >= first + lineCount()) return view->lineFlags(line - lineDelta(), 1);
  return headerFlags;
}

TextBlock* TextEditor::textOfLine(int64_t line, bool* inEdit) {
  int64_t first = firstLine();
  if (inEdit) *inEdit = false;
  if (line >= first && line < first + lineCount()) {
    if (inEdit) *inEdit = true;
    return block();
  }
  if (line >= first + lineCount()) line -= lineDelta();
  TextStore* s = view && view->store ? view->store : nullptr;
  if (!s) return nullptr;
  uint8_t index = 0;
  return s->blockForLine(static_cast<int32_t>(line), nullptr, &index, 0);
}

int TextEditor::textIndexOfLine(int64_t line) {
  int64_t first = firstLine();
  // The store still counts the block with its old number of lines, so an added line could fall
  // into the next block there. Each edited line is therefore looked up as the block's first text
  // line.
  if (line >= first && line < first + lineCount()) line = first + 2;
  else if (line >= first + lineCount()) line -= lineDelta();
  TextStore* s = view && view->store ? view->store : nullptr;
  if (!s) return -1;
  bool failed = false;
  return s->blockIndexForLine(static_cast<int32_t>(line), &failed);
}

// Columns and tabs.

int32_t TextEditor::screenColumn(bool valid, bool useWanted) const {
  const int32_t offset = view ? view->state.horizontalOffset : 0;
  if (!valid || !editBuffer || row < 2 || row > lineCount() - 2) return column;
  const int32_t tab = tabWidthOf(view);
  const char* t = editBuffer->text + rowOffset(row);
  const int32_t target = useWanted ? wanted : column;
  int32_t x = 0;
  bool ended = false;
  for (int32_t i = 0; i < target && i < kMaxColumnSteps; ++i) {
    if (ended) {
      ++x;
      continue;
    }
    char c = t[i];
    if (c == 0 || c == '\n') {
      ++x;
      if (!useWanted) break;
      ended = true;
    } else if (c == '\t') {
      x = (x / tab + 1) * tab;
    } else {
      ++x;
    }
  }
  return x - offset;
}

// A screen column inside a tab leads to the index behind the tab: column 3 in "a\tb" gives 2. If
// steps is passed, it also counts positions beyond the end: for "ab" and column 5 the index is 2
// and steps is 5.
int32_t TextEditor::indexOfColumnRel(int32_t editorRow, int32_t screen, int32_t* steps) const {
  if (!editBuffer || editorRow < 2 || editorRow > lineCount() - 2) {
    if (steps) *steps = screen;
    return screen;
  }
  const int32_t tab = tabWidthOf(view);
  const char* t = editBuffer->text + rowOffset(editorRow);
  int32_t x = 0, index = 0, count = 0;
  bool ended = false;
  while (x < screen && count < kMaxColumnSteps) {
    char c = ended ? 0 : t[index];
    if (c == 0 || c == '\n') {
      if (!steps) break;
      ended = true;
      ++x;
    } else {
      x = c == '\t' ? (x / tab + 1) * tab : x + 1;
      ++index;
    }
    ++count;
  }
  if (steps) *steps = count;
  return index;
}

int32_t TextEditor::indexOfColumn(int64_t line, int32_t screen, int32_t* steps) const {
  int64_t first = firstLine();
  if (line < first + 2 || line > first + lineCount() - 2) {
    if (steps) *steps = screen;
    return screen;
  }
  return indexOfColumnRel(static_cast<int32_t>(line - first), screen, steps);
}

// The result does not take horizontal scrolling into account, unlike screenColumn.
int32_t TextEditor::columnOfIndexRel(int32_t editorRow, int32_t count) const {
  if (!editBuffer || editorRow < 2 || editorRow > lineCount() - 2) return count;
  const int32_t tab = tabWidthOf(view);
  const char* t = editBuffer->text + rowOffset(editorRow);
  int32_t x = 0;
  for (int32_t i = 0; i < count && i < kMaxColumnSteps; ++i) {
    char c = t[i];
    if (c == '\t') {
      x = (x / tab + 1) * tab;
    } else {
      ++x;
      if (c == '\n' || c == 0) break;
    }
  }
  return x;
}

int32_t TextEditor::columnOfIndex(int64_t line, int32_t count) const {
  int64_t first = firstLine();
  if (line < first + 2 || line > first + lineCount() - 2) return count;
  return columnOfIndexRel(static_cast<int32_t>(line - first), count);
}

int TextEditor::placeCursor(int64_t rowOrLine, int32_t columnValue, bool fromScreen, bool strict) {
  int32_t r = static_cast<int32_t>(rowOrLine);
  int32_t steps = columnValue;
  int32_t c = columnValue;
  // From the screen come a global line and a visible column; otherwise the arguments are an editor
  // row and an index into that row.
  if (fromScreen) {
    r = static_cast<int32_t>(rowOrLine - firstLine());
    c = indexOfColumnRel(r, columnValue + (view ? view->state.horizontalOffset : 0), &steps);
  }
  r = clampRow(r, true);
  int32_t limit = rowLength(r);
  int32_t placed = c;
  if (placed > limit) placed = limit;
  if (placed < 0) placed = 0;
  // A strict call changes nothing when it fails. In a row of 10 characters index 11 is accepted
  // and placed at 10, while 12 is refused.
  if (strict && c > limit + 1) return 1;
  row = r;
  column = placed;
  // With the free cursor, a click at column 30 in a row of 10 plain characters puts the cursor at
  // 10 but keeps 30 as the wanted column.
  wanted = KNConfig::getBool(ConfId::kFreeCursor) && steps > placed ? steps : placed;
  touch();
  return 0;
}

// Blink.

int64_t TextEditor::blinkPhase() {
  int64_t now = platformSeams.now();
  if (lastActivity == 0) {
    lastActivity = now;
    return 0;
  }
  int64_t period = config.cursorBlinkMs;
  int64_t since = now - lastActivity;
  return period > 0 ? since % period : since;
}

bool TextEditor::cursorVisible() {
  int64_t period = config.cursorBlinkMs;
  // The cursor shows in the first half of the period: with 1000 ms it is visible from 0 to 499 ms
  // after the last activity, then hidden until 1000.
  return blinkPhase() < period / 2;
}

// Saving and reloading.

int TextEditor::save() {
  if (!editBuffer || !editBuffer->modified) return 1;
  TextBlock* b = block();
  if (!b || !b->name) return 9;
  // The prefix marks a text that has no file name yet; the rest of the name is offered as the
  // proposal.
  if (strBegins(b->name, "// ")) {
    const char* chosen = view ? view->chooseSaveFile("Save As", b->name + 3) : nullptr;
    if (!chosen) return 1;
    if (b->setName(chosen) != 0) return 9;
    refreshAllViews(false);
  }
  // A problem found here does not stop the save: the check has adjusted the buffer, and the user
  // is told to verify the result.
  if (checkIntegrity("save", 2) != 0)
    messageBox(view ? view->hwnd : nullptr,
               "Internal checks indicated a problem in the text.\nYour changes are saved, but "
               "please verify\nif the saved text contains any errors.\n",
               "Text integrity problem", MB_OK);
  return editBuffer->save();
}

int TextEditor::reload() {
  int rc = 9;
  if (editBuffer) {
    const char* reason = nullptr;
    rc = editBuffer->load(&reason, nullptr);
    if (rc != 0) {
      error = 1;
      setError(reason);
    }
  }
  // Cached offsets are dropped after a failed load too, since the buffer may have changed by then.
  clearLineCache();
  return rc;
}

int TextEditor::reloadFromBlock() {
  EditBuffer* b = editBuffer;
  TextBlock* t = block();
  if (!b || !t || !t->data || !t->lineOffsets || t->isRing) return 9;
  // The text rows are the block's lines 2 .. count - 2, each ended by a NUL that becomes an LF;
  // the frame lines stay out. They come as the block holds them: exact for a text written
  // back from its buffer, while a text read from its file brings the blank the store keeps at
  // each line end.
  int32_t count = static_cast<int32_t>(t->lineCount);
  int64_t bytes = 0;
  // Each row needs its length plus one separator: "ab" and "c" give 3 + 2, less the last separator
  // 4, which is the length of "ab\nc".
  for (int32_t n = 2; n + 1 < count; ++n) bytes += static_cast<int64_t>(std::strlen(t->line(n))) + 1;
  if (bytes > 0) --bytes;  // no LF behind the last row
  // Leaves room for the 1000 spare characters and the extra 100 bytes added below without
  // overflowing int32_t.
  if (bytes > INT32_MAX - 1200) return 9;
  int32_t newCapacity = static_cast<int32_t>(bytes) + 1000;
  char* fresh = static_cast<char*>(std::malloc(static_cast<size_t>(newCapacity) + 100));
  if (!fresh) {
    reportOutOfMemory(2106, newCapacity + 100, 0);
    return 9;
  }
  int32_t n = 0, tabs = 0;
  for (int32_t row = 2; row + 1 < count; ++row) {
    if (row > 2) fresh[n++] = '\n';
    for (const char* p = t->line(row); *p; ++p) {
      if (*p == '\t') ++tabs;
      fresh[n++] = *p;
    }
  }
  fresh[n] = 0;
  fresh[n + 1] = static_cast<char>(EditBuffer::kSentinel);
  // The old text is freed once the new one is complete, so the earlier failure returns leave the
  // buffer as it was.
  std::free(b->text);
  b->text = fresh;
  b->capacity = newCapacity;
  b->length = n;
  b->tabCount = tabs;
  b->crCount = 0;
  // A text without rows still has its one empty row in the buffer, as after a commit.
  b->lineCount = count < 4 ? 4 : count;
  b->lineCountAtStart = count;
  // A new allocation may get the old address, so the pointer alone would not show rowLookup that
  // the text is different; the count does.
  ++b->changeCount;
  b->clearUndo();
  clearLineCache();
  (void)placeCursor(row, column, false, false);
  keepOtherEditorsInside();
  return 0;
}

// Always returns 0; a failed load is recorded in error and errorText by reload.
int TextEditor::revert() {
  setModified(false);
  reload();
  return 0;
}

// The first problem found is patched, reported and returned as a number from 9 to 12. Level 1 adds
// a comparison with the real string length, level 2 a recount of the rows. Raising changeCount
// makes lineOffset forget its remembered row.
int TextEditor::checkIntegrity(const char* operation, int level) {
  EditBuffer* b = editBuffer;
  if (!b || !b->text) return 0;
  if (b->capacity < b->length) {
    logError(0, "text integrity error #1 (%s)", operation);
    snapshotMessageLog();
    ++b->changeCount;
    b->length = b->capacity - 10 < 0 ? 0 : b->capacity - 10;
    b->text[b->length] = 0;
    b->text[b->length + 1] = static_cast<char>(EditBuffer::kSentinel);
    integrityErrorHook(9);
    return 9;
  }
  if (level >= 1) {
    int32_t n = static_cast<int32_t>(std::strlen(b->text));
    if (n != b->length) {
      logError(0, "text integrity error #2 (%s)", operation);
      snapshotMessageLog();
      ++b->changeCount;
      b->length = n;
      integrityErrorHook(10);
      return 10;
    }
  }
  // Effectively a check for level 0: at higher levels the equal string length has already proved
  // the NUL at this place.
  if (b->text[b->length] != 0) {
    logError(0, "text integrity error #3 (%s)", operation);
    snapshotMessageLog();
    ++b->changeCount;
    b->length = static_cast<int32_t>(std::strlen(b->text));
    integrityErrorHook(11);
    return 11;
  }
  // The byte behind the NUL holds a known mark; if it has changed, something wrote past the end of
  // the text.
  unsigned char sentinel = static_cast<unsigned char>(b->text[b->length + 1]);
  if (sentinel == EditBuffer::kSentinel) {
    if (level >= 2) {
      int32_t lfs = 0;
      for (int32_t i = 0; i < b->length; ++i) lfs += b->text[i] == '\n';
      // The text has one row more than it has LFs, and three header and frame rows are added: 2
      // LFs make 6 lines.
      if (b->lineCount != lfs + 4) b->lineCount = lfs + 4;
    }
    return 0;
  }
  logError(0, "text integrity error #4 (%02X, %s)", sentinel, operation);
  snapshotMessageLog();
  ++b->changeCount;
  b->text[b->length + 1] = static_cast<char>(EditBuffer::kSentinel);
  integrityErrorHook(12);
  return 12;
}

void TextEditor::status(const char* format, ...) {
  char text[501];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!view) return;
  view->setMessageExpiry(1500);
  view->msg(text, true, false);
}

// Line cache.

void TextEditor::cacheLineOffset(int64_t line, int32_t offset) {
  cache.line[cache.next] = line;
  cache.offset[cache.next] = offset;
  // The slots form a ring, so a new entry replaces the oldest one.
  cache.next = (cache.next + 1) % LineOffsetCache::kSlots;
}

const char* TextEditor::lookupLine(int64_t line) {
  if (!editBuffer || !editBuffer->text) return nullptr;
  const char* t = editBuffer->text;
  const int32_t length = editBuffer->length;
  // A cached offset is trusted only if a line begins there, which catches many entries that an
  // edit has made stale.
  auto startsLine = [&](int32_t offset) {
    return offset >= 0 && offset <= length && (offset == 0 || t[offset - 1] == '\n');
  };
  const int64_t from = line - 100 < 0 ? 0 : line - 100;
  int startSlot = -1;
  for (int i = 0; i < LineOffsetCache::kSlots; ++i) {
    if (cache.line[i] == 0) continue;
    if (cache.line[i] == line) {
      if (startsLine(cache.offset[i])) {
        ++cache.hits;
        return t + cache.offset[i];
      }
      // One stale entry puts the others in doubt, so the whole cache is thrown away and the walk
      // starts at the first text row.
      clearLineCache();
      startSlot = -1;
      break;
    }
    if (cache.line[i] == from && startsLine(cache.offset[i])) startSlot = i;
  }
  ++cache.misses;
  cache.next = 0;
  // Walk from the remembered line, or from the first text row, storing what lies in range.
  int64_t at = firstLine() + 2;
  int32_t offset = 0;
  if (startSlot >= 0) {
    at = cache.line[startSlot];
    offset = cache.offset[startSlot];
  }
  const char* found = nullptr;
  const int64_t last = firstLine() + lineCount() - 2;
  while (at <= from + 200 && at <= last) {
    if (at >= from && at != firstLine() + 2) cacheLineOffset(at, offset);
    if (at == line) found = t + offset;
    const char* lf = static_cast<const char*>(std::memchr(t + offset, '\n', static_cast<size_t>(length - offset)));
    if (!lf) break;
    offset = static_cast<int32_t>(lf - t) + 1;
    ++at;
  }
  // Null if the line is not one of the text rows; the caller then has to find the offset itself.
  return found;
}

// Moves offsets but not line numbers, so it fits a change within one row. If rows are added or
// removed, the numbers no longer match and the cache has to be cleared.
void TextEditor::shiftLineOffsets(int64_t line, int32_t delta) {
  for (int i = 0; i < LineOffsetCache::kSlots; ++i)
    if (cache.line[i] > line) cache.offset[i] += delta;
}

void TextEditor::clearLineCache() {
  for (int i = 0; i < LineOffsetCache::kSlots; ++i) {
    cache.line[i] = 0;
    cache.offset[i] = 0;
  }
  cache.next = 0;
}
