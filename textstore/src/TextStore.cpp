// textstore/TextStore.cpp - the block table, the snap-stream intake and global line lookups.
#include "textstore/TextStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "textstore/BusyState.h"
#include "textstore/SyntaxType.h"

// Keeps a table of text blocks and presents their lines under one continuous global numbering. A
// load feeds text through addSnapLine, addSnapText or addFile, which fill the last open block or
// start another; finishLoad then closes the last block and calls rebuildIndex, which hands each
// block its range of global lines and builds the address index. Line lookups share a cache of the
// range found last, and address lookups use the sorted index or a linear scan. Adding content
// frees the address index, and rebuildIndex must run again before line lookups cover the new
// lines.
TextStore textStore;

namespace {
// Behind the last entry of the address index; an overwritten mark shows a broken index.
TextBlock* const kEndMark = reinterpret_cast<TextBlock*>(static_cast<uintptr_t>(-1));

// Orders blocks by the address of their data for the sort of the address index. Meeting a null
// entry or the end mark means the index is broken: useAddressIndex is then switched off, so that
// blockOfAddress goes over to its linear scan.
bool blockBefore(const TextBlock* a, const TextBlock* b) {
  if (!a || !b) {
    logError(0, "int. #205280739");
    config.useAddressIndex = 0;
    return false;
  }
  if (a == kEndMark || b == kEndMark) {
    logError(0, "int. #205280740");
    config.useAddressIndex = 0;
    return false;
  }
  return a->data < b->data;
}

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

TextStore::TextStore() : emptyBlock(this) {}

TextStore::~TextStore() {
  clear();
  emptyBlock.reset(0);
}

// Ring blocks are left alone because the store does not own them: addBlock took them over from a
// caller. The other blocks are deleted before the table that points to them is freed.
void TextStore::clear() {
  freeSortedIndex();
  for (int i = 0; i < count; ++i) {
    if (blocks[i] && !blocks[i]->isRing) delete blocks[i];
  }
  std::free(blocks);
  blocks = nullptr;
  count = capacity = 0;
  isSnapfile = false;
  spareAttr[0] = spareAttr[1] = 0;
  prefixOn = nameOnPrefixLine = false;
  prefix[0] = 0;
  prefixLength = 0;
  totalLines = 0;
  allocatedTotal = usedTotal = lineCapacityTotal = lineTotal = 0;
  cacheEndLine = cacheFirstLine = 0;
  cacheBlockIndex = 0;
  cacheErrorNoted = false;
  editCountStale = false;
  editedCount = 0;
  streamFromNetwork = false;
  fullNoted = false;
  textsKeptWhenFull = -1;
}

// Drops the line cache together with the index. The cached range 0 to 0 is empty, so inCachedRange
// refuses every line until findBlockOfLine fills it again.
void TextStore::freeSortedIndex() {
  std::free(addressIndex);
  addressIndex = nullptr;
  cacheFirstLine = cacheEndLine = 0;
  cacheBlockIndex = 0;
}

// Counts the lines of the texts without their framing. With 3 blocks, 20 lines in total and 1 line
// in block 0, frames is 9 and the result is 20 - 1 - 6 = 13. With fewer lines than frames the
// formula does not apply and the plain total is returned.
int32_t TextStore::textLineCount() const {
  int32_t frames = 3 * count;
  if (totalLines < frames) return totalLines;
  // Each text has three lines of its own (prefix, name, end line); block 0 holds the stream
  // header and whatever stood before the first record, one line after a folder load.
  int32_t preamble = count > 0 && blocks && blocks[0] ? static_cast<int32_t>(blocks[0]->lineCount) : 0;
  return totalLines - preamble - (frames - 3);
}

const char* TextStore::linePrefix(bool* on, bool* nameOnPrefix) const {
  if (on) *on = prefixOn;
  if (nameOnPrefix) *nameOnPrefix = nameOnPrefixLine;
  return prefix;
}

// The length test matters: with an empty prefix strncmp would compare nothing and report a match
// for every line. Comparing the first character beforehand spares the call for most other lines.
bool TextStore::hasPrefix(const char* text) const {
  return prefixLength > 0 && text[0] == prefix[0] &&
         std::strncmp(text, prefix, static_cast<size_t>(prefixLength)) == 0;
}

// Resets the prefix state before looking at the header, so a null header leaves the store without
// a prefix and hasPrefix false for every line.
void TextStore::parseSnapHeader(const char* header) {
  prefix[0] = 0;
  prefixLength = 0;
  prefixOn = nameOnPrefixLine = false;
  if (!header) return;
  snapHeaderPrefix(header, prefix, sizeof prefix, &nameOnPrefixLine);
  prefixLength = static_cast<int32_t>(std::strlen(prefix));
  prefixOn = prefixLength > 0;
}

// A slot for one more block, growing the table when fewer than 4 slots are free: 0; 9 out of
// memory (reported); kStoreFull. A full table is noted once per load. A load stops
// when fewer than 3 slots are free; the blocks the user opens himself (the help, an untitled
// text, the network text) may take all but the last one, so that they still open then.
int TextStore::roomForBlock(bool loading) {
  // With 10 slots and 7 blocks, 3 slots are free, so the table is asked to grow to 10 * 2 + 4 =
  // 24; growTable cuts that down to kMaxSlots.
  if (capacity - count >= 4) return 0;
  bool full = capacity >= kMaxSlots;
  if (!full && growTable(capacity * 2 + 4) != 0) return 9;
  if (!full && capacity - count >= 3) return 0;
  if (!loading) return capacity - count >= 2 ? 0 : kStoreFull;
  if (!fullNoted) {
    fullNoted = true;
    // Block 0 holds the stream header and is not counted as a text.
    textsKeptWhenFull = count > 0 ? count - 1 : 0;
    logMessage("[note] the text store is full: %d texts kept, loading stopped.", textsKeptWhenFull);
  }
  return kStoreFull;
}

// Does not check for a free slot: the caller must have a fresh table or a 0 from roomForBlock. The
// block is returned unopened, and count grows only once the allocation has succeeded.
TextBlock* TextStore::appendNewBlock() {
  TextBlock* block = new (std::nothrow) TextBlock(this);
  if (!block) {
    reportOutOfMemory(79292301, static_cast<int32_t>(sizeof(TextBlock)), 0);
    return nullptr;
  }
  blocks[count++] = block;
  return block;
}

// Adds one line to the last block, or starts a new block first when the line begins with the
// record prefix or the last block cannot take text. Returns 0, 9 on a failure, kStoreFull from
// roomForBlock, or whatever addText reports.
int TextStore::addSnapLine(const char* text, bool blankEnd, int64_t length) {
  if (addressIndex) freeSortedIndex();
  // Only the very first line can be the stream header. Its prefix has to be parsed before
  // hasPrefix can recognise the records that follow.
  if (count == 0) {
    if (isSnapfileHeader(text)) {
      isSnapfile = true;
      parseSnapHeader(text);
    }
    if (!blocks) {
      blocks = static_cast<TextBlock**>(std::calloc(kFirstSlots, sizeof(TextBlock*)));
      if (!blocks) {
        reportOutOfMemory(79292302, kFirstSlots, 0);
        return 9;
      }
      capacity = kFirstSlots;
    }
    TextBlock* first = appendNewBlock();
    if (!first) return 9;
    if (first->open() != 0) return 9;
  }
  TextBlock* last = blocks[count - 1];
  // A text a fill worker still fills is its own: it is neither added to nor closed here.
  bool filling = last->fillPending.load(std::memory_order_acquire);
  if (filling || hasPrefix(text) || !last->isOpen()) {
    // An open block without lines is reused, so a prefix line arriving there does not leave an
    // empty block behind.
    if (filling || !last->isOpen() || last->lineCount > 0) {
      // The old block is closed before its successor is appended, which keeps the last block the
      // only one this intake writes to. A block still being filled is skipped here because its
      // worker owns it.
      if (!filling && last->isOpen() && last->close() != 0) return 9;
      int room = roomForBlock(true);
      if (room != 0) return room;
      TextBlock* block = appendNewBlock();
      if (!block) return 9;
      if (block->open() != 0) return 9;
      last = block;
      // Room for the file's bytes, a blank per line of about 40 characters and the record's
      // own lines; a wrong guess only costs the usual growth.
      int64_t expected = expectedBytes;
      expectedBytes = 0;
      // An expected size of 40000 bytes reserves 40000 + 1000 + 4096 = 45096. Sizes of zero or
      // less and those from 2^40 upwards are ignored, and the block then grows as lines arrive.
      if (expected > 0 && expected < (int64_t{1} << 40) && block->reserve(expected + expected / 40 + 4096, true) != 0)
        return 9;
    } else if (engine.traceMode) {
      logMessage("[blue] reuse otx %ld", static_cast<long>(count - 1));
    }
  }
  // Block 0 holds the stream header in front of the first record: the size given with the
  // stream's first line is meant for the record that follows.
  if (count > 1) expectedBytes = 0;
  return last->addText(text, blankEnd, length);
}

int TextStore::addSnapText(const char* text) {
  // A piece holds at most kSnapLineChars characters, its LF included, so the terminating zero
  // still fits. Longer lines are handed on in several pieces.
  char piece[kSnapLineChars + 2];
  const char* p = text;
  while (*p) {
    int n = 0;
    while (p[n] && p[n] != '\n' && n < kSnapLineChars) ++n;
    if (p[n] == '\n' && n < kSnapLineChars) ++n;  // the piece keeps its LF
    std::memcpy(piece, p, static_cast<size_t>(n));
    piece[n] = 0;
    p += n;
    int rc = addSnapLine(piece, true, n);
    if (rc != 0) return rc;
  }
  return 0;
}

// Appends a new block, or takes in a ring block made elsewhere; any other block passed in is
// refused. The ring's owner stays responsible for deleting it, as clear skips it. Line ranges and
// totals do not change until rebuildIndex runs.
TextBlock* TextStore::addBlock(TextBlock* ring) {
  if (ring && !ring->isRing) {
    logError(0, "int. #2129209");
    return nullptr;
  }
  freeSortedIndex();
  if (!blocks) {
    blocks = static_cast<TextBlock**>(std::calloc(kFirstSlots, sizeof(TextBlock*)));
    if (!blocks) {
      reportOutOfMemory(79292303, kFirstSlots, 0);
      return nullptr;
    }
    capacity = kFirstSlots;
  }
  // Passing false lets this block use slots at which a load would already have stopped.
  int room = roomForBlock(false);
  if (room != 0) {
    if (room == kStoreFull) logError(0, "internal #79292309");
    return nullptr;
  }
  if (ring) {
    ring->store = this;
    blocks[count++] = ring;
    return ring;
  }
  return appendNewBlock();
}

// Loads a file into a block of its own. Returns 0, 9 when memory or closing fails, kStoreFull, or
// 1 when the file could not be loaded; lines and bytes are optional and are written only on
// success.
int TextStore::addFile(const char* path, int64_t* lines, int64_t* bytes) {
  freeSortedIndex();
  if (!blocks) {
    blocks = static_cast<TextBlock**>(std::calloc(kFirstSlots, sizeof(TextBlock*)));
    if (!blocks) {
      reportOutOfMemory(79292304, kFirstSlots, 0);
      return 9;
    }
    capacity = kFirstSlots;
  }
  TextBlock* last = count > 0 ? blocks[count - 1] : nullptr;
  TextBlock* target = nullptr;
  // An open block without lines is reset and reused instead of taking another slot.
  if (last && last->isOpen() && last->lineCount == 0) {
    if (engine.traceMode) logMessage("[blue] reuse otx %ld, reset", static_cast<long>(count - 1));
    last->reset(0);
    target = last;
  } else {
    if (last && last->isOpen() && last->close() != 0) return 9;
    int room = roomForBlock(true);
    if (room != 0) return room;
    target = appendNewBlock();
    if (!target) return 9;
  }
  int rc = target->loadFile(path, 0);
  if (rc != 0) {
    logError(2, "failed to load, rc %ld:", static_cast<long>(rc));
    logError(2, "%s", path);
    return 1;
  }
  if (lines) *lines = static_cast<int64_t>(target->lineCount);
  if (bytes) *bytes = target->used;
  return 0;
}

void TextStore::loadBegin() {
  fullNoted = false;
  textsKeptWhenFull = -1;
}

// Ends a load. An empty store receives the intro text first, because the steps below need a last
// block to close.
int TextStore::finishLoad() {
  if (count == 0) {
    int rc = addSnapText(kIntroSnapText);
    if (count == 0) {
      logError(0, "int. #34292221");
      return 9;
    }
    if (rc != 0) return rc;
  }
  // Closing may move the last block's data: the address index is rebuilt from scratch.
  freeSortedIndex();
  TextBlock* last = blocks[count - 1];
  if (last->isOpen() && last->close() != 0) return 9;
  rebuildIndex();
  return 0;
}

int TextStore::closeLastBlock() {
  if (count == 0) {
    logError(0, "int. #21990637");
    return 9;
  }
  TextBlock* last = blocks[count - 1];
  return last->isOpen() ? last->close() : 0;
}

// Lays the blocks end to end in the global numbering, with endLine exclusive. Line counts of 3, 0
// and 5 give the ranges 0-3, 3-3 and 3-8 and a total of 8. Callers free the address index
// beforehand; one still present is freed here and logged as an internal error.
void TextStore::rebuildIndex() {
  allocatedTotal = usedTotal = lineCapacityTotal = lineTotal = 0;
  int32_t a = 0;
  for (int i = 0; i < count; ++i) {
    TextBlock* b = blocks[i];
    b->firstLine = a;
    a += static_cast<int32_t>(b->lineCount);
    b->endLine = a;
    allocatedTotal += b->allocated;
    usedTotal += b->used;
    lineCapacityTotal += b->lineCapacity;
    lineTotal += b->lineCount;
  }
  totalLines = a;
  if (addressIndex) {
    std::free(addressIndex);
    addressIndex = nullptr;
    logError(0, "int. #205080651");
  }
  cacheFirstLine = cacheEndLine = 0;
  cacheBlockIndex = 0;
  if (config.useAddressIndex && capacity > 0) buildAddressIndex();
}

void TextStore::buildAddressIndex() {
  // At most count entries go in and count does not exceed capacity, so the end mark fits and
  // zeroed slots remain behind it.
  int slots = capacity + 4;
  addressIndex = static_cast<TextBlock**>(std::calloc(static_cast<size_t>(slots), sizeof(TextBlock*)));
  if (!addressIndex) {
    reportOutOfMemory(205080650, slots, 0);
    return;
  }
  // Blocks without data hold no address and stay out of the index.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (blocks[i]->data) addressIndex[n++] = blocks[i];
  }
  addressIndex[n] = kEndMark;
  if (config.useQuickSort) {
    std::sort(addressIndex, addressIndex + n, blockBefore);
  } else {
    // Insertion sort as the alternative to std::sort: each block moves left past those with a
    // higher data address.
    for (int i = 1; i < n; ++i) {
      TextBlock* b = addressIndex[i];
      int j = i;
      while (j > 0 && blockBefore(b, addressIndex[j - 1])) {
        addressIndex[j] = addressIndex[j - 1];
        --j;
      }
      addressIndex[j] = b;
    }
  }
  if (addressIndex[n] != kEndMark) {
    logError(0, "int. #205080652");
    std::free(addressIndex);
    addressIndex = nullptr;
    return;
  }
  // The binary search needs strictly rising addresses, so two equal ones count as an error too.
  // The index stays allocated in that case, but with useAddressIndex off blockOfAddress no longer
  // consults it.
  for (int i = 1; i < n; ++i) {
    if (!(addressIndex[i - 1]->data < addressIndex[i]->data)) {
      logMessage("%p < %p", static_cast<void*>(addressIndex[i - 1]->data),
                 static_cast<void*>(addressIndex[i]->data));
      logError(0, "int. #205080653 %lu %lu", static_cast<unsigned long>(i - 1),
               static_cast<unsigned long>(i));
      config.useAddressIndex = 0;
      return;
    }
  }
}

