// base/Array.cpp - a named table of rows of typed cells.
#include "base/Array.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "TableSlots.h"
#include "base/EnginePrint.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

namespace {
constexpr const char* kSite = "array";
// Trace numbers of the cell reads made here.
constexpr int kTraceGetString = 140401;
constexpr int kTraceGetStringFromRow = 140402;
constexpr int kTraceGetLong = 140403;
constexpr int kTraceIsStringEntry = 140404;
constexpr int kTraceIsStringEntryInRow = 140405;
constexpr int kTraceIsLongEntryInRow = 140406;

bool tracing() { return currentToolOptions.debug != 0; }
// Stands between cell text and each trace line: the result goes to a "%s", so a null text becomes
// "<null>", and other texts pass through hideUrlSecrets first.
const char* shown(const char* text) { return text ? hideUrlSecrets(text) : "<null>"; }

// The cell text of a number: the value as unsigned 32-bit lower-case hex digits.
struct CellDigits {
  // The cast to unsigned keeps the bit pattern, so 255 becomes "ff" and -1 becomes "ffffffff".
  // Eight digits are the longest result, which fits the 12 characters with its terminator.
  explicit CellDigits(int32_t value) {
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(static_cast<uint32_t>(value)));
  }
  char text[12];
};
}  // namespace

Array::Array(const char* name) : name_(name ? name : "") {}

// Builds the row by placement new in memory from tableAlloc, so a failed allocation comes back as
// null instead of an exception. Such a row must be released through deleteRow, never with delete.
StringTable* Array::newRow() {
  void* memory = tableAlloc(sizeof(StringTable), kSite);
  return memory ? new (memory) StringTable : nullptr;
}

void Array::deleteRow(StringTable* row) {
  // The destructor is called by hand because free only returns the raw memory and would leave
  // whatever the row owns behind.
  row->~StringTable();
  std::free(row);
}

// Rows are made lazily: an array starts without any, and the accessors call this first, so even a
// read or a count creates row 0. When the slot array grows but the row cannot be allocated,
// rowsUsed_ stays 0 and the next call tries again.
bool Array::ensureFirstRow() {
  if (rowsUsed_ > 0) return true;
  if (!growForAdd(rows_, rowCapacity_, 0, 1, kSite)) return false;
  StringTable* row = newRow();
  if (!row) return false;
  rows_[0] = row;
  rowsUsed_ = 1;
  currentRow_ = 0;
  return true;
}

// The gate for row numbers given by callers: after a non-null result rows_[row] may be used
// directly, which the *Cell helpers rely on as they check nothing themselves. On a fresh array row
// 0 is valid, while row 1 is reported.
StringTable* Array::rowOrReport(int row) {
  if (!ensureFirstRow()) return nullptr;
  if (row < 0 || row >= rowsUsed_) {
    printError("%s: illegal row %d\n", name_, row);
    return nullptr;
  }
  return rows_[row];
}

int Array::numberOfEntries() {
  return ensureFirstRow() ? rows_[currentRow_]->numberOfEntries() : 0;
}

int Array::numberOfEntriesInRow(int row) {
  StringTable* table = rowOrReport(row);
  return table ? table->numberOfEntries() : 0;
}

int Array::addStringCell(int row, const char* text) {
  if (tracing()) {
    printMessage("] array %s: add to row %d entry %s. [%d rows total]\n", name_, row, shown(text),
                 rowsUsed_);
  }
  // The type is kept as the first character of the cell, 's' for text and 'i' for a number, and
  // the readers test it before they use the rest.
  return rows_[row]->addTypedEntry(text, 's');
}

int Array::addString(const char* text) {
  return ensureFirstRow() ? addStringCell(currentRow_, text) : 9;
}

int Array::addStringToRow(int row, const char* text) {
  return rowOrReport(row) ? addStringCell(row, text) : 9;
}

int Array::addNullToRow(int row) {
  StringTable* table = rowOrReport(row);
  if (!table) return 9;
  if (tracing())
    printMessage("] array %s: add NULL to row %d. [%d rows total]\n", name_, row, rowsUsed_);
  // Uses addEntry, not addTypedEntry, so this entry gets neither the 's' nor the 'i' tag.
  return table->addEntry(nullptr);
}

