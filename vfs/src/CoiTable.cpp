// vfs/src/CoiTable.cpp - growable table of owned Coi copies.
#include "vfs/CoiTable.h"

#include <cstdlib>
#include <cstring>

#include "base/CaseMap.h"
#include "base/EnginePrint.h"
#include "vfs/Coi.h"

namespace {
// Keeps an ordered array of pointers to Coi copies that the table itself owns. Both ways of adding
// first make room, then copy the object and only then shift the later entries, so a failure leaves
// the entries as they were. Slots may be null after a set without an object. Pointers handed out
// are borrowed and end with the removal or replacement of their entry.
constexpr int kFirstSlots = 10;

// True when the new object must come before the entry by the order letter.
bool comesBefore(Coi& entry, Coi& added, char order, bool caseSensitive) {
  switch (order) {
    case 'N':
    case 'n': {
      int difference = caseSensitive ? std::strcmp(entry.name(), added.name())
                                     : compareNocase(entry.name(), added.name());
      return order == 'N' ? difference > 0 : difference < 0;
    }
    case 'S': return entry.getSize() > added.getSize();
    case 's': return entry.getSize() < added.getSize();
    case 'T': return entry.getTime() > added.getTime();
    default: return entry.getTime() < added.getTime();  // 't'
  }
}
}  // namespace

void CoiTable::reset() {
  for (int i = 0; i < count_; ++i) {
    Coi* entry = items_[i];
    if (!entry) continue;
    // An object that still has references is left to its holders; only the table's pointer to it
    // goes away.
    if (entry->refCount() < 1) {
      delete entry;
    } else {
      printError("cannot cleanup used file object: %d %s", entry->refCount(), entry->name());
    }
  }
  std::free(items_);
  items_ = nullptr;
  count_ = capacity_ = 0;
}

int CoiTable::grow(int n) {
  if (n <= 0) return 0;
  Coi** larger = static_cast<Coi**>(std::malloc(sizeof(Coi*) * static_cast<size_t>(capacity_ + n)));
  // The old array is freed only after the new one exists, so running out of memory loses no
  // entries.
  if (!larger) return 9;
  if (count_ > 0) std::memcpy(larger, items_, sizeof(Coi*) * static_cast<size_t>(count_));
  std::free(items_);
  items_ = larger;
  capacity_ += n;
  return 0;
}

int CoiTable::growForAdd() {
  if (count_ < capacity_) return 0;
  // Doubling gives 10, 20, 40 slots and so on, which keeps repeated adding cheap.
  return grow(capacity_ > 0 ? capacity_ : kFirstSlots);
}

int CoiTable::hasName(const char* name) const {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] && std::strcmp(items_[i]->name(), name) == 0) return 1;
  }
  return 0;
}

int CoiTable::addEntry(const Coi& coi, int index) {
  if (growForAdd() != 0) return 9;
  Coi* copy = coi.copy();
  if (!copy) return 9;
  // An index outside 0 to count_ means append, so -1 can be passed for the end.
  if (index < 0 || index > count_) index = count_;
  std::memmove(items_ + index + 1, items_ + index, sizeof(Coi*) * static_cast<size_t>(count_ - index));
  items_[index] = copy;
  ++count_;
  return 0;
}

int CoiTable::addSorted(const Coi& coi, char order, bool caseSensitive) {
  // strchr also finds the terminating zero of its text, so an order of '\0' needs its own test.
  if (!std::strchr("NnSsTt", order) || order == '\0') return printError("internal #141272256") + 9;
  if (growForAdd() != 0) return 9;
  Coi* copy = coi.copy();
  if (!copy) return 9;
  int index = 0;
  while (index < count_ && !comesBefore(*items_[index], *copy, order, caseSensitive)) ++index;
  std::memmove(items_ + index + 1, items_ + index, sizeof(Coi*) * static_cast<size_t>(count_ - index));
  items_[index] = copy;
  ++count_;
  return 0;
}

Coi* CoiTable::getEntry(int index, int traceNumber) const {
  if (index < 0 || index >= count_) {
    printError("illegal CoiTable index: %d tline %d", index, traceNumber);
    return nullptr;
  }
  return items_[index];
}

bool CoiTable::isValidIndex(int index) const {
  if (index < 0) {
    printWarning("illegal index: %d", index);
    return false;
  }
  // An index past the end is false without a message, unlike a negative one, so loops can use this
  // as their end test.
  return index < count_;
}

int CoiTable::removeEntry(int index) {
  if (index < 0 || index >= count_) return 9;
  delete items_[index];
  // With 5 entries, removing index 1 moves the 3 behind it down by one.
  std::memmove(items_ + index, items_ + index + 1, sizeof(Coi*) * static_cast<size_t>(count_ - index - 1));
  --count_;
  return 0;
}

int CoiTable::setEntry(int index, const Coi* coi) {
  if (index < 0 || index >= count_) return printError("illegal set index: %d", index) + 9;
  delete items_[index];
  items_[index] = coi ? coi->copy() : nullptr;
  return 0;
}