int TextStore::growTable(int newCapacity) {
  if (capacity >= kMaxSlots) return 9;
  if (newCapacity > kMaxSlots) newCapacity = kMaxSlots;
  if (newCapacity <= capacity) return 0;
  // The result goes into a separate pointer, so if realloc fails the old table and its capacity
  // remain valid.
  TextBlock** grown = static_cast<TextBlock**>(std::realloc(blocks, static_cast<size_t>(newCapacity) * sizeof(TextBlock*)));
  if (!grown) {
    reportOutOfMemory(79292305, newCapacity, 0);
    return 9;
  }
  for (int i = capacity; i < newCapacity; ++i) grown[i] = nullptr;
  blocks = grown;
  // The capacity is stored in one byte, so kMaxSlots must not exceed 255.
  capacity = static_cast<uint8_t>(newCapacity);
  return 0;
}

void TextStore::logMemoryStats() const {
  logMessage("atext=%ld utext=%ld alin=%ld ulin=%ld", static_cast<long>(allocatedTotal / 1048576),
             static_cast<long>(usedTotal / 1048576), static_cast<long>(lineCapacityTotal * 8 / 1048576),
             static_cast<long>(lineTotal * 8 / 1048576));
}

// Tells whether the cached block covers the line. A cached index beyond the table is reported once
// until clear, and the line is then looked up afresh.
bool TextStore::inCachedRange(int32_t line) {
  if (line < cacheFirstLine || line >= cacheEndLine) return false;
  if (cacheBlockIndex < count) return true;
  if (!cacheErrorNoted) {
    cacheErrorNoted = true;
    logError(0, "int. #215280721");
  }
  return false;
}