int Array::setStringInRow(int row, int index, const char* text) {
  StringTable* table = rowOrReport(row);
  if (!table) return 9;
  if (tracing()) {
    printMessage("] array %s: set row %d:%d entry %s. [%d rows total]\n", name_, row, index,
                 shown(text), rowsUsed_);
  }
  return table->setTypedEntry(index, text, 's');
}

// Needs a valid row. A missing cell gives null without a message from here, a cell of another type
// gives null with one.
const char* Array::stringCell(int row, int index, int traceNumber) {
  const char* cell = rows_[row]->getEntry(index, traceNumber);
  if (!cell) return nullptr;
  if (cell[0] != 's') {
    printError("%s: no string entry type at %u %u\n", name_, static_cast<unsigned>(row),
               static_cast<unsigned>(index));
    return nullptr;
  }
  // Skips the type tag. No copy is made: the pointer leads into the cell that getEntry returned.
  return cell + 1;
}

const char* Array::getString(int index) {
  return ensureFirstRow() ? stringCell(currentRow_, index, kTraceGetString) : nullptr;
}

const char* Array::getStringFromRow(int row, int index) {
  return rowOrReport(row) ? stringCell(row, index, kTraceGetStringFromRow) : nullptr;
}

int Array::addLongCell(int row, int32_t value) {
  return rows_[row]->addTypedEntry(CellDigits(value).text, 'i');
}

int Array::addLong(int32_t value, int traceNumber) {
  if (!ensureFirstRow()) return 9;
  if (tracing()) {
    printMessage("] array %s: add to row %d entry %d [tline %d]\n", name_, currentRow_,
                 static_cast<int>(value), traceNumber);
  }
  return addLongCell(currentRow_, value);
}

int Array::addLongToRow(int row, int32_t value, int traceNumber) {
  // The trace comes before the row check here, so a line also appears for a row that is then
  // refused; addLong traces only once its row exists.
  if (tracing()) {
    printMessage("] array %s: add to row %d entry %d [tline %d]\n", name_, row,
                 static_cast<int>(value), traceNumber);
  }
  return rowOrReport(row) ? addLongCell(row, value) : 9;
}

// Gives 0 for a missing cell and for one of another type, just as for a stored 0; isLongEntryInRow
// tells these cases apart.
int32_t Array::longCell(int row, int index, int traceNumber) {
  const char* cell = rows_[row]->getEntry(index, traceNumber);
  if (!cell) return 0;
  if (cell[0] != 'i') {
    printError("no long entry type at row %u col %u\n", static_cast<unsigned>(row),
               static_cast<unsigned>(index));
    return 0;
  }
  // Reverses CellDigits: the digits are read as unsigned and then reinterpreted as signed, so
  // "ffffffff" gives 4294967295 and from that -1.
  return static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(cell + 1, nullptr, 16)));
}

int32_t Array::getLong(int index) {
  return ensureFirstRow() ? longCell(currentRow_, index, kTraceGetLong) : 0;
}

int32_t Array::getLongFromRow(int row, int index, int traceNumber) {
  return rowOrReport(row) ? longCell(row, index, traceNumber) : 0;
}

int Array::setLongInRow(int row, int index, int32_t value) {
  StringTable* table = rowOrReport(row);
  if (!table) return 9;
  // The tag is written along with the digits, and the type of the cell at this index is not looked
  // at beforehand.
  return table->setTypedEntry(index, CellDigits(value).text, 'i');
}

bool Array::hasEntry(int index) {
  return ensureFirstRow() && rows_[currentRow_]->isValidIndex(index);
}

