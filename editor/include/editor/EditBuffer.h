// editor/EditBuffer.h - the editable copy of one loaded text, shared by every view editing it,
// with its ring of the last 50 edits.
#pragma once

#include <cstdint>
#include <vector>

class TextBlock;
class TextEditor;

// One recorded edit: what undo needs to take it back.
struct UndoRecord {
  static constexpr int kInlineBytes = 100;  // inline room; texts up to 89 bytes stay inline
  static constexpr int kInlineLimit = 89;

  char kind = 0;               // 'i' insert, 'd' delete, 'o' overwrite of one byte; 0 empty
  int32_t column = 0;          // cursor column to restore
  int32_t row = 0;             // cursor row to restore
  int32_t length = 0;          // bytes inserted, deleted or overwritten
  char inlineText[kInlineBytes] = {};  // the bytes while length <= 89, terminated
  char* heapText = nullptr;    // owned copy (length + 2 bytes) while length > 89
  int32_t offset = 0;          // byte offset of the change in the text
  int32_t lineBreaks = 0;      // LF among the bytes
  int32_t linesBefore = 0;     // the buffer's line count before the change

  const char* bytes() const { return heapText ? heapText : inlineText; }
  void clear();                // frees the heap text and empties the slot
};

class EditBuffer {
public:
  static constexpr int kUndoSlots = 50;
  static constexpr unsigned char kSentinel = 0xEE;  // the byte behind the terminating NUL
  static constexpr int32_t kCrLines = 1;  // line-end mode of a text with CRs and no LF: CR lines

  EditBuffer();
  ~EditBuffer();
  EditBuffer(const EditBuffer&) = delete;
  EditBuffer& operator=(const EditBuffer&) = delete;

  int lock();
  // Removes one lock: the locks left; -1 after "wrong lock count %d on data"; at 0 the buffer
  // deletes itself (undo texts, text and object) and 0 is returned.
  int unlock();
  // Fills the buffer from the given text, or, without one, from the owner's file. 0; 9 with a
  // placeholder text and the reason in *reason (unreadable, binary, out of memory).
  int load(const char** reason, const char* given);
  // Writes the text to the owner's file with the buffer's line ends: 0; 9 (reported) with the
  // file as it was and the buffer still modified.
  int save();
  // Sets or clears the unsaved-changes mark (setting also marks the buffer ever modified) and
  // tells the owning text and its store.
  void setModified(bool flag);
  // Frees every undo text and empties the ring.
  void clearUndo();
  // Replaces the text array by one for the new capacity (allocating capacity + 100): 0; 9
  // after reporting the failed allocation (nothing changed).
  int resize(int32_t newCapacity);
  // The editors over this buffer, active or parked, in the order they were made: an editor
  // joins when it takes its lock and leaves when it gives it back.
  void addEditor(TextEditor* editor);
  void removeEditor(TextEditor* editor);
  const std::vector<TextEditor*>& editors() const { return editorList; }

  // Fields, in their documented order.
  int32_t lockCount = 0;       // the owning block's link plus one per editor
  int32_t tabCount = 0;        // TABs seen by the last load
  int32_t crCount = 0;         // CRs dropped (or, with CR lines, turned into LF) by the last load
  int32_t lineEndMode = 0;     // bit 0 a CR was seen, bit 1 an LF; 2 writes LF, kCrLines CR,
                               // 0 and 3 CR LF
  UndoRecord undo[kUndoSlots]; // the ring of the last edits
  int32_t nextUndo = 0;        // slot of the next record
  char* text = nullptr;        // owned: lines joined by LF, NUL, the sentinel
  int32_t capacity = 0;        // usable bytes of text (the allocation is larger)
  int32_t length = 0;          // bytes before the NUL
  int32_t lineCount = 0;       // LF + 1, plus the three frame lines
  int32_t lineCountAtStart = 0;// the owner's line count when the store was last written
  TextBlock* owner = nullptr;  // the text edited, not owned
  uint8_t modified = 0;        // unsaved changes exist
  uint8_t everModified = 0;    // changed at least once since creation
  int32_t savedColumn = 0;     // cursor of the last editor of the text that was parked
  int32_t savedRow = 0;
  uint32_t changeCount = 0;    // grows with every change of the text; row lookups key on it
  // Undo steps between the text as last saved (or loaded) and now: undoing back to it clears
  // the unsaved-changes mark. Lost once the ring no longer reaches it or an edit follows an
  // undo past it.
  int32_t stepsFromSaved = 0;
  uint8_t savedStepLost = 0;

private:
  std::vector<TextEditor*> editorList;  // the editors holding a lock, not owned
};

// Number of live edit buffers.
int32_t editBufferCount();
