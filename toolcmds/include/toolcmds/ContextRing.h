// toolcmds/ContextRing.h - the filter command's ring of the most recent dropped lines.
#pragma once

class ContextRing {
public:
  static constexpr int kSlots = 105;
  static constexpr int kSlotSize = 4196;  // one line of up to 4096 characters
  static constexpr int kLineCharacters = 4096;

  ContextRing() = default;  // all zero
  ~ContextRing() { release(); }
  ContextRing(const ContextRing&) = delete;
  ContextRing& operator=(const ContextRing&) = delete;

  // Frees every allocated slot buffer (unallocated slots are skipped) and leaves the ring
  // empty, so that a second release or the destructor after it frees nothing. Cannot fail.
  void release();
  // Clears every used flag; buffers and the write index stay.
  void reset();
  // Stores up to 4096 characters of the line in the slot at the write index (its buffer made on
  // first use; when that fails the line is not stored) and advances the index modulo 105.
  void put(const char* line);
  // The line stored n puts ago (1 = the last one); none for n of 0 or less, or when any slot on
  // the way back, the n-th included, is not in use.
  const char* get(int n) const;

  char* slots[kSlots] = {};  // line buffers, allocated with new char[kSlotSize] on first use
  bool used[kSlots] = {};    // the slot holds a line
  int writeIndex = 0;        // next slot to write, 0..104
};

// The one process-wide ring; the engine shutdown releases it.
extern ContextRing contextRing;

// Composes the hit with up to N lines of text before it (taken backwards from hitPosition in the
// 32,768-byte circular buffer before, at most beforeLength characters) and after it (from
// afterStart to afterEnd) and prints it line by line (see the context settings). The number of
// characters of the text after that were used; -1 bad before arguments, -2 bad hit arguments,
// -3 bad after range, -4 output file write failed, -5 chain write failed.
int dumpcontext(const char* before, int hitPosition, int beforeLength, const char* hit,
                int hitLength, const char* hitAttributes, const char* afterStart,
                const char* afterEnd, bool toOutputFile, bool shortContext, bool skipFirstLine);
// Frees the composition buffer of dumpcontext (the engine shutdown); made again on next use.
void releaseContextWorkBuffer();
// Bytes of that buffer (text and attribute halves), 0 while none is made.
int contextWorkBufferSize();
// Prints the text with its attribute letters (none: blank) in pieces of up to 4096 characters:
// CR dropped, NUL and control characters replaced or dropped.
void printAttrText(const char* text, int length, const char* attributes);
