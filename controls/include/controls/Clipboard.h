// controls/Clipboard.h - the single access point to the system clipboard, and the count of the
// program's own clipboard operations.
#pragma once

#include <cstdint>

#include "config/ServiceSettings.h"  // clipWriteDelay

// Read statuses besides 0 done (and 9 without a first view).
namespace clipread {
constexpr int kNothingOffered = 1;  // neither text nor a file drop
constexpr int kHeld = 2;            // another program holds the clipboard
constexpr int kNoData = 3;          // no data of the format
constexpr int kNotLocked = 4;       // the data cannot be locked
constexpr int kOutOfMemory = 5;
constexpr int kNoSnapshotText = 10; // snapshot mode without a remembered text
constexpr int kNotOneFile = 11;     // a file drop of more or fewer than one file
}  // namespace clipread

class Clipboard {
public:
  ~Clipboard() { reset(); }

  // A new copy that the caller frees, or none. Mode 2: the internal text; mode 0: in snapshot
  // mode the remembered text, else the system clipboard; mode 1: the system clipboard afresh.
  char* takeText(int mode, int* status);
  // Mode 2: the internal text's length; else in snapshot mode the remembered text's length;
  // else the byte size of the clipboard's CF_TEXT block (0 for a file drop or nothing).
  int64_t contentSize(int mode);
  // Counts the lines of takeText's text: every line feed ends a line, a last line without one
  // counts too, an empty text has none. Without a text the read status is returned and the
  // count is left as it was; else 0.
  int lineCount(int mode, int64_t* count);
  // In snapshot mode the captured availability, else whether text or a file drop is offered.
  bool hasContent();
  // The system read behind takeText and contentSize: the text (or with sizeOnly its size in
  // *size and no text), with the read status.
  char* readSystem(int* status, bool fresh, int64_t* size, bool sizeOnly);
  // Replaces the internal text by a copy; 0, or 9 when it cannot be copied.
  int setInternalText(const char* text);
  // Mode 0 writes the text to the system clipboard as CF_TEXT with the first view's window as
  // owner and notes the copy's figures; mode 2 keeps it as the internal text. 0 done; 9 failed
  // (logged: "int. #2117709" no text, "int. #2117701" no view, "int. #2117702" no first view,
  // "clipboard #1".."#4" open, empty, allocation, hand-over).
  int setText(const char* text, int mode);
  // The figures of a text: bytes, lines (line feeds, plus one for a last line without one)
  // and words (runs of letters, digits and '_'); its first 1,023 characters become the head.
  void countText(const char* text);
  void copyStats(int32_t* bytes, int32_t* lines, int32_t* words) const;
  int32_t lastCopyLength() const { return copyBytes; }
  const char* lastCopyNote() const { return lastNote; }
  const char* headText() const { return head; }
  // A new text (the caller frees it with std::free) with the German umlauts of the code page
  // written out: 0xC4 "Ae", 0xD6 "Oe", 0xDC "Ue", 0xDF "ss", 0xE4 "ae", 0xF6 "oe", 0xFC "ue".
  // None for none, and when memory runs out (reported). Trace mode logs "clip expand %ld / %ld"
  // with the text's length and the expanded one.
  char* expandUmlauts(const char* text);
  // A text longer than 10 characters as its first 3 characters, "..." and its last 3, in the
  // object's work area (valid until the next call); a shorter text (and none, as "") itself.
  const char* shortenMiddle(const char* text);
  // Snapshot mode freezes what the clipboard offered while one change is handled.
  void snapshotFormats();
  void endSnapshot();
  // Frees both owned texts and zeroes the object.
  void reset();

  bool snapshotMode = false;       // set by snapshotFormats, cleared by endSnapshot
  char* rememberedText = nullptr;  // last text read in snapshot mode, owned
  bool textAvailable = false;      // CF_TEXT offered when the snapshot began
  bool dropAvailable = false;      // CF_HDROP offered when the snapshot began
  char* internalText = nullptr;    // text kept in place of the system clipboard, owned
  int32_t internalLength = 0;
  int32_t copyBytes = 0;           // figures of the last copy
  int32_t copyLines = 0;
  int32_t copyWords = 0;
  char shortened[100] = {};        // work area of a shortened text
  char lastNote[200] = {};         // "copied %d lines" or "copied %d chars"
  char head[1024] = {};            // first characters of the last copy
  int32_t busyCount = 0;           // own clipboard operations in progress
  int64_t ownWriteUntil = 0;       // tick until which change notices came from an own write
};

extern Clipboard clip;

// Snapshot mode of clip for the lifetime of the scope.
class ClipboardSnapshot {
public:
  ClipboardSnapshot() { clip.snapshotFormats(); }
  ~ClipboardSnapshot() { clip.endSnapshot(); }
  ClipboardSnapshot(const ClipboardSnapshot&) = delete;
  ClipboardSnapshot& operator=(const ClipboardSnapshot&) = delete;
};

// An own clipboard operation begins (clip.busyCount).
void clipBusyEnter();
// Leaving below 0 logs "int. #81292" and sets the count to 0.
void clipBusyLeave();
