// fileset/SortedFileList.h - the files a command processed in one folder tree: names, roots,
// times and sizes in four parallel tables.
#pragma once

#include <cstdint>

#include "base/NumTable.h"
#include "base/StringTable.h"

class SortedFileList {
public:
  SortedFileList() = default;
  SortedFileList(const SortedFileList&) = delete;
  SortedFileList& operator=(const SortedFileList&) = delete;

  // Inserts by the order letter: 'T' / 't' before the first entry with a later / earlier time,
  // 'S' / 's' the same by size, 'N' / 'n' by name (ignoring case unless "-case"); any other
  // letter appends. A leading ".\" of the name is dropped. 0; 9 when a table cannot grow.
  [[nodiscard]] int add(const char* name, const char* root, int64_t time, int64_t size, char order);
  // Answers of markDone.
  static constexpr int kAbsent = 1;     // the name is not in the list
  static constexpr int kOtherSize = 2;  // the name is listed with another size
  // kAbsent, kOtherSize; else clears the name and answers 0.
  int markDone(const char* name, int64_t size);
  void clear();
  int count() const { return names_.numberOfEntries(); }
  const char* name(int i) const { return names_.getEntry(i, 1); }    // none for a cleared entry
  const char* root(int i) const { return roots_.getEntry(i, 2); }
  int64_t time(int i) const { return times_.getEntry(i, 3); }
  int64_t size(int i) const { return sizes_.getEntry(i, 4); }

private:
  int insertAt(int index, const char* name, const char* root, int64_t time, int64_t size);

  StringTable names_;
  StringTable roots_;
  NumTable times_;
  NumTable sizes_;
};