// Finds the block that covers a global line and leaves its range in the cache, from which the
// callers read the result. On failure the cache is emptied.
bool TextStore::findBlockOfLine(int32_t line) {
  if (line >= 0 && line < totalLines && count > 0) {
    int found = -1;
    if (config.useLineBinarySearch) {
      int lo = 0, hi = count - 1;
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const TextBlock* b = blocks[mid];
        if (line < b->firstLine) {
          hi = mid - 1;
        } else if (line >= b->endLine) {
          lo = mid + 1;
        } else {
          found = mid;
          break;
        }
      }
    } else {
      int32_t sum = 0;
      for (int i = 0; i < count; ++i) {
        sum += static_cast<int32_t>(blocks[i]->lineCount);
        if (line < sum) {
          found = i;
          break;
        }
      }
    }
    if (found >= 0) {
      cacheFirstLine = blocks[found]->firstLine;
      cacheEndLine = blocks[found]->endLine;
      cacheBlockIndex = static_cast<uint8_t>(found);
      return true;
    }
  }
  cacheFirstLine = cacheEndLine = 0;
  cacheBlockIndex = 0;
  return false;
}

// Does not return null: a line outside the store yields emptyBlock, with kNoBlock in index. A hint
// that covers the line and belongs to this store is returned at once and leaves the cache
// untouched.
TextBlock* TextStore::blockForLine(int32_t line, TextBlock* hint, uint8_t* index, int traceNumber) {
  if (hint && hint->firstLine <= line && line < hint->endLine && hint->store == this) {
    if (index) {
      *index = kNoBlock;
      for (int i = 0; i < count; ++i) {
        if (blocks[i] == hint) *index = static_cast<uint8_t>(i);
      }
    }
    return hint;
  }
  if (inCachedRange(line) || findBlockOfLine(line)) {
    if (index) *index = cacheBlockIndex;
    return blocks[cacheBlockIndex];
  }
  if (index) *index = kNoBlock;
  if (count > 0)
    logMessage("[note] no text block for line %ld (%d)", static_cast<long>(line), traceNumber);
  return &emptyBlock;
}

