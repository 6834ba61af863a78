// base/StringPipe.cpp - text lines with parallel attribute lines.
#include "base/StringPipe.h"

#include "base/EnginePrint.h"

namespace {
// Trace numbers of the reads made here.
constexpr int kTraceReadEntry = 140301;
constexpr int kTraceDump = 140302;
}  // namespace

int StringPipe::addEntry(const char* text, const char* attributes) {
  if (attributes_.addEntry(attributes) != 0) return 9;
  if (texts_.addEntry(text) != 0) {
    // Keep both tables the same length.
    (void)attributes_.removeEntry(attributes_.numberOfEntries() - 1);
    return 9;
  }
  return 0;
}

// An index that the attribute table refuses ends the call before the text is touched.
int StringPipe::setEntry(int index, const char* text, const char* attributes) {
  if (attributes_.setEntry(index, attributes) != 0) return 9;
  return texts_.setEntry(index, text);
}

// Both tables are asked with the same index, so a bad one is reported by each; the attributes are
// looked up just when the caller wants them.
const char* StringPipe::getEntry(int index, int traceNumber, const char** attributes) const {
  if (attributes) *attributes = attributes_.getEntry(index, traceNumber);
  return texts_.getEntry(index, traceNumber);
}

// A null result may also be a stored null text, so endOfData and not the result tells whether
// lines are left.
const char* StringPipe::readEntry(const char** attributes) {
  if (endOfData()) {
    if (attributes) *attributes = nullptr;
    return nullptr;
  }
  const char* text = getEntry(readIndex_, kTraceReadEntry, attributes);
  ++readIndex_;
  return text;
}

// Leaves readIndex_ where it was; resetPipe rewinds it too, so that new lines are read from the
// first.
void StringPipe::resetEntries() {
  texts_.resetEntries();
  attributes_.resetEntries();
}

void StringPipe::resetPipe() {
  resetEntries();
  readIndex_ = 0;
}

int StringPipe::dump(const char* name) const {
  int lines = lineCount();
  printMessage("[pipe %s contents (%d lines):]\n", name ? name : "", lines);
  for (int i = 0; i < lines; ++i) {
    const char* text = texts_.getEntry(i, kTraceDump);
    printMessage("[   \"%s\"]\n", text ? text : "<null>");
  }
  return lines;
}

// A rule broken in the attributes is raised by 10, so 3 there comes back as 13; 20 means unequal
// lengths and 21 a negative read position.
int StringPipe::check() const {
  if (int rule = texts_.check()) return rule;
  if (int rule = attributes_.check()) return 10 + rule;
  if (texts_.numberOfEntries() != attributes_.numberOfEntries()) return 20;
  if (readIndex_ < 0) return 21;
  return 0;
}
