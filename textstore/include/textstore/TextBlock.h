// textstore/TextBlock.h - one loaded text: its name, bytes, line starts and attribute words.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/OutOfMemory.h"  // a failed allocation of a block is reported there

class EditBuffer;
class TextStore;

// The text is one buffer filled by appending while the block is open; closing indexes it: every
// LF becomes a NUL, and the line starts (32-bit offsets into the text) and one 32-bit attribute
// word per line describe it (bits 0..7 the syntax class of the record, bits 8..31 the line's
// character signature). A text grows in place: its buffer is address space reserved once and
// committed as it fills, so its bytes are never copied to a bigger buffer on the way.
// Line getters never fail: a bad line number yields a fixed text.
class TextBlock {
public:
  static constexpr int kRingSlack = 4;        // characters per ring slot beyond its width
  static constexpr int kColourRunNeeded = 810; // colour codes colorsAt wants behind an address

  explicit TextBlock(TextStore* owningStore = nullptr);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // Binds the block to its store and nothing else.
  void init(TextStore* owningStore);
  // Frees the line arrays, owned data, the colour buffer and the shadow copy, then clears the
  // block. Level 0 also frees the name (keeps store and the edit buffer with its mark); level
  // 1 keeps name, store, wrapColumn, streamWrap and the edit buffer; level 2 and above also keep mtime, size and
  // checkedSize.
  void reset(int level);
  // Replaces the name with a copy: 0; 9 after reporting the failed allocation.
  [[nodiscard]] int setName(const char* text);

  // Adding and closing.
  // Opens for adding (an indexed text gets its LFs back): 0; 9 when already open.
  [[nodiscard]] int open();
  bool isOpen() const { return openForAdding; }
  // Appends one line or a piece of several lines; length below 0: up to the NUL. With blankEnd
  // every stored line ends with one blank before its LF. 0; 9 when not open or out of memory.
  [[nodiscard]] int addText(const char* text, bool blankEnd, int64_t length = -1);
  // A block of fewer than 2 pieces gets a record frame: a blank content is dropped, then the
  // prefix, the name (or "// tmp") and a blank line are added. 0 or the failing add's result.
  [[nodiscard]] int addHeaderIfEmpty();
  // Ends adding, gives back the committed pages behind the text (nothing is copied), builds the
  // index and, when the prefix line gave no time and size, reads them from the file: 0; 9 when
  // not open or when indexing failed.
  [[nodiscard]] int close();
  // Makes room for the capacity (at least used + 6; above kMaxTextBytes refused) and drops the
  // colour buffer: 0; 9. Room inside the reservation is committed in place; a smaller capacity
  // keeps the buffer as it is. A new reservation takes address space for twice the capacity,
  // and at least 64 MB unless sizeKnown says the capacity comes from the size of the text's
  // file (the system keeps a byte of bookkeeping for every page reserved).
  [[nodiscard]] int reserve(int64_t capacity, bool sizeKnown = false);
  // Builds the line arrays and attribute words (and decodes UTF-8 added since the last open);
  // timeAndSizeGiven, when given, is set to 1 when a prefix line carried both. 0; 9.
  [[nodiscard]] int buildLineIndex(int* timeAndSizeGiven = nullptr);
  // Maps UTF-8 to the active code page; detect mode (convert false) only sets encodingFlags.
  // Returns the bytes output (counted also in detect mode).
  int64_t decodeUtf8(const char* input, int64_t length, char* output, char* outputEnd,
                     bool convert);
  // The same with the findings (the bits of encodingFlags) kept elsewhere.
  static int64_t decodeUtf8With(uint32_t* findings, const char* input, int64_t length, char* output,
                                char* outputEnd, bool convert);

  // Whole-file fast load: 0; -1 larger than the limit (0 = none); 1 no such file; 2 no file or
  // empty; 3 cannot read; 4 out of memory for the data; 5 incomplete read; 9 out of memory.
  int loadFile(const char* path, int64_t sizeLimit);
  // Takes over a buffer that begins with ":file:" (the block frees it): 0; 9.
  [[nodiscard]] int adoptSnapText(const char* newName, char* buffer, int64_t usedSize,
                                  int64_t allocatedSize);
  // Rebuilds the index after the data was replaced; "[failed to reload]" when there is none.
  [[nodiscard]] int refresh();

  // File status. Names of texts from a network stream are never asked; network and device
  // names ("\\server", "\\?\", "\\.\", "//") only when the user asked (userAsked).
  // statFile: 0, or 1 when there is no name or the file cannot (or may not) be asked.
  int statFile(bool userAsked = false);
  // 1 when the file or its container changed since load, else 0; reason as documented.
  int fileChanged(int* reason, bool userAsked = false);
  bool mayStatName(bool userAsked) const;
  bool isFileText() const;
  bool isNewFile();
  // 0 no edit buffer; 1 attached; 2 attached with unsaved changes (editModified).
  int editState() const;
  // Edit buffer link (defined by the editor, which owns the buffer type). attach locks the
  // buffer and links both ways: 0. detach needs this buffer linked both ways: 0; 9 (reported)
  // on a foreign link; a lock count other than 1 is reported and the detach goes on.
  int attachEditBuffer(EditBuffer* buffer);
  int detachEditBuffer(EditBuffer* buffer);
  // Rebuilds the lines from the edit buffer inside the record frame: 0 with the new line count;
  // 9 without a buffer or a name, or when indexing failed.
  int loadFromEditBuffer(int32_t* lines);

