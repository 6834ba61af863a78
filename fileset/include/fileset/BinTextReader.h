// fileset/BinTextReader.h - printable runs of any byte stream as text lines: the text of binary
// files in a snapshot, and the word search of the find command over binary files.
#pragma once

#include <cstdint>

class Coi;
struct ToolOptions;
struct WalkRun;

// Extraction modes.
namespace bintext {
constexpr int kPrint = 1;    // print the lines
constexpr int kPattern = 2;  // search the "-pat" words in each line and the one before it
constexpr int kSnap = 3;     // write the lines into the snap stream
}  // namespace bintext

class BinTextReader {
public:
  static constexpr int kChunkSize = 4096;  // bytes read at a time
  static constexpr int kLineMax = 3090;    // characters of one output line
  static constexpr int kBreakWord = 20;    // a word this long may end at a blank

  // The walk is the one whose snap stream the snap mode writes into (none for the other modes);
  // the reader takes its options and command chain, the engine's current ones without a walk.
  BinTextReader(Coi* file, WalkRun* walk);
  ~BinTextReader() = default;
  BinTextReader(const BinTextReader&) = delete;
  BinTextReader& operator=(const BinTextReader&) = delete;

  // Reads the opened file to its end: words of printable characters join into lines of about
  // the wrap limit ("-wrapbin="); runs shorter than three characters between unprintable bytes
  // are dropped. 0, or the first non-zero answer of emitLine.
  int run(int mode);
  // Passes one line on by the mode: 0 to go on.
  int emitLine(const char* line, int mode, int newlines, int flags);

private:
  int endWord(int mode, int kind, bool* stop);
  int flushLine(int mode);

  Coi* file_;                   // the file being read
  WalkRun* walk_;               // the walk of the snap mode, or none
  ToolOptions& options_;        // the walk's options, else the engine's current ones
  char word_[kLineMax + 2];     // the word being gathered
  int wordLength_ = 0;
  bool lastStoredBlank_ = false; // the last character the word took was a blank or TAB
  int wrapLimit_ = 80;          // the run's line width of extracted text
  char line_[kLineMax + 2];     // the output line
  int lineLength_ = 0;
  char previous_[kLineMax + 2]; // the line before, for the pattern mode
  bool headerPrinted_ = false;  // the pattern mode printed the file's header
  int measure_ = 0;             // width of the output line as the wrap limit counts it
  int run_ = 0;                 // good bytes in a row
  int minRun_ = 1;              // length a word or run needs to survive
  bool lineFeedSeen_ = false;   // a line feed was met since the last output line
  int sourceLines_ = 0;         // line feeds read
  int lineNumber_ = 0;          // source line of the last output line (pattern mode)
};
