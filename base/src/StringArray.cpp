// base/StringArray.cpp - numbered slots of owned texts.
#include "base/StringArray.h"

#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"

// Drops the old slots first. The zeroed memory lets set and reset free slots that hold no text
// yet; the 100 spare slots lie beyond count_, so set and get refuse them.
int StringArray::alloc(int n) {
  reset();
  if (n < 0) n = 0;
  slots_ = static_cast<char**>(std::calloc(n + 100, sizeof(char*)));
  if (!slots_) return 9;
  count_ = n;
  return 0;
}

int StringArray::set(int index, const char* text) {
  if (index < 0 || index >= count_) {
    logError(0, "illegal set index: %d\n", index);
    return 9;
  }
  if (slots_[index] == text) return 0;
  // The copy is made before the old text is freed, so a failed strdup keeps the old text, and text
  // may point into it.
  char* copy = nullptr;
  if (text) {
    copy = strdup(text);
    if (!copy) return 9;
  }
  std::free(slots_[index]);
  slots_[index] = copy;
  return 0;
}

const char* StringArray::get(int index, int traceNumber) const {
  if (index < 0 || index >= count_) {
    logError(0, "wrong var index %d tline=%d size=%d\n", index, traceNumber, count_);
    return nullptr;
  }
  return slots_[index];
}

void StringArray::reset() {
  if (slots_) {
    for (int i = 0; i < count_; ++i) std::free(slots_[i]);
    std::free(slots_);
  }
  slots_ = nullptr;
  count_ = 0;
}
