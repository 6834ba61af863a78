// textstore/PlainFill.h - the bulk fill of one text from the raw bytes of a plain text file:
// the stored form of every line the snap stream would give for the file is written straight
// into the text's buffer, with its line offset, attribute word and signature, in one pass.
#pragma once

#include <cstdint>
#include <vector>

class TextBlock;

// Fills an open text block whose record's prefix and name lines are stored already. The lines
// are cut as the stream's line reader cuts them (CRs dropped, NUL and 0x1A shown as '.', at most
// kLineRoom bytes, at the end of its read-ahead window when CRs fill it); each is stored with a
// blank before its LF, a line beginning like a record or stream header gets a "'" in front, and
// the counts are the stream's. Not thread-bound: one fill per block, on any thread.

class PlainTextFill {
public:
  static constexpr int kLineRoom = 4086;  // bytes of one stream line at most, its LF included

  // name: the file name for the line-length warning; indentsWanted: the leading blanks of each
  // line are kept for the tab guess (at most that many lines).
  PlainTextFill(TextBlock* block, const char* name, int64_t indentsWanted);
  PlainTextFill(const PlainTextFill&) = delete;
  PlainTextFill& operator=(const PlainTextFill&) = delete;

  // Takes the bytes [0, n) of a buffer that begins at file offset base (the offset the last
  // call consumed to); atEnd: the file ends behind them. Returns the bytes of the buffer
  // consumed; the rest (less than a read-ahead window) begins the next call's buffer. *rc: 0,
  // or 9 when the block refused a line (out of memory, reported).
  int64_t take(const char* bytes, int64_t n, int64_t base, bool atEnd, int* rc);
  // No more bytes: the line of an empty file and the record's closing line (both left out
  // after a stop), then the block is closed. 0, or 9.
  int finish(bool stopped);
  bool ended() const { return atFileEnd_; }
  // Room for a text of about that many bytes and lines, committed at once: 0, or 9.
  int prepare(int64_t expectedBytes, int64_t expectedLines);
  // The lines the text's index holds so far.
  int64_t indexedLineCount() const;

  // -- A piece of a segmented fill (a large file cut at line starts into segments that are
  // filled side by side, see FillWorkers). The segment is first measured, then written.
  // Whether the text may take segments: it indexes its lines as they come and holds no colour
  // text.
  bool maySegment() const;
  // Measuring: the lines are cut and counted, nothing is stored; textBytes then holds the
  // bytes they take in the text, and plain tells whether the segment may be filled apart from
  // the lines before it (false: a line as long as the reader's refill distance, colour text,
  // or a line the text notes as a record prefix).
  void measureSegment();
  // Writing: the lines go to the text from offset textAt on, at most textEnd, and their index
  // slots from lineAt on; fileLine is the file's line count before the segment (the warning's
  // line number). Every line is ended in its NUL; the text's own counts stay untouched
  // (takeSegment gives them over).
  void writeSegment(int64_t textAt, int64_t textEnd, int64_t lineAt, int64_t fileLine);
  // Writing a segment the quick measure took (lines of ordinary bytes only, each shorter than
  // the room, none beginning with a byte the store treats apart): its raw bytes were read into
  // the text itself, textEnd - textAt - (raw bytes) behind the place of their stored form, and
  // the lines move down to their places as they are cut. Takes the lines that begin in [raw,
  // raw + n - the longest line) (with atEnd all of them, the last one also without its LF) and
  // returns the bytes consumed; -1 when a line is not of that kind (the file changed since it
  // was measured): the lines before it stay written.
  int64_t takeInPlace(const char* raw, int64_t n, bool atEnd);
  // After the segments: the written ones, in file order, become the text's (lines, bytes,
  // index, encoding findings, tab-guess lines) as if this fill had stored them.
  void takeSegment(const PlainTextFill& segment);
  // The segments are taken over; their lines are the indexed ones from that one on.
  void endSegments(int64_t from);
  int64_t textBytes = 0;        // measuring: bytes of the text; writing: bytes written
  bool plain = true;
  int64_t segmentLines() const { return segmentLine_ - segmentLineAt_; }

  int64_t lines = 0;            // lines of the stream (the walk's line count)
  int64_t bytes = 0;            // bytes of the stream lines (the walk's byte count)
  std::vector<uint8_t> indents; // leading blanks (up to 60) of each stored content line

private:
  int storeSlow(char* line, int length, bool lineFeed);
  int storeFast(int length, bool lineFeed, uint32_t signature, unsigned high);
  // Stores the lines from lineStart on that need none of take's own steps (in holds the file's
  // bytes from base on); returns the file offset behind them.
  int64_t takeSimpleLines(const unsigned char* in, int64_t base, int64_t lineStart);
  int storeInSegment(char* out, int length, bool lineFeed, uint32_t signature, unsigned high);
  // Where the next line is cut to: the text, or the scratch line when the segment's room ends.
  char* segmentOut();
  // Ends a line cut into its place in the segment: its blank and NUL, findings, index slots.
  void placeSegmentLine(char* piece, int64_t content, int64_t length, uint32_t signature, unsigned high);
  // The tab guess's count of the line's leading blanks, while it wants more lines.
  void noteIndent(const char* text, int length);
  TextBlock* block_;
  const char* name_;
  int64_t indentsWanted_;
  bool utf8_;
  bool signed_;
  // The read-ahead window of the line reader, as file offsets.
  int64_t windowEnd_ = 0;
  bool windowAtEnd_ = false;
  bool atFileEnd_ = false;
  int32_t fileLine_ = 0;  // lines of this file so far (the warning's line number)
  // Segment state: 0 a whole fill, 1 measuring, 2 writing.
  int segmentMode_ = 0;
  int64_t segmentAt_ = 0, segmentEnd_ = 0;     // writing: the next byte and the end of its room
  int64_t segmentLineAt_ = 0, segmentLine_ = 0; // the first and the next index slot
  uint32_t findings_ = 0;                       // the segment's encoding findings
  uint32_t firstUtf8_ = 0, firstBad_ = 0;       // the text offsets of their first pieces
  std::vector<char> scratch_;                   // measuring, and lines at the room's end
};
