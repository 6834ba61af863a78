// base/LineReader.cpp - the buffered text line reader.
#include "base/LineReader.h"

#include <cstring>

#include "base/EnginePrint.h"
#include "base/ToolOptions.h"

namespace {
// Below this many held bytes the buffer is filled up again.
constexpr int kRefillBelow = 10264;

// Empties the caller's line where there is one, so a failed read leaves no old text behind, and
// returns -1.
int internalError(char* line, int size, const char* format, int a = 0, int b = 0) {
  if (line && size > 0) line[0] = '\0';
  printError(format, a, b);
  return -1;
}
}  // namespace

// Must run before another file is read: held bytes and the end state belong to the previous file.
void LineReader::reset() {
  size_ = 0;
  index_ = 0;
  state_ = 0;
  bytesRead_ = 0;
}

int LineReader::readLine(char* line, int size, FILE* file, bool* nulSeen) {
  if (!file) return internalError(line, size, "int. #66 missing file handle\n");
  if (!line || size <= kLineReserve)
    return internalError(line, size, "int. #67 line buffer too small: %d\n", size);
  if (size_ < 0 || size_ > kBufferSize) return internalError(line, size, "int. #62 %d %d\n", size_, index_);
  if (index_ < 0 || index_ > kBufferSize) return internalError(line, size, "int. #63 %d %d\n", size_, index_);
  if (index_ > size_) return internalError(line, size, "int. #64\n");
  if (state_ >= 2) return internalError(line, size, "int. #65\n");

  int got = 0;
  // State 0 means the file may have more. New bytes go behind the held ones, which are already at
  // the front of the buffer.
  if (state_ == 0 && size_ <= kRefillBelow) {
    got = static_cast<int>(std::fread(buffer_ + size_, 1, static_cast<size_t>(kBufferSize - size_), file));
    // State 1 stops further reads but still lets the held bytes be served.
    if (got <= 0) state_ = 1;
    else size_ += got;
  }
  if (currentToolOptions.debug)
    printMessage("] pre size %d index %d free %d nread %d\n", size_, index_, kBufferSize - size_, got);
  if (index_ >= size_) {
    // The end is reported once with 0; a further call fails with -1 until reset(). An empty line
    // returns 1 instead, as its '\n' is counted.
    state_ = 2;
    line[0] = '\0';
    return 0;
  }

  bool nul = false;
  int length = 0;
  int limit = size - kLineReserve;
  // A line longer than the limit is handed out in pieces, and only the last piece ends in '\n'.
  while (index_ < size_ && length < limit) {
    char c = buffer_[index_++];
    ++bytesRead_;
    // "ab\r\n" is stored as "ab\n" with length 3, while bytesRead_ grows by 4.
    if (c == '\r') continue;
    if (c == '\0') {
      c = '.';
      nul = true;
    } else if (c == 26) {
      c = '.';
    }
    line[length++] = c;
    if (c == '\n') break;
  }
  line[length] = '\0';
  if (nulSeen) *nulSeen = nul;

  int rest = size_ - index_;
  if (rest < 0 || rest > kBufferSize) return internalError(line, size, "int. #60\n");
  if (index_ < 0 || index_ > kBufferSize) return internalError(line, size, "int. #61\n");
  // Moves the unread rest to the front for the next call; the ranges may overlap, hence memmove.
  std::memmove(buffer_, buffer_ + index_, static_cast<size_t>(rest));
  size_ = rest;
  index_ = 0;
  return length;
}

LineReader& threadLineReader() {
  // 20 KB per thread that reads lines; the loader worker and the user-interface thread each
  // get their own.
  thread_local LineReader reader;
  return reader;
}

void resetLineReader() { threadLineReader().reset(); }

int readFileLine(char* line, int size, FILE* file, bool* nulSeen) {
  return threadLineReader().readLine(line, size, file, nulSeen);
}
