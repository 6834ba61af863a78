// editor/TextEditor.h - the editor of a view over the shared edit buffer of the text it edits:
// cursor, rows and columns, display lines, editing primitives and undo, keys and commands.
#pragma once

#include <windows.h>

#include <cstdint>

class EditBuffer;
class TextBlock;
class View;

// Offsets of recently shown lines, so that painting consecutive lines walks the text once.
struct LineOffsetCache {
  static constexpr int kSlots = 256;
  int64_t line[kSlots] = {};   // global line number; 0 = empty
  int32_t offset[kSlots] = {}; // byte offset of that line's start in the buffer text
  int32_t next = 0;            // ring index of the next slot to write
  int32_t hits = 0;
  int32_t misses = 0;
  int64_t lastCursorLine = 0;  // global line of the cursor when other views were last refreshed
};

class TextEditor {
public:
  static constexpr int kLineBufferBytes = 4196;
  static constexpr int kDisplayBytes = 4186;     // bytes of a row shown, a blank follows
  static constexpr int kSearchRowBytes = 4096;
  static constexpr int kMostIndent = 500;  // blanks and TABs an auto-indent keeps at most
  static constexpr int kErrorBytes = 100;

  TextEditor() = default;
  ~TextEditor() { release(); }
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // Life cycle. init reuses the block's buffer (flag bit 0: restore its saved cursor) or
  // creates, attaches and loads one; on failure the error flag and text are set.
  TextEditor* init(TextBlock* block, View* view, int64_t topLine, int flags);
  // Unlocks the buffer and zeroes the editor.
  void release();

  // Accessors.
  EditBuffer* buffer() const { return editBuffer; }
  TextBlock* block() const;
  int32_t cursorColumn() const { return column; }
  int32_t cursorRow() const { return row; }
  int32_t wantedColumn() const { return wanted; }
  int32_t setCursorColumn(int32_t value, int32_t placement, int32_t wantedValue);
  int64_t cursorLine() const;            // first global line of the text + cursor row
  int64_t firstLine() const;             // global line of the edited text's header
  int32_t textLineCount() const;         // line count - 3, not below 0
  int32_t lineDelta() const;             // line count - line count at start
  int32_t lineCount() const;
  bool isOverwrite() const { return overwrite != 0; }
  void setOverwrite(bool on) { overwrite = on ? 1 : 0; }
  bool isModified() const;
  bool wasEverModified() const;
  void setModified(bool flag);
  void setError(const char* text);
  bool hasError() const { return error != 0; }
  const char* errorReason() const { return errorText; }
  void touch();
  void toggleLineEnds();
  void storeCursor();                    // the cursor into the buffer's saved cursor

  // Rows and offsets.
  int32_t lineOffset(int32_t n) const;   // offset of text line n (row n + 2)
  int32_t rowOffset(int32_t editorRow) const;
  static int32_t lineLength(const char* at);
  int32_t rowLength(int32_t editorRow) const;
  int32_t clampRow(int32_t value, bool excludeLast) const;
  bool isBodyLine(int64_t line) const;
  bool isValidRow(int32_t value) const { return value >= 0 && value < lineCount(); }
  int32_t rowOfOffset(int32_t offset, int32_t* columnOut) const;

  // Global lines while editing.
  const char* displayLine(int64_t line);
  const uint16_t* lineFlags(int64_t line);
  TextBlock* textOfLine(int64_t line, bool* inEdit);
  int textIndexOfLine(int64_t line);

  // Columns and tabs.
  int32_t screenColumn(bool valid, bool useWanted) const;
  int32_t cursorScreenColumn(bool valid) const { return screenColumn(valid, true); }
  int32_t indexOfColumnRel(int32_t editorRow, int32_t screen, int32_t* steps) const;
  int32_t indexOfColumn(int64_t line, int32_t screen, int32_t* steps) const;
  int32_t columnOfIndexRel(int32_t editorRow, int32_t count) const;
  int32_t columnOfIndex(int64_t line, int32_t count) const;
  int placeCursor(int64_t rowOrLine, int32_t columnValue, bool fromScreen, bool strict);

  // Blink.
  int64_t blinkPhase();
  bool cursorVisible();

  // Saving and reloading.
  int save();
  int reload();
  // Fills the buffer with the text rows the block holds now (0; 9 without buffer, block data
  // or memory): no file is read. Both line counts become the block's (a text without rows
  // keeps its one empty row), so nothing behind it shifts; undo is cleared.
  int reloadFromBlock();
  int revert();
  int checkIntegrity(const char* operation, int level);
  // Called by checkIntegrity after each error it found and repaired, with its result.
  void integrityErrorHook(int result) const { (void)result; }
  void status(const char* format, ...);

  // Line cache.
  void cacheLineOffset(int64_t line, int32_t offset);
  const char* lookupLine(int64_t line);
  void shiftLineOffsets(int64_t line, int32_t delta);
  void clearLineCache();