// A result of 0 may mean block 0 or no block at all; failed tells them apart, though it stays
// false when the store is empty.
int TextStore::blockIndexForLine(int32_t line, bool* failed) {
  if (failed) *failed = false;
  if (inCachedRange(line) || findBlockOfLine(line)) return cacheBlockIndex;
  if (count > 0) {
    if (failed) *failed = true;
    logMessage("[note] no text index for line %ld", static_cast<long>(line));
  }
  return 0;
}

TextBlock* TextStore::blockAt(int index) {
  if (index >= 0 && index < count) return blocks[index];
  if (count > 0) logError(2, "no text block for index %ld", static_cast<long>(index));
  return &emptyBlock;
}

const char* TextStore::lineText(int32_t line) {
  // The lookup must run first, since it sets both cacheBlockIndex and the cacheFirstLine that
  // turns the global line into one local to the block.
  if (inCachedRange(line) || findBlockOfLine(line))
    return blocks[cacheBlockIndex]->line(line - cacheFirstLine);
  return "[null3]";
}

const char* TextStore::lineWithAttr(int32_t line, uint32_t* attr) {
  if (inCachedRange(line) || findBlockOfLine(line))
    return blocks[cacheBlockIndex]->lineWithAttr(line - cacheFirstLine, attr);
  if (attr) *attr = 0;
  return "[null4]";
}