  // Line access, local line numbers.
  const char* line(int32_t n) const;                        // "[null2]" out of range
  const char* lineWithAttr(int32_t n, uint32_t* attr) const; // "[null9]" and 0 out of range
  const uint32_t& lineAttr(int32_t n) const;                // spareAttr[0] out of range
  uint32_t& lineAttrSlot(int32_t n);                        // spareAttr[1] out of range
  // The global line that starts at the address; -1 when it is no line start of this block.
  int32_t globalLineOf(const char* lineStart) const;
  // Global numbers of the record's prefix line and of its name line (0 without a prefix).
  int32_t headerLine(const char* traceName = nullptr) const;
  int32_t titleLine(const char* traceName = nullptr) const;
  int32_t textLineCount() const { return lineCount > 3 ? static_cast<int32_t>(lineCount) - 3 : 0; }

  // Network-text ring.
  // Builds a ring of slotCount slots of width characters: 0; 4 no buffers; 9.
  [[nodiscard]] int makeRing(int32_t slotCount, int32_t width);
  void clearRing();
  int32_t ringLineToSlot(int32_t n) const;
  int32_t ringSlotToLine(int32_t position) const;
  // Writes the lines of text into the next slots; colours (one letter per text character) and
  // senderPrefix may be none. 0; 9 on a refusal.
  [[nodiscard]] int ringAppend(const char* text, const char* colours, const char* senderPrefix);
  // The colour codes of a data address in the ring's colour buffer; none when fewer than 810
  // codes follow it.
  const char* colorsAt(const char* address) const;

  // Fields, in their documented order.
  TextStore* store = nullptr;       // the owning store, not owned
  char* name = nullptr;             // owned: path, URL or "// ..." pseudo name; may be none
  int64_t mtime = 0;                // file modification time; 0 none; 123 a new file
  int64_t size = 0;                 // file size at load
  int64_t checkedSize = 0;          // file size found by the last stat or change check
  int64_t containerMtime = 0;       // "otime" of the enclosing archive or document; 0 none
  int64_t containerSize = 0;        // "osize" of it; 0 none
  uint64_t lastCheckTick = 0;       // tick of the last change check
  char* data = nullptr;             // the text buffer
  bool ownsData = false;            // the block frees data
  int64_t used = 0;                 // characters in use (a NUL follows them)
  int64_t allocated = 0;            // capacity of data
  bool openForAdding = false;       // being filled
  bool interleavedColour = false;   // every text line is followed by a colour line
  bool isHelp = false;              // the built-in help text
  bool isClip = false;              // the clipboard text
  int32_t wrapColumn = -1;          // -1 never wrapped, 0 not wrapped, above 0 wrapped there
  bool streamWrap = false;          // paragraphs joined before wrapping
  uint32_t encodingFlags = 0;       // 1 byte-order mark, 2 valid UTF-8, 4 invalid UTF-8 seen
  uint32_t firstUtf8Offset = 0;     // offset of the piece that first set bit 2; 0 none
  uint32_t firstBadOffset = 0;      // offset of the piece that first set bit 4; 0 none
  int32_t firstUtf8Line = 0;        // line index - 1 of the first line with valid UTF-8
  int32_t firstBadLine = 0;         // the same for invalid UTF-8
  bool isRing = false;              // fixed ring of line slots (network text)
  int32_t ringWidth = 0;            // characters per ring slot
  int32_t ringWriteSlot = 0;        // slot of the next line
  int32_t ringFill = 0;             // slots filled, at most the slot count
  char* colourBuffer = nullptr;     // ring only: one colour code per data character, owned
  int64_t colourLength = 0;         // valid length of colourBuffer
  EditBuffer* editBuffer = nullptr; // the shared edit buffer while edited, not owned
  uint8_t editModified = 0;         // the editor's mark: that buffer holds unsaved changes
  char* shadowData = nullptr;       // owned unwrapped copy while wrapped
  int64_t shadowUsed = 0;
  int64_t shadowAllocated = 0;
  uint32_t lineCount = 0;           // open: pieces added; indexed: lines
  int32_t lineCapacity = 0;         // slots of the two line arrays
  uint32_t* lineOffsets = nullptr;  // owned: offset of each line's start inside data
  uint32_t* lineAttrs = nullptr;    // owned: attribute word of each line
  uint32_t spareAttr[2] = {};       // out-of-range attribute words (read, write)
  int32_t firstLine = 0;            // global number of line 0
  int32_t endLine = 0;              // global number one past the last line
  int32_t languageIndex = -1;       // cached language definition of the name; -1 not looked up
  // Names in this text came inside a stream read from an http or ftp URL: never asked on the
  // local file system.
  bool nameFromNetwork = false;
  // Offset from which data has not been decoded from UTF-8 yet; -1 nothing left to decode.
  // Keeps an index rebuild from decoding decoded text a second time.
  int64_t decodeFrom = -1;
  // A fill worker fills this text from its file and closes it (PlainTextFill); meanwhile the
  // store neither closes it nor adds to it. Cleared by the worker once the text is closed.
  std::atomic<bool> fillPending{false};