// Shared test behind isStringEntry and isStringEntryInRow. The flag selects the trace number and
// whether a number cell is reported as an error; the answer is the same either way.
bool Array::isStringCell(int row, int index, bool reportNumberCell) {
  StringTable* table = rows_[row];
  const char* cell =
      table->getEntry(index, reportNumberCell ? kTraceIsStringEntry : kTraceIsStringEntryInRow);
  if (!cell) {
    if (tracing()) {
      printMessage("error: no entry at index %d, table %p, within array %p\n", index,
                   static_cast<void*>(table), static_cast<void*>(this));
      table->dump(0);
    }
    return false;
  }
  if (cell[0] == 's') return true;
  if (reportNumberCell && cell[0] == 'i')
    printError("no string type at %s:%d:%d\n", name_, row, index);
  return false;
}

bool Array::isStringEntry(int index) {
  return ensureFirstRow() && isStringCell(currentRow_, index, true);
}

bool Array::isStringEntryInRow(int row, int index) {
  return rowOrReport(row) && isStringCell(row, index, false);
}

bool Array::isLongEntryInRow(int row, int index) {
  StringTable* table = rowOrReport(row);
  if (!table) return false;
  const char* cell = table->getEntry(index, kTraceIsLongEntryInRow);
  return cell && cell[0] == 'i';
}

int Array::addRow(int traceNumber) {
  // On an empty array this makes row 0 and nothing more, so the first addRow leaves one row, not
  // two. If an earlier access such as addString already created row 0, addRow appends row 1 and
  // makes it current.
  if (rowsUsed_ == 0) return ensureFirstRow() ? 0 : 9;
  if (!growForAdd(rows_, rowCapacity_, rowsUsed_, 1, kSite)) return 9;
  StringTable* row = newRow();
  if (!row) return 9;
  // Reached only when both the slot and the row exist, so a failure above leaves the row count and
  // the current row unchanged.
  rows_[rowsUsed_++] = row;
  currentRow_ = rowsUsed_ - 1;
  if (tracing())
    printMessage("array %s extended to %d rows [tln %d]\n", name_, rowsUsed_, traceNumber);
  return 0;
}

int Array::setRow(int row, int traceNumber) {
  if (!ensureFirstRow()) return 9;
  if (row < 0 || row >= rowsUsed_) {
    return printError("%s: illegal row index: %d on setRow, tline %d\n", name_, row, traceNumber) +
           9;
  }
  if (tracing()) printMessage("array %s setrow %d\n", name_, row);
  currentRow_ = row;
  return 0;
}

// Only a negative row is reported; one past the end is an ordinary false. Row 0 of a fresh array
// gives true, because the check itself creates it.
bool Array::hasRow(int row) {
  if (!ensureFirstRow()) return false;
  if (row < 0) printError("%s: illegal row index: %d on hasRow\n", name_, row);
  return row >= 0 && row < rowsUsed_;
}

// Rows go first, since their pointers live in the block freed after them. Clearing all four fields
// restores the empty state, from which the next access builds a new row 0.
void Array::resetRows() {
  for (int i = 0; i < rowsUsed_; ++i) deleteRow(rows_[i]);
  std::free(rows_);
  rows_ = nullptr;
  rowCapacity_ = 0;
  rowsUsed_ = 0;
  currentRow_ = 0;
}

void Array::dump() {
  if (!ensureFirstRow()) return;
  printMessage("] array %s dump:\n", name_);
  for (int i = 0; i < rowsUsed_; ++i) {
    printMessage("]   row %p:\n", static_cast<void*>(rows_[i]));
    rows_[i]->dump(5);
  }
}

// Returns the number of the first broken rule and, unlike the accessors, creates no row. The slot
// check comes first because the loop below trusts rows_ and rowsUsed_.
int Array::check() const {
  if (int rule = checkSlots(rows_, rowCapacity_, rowsUsed_)) return rule;
  // With 3 rows the current row must be 0 to 2; without rows it must be 0, the value that
  // ensureFirstRow and resetRows set.
  if (currentRow_ < 0 || (rowsUsed_ > 0 && currentRow_ >= rowsUsed_) ||
      (rowsUsed_ == 0 && currentRow_ != 0))
    return 3;
  for (int i = 0; i < rowsUsed_; ++i) {
    if (!rows_[i]) return 4;
    if (rows_[i]->check()) return 5;
  }
  return 0;
}