const uint32_t& TextStore::lineAttr(int32_t line) {
  if (inCachedRange(line) || findBlockOfLine(line))
    return blocks[cacheBlockIndex]->lineAttr(line - cacheFirstLine);
  return spareAttr[0];
}

uint32_t& TextStore::lineAttrSlot(int32_t line) {
  if (inCachedRange(line) || findBlockOfLine(line))
    return blocks[cacheBlockIndex]->lineAttrSlot(line - cacheFirstLine);
  // Writes for a line outside the store land in a slot of their own, so they do not show up in
  // what lineAttr returns for such a line.
  return spareAttr[1];
}

// Binary search over the half-open ranges from data to data + used. An address in a gap between
// two blocks, or exactly at the end of one, gives null.
TextBlock* TextStore::searchAddressIndex(const char* address) {
  int n = 0;
  while (n < capacity + 4 && addressIndex[n] && addressIndex[n] != kEndMark) ++n;
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    TextBlock* b = addressIndex[mid];
    if (address < b->data) {
      hi = mid - 1;
    } else if (address >= b->data + b->used) {
      lo = mid + 1;
    } else {
      return b;
    }
  }
  if (lo < 0 || lo > n) {
    logError(0, "int. 215280631");
    config.useAddressIndex = 0;
  }
  return nullptr;
}

