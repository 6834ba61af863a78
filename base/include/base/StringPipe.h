// base/StringPipe.h - text lines with parallel attribute lines, read as a stream.
#pragma once

#include <string>
#include <vector>

// Least form until the engine tables exist: appends and reads back.
class StringPipe {
public:
  // Appends the attribute line, then the text line. 0; 9 when either add fails.
  [[nodiscard]] int addEntry(const char* text, const char* attributes);
  // The line at the read index and its attributes, advancing; none at the end.
  const char* readEntry(const char** attributes = nullptr);
  bool endOfData() const { return readIndex_ >= static_cast<int>(texts_.size()); }
  int lineCount() const { return static_cast<int>(texts_.size()); }
  void resetPipe() { texts_.clear(); attributes_.clear(); readIndex_ = 0; }

private:
  std::vector<std::string> texts_;
  std::vector<std::string> attributes_;
  int readIndex_ = 0;
};
