// base/Array.h - a named table of rows whose cells are typed texts ("s" text, "i" hex number).
#pragma once

#include <cstdint>

class StringTable;

// Row 0 exists as soon as any operation has touched the Array; the operations without a row
// argument work on the current row. A bad row (outside 0..rows-1) reports "%s: illegal row %d"
// with the name and yields 0, none or false; add and set operations return 9 for it. When row 0
// cannot be made for lack of memory every operation does nothing: counts and values 0, texts
// none, tests false, adds and sets 9.
// A number cell holds the value as unsigned 32-bit lower-case hex digits: 255 is "iff".
class Array {
public:
  // The name is held, not copied: it must outlive the Array.
  explicit Array(const char* name);
  ~Array() { resetRows(); }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  // Cells in the current row.
  int numberOfEntries();
  int numberOfEntriesInRow(int row);
  // Appends a text cell. 0; 9 on a bad row or when memory runs out.
  [[nodiscard]] int addString(const char* text);
  [[nodiscard]] int addStringToRow(int row, const char* text);
  // Appends a none cell. 0; 9 on a bad row or when memory runs out.
  [[nodiscard]] int addNullToRow(int row);
  // Replaces cell index of row with a text cell. 0; 9 on a bad row, a bad index or no memory.
  [[nodiscard]] int setStringInRow(int row, int index, const char* text);
  // The text of a text cell; none for a none cell, a bad index ("illegal StringTable index") or
  // a number cell ("%s: no string entry type at %u %u").
  const char* getString(int index);
  const char* getStringFromRow(int row, int index);
  // Appends a number cell. 0; 9 on a bad row or when memory runs out.
  [[nodiscard]] int addLong(int32_t value, int traceNumber);
  [[nodiscard]] int addLongToRow(int row, int32_t value, int traceNumber);
  // The value of a number cell; 0 for a none cell, a bad index or a text cell
  // ("no long entry type at row %u col %u").
  int32_t getLong(int index);
  int32_t getLongFromRow(int row, int index, int traceNumber);
  // Replaces cell index of row with a number cell. 0; 9 on a bad row, a bad index or no memory.
  [[nodiscard]] int setLongInRow(int row, int index, int32_t value);
  // true when index is a cell of the current row; a negative index also warns.
  bool hasEntry(int index);
  // true when the cell exists and is a text cell; a number cell in the current row reports
  // "no string type at %s:%d:%d".
  bool isStringEntry(int index);
  bool isStringEntryInRow(int row, int index);
  bool isLongEntryInRow(int row, int index);
  // Appends an empty row and makes it current; on an Array without rows it only makes row 0.
  // 0; 9 when memory runs out.
  [[nodiscard]] int addRow(int traceNumber);
  // Makes row current. 0; 9 on a bad row ("%s: illegal row index: %d on setRow, tline %d").
  [[nodiscard]] int setRow(int row, int traceNumber);
  // true for 0..rows-1; a negative row also reports "%s: illegal row index: %d on hasRow".
  bool hasRow(int row);
  // Deletes every row; row 0 is current again.
  void resetRows();
  // Prints the name and every row.
  void dump();
  // 0 when the rows are consistent, else the number of the broken rule.
  int check() const;

private:
  // Makes row 0 when there is no row; false when memory runs out.
  bool ensureFirstRow();
  // The row, or none when row is bad (reported) or there is no row at all (silently).
  StringTable* rowOrReport(int row);
  // The cell's text at index of row, read with traceNumber; none when absent.
  const char* cellOf(int row, int index, int traceNumber);
  const char* stringCell(int row, int index, int traceNumber);
  int32_t longCell(int row, int index, int traceNumber);
  bool isStringCell(int row, int index, bool reportNumberCell);
  int addStringCell(int row, const char* text);
  int addLongCell(int row, int32_t value);
  // A new empty row in the Array's allocation helper, or none.
  static StringTable* newRow();
  static void deleteRow(StringTable* row);

  const char* name_;              // printed in messages and traces, not owned
  int rowCapacity_ = 0;           // slots in rows_
  int rowsUsed_ = 0;              // rows that exist
  StringTable** rows_ = nullptr;  // owned rows 0..rowsUsed_-1
  int currentRow_ = 0;            // row of the operations without a row argument
};
