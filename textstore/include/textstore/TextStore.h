// textstore/TextStore.h - the one store of loaded texts with global line numbers.
#pragma once

#include <cstdint>

#include "textstore/TextBlock.h"

// The header put in front of every stream without a header of its own.
constexpr const char* kDefaultSnapHeader = ":snapfile zmt,1.0.7,lprefix=:file:,memory";
// The built-in intro text: a header and one record named "// intro" without content.
constexpr const char* kIntroSnapText = ":snapfile zmt,1.0.7,lprefix=:file:,memory\n\n:file:\n// intro\n\n";

// Counters of TextStore::blockOfAddress; zeroed with the store and only counted.
struct LookupStats {
  uint32_t hintHits;         // the hint held the address
  uint32_t hintMisses;       // it did not (or there was none)
  uint32_t found;            // the linear search found the block
  uint32_t notFound;         // it found none
  uint32_t foundByIndex;     // the address index found the block
  uint32_t notFoundByIndex;  // it found none
  uint32_t linearSearches;   // searches through the block table
};

// All lines of all blocks are numbered 0 .. lineCount() - 1 in block order. Block 0 holds the
// stream header and every line before the first record; the texts are blocks 1 .. count - 1.
// Lookups never fail: a line no block holds yields emptyBlock or a fixed text.
class TextStore {
public:
  static constexpr int kMaxSlots = 255;       // slots the block table can grow to
  static constexpr int kFirstSlots = 112;     // slots of a new table
  static constexpr int kPrefixChars = 97;     // longest record line prefix
  static constexpr int kSnapLineChars = 4086; // longest piece addSnapText hands on
  static constexpr uint8_t kNoBlock = 255;    // out index of a line no block holds

  TextStore();
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Deletes every block except ring blocks (they belong to the network-text receiver) and
  // returns every field to its constructed state.
  void clear();
  void freeSortedIndex();

  int blockCount() const { return count; }
  int lastBlockIndex() const { return count > 0 ? count - 1 : 0; }
  int32_t lineCount() const { return totalLines; }
  // Lines of the texts without their prefix, name and end lines and without block 0; all lines
  // when there are fewer than three per block.
  int32_t textLineCount() const;
  int64_t allocatedMb() const { return allocatedTotal / 1048576; }
  const char* linePrefix(bool* on, bool* nameOnPrefix) const;
  const char* prefixText() const { return prefix; }
  int32_t prefixChars() const { return prefixLength; }
  bool hasPrefix(const char* text) const;

  // Building.
  // Answer of the building calls: the block table is full, the load must stop.
  static constexpr int kStoreFull = 19;
  // One line of the snap stream: every prefix line opens the next block. length below 0: up to
  // the NUL (callers that know it pass it). 0; 9 after a reported failure; kStoreFull.
  [[nodiscard]] int addSnapLine(const char* text, bool blankEnd, int64_t length = -1);
  // Feeds the lines of a text (pieces up to an LF, at most 4086 characters): the first
  // non-zero result.
  [[nodiscard]] int addSnapText(const char* text);
  // The next line, when it opens a new text, reserves room for a text of about that many bytes
  // (the size of the file the record comes from), so that the text need not grow step by step.
  // Any other line forgets it, except the lines of block 0 (the stream header in front of the
  // first record, which comes with the first file's first line).
  void expectTextBytes(int64_t bytes) { expectedBytes = bytes; }
  // Sets the prefix from a snapfile or cluster header; a null header leaves it empty.
  void parseSnapHeader(const char* header);
  // Appends the ring block, or with none a new empty closed block; none on a refusal.
  TextBlock* addBlock(TextBlock* ring);
  // Fast load of a whole file as a new text: 0; 1 failed (reported); 9; kStoreFull.
  [[nodiscard]] int addFile(const char* path, int64_t* lines, int64_t* bytes);
  // Called before every load: re-arms the one-time store-full note.
  void loadBegin();
  // The texts kept when the store became full in this load (loading stopped there); -1 when
  // the load found room for all.
  int textsKeptInFullStore() const { return textsKeptWhenFull; }
  void loadPathHook(const char* path) const { (void)path; }
  // Intro text when empty, last block closed, index rebuilt: 0; 9.
  [[nodiscard]] int finishLoad();
  // Renumbers the blocks and sums their sizes; rebuilds the address index.
  void rebuildIndex();
  // Grows the block table to at most 255 slots: 0; 9 when full or out of memory.
  [[nodiscard]] int growTable(int newCapacity);
  // Closes the last block when it is open: 0; 9 for an empty store.
  [[nodiscard]] int closeLastBlock();
  void logMemoryStats() const;
  void refreshHook() const {}