// Finds the block whose used data contains the address: first the hint, then the index, then a
// scan of the table. Returns null straight away while busyKind is set.
TextBlock* TextStore::blockOfAddress(const char* address, TextBlock* hint) {
  if (busyKind != 0) return nullptr;
  auto holds = [address](const TextBlock* b) {
    return b->data && address >= b->data && address < b->data + b->used;
  };
  if (hint && holds(hint)) {
    ++lookupStats.hintHits;
    return hint;
  }
  ++lookupStats.hintMisses;
  if (config.useAddressIndex && addressIndex) {
    TextBlock* b = searchAddressIndex(address);
    if (b) {
      ++lookupStats.foundByIndex;
      return b;
    }
    // The flag is read again because searchAddressIndex clears it when its bounds come out wrong;
    // its miss then proves nothing and the linear scan decides.
    if (config.useAddressIndex) {
      ++lookupStats.notFoundByIndex;
      return nullptr;
    }
  }
  ++lookupStats.linearSearches;
  for (int i = 0; i < count; ++i) {
    if (holds(blocks[i])) {
      ++lookupStats.found;
      return blocks[i];
    }
  }
  ++lookupStats.notFound;
  return nullptr;
}

TextBlock* TextStore::blockByName(const char* text) {
  if (busyKind != 0 || !text) return nullptr;
  for (int i = 0; i < count; ++i) {
    if (blocks[i]->name && std::strcmp(blocks[i]->name, text) == 0) return blocks[i];
  }
  return nullptr;
}

int TextStore::countNamesMatching(const char* wordList) const {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (blocks[i]->name && nameMatchesWordList(blocks[i]->name, wordList)) ++n;
  }
  return n;
}

int TextStore::countEdited() {
  // The blocks are walked again only when the stale flag is set; otherwise the stored count is
  // returned.
  if (editCountStale) {
    editCountStale = false;
    int n = 0;
    for (int i = 0; i < count; ++i) {
      if (blocks[i]->editState() == 2) ++n;
    }
    editedCount = static_cast<uint8_t>(n);
  }
  return editedCount;
}

