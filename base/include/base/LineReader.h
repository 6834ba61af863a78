// base/LineReader.h - the buffered text line reader for large files.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads one file at a time through a read-ahead buffer. Each caller owns its reader (or uses
// the calling thread's through readFileLine), so that two threads never share one.
class LineReader {
public:
  static constexpr int kBufferSize = 20530;
  static constexpr int kLineReserve = 10;  // characters of a line buffer kept free

  void reset();
  // The next line of the file into line (up to size - 10 characters; a longer line comes in
  // pieces): CR dropped, NUL and the byte 26 turned into "." (only NUL sets nulSeen), the LF
  // kept. The line's length; 0 at the end; -1 after an internal error, reported ("int. #%d ...")
  // with an empty line: no file, a line buffer of 10 characters or less, a damaged state.
  int readLine(char* line, int size, FILE* file, bool* nulSeen);
  uint64_t bytesRead() const { return bytesRead_; }

private:
  char buffer_[kBufferSize];  // read-ahead bytes of the file
  int size_ = 0;              // bytes held, 0..kBufferSize
  int index_ = 0;             // first unread byte, 0..size_
  int state_ = 0;             // 0 reading, 1 the file gave no more bytes, 2 all bytes handed out
  uint64_t bytesRead_ = 0;    // bytes handed out since the reset
};

// The calling thread's reader.
LineReader& threadLineReader();
// Resets the calling thread's reader; call it before reading another file.
void resetLineReader();
// LineReader::readLine on the calling thread's reader.
int readFileLine(char* line, int size, FILE* file, bool* nulSeen);