  // Lookups by global line.
  // The block holding the line (the hint first, then the cache, then a search); emptyBlock
  // with *index 255 when none holds it.
  TextBlock* blockForLine(int32_t line, TextBlock* hint, uint8_t* index, int traceNumber);
  // The block index of the line; 0 with *failed set when none holds it.
  int blockIndexForLine(int32_t line, bool* failed);
  // The block at 0 .. count - 1; emptyBlock otherwise.
  TextBlock* blockAt(int index);
  const char* lineText(int32_t line);                        // "[null3]" when no block holds it
  const char* lineWithAttr(int32_t line, uint32_t* attr);    // "[null4]" and 0
  const uint32_t& lineAttr(int32_t line);                    // spareAttr[0]
  uint32_t& lineAttrSlot(int32_t line);                      // spareAttr[1]
  bool inCachedRange(int32_t line);
  bool findBlockOfLine(int32_t line);
  // The block whose used data holds the address; none while busy or when none does.
  TextBlock* blockOfAddress(const char* address, TextBlock* hint);
  TextBlock* blockByName(const char* text);
  int countNamesMatching(const char* wordList) const;

  // Edit state.
  int countEdited();
  void markChanged() { editCountStale = true; }

  // Marks the stream being read as coming from an http or ftp URL: names inside it are never
  // asked on the local file system. Cleared by clear().
  void setStreamFromNetwork(bool on) { streamFromNetwork = on; }
  bool isStreamFromNetwork() const { return streamFromNetwork; }

  // Consistency of the numbering and the totals: 0, or the number of the first broken rule.
  int check() const;

  // Fields, in their documented order.
  uint8_t count = 0;                 // blocks in the table (block 0 included)
  uint8_t capacity = 0;              // slots of blocks, at most 255
  TextBlock** blocks = nullptr;      // owned table in load order
  TextBlock** addressIndex = nullptr; // owned: blocks sorted by data address, then the end mark
  bool isSnapfile = false;           // the stream began with a snapfile or cluster header
  uint32_t spareAttr[2] = {};        // attribute words of lines no block holds
  TextBlock emptyBlock;              // returned by lookups that find nothing
  bool prefixOn = false;             // a line prefix is set
  bool nameOnPrefixLine = false;     // names stand behind the prefix on the prefix line
  char prefix[kPrefixChars + 1] = {}; // the record line prefix
  int32_t prefixLength = 0;
  int32_t totalLines = 0;            // lines of all blocks
  int64_t allocatedTotal = 0;        // sum of the blocks' allocated
  int64_t usedTotal = 0;             // sum of the blocks' used
  int64_t lineCapacityTotal = 0;     // sum of the blocks' lineCapacity
  int64_t lineTotal = 0;             // sum of the blocks' lineCount
  int32_t cacheEndLine = 0;          // end line (exclusive) of the last block looked up
  int32_t cacheFirstLine = 0;        // its first line
  uint8_t cacheBlockIndex = 0;       // its index
  bool cacheErrorNoted = false;      // the inconsistent-cache error was logged
  bool editCountStale = false;       // editedCount must be recounted
  uint8_t editedCount = 0;           // blocks whose edit buffer holds unsaved changes
  LookupStats lookupStats = {};      // what blockOfAddress found, counted over the store's life

private:
  TextBlock* appendNewBlock();
  int roomForBlock(bool loading);
  void buildAddressIndex();
  TextBlock* searchAddressIndex(const char* address);

  bool streamFromNetwork = false;    // see setStreamFromNetwork
  bool fullNoted = false;            // the store-full note was logged in this load
  int textsKeptWhenFull = -1;        // see textsKeptInFullStore
  int64_t expectedBytes = 0;         // see expectTextBytes
};

// The process-wide store.
extern TextStore textStore;

// True when text begins with one of the words of the list (white-space separated, a word in
// double quotes may hold blanks), compared without case.
bool nameMatchesWordList(const char* text, const char* wordList);
// The first place where the first length characters of pattern occur in text, without case.
const char* findTextNoCase(const char* text, const char* pattern, int length);
// 0 when both texts are equal without case after trailing (and, unless keepLeading, leading)
// white space is removed; else 1.
int equalsTrimmed(const char* a, const char* b, bool keepLeading);
// Parses the header in lines[0] like TextStore::parseSnapHeader into store and gives every
// line of the array its syntax class (records as the index building finds them).
void parseSnapHeaderOptions(TextStore* store, const char* const* lines, int lineCount,
                            uint8_t* syntaxClasses);
