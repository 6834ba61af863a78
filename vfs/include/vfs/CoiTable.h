// vfs/CoiTable.h - growable table of owned Coi copies.
#pragma once

#include <cstdint>

class Coi;

// Stores copies made by Coi::copy, never the caller's object, and deletes them on reset except
// those still referenced. Grows by its capacity, or to 10 slots when empty (10, 20, 40, ...).
class CoiTable {
public:
  CoiTable() = default;
  ~CoiTable() { reset(); }
  CoiTable(const CoiTable&) = delete;
  CoiTable& operator=(const CoiTable&) = delete;

  // Deletes every entry with no reference; a referenced one is reported ("cannot cleanup used
  // file object: %d %s") and left to its holders. The table is then empty with no slots.
  void reset();
  int numberOfEntries() const { return count_; }
  int capacity() const { return capacity_; }
  int grow(int n);  // capacity + n slots: 0, or 9 when the allocation fails
  int hasName(const char* name) const;  // 1 when an entry has exactly this name, else 0
  // Stores a copy at the end (index -1) or at index, moving the later entries up: 0, or 9.
  int addEntry(const Coi& coi, int index = -1);
  // Stores a copy before the first entry it must precede by the order letter: 'N' / 'n' name
  // ascending / descending, 'S' / 's' size, 'T' / 't' time. Equal keys keep their order.
  // 0; 9 when growing fails or for another letter ("internal #141272256").
  int addSorted(const Coi& coi, char order, bool caseSensitive);
  // The stored object (no copy, no reference); a bad index reports "illegal CoiTable index: %d
  // tline %d" and yields none.
  Coi* getEntry(int index, int traceNumber) const;
  bool isValidIndex(int index) const;  // a negative index warns "illegal index: %d"
  int removeEntry(int index);          // 0, or 9 for a bad index
  // Replaces the entry by a copy of coi (none empties the slot): 0, or 9 ("illegal set index:
  // %d").
  int setEntry(int index, const Coi* coi);

private:
  int growForAdd();  // makes one slot free: 0, or 9

  int32_t capacity_ = 0;   // slots allocated
  int32_t count_ = 0;      // entries in use
  Coi** items_ = nullptr;  // entries 0..count_-1, owned copies
};