  // Editing primitives (0 done, 1 nothing to do, 9 failed).
  int ichar(char c, int flags);
  int ochar(char c);
  int dchar(char kind);
  int dblock(int flags);
  int iblock(const char* bytes, bool moveCursor, bool keepCache);
  int typeChar(char c);
  int insertText(const char* bytes);
  int pasteClip(bool wrap);
  int pasteText(const char* bytes, bool wrap);  // pasteClip's work on a given text
  int indentBlock(bool unindent);
  int recordUndo(char kind, int32_t col, int32_t rowValue, const char* bytes, int32_t length,
                 int32_t offset, int32_t lineBreaks, int32_t linesBefore);
  int undo();
  int grow(int32_t extra);
  void clearSelection();
  bool hasSelection() const;

  // Other editors of the same buffer.
  void rememberOtherCursors();
  void rememberCursor();
  void shiftOtherEditors(int kind, int32_t offset, int32_t length);
  bool shiftCursorForEdit(int kind, int32_t offset, int32_t length);
  void invalidateOtherViews();
  void refreshOtherViews();
  // Puts the cursor of every other editor of the buffer, active or parked, that stands beyond
  // the rows or past its row's end back inside the text.
  void keepOtherEditorsInside();

  // Input and commands.
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* flags);
  bool onCommand(int commandId);

  // Find and replace.
  void beginOver();
  void endOver(bool learnSource);
  // Where a forward search of the cursor row starts: one column right of the cursor, or the
  // cursor itself once after searchAtCursor was set.
  int32_t firstSearchColumn();
  bool nextFindHit(bool backward, int mode);
  bool prevFindHit(int mode);
  bool nextRecentSource(const char* phrase, bool backward, int mode);
  bool prevRecentSource(const char* phrase, int mode);
  int findPrevNext(bool backward, int messageMode);
  // Answer of repeatEdit: no further hit in this text, and the view chose the next text with
  // hits (View::nextHitText).
  static constexpr int kNextHitText = 100;
  // Repeats the recent edit: replaces a selected hit or source, inserts the replacement, or
  // finds the next hit or source. 0, or kNextHitText.
  int repeatEdit(bool backward, bool oneStep, bool adaptCase);
  const char* findText() const;

  // Fields.
  uint8_t error = 0;                 // the buffer could not be created or loaded
  EditBuffer* editBuffer = nullptr;  // the shared buffer, one lock held
  int32_t column = 0;                // character index within the cursor row
  int32_t wanted = 0;                // the column vertical moves aim for
  int32_t row = 2;                   // editor row of the cursor
  View* view = nullptr;              // the view this editor belongs to
  uint8_t overwrite = 0;
  int64_t lastActivity = 0;          // start of the blink period
  int32_t placement = 0;             // names the operation that placed the cursor last
  int32_t keptOffset = 0;            // cursor offset kept before another editor's change
  // The next forward search starts at the cursor itself instead of one column right of it: set
  // when editing begins at the start of a row that may hold the hit itself.
  bool searchAtCursor = false;
  int64_t keptScreenRow = 0;
  uint16_t headerFlags[2] = {};      // attribute word of the edited text's lines (0)
  char headerLine[200] = {};
  char lineBuffer[kLineBufferBytes] = {};
  char searchRow[kLineBufferBytes] = {};
  char indentText[kMostIndent + 1] = {};
  char errorText[kErrorBytes] = {};
  LineOffsetCache cache;

private:
  // The row found last, so that a cursor near it does not walk the text from its start.
  struct RowLookup {
    int32_t line = -1;         // text line; -1 none
    int32_t offset = 0;
    const char* text = nullptr;
    uint32_t changeCount = 0;  // the buffer's count when it was found
  };
  mutable RowLookup rowLookup;

  // Calls visit with every other editor of the buffer, active or parked; with activeOnly only
  // with the active editors of the other views.
  template <typename Visit>
  void visitOtherEditors(bool activeOnly, Visit visit);

  void finishKey(int follow, int redraw);
  int removeBytes(int32_t offset, int32_t count);
  int openGap(int32_t offset, const char* bytes, int32_t count);
  void selectSpan(int32_t editorRow, int32_t from, int32_t to, bool byFindMask);
  bool selectionText(char* out, int size);
  // Inserts a paste once the selection is gone: re-wrapped with the wrap flag, then iblock.
  int insertPasted(const char* bytes, bool wrap);
};

// Live editors; anyEditorOpen while there is one.
int32_t textEditorCount();
bool anyEditorOpen();

// Keeps the editor cursor of the view on screen: 0.
int efc(View* view, bool largerMargins);

// Re-wraps text to the column count: the output length (also counted without output). Fewer
// than 10 columns: "not enough columns for wrap" and 0.
int wrapText(const char* text, int columns, char* output, int limit);

// The character in the case of the model character.
char matchCase(char c, char model);
