// editor/EditorSession.h - what a view keeps of its editing and does with it: the active and
// the paused editor, the lines they supply, the file last left in the editor and the edited
// text's header row on screen.
#pragma once

#include <windows.h>

#include <cstdint>

class EditBuffer;
class TextBlock;
class TextEditor;  // the editor of a view

class EditorSession {
public:
  static constexpr int kFileNameSize = 552;  // the edited-file record (also the file monitor's)

  // The file last left in the editor.
  struct EditedFile {
    char name[kFileNameSize] = {};
    int64_t value = 0;
  };
  // Header row of the edited text on screen; all zero when none.
  struct EditedHeader {
    int32_t row = 0;
    int32_t nameLength = 0;        // name length plus 1
    int32_t kind = 0;
  };

  // The slots. Setting a slot destroys nothing: the caller owns what it replaces.
  TextEditor* active() const { return editor; }
  TextEditor* paused() const { return pausedEditor; }
  bool isActive(const TextEditor* e) const { return e != nullptr && e == editor; }
  void setActive(TextEditor* e) { editor = e; }
  void setPaused(TextEditor* e) { pausedEditor = e; }
  // The active editor becomes the paused one, its cursor stored in its buffer; an older paused
  // editor is destroyed. Without an active editor nothing changes.
  void park();
  // Destroys both editors and empties the slots; an active one is logged as "forced close of
  // editor".
  void destroyEditors();
  // Destroys the editors over the buffer, paused first, and empties their slots.
  void dropEditorsOf(const EditBuffer* buffer);

  // The view's lines while editing: those of the active editor that has a buffer.
  bool suppliesLines() const;
  // The active editor's buffer, or none.
  EditBuffer* activeBuffer() const;
  // The store's line count shifted by the edit's line delta.
  int64_t lineCount(int64_t storeLines) const;
  const char* displayLine(int64_t line);
  const uint16_t* lineFlags(int64_t line);
  // The text holding the line as the editor shows it, with its index in *index (when given);
  // none when the line lies outside the edited text or nothing is edited.
  TextBlock* textOfLine(int64_t line, uint8_t* index);
  // An editor selection holds character indexes: the screen column of the index on the line,
  // and back. Without an active editor the value itself.
  int32_t columnOfIndex(int64_t line, int32_t index) const;
  int32_t indexOfColumn(int64_t line, int32_t column) const;

  // Hands a window message to the active editor: its result, *flags as the editor set them.
  LRESULT offerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* flags);
  // The active editor's cursor as painted: false when it is hidden by its blink or there is no
  // editor; *overwrite for the block cursor.
  bool cursorShown(bool* overwrite);
  // The cursor's global line and screen column while the active editor supplies the lines:
  // true; false (nothing set) otherwise.
  bool cursorPlace(int64_t* line, int* column) const;

  // The edited text's header row found by the screen composition.
  void clearEditedHeader() { header = EditedHeader{}; }
  // A header row of the text on the screen row: noted when the text is the one edited.
  void noteEditedHeader(const TextBlock* owner, int32_t row, int32_t nameLength);
  // Where the line end button goes, behind the edited text's name on its header row: false
  // while that row is not among the text rows of the screen (from firstTextRow on) or the cells
  // have no width. textOrigin is the top left of row 0.
  bool lineEndButtonAt(int firstTextRow, int screenRows, POINT textOrigin, int charWidth,
                       int lineHeight, POINT* at) const;

  // The file last left in the editor.
  const EditedFile& lastEditedFile() const { return editedFile; }
  void rememberEditedFile(const char* name, int64_t value);
  void clearEditedFile() { editedFile = EditedFile{}; }

  // Text of the path selection that the next-hit step searches next.
  int32_t nextHitText() const { return nextHitTextIndex; }
  void setNextHitText(int32_t index) { nextHitTextIndex = index; }

  // Ctrl+R in the view stays held back a while after Repeat Edit found no more hits: true while
  // it is (the hold renews for holdMs from now); a hold that ran out ends.
  bool repeatEditHeldBack(int64_t now, int64_t holdMs);
  void holdBackRepeatEdit(int64_t until) { repeatEditBlockUntil = until; }

  // Set while the write-back reopens the filtered views: their commits find the texts written
  // back already.
  bool reopeningFilters() const { return reopening; }
  void setReopeningFilters(bool on) { reopening = on; }

private:
  TextEditor* editor = nullptr;     // the active editor, owned
  TextEditor* pausedEditor = nullptr;  // the parked editor, owned
  EditedFile editedFile;
  EditedHeader header;
  int32_t nextHitTextIndex = 0;     // text of the path selection to search next
  int64_t repeatEditBlockUntil = 0; // tick until which Ctrl+R says "No more hits"; 0 none
  bool reopening = false;           // the write-back is reopening the filtered views
};