// Verifies what rebuildIndex set up and returns 0 or the number of the first broken rule: ranges
// must join without gaps, the data of a closed block must end in a zero byte, and the total must
// agree.
int TextStore::check() const {
  int32_t a = 0;
  for (int i = 0; i < count; ++i) {
    const TextBlock* b = blocks[i];
    if (!b) return 1;
    if (b->firstLine != a) return 2;
    a += static_cast<int32_t>(b->lineCount);
    if (b->endLine != a) return 3;
    if (!b->isOpen() && b->data && b->data[b->used] != 0) return 4;
  }
  if (a != totalLines) return 5;
  if (count > capacity) return 6;
  return 0;
}

// Splits the list at blanks, while double quotes keep a word with blanks together: a "b c" gives
// the two words a and b c. A missing closing quote lets the word run to the end of the list, and
// empty quotes are skipped.
bool nameMatchesWordList(const char* text, const char* wordList) {
  const char* p = wordList;
  while (*p) {
    while (*p && isBlankChar(*p)) ++p;
    if (!*p) break;
    const char* word;
    int length;
    if (*p == '"') {
      word = ++p;
      while (*p && *p != '"') ++p;
      length = static_cast<int>(p - word);
      if (*p) ++p;
    } else {
      word = p;
      while (*p && !isBlankChar(*p)) ++p;
      length = static_cast<int>(p - word);
    }
    if (length > 0 && compareNocaseN(text, word, length) == 0) return true;
  }
  return false;
}

const char* findTextNoCase(const char* text, const char* pattern, int length) {
  // An empty pattern matches at the start of the text.
  if (length <= 0) return text;
  int first = lowerChar(static_cast<unsigned char>(pattern[0]));
  for (const char* p = text; *p; ++p) {
    if (lowerChar(static_cast<unsigned char>(*p)) != first) continue;
    int k = 1;
    while (k < length && p[k] &&
           lowerChar(static_cast<unsigned char>(p[k])) == lowerChar(static_cast<unsigned char>(pattern[k])))
      ++k;
    if (k == length) return p;
  }
  return nullptr;
}

// Returns 0 for equal and 1 for different, as strcmp users expect. Case and trailing blanks do not
// count; " Ab " equals "ab" unless keepLeading is set.
int equalsTrimmed(const char* a, const char* b, bool keepLeading) {
  auto bounds = [keepLeading](const char* s, const char** start, const char** end) {
    if (!keepLeading) {
      while (*s && isBlankChar(*s)) ++s;
    }
    const char* e = s + std::strlen(s);
    while (e > s && isBlankChar(e[-1])) --e;
    *start = s;
    *end = e;
  };
  const char *as, *ae, *bs, *be;
  bounds(a, &as, &ae);
  bounds(b, &bs, &be);
  if (ae - as != be - bs) return 1;
  for (; as < ae; ++as, ++bs) {
    if (lowerChar(static_cast<unsigned char>(*as)) != lowerChar(static_cast<unsigned char>(*bs))) return 1;
  }
  return 0;
}

// Gives each line the syntax class of the record it belongs to, and replaces the store's prefix
// settings on the way. Lines before the first record get class 0, as do all lines when the first
// one is no header.
void parseSnapHeaderOptions(TextStore* store, const char* const* lines, int lineCount,
                            uint8_t* syntaxClasses) {
  if (lineCount <= 0 || !lines) return;
  store->parseSnapHeader(isSnapfileHeader(lines[0]) ? lines[0] : nullptr);
  uint8_t current = 0;
  for (int k = 0; k < lineCount; ++k) {
    if (store->hasPrefix(lines[k]) && k + 2 < lineCount) {
      const char* recordName = store->nameOnPrefixLine ? lines[k] + store->prefixLength : lines[k + 1];
      const char* next = store->nameOnPrefixLine ? lines[k + 1] : lines[k + 2];
      current = syntaxTypeOfFile(recordName, next);
    }
    if (syntaxClasses) syntaxClasses[k] = current;
  }
}
