// fileset/SortedFileList.cpp - the per-tree list of processed files.
#include "fileset/SortedFileList.h"

#include <cstring>

#include "base/CaseMap.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

// Keeps names, roots, times and sizes in four parallel tables in which one index stands for one
// file, so a new file goes into the four at the same position. add() derives that position from
// the order letter, and markDone() later blanks the name of a file whose size matches.
int SortedFileList::insertAt(int index, const char* name, const char* root, int64_t time,
                             int64_t size) {
  if (names_.addEntry(name, index) != 0) return 9;
  if (roots_.addEntry(root, index) != 0) return 9;
  if (times_.addEntry(time, index) != 0) return 9;
  return sizes_.addEntry(size, index) != 0 ? 9 : 0;
}

int SortedFileList::add(const char* name, const char* root, int64_t time, int64_t size, char order) {
  name = skipDotBackslash(name);
  int end = count();
  int index = end;
  bool caseSensitive = currentToolOptions.caseSensitive != 0;
  // The first entry that has to follow the new one ends the search, so equal keys stay in order of
  // arrival: with 'S' and sizes 10, 20, 20, 30 a new 20 lands at index 3.
  for (int i = 0; i < end && index == end; ++i) {
    const char* other = names_.getEntry(i, 7);
    int byName = other ? (caseSensitive ? std::strcmp(other, name) : compareNocase(other, name)) : 0;
    switch (order) {
      case 'T': if (times_.getEntry(i, 8) > time) index = i; break;
      case 't': if (times_.getEntry(i, 8) < time) index = i; break;
      case 'S': if (sizes_.getEntry(i, 9) > size) index = i; break;
      case 's': if (sizes_.getEntry(i, 9) < size) index = i; break;
      case 'N': if (byName > 0) index = i; break;
      case 'n': if (byName < 0) index = i; break;
      // Other letters, 0 included, append.
      default: i = end; break;
    }
  }
  return insertAt(index, name, root, time, size);
}

int SortedFileList::markDone(const char* name, int64_t size) {
  name = skipDotBackslash(name);
  for (int i = 0; i < count(); ++i) {
    const char* entry = names_.getEntry(i, 10);
    // A null name was blanked by an earlier call.
    if (!entry || std::strcmp(entry, name) != 0) continue;
    if (sizes_.getEntry(i, 11) != size) return kOtherSize;
    (void)names_.setEntry(i, nullptr);
    return 0;
  }
  return kAbsent;
}

void SortedFileList::clear() {
  names_.resetEntries();
  roots_.resetEntries();
  times_.resetEntries();
  sizes_.resetEntries();
}
