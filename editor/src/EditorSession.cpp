// editor/EditorSession.cpp - a view's editing slots and the lines, columns, messages and
// cursor the active editor supplies to the view.
#include "editor/EditorSession.h"

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "editor/TextEditor.h"

// Only one editor can be paused, so an older one is deleted to make room. The cursor is stored
// first, while the editor is still the active one.
void EditorSession::park() {
  if (!editor) return;
  editor->storeCursor();
  delete pausedEditor;
  pausedEditor = editor;
  editor = nullptr;
}

// The session owns both editors. One still active at this point is logged as an error, but deleted
// all the same.
void EditorSession::destroyEditors() {
  if (editor) logError(0, "forced close of editor");
  delete editor;
  delete pausedEditor;
  editor = nullptr;
  pausedEditor = nullptr;
}

// Both slots are checked, since the paused and the active editor may each hold this buffer. The
// pointers are cleared so that later calls see an empty slot.
void EditorSession::dropEditorsOf(const EditBuffer* buffer) {
  if (pausedEditor && pausedEditor->buffer() == buffer) {
    delete pausedEditor;
    pausedEditor = nullptr;
  }
  if (editor && editor->buffer() == buffer) {
    delete editor;
    editor = nullptr;
  }
}

bool EditorSession::suppliesLines() const { return editor && editor->buffer(); }

EditBuffer* EditorSession::activeBuffer() const { return editor ? editor->buffer() : nullptr; }

// The store's count is corrected by the lines the edit added or removed: 100 stored lines and a
// delta of 2 give 102.
int64_t EditorSession::lineCount(int64_t storeLines) const {
  return storeLines + (suppliesLines() ? editor->lineDelta() : 0);
}

// Has no check for a missing editor, so call it only while suppliesLines() is true; the same goes
// for lineFlags.
const char* EditorSession::displayLine(int64_t line) { return editor->displayLine(line); }

const uint16_t* EditorSession::lineFlags(int64_t line) { return editor->lineFlags(line); }

// "index" may be null and is written only when a text was found.
TextBlock* EditorSession::textOfLine(int64_t line, uint8_t* index) {
  if (!suppliesLines()) return nullptr;
  bool inEdit = false;
  TextBlock* block = editor->textOfLine(line, &inEdit);
  if (block && index) *index = static_cast<uint8_t>(editor->textIndexOfLine(line));
  return block;
}

// Without an editor, characters and columns are taken as one to one, as in indexOfColumn.
int32_t EditorSession::columnOfIndex(int64_t line, int32_t index) const {
  return editor ? editor->columnOfIndex(line, index) : index;
}

int32_t EditorSession::indexOfColumn(int64_t line, int32_t column) const {
  return editor ? editor->indexOfColumn(line, column, nullptr) : column;
}

LRESULT EditorSession::offerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    int* flags) {
  return editor ? editor->onMessage(window, message, wParam, lParam, flags) : 0;
}

// "overwrite" is left untouched when there is no editor.
bool EditorSession::cursorShown(bool* overwrite) {
  if (!editor) return false;
  *overwrite = editor->isOverwrite();
  return editor->cursorVisible();
}

bool EditorSession::cursorPlace(int64_t* line, int* column) const {
  if (!suppliesLines()) return false;
  *line = editor->cursorLine();
  *column = editor->cursorScreenColumn(true);
  return true;
}

// Headers of texts other than the edited one are ignored. The stored length is one more than the
// name's, which puts the button one column behind it.
void EditorSession::noteEditedHeader(const TextBlock* owner, int32_t row, int32_t nameLength) {
  if (!editor || !owner || owner != editor->block()) return;
  header.row = row;
  header.nameLength = nameLength + 1;
  header.kind = 1;
}

// Row 0 or less counts as no header. A stored length of 13 at 8 pixels per character gives x =
// origin + 104; row 3 at height 16 gives y = origin + 47.
bool EditorSession::lineEndButtonAt(int firstTextRow, int screenRows, POINT textOrigin,
                                    int charWidth, int lineHeight, POINT* at) const {
  if (header.row <= 0 || header.row < firstTextRow || header.row >= screenRows || charWidth <= 0)
    return false;
  at->x = textOrigin.x + header.nameLength * charWidth;
  at->y = textOrigin.y + header.row * lineHeight - 1;
  return true;
}

void EditorSession::rememberEditedFile(const char* name, int64_t value) {
  copyString(editedFile.name, name ? name : "", sizeof editedFile.name);
  editedFile.value = value;
}

// Each attempt during the block renews it: blocked until 5000, a try at 4500 with holdMs 2000
// extends it to 6500. Once it has run out it is reset to 0, meaning no block.
bool EditorSession::repeatEditHeldBack(int64_t now, int64_t holdMs) {
  if (repeatEditBlockUntil == 0) return false;
  if (repeatEditBlockUntil > now) {
    repeatEditBlockUntil = now + holdMs;
    return true;
  }
  repeatEditBlockUntil = 0;
  return false;
}
