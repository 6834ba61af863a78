// base/StringTable.cpp - growable table of owned texts.
#include "base/StringTable.h"

#include <cstdlib>
#include <cstring>

#include "TableSlots.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {
constexpr const char* kSite = "stringtable";
// Indentation source for dump; wider indents are cut to its length.
constexpr char kBlanks[] = "                                                                ";
// Without the terminator that sizeof counts.
constexpr int kMaxIndent = static_cast<int>(sizeof kBlanks) - 1;
}  // namespace

// Puts the type character before the text, hence two bytes more than its length: 'E' and "ab" give
// "Eab". A null text counts as empty.
char* StringTable::makeTypedText(const char* text, char type) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(tableAlloc(length + 2, kSite));
  if (!copy) return nullptr;
  copy[0] = type;
  std::memcpy(copy + 1, text, length + 1);
  return copy;
}

// Takes over copy in any case: on failure it is freed here, so callers must not touch it again.
// The index is tested before the table may grow. stored receives the table's own pointer, which
// ends when the entry is replaced or removed.
int StringTable::addCopy(char* copy, int index, const char** stored) {
  if (!isAddIndex(index, used_) || !growForAdd(rows_, capacity_, used_, 10, kSite)) {
    std::free(copy);
    return 9;
  }
  insertSlot(rows_, used_, index, copy);
  if (stored) *stored = copy;
  return 0;
}

int StringTable::addEntry(const char* text, int index, const char** stored) {
  char* copy = tableCopyText(text, kSite);
  // A null text is a legal entry, so a null copy means lack of memory only if there was a text.
  if (text && !copy) return 9;
  return addCopy(copy, index, stored);
}

int StringTable::addTypedEntry(const char* text, char type) {
  char* copy = makeTypedText(text, type);
  if (!copy) return 9;
  // A failed addCopy has freed copy already, so the message below must come after this return.
  if (addCopy(copy, -1, nullptr) != 0) return 9;
  if (currentToolOptions.debug)
    printMessage("]  stringtable %p added %s, have %d\n", static_cast<void*>(this), hideUrlSecrets(copy),
                 used_);
  return 0;
}

// Owns copy like addCopy and frees it when the index is bad.
int StringTable::setCopy(int index, char* copy) {
  if (index < 0 || index >= used_) {
    std::free(copy);
    return printError("illegal set index: %d\n", index) + 9;
  }
  std::free(rows_[index]);
  rows_[index] = copy;
  return 0;
}

int StringTable::setEntry(int index, const char* text) {
  // Copy first: text may be the entry that is replaced.
  char* copy = tableCopyText(text, kSite);
  if (text && !copy) return 9;
  return setCopy(index, copy);
}

int StringTable::setTypedEntry(int index, const char* text, char type) {
  char* copy = makeTypedText(text, type);
  if (!copy) return 9;
  if (setCopy(index, copy) != 0) return 9;
  if (currentToolOptions.debug)
    printMessage("]  stringtable %p set %s, have %d\n", static_cast<void*>(this), copy, used_);
  return 0;
}

const char* StringTable::getEntry(int index, int traceNumber) const {
  if (index < 0 || index >= used_) {
    printError("illegal StringTable index: %d tline=%d used=%d\n", index, traceNumber, used_);
    return nullptr;
  }
  return rows_[index];
}

int StringTable::removeEntry(int index) {
  if (index < 0 || index >= used_) return 9;
  std::free(rows_[index]);
  removeSlot(rows_, used_, index);
  // Clears the slot just behind the last entry, so that no old pointer stays there.
  rows_[used_] = nullptr;
  return 0;
}

// Compares exactly and skips null entries; among duplicates the lowest index is found.
int StringTable::findEntry(const char* text) const {
  if (!text) return -1;
  for (int i = 0; i < used_; ++i) {
    if (rows_[i] && std::strcmp(rows_[i], text) == 0) return i;
  }
  return -1;
}

// Just a negative index is worth a warning; one beyond the end quietly gives false, so callers can
// use it to probe.
bool StringTable::isValidIndex(int index) const {
  if (index < 0) printWarning("illegal index: %d\n", index);
  return index >= 0 && index < used_;
}

void StringTable::resetEntries() {
  for (int i = 0; i < used_; ++i) std::free(rows_[i]);
  std::free(rows_);
  rows_ = nullptr;
  // With capacity and count back at 0 the table can be filled anew.
  capacity_ = 0;
  used_ = 0;
}

void StringTable::dump(int indent) const {
  if (indent < 0) indent = 0;
  // The indent is printed as a precision of kBlanks and so cannot exceed its length.
  if (indent > kMaxIndent) indent = kMaxIndent;
  printMessage("] %.*sstringtable %p, %d entries:\n", indent, kBlanks,
               static_cast<const void*>(this), used_);
  for (int i = 0; i < used_; ++i)
    printMessage("]   %.*s%s\n", indent, kBlanks, rows_[i] ? rows_[i] : "<null>");
}

int StringTable::check() const { return checkSlots(rows_, capacity_, used_); }
