// base/StringArray.h - numbered slots of owned texts (the configuration variables).
#pragma once

class StringArray {
public:
  StringArray() = default;
  ~StringArray() { reset(); }
  StringArray(const StringArray&) = delete;
  StringArray& operator=(const StringArray&) = delete;

  // Frees an older allocation and allocates n empty slots (plus 100 spare). 9 when memory runs out.
  [[nodiscard]] int alloc(int n);
  // Stores an owned copy at 0..count-1; a bad index logs "illegal set index" and returns 9.
  [[nodiscard]] int set(int index, const char* text);
  // The slot's text or none; a bad index logs "wrong var index" with the caller's trace number.
  const char* get(int index, int traceNumber) const;
  void reset();
  int count() const { return count_; }

private:
  char** slots_ = nullptr;
  int count_ = 0;
};