  // Memory of the text and of its index.
  static constexpr int64_t kMaxTextBytes = 0xFFFF0000; // line offsets are 32 bits
  int64_t reservedBytes = 0;        // address space reserved for data; 0: data on the heap
  int64_t lineReserved = 0;         // slots reserved for the line arrays; 0: on the heap
  // Line start of the slot (no range check; the ring's slots included).
  char* lineStart(int32_t slot) const { return data + lineOffsets[slot]; }
  // Consistency of the index: 0, or the number of the first broken rule.
  int check() const;
  // Exchanges the text, its index, its file status and its memory with other (a block read
  // afresh); name, place in the store, edit link, ring and wrap settings stay.
  void swapContent(TextBlock& other);
  // Frees the text's buffer (a reservation or a heap block, when owned) and takes over a heap
  // buffer of allocated bytes, of which used are text; the index is not touched.
  void adoptHeapData(char* buffer, int64_t usedBytes, int64_t allocatedBytes);

private:
  friend class PlainTextFill;  // the bulk fill keeps the index addText keeps
  void freeBuffers();
  void freeLineArrays();
  // Line slots for that many lines, kept in place: 0; 9 (reported).
  int lineSlotsFor(int64_t lines);
  void noteLine(int64_t offset, uint32_t signature);
  int finishLineIndex(int* timeAndSizeGiven);
  int64_t indexedUpTo = 0;          // open: data below this offset is indexed by addText; -1 not
  int32_t indexedLines = 0;         // open: the lines that index holds
  int32_t prefixLineCount = 0;      // open: prefix lines among them (up to 8 noted)
  int32_t prefixLines[8] = {};      // their numbers
  bool indexing = false;            // open: addText indexes each line it stores
  bool indexSigned = false;         // open: that index carries the signatures
  int32_t endedFrom = 0;            // open: kept lines [endedFrom, endedTo) end in a NUL already
  int32_t endedTo = 0;
  void indexAttributes(int* timeAndSizeGiven);
  // The steps of buildLineIndex, in its order.
  struct EncodingTag {
    char* close = nullptr;  // the tag's last byte, or nullptr: no tag written
    bool chosen = false;
  };
  EncodingTag placeEncodingTag(const char* prefix, int prefixLen);
  void dropUnkeptIndex(int prefixLen);
  void decodeAdded();
  void decodeKeptLines(int64_t decodeStart, char** readTo, char** writeTo);
  void endKeptLines();
  int64_t linesToIndex() const;
  void noteFirstLinesKept();
  int walkLines(const char* prefix, int prefixLen);
  void giveBackLineSlots();
  void markEncodingTag(const EncodingTag& tag);
  int growFor(int64_t length);
  // Line slots to that many (new ones empty): 0; 9 out of memory (reported).
  int growLineSlots(int32_t slots);

public:
  // -- Wrapping and the text state checks (textstore/src/Wrap.cpp). The unwrapped copy of a
  // wrapped text stays in shadowData; wrapping only exchanges blanks and line feeds in place, so
  // the data keeps its size.
  // Wraps at wrapColumn with the tab width (0 or below counts as 4), or with wrapColumn 0
  // unwraps. 0; 9 after a logged error ("int. #211231952" unwrap without a shadow, "cannot wrap
  // the text." no shadow could be made, "internal #18122802" the shadow is out of step).
  [[nodiscard]] int wrap(int tabWidth);
  // Copies the used data into a new shadow (used + 100 bytes) unless one exists: 0; 9 out of
  // memory (reported).
  [[nodiscard]] int saveShadow();
  // The shadow becomes the data again (its NULs LFs) and the index is rebuilt: 0; 9 without a
  // shadow ("int. #211231941") or when indexing failed.
  [[nodiscard]] int restoreShadow();
  // Frees the shadow and clears its fields.
  void freeShadow();
  // Why the text cannot be edited, or none; the intro text counts only below level 10.
  const char* whyNotEditable(int level) const;
  // Why the text cannot be wrapped, or none.
  const char* whyNotWrappable() const;
};

// Writes the fast loader's header "\n:file:\n<path>\n" into buffer (at least 501 bytes), cut at
// 500 characters so that a long path still ends its line; returns its length.
int writeFastLoadHeader(char* buffer, const char* path);



// The name holds a double backslash with a character behind it and a period before it: a member
// of an archive or office document.
bool isArchiveMemberName(const char* name);
