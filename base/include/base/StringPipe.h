// base/StringPipe.h - text lines with parallel attribute lines, read as a stream.
#pragma once

#include "base/StringTable.h"

// Both tables always hold the same number of entries; the read index is the next line that
// readEntry delivers.
class StringPipe {
public:
  StringPipe() = default;
  StringPipe(const StringPipe&) = delete;
  StringPipe& operator=(const StringPipe&) = delete;

  // Appends the attribute line, then the text line. 0; 9 when either add fails, and then
  // neither line is kept.
  [[nodiscard]] int addEntry(const char* text, const char* attributes);
  // Replaces the attribute line, then the text line. 0; 9 on a bad index or when memory runs
  // out; when the attribute line cannot be replaced the text line is left alone.
  [[nodiscard]] int setEntry(int index, const char* text, const char* attributes);
  // The text line at index and, through attributes, its attribute line; both read with
  // traceNumber, so a bad index reports "illegal StringTable index" and yields none.
  const char* getEntry(int index, int traceNumber, const char** attributes = nullptr) const;
  // The line at the read index and its attributes, advancing; none (and no attributes) at the
  // end, where the read index stays. A none line also reads as none: endOfData tells the end.
  const char* readEntry(const char** attributes = nullptr);
  bool endOfData() const { return readIndex_ >= texts_.numberOfEntries(); }
  int lineCount() const { return texts_.numberOfEntries(); }
  // Empties both tables; the read index stays.
  void resetEntries();
  // Empties both tables and reads from line 0 again.
  void resetPipe();
  // Prints the text lines under a heading with name; returns the number of lines.
  int dump(const char* name) const;
  // 0 when both tables are sound and equally long, else the number of the broken rule.
  int check() const;

private:
  StringTable texts_;       // the lines of the stream
  StringTable attributes_;  // the attribute line of each text line, same index
  int readIndex_ = 0;       // next line readEntry delivers
};
