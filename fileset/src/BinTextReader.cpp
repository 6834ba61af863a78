// fileset/BinTextReader.cpp - printable runs of a byte stream gathered into text lines.
#include "fileset/BinTextReader.h"

#include <cstring>
#include <string>

#include "base/Array.h"
#include "base/CaseMap.h"
#include "base/Clock.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/Progress.h"
#include "fileset/CommandChain.h"
#include "fileset/FolderParams.h"
#include "fileset/SnapProducer.h"
#include "base/ToolOptions.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "vfs/Coi.h"

namespace {
// Why a word ended.
enum class WordEnd { kBlank, kLineFeed, kBad, kLimit, kFinal };

constexpr int kStatusChunks = 1002;  // chunks between two looks at the clock
constexpr int kStatusMs = 1000;

// The test for c keeps a NUL from counting as a break, since strchr would find the terminator of
// the extra characters.
bool isBreakChar(const ToolOptions& o, unsigned char c) {
  const char* extra = o.extraBreakChars;
  return c == ' ' || c == '\t' || (extra && c && std::strchr(extra, c));
}

// The caller must have checked that the sink has a progress function. Megabytes are whole
// millions: 2,500,000 bytes report as 2.
void reportProgress(const WalkRun& walk, Coi* file) {
  const WalkSink& sink = walk.sink;
  const ToolOptions& o = walk.options;
  (void)sink.progress(sink.context, file, static_cast<uint32_t>(scanStat.numberOfFiles()),
                      static_cast<uint32_t>(o.snapLines), static_cast<uint32_t>(o.bytesDone / 1000000),
                      static_cast<uint32_t>(scanStat.numberOfSkipped()), scanStat.skippedExtensions());
}
}  // namespace

// Without a walk the current tool options apply and kSnap mode cannot be used, since emitLine
// writes through walk_ there.
BinTextReader::BinTextReader(Coi* file, WalkRun* walk)
    : file_(file), walk_(walk), options_(walk ? walk->options : currentToolOptions) {
  line_[0] = '\0';
  previous_[0] = '\0';
}

// Hands the gathered line to emitLine and starts an empty one. minRun_ falls back to 1 here, so
// code that wants the stricter 3 must set it after this call.
int BinTextReader::flushLine(int mode) {
  line_[lineLength_] = '\0';
  int rc = emitLine(line_, mode, sourceLines_, lineFeedSeen_ ? 1 : 0);
  lineLength_ = 0;
  lineFeedSeen_ = false;
  measure_ = 0;
  run_ = 0;
  minRun_ = 1;
  return rc;
}

int BinTextReader::endWord(int mode, int kind, bool* stop) {
  WordEnd end = static_cast<WordEnd>(kind);
  // A word shorter than minRun_ counts as noise unless a line feed or the end of the data closes
  // it. With minRun_ 3, "ab" between two NULs is dropped and "abc" is kept. A short tail split off
  // at a break character can still live on run_, which goes on counting across the split.
  bool survives = wordLength_ >= minRun_ || run_ >= minRun_ || end == WordEnd::kLineFeed ||
                  end == WordEnd::kFinal;
  int length = wordLength_;
  wordLength_ = 0;
  lastStoredBlank_ = false;
  if (!survives) return 0;
  if (lineLength_ + length < kLineMax) {
    std::memcpy(line_ + lineLength_, word_, static_cast<size_t>(length));
    lineLength_ += length;
  }
  // The extra 1 stands for the separator: with a limit of 80, two words of 39 characters measure
  // 80 and close the line.
  measure_ += length + 1;
  const int limit = wrapLimit_ > 0 ? wrapLimit_ : 80;
  if (measure_ >= limit || (end == WordEnd::kLineFeed && mode == bintext::kPattern) ||
      end == WordEnd::kFinal) {
    int rc = flushLine(mode);
    int maxLines = options_.maxExtractLines;
    // sourceLines_ counts line feeds read, not lines emitted, and is checked just after a flush.
    // With a maximum of 100, the first flush at or after the 101st line feed stops the run.
    if (maxLines > 0 && sourceLines_ > maxLines) *stop = true;
    return rc;
  }
  // kBlank needs no blank here because run() has already stored the break character in the word.
  bool blankAfter = end == WordEnd::kBad || end == WordEnd::kLimit ||
                    (mode != bintext::kPattern && end == WordEnd::kLineFeed);
  if (blankAfter && lineLength_ + 1 < kLineMax) line_[lineLength_++] = ' ';
  return 0;
}

// Returns the first non-zero answer of emitLine, else 0 at the end of the data or at the line
// maximum. Word and line state outlasts a chunk, so a word cut by a chunk border stays whole.
int BinTextReader::run(int mode) {
  const ToolOptions& o = options_;
  const SnapSettings snap = snapSettingsOf(walk_);
  wrapLimit_ = snap.wrapLimit;
  const int limit = wrapLimit_ > 0 ? wrapLimit_ : 80;
  const bool rewrap = snap.rewrap;
  wordLength_ = 0;
  lastStoredBlank_ = false;
  lineLength_ = 0;
  measure_ = 0;
  run_ = 0;
  minRun_ = 1;
  lineFeedSeen_ = false;
  sourceLines_ = 0;
  unsigned char chunk[kChunkSize];
  int chunks = 0;
  int64_t lastStatus = getTickMs();
  bool stop = false;
  for (;;) {
    int64_t got = file_->read(chunk, kChunkSize);
    if (++chunks % kStatusChunks == 0 && o.quiet == 0) {
      int64_t now = getTickMs();
      if (now - lastStatus >= kStatusMs) {
        lastStatus = now;
        if (engine.consolePresent) {
          char info[64];
          std::snprintf(info, sizeof info, "%u files, %u dirs", static_cast<unsigned>(o.scanFiles),
                        static_cast<unsigned>(o.scanDirs));
          consoleStatus.setStatus("scan", file_->name(), info, 0);
        }
      }
    }
    // A failed read is treated like the end of the data: what was gathered so far is still
    // emitted.
    if (got <= 0) {
      int rc = 0;
      if (wordLength_ > 0) {
        rc = endWord(mode, static_cast<int>(WordEnd::kFinal), &stop);
      } else if (lineLength_ > 0) {
        rc = flushLine(mode);
      }
      return rc;
    }
    for (int64_t i = 0; i < got; ++i) {
      unsigned char c = chunk[i];
      int rc = 0;
      if (c == '\n') {
        // Counted before the word ends, so a pattern line closed by the first line feed is emitted
        // with number 1.
        ++sourceLines_;
        lineFeedSeen_ = true;
        if (wordLength_ > 0) {
          rc = endWord(mode, static_cast<int>(WordEnd::kLineFeed), &stop);
        } else if (mode == bintext::kPattern && lineLength_ > 0) {
          rc = flushLine(mode);
        }
        minRun_ = 3;
        run_ = 0;
      } else {
        // Without rewrap a tab is below 32 and ends the word; with rewrap just NUL is bad and the
        // tab is kept as a blank.
        bool bad = rewrap ? c == 0 : (c < 32 || (c >= 128 && !o.binAllChars));
        bool blank = c == ' ' || c == '\t';
        bool printable = !bad && (blank || isPrintChar(c));
        if (printable) {
          run_ = c < 32 || c >= 128 ? 0 : run_ + 1;
          if (!(blank && lastStoredBlank_ && wordLength_ > 0)) {
            word_[wordLength_++] = static_cast<char>(c);
            lastStoredBlank_ = blank;
          }
          if (wordLength_ >= limit || wordLength_ >= kLineMax) {
            rc = endWord(mode, static_cast<int>(WordEnd::kLimit), &stop);
          } else if (wordLength_ >= kBreakWord && isBreakChar(o, c)) {
            rc = endWord(mode, static_cast<int>(WordEnd::kBlank), &stop);
          }
        } else {
          // A good byte that cannot be shown (DEL, or under "-binallchars" an unprintable
          // upper byte) still counts in the run, so the word it ends may live on the run.
          if (!bad) ++run_;
          // With minRun_ 3, "ab" and a DEL make run_ 3 and the word is kept; "ab" and a NUL leave
          // it at 2 and the word is dropped. run_ and minRun_ must change after this call, which
          // reads both and may reset them.
          if (wordLength_ > 0) rc = endWord(mode, static_cast<int>(WordEnd::kBad), &stop);
          minRun_ = 3;
          if (bad || c < 32 || c >= 128) run_ = 0;
        }
      }
      if (rc != 0) return rc;
      if (stop) return 0;
    }
  }
}

int BinTextReader::emitLine(const char* line, int mode, int newlines, int flags) {
  (void)flags;
  ToolOptions& o = options_;
  if (mode == bintext::kSnap) {
    if (!line[0] || line[0] == '\n') return 0;
    int length = static_cast<int>(std::strlen(line));
    // The counters below include a line whose write asked to stop, because the answer is tested
    // after them.
    int rc = snapWrite(*walk_, line, length, true);
    o.bytesDone += length;
    ++o.snapLines;
    if (rc != 0) return rc;
    if (walk_->sink.progress && isScanReportDue()) reportProgress(*walk_, file_);
    return 0;
  }
  if (mode == bintext::kPrint) {
    chainPrintf("%s\n", line);
    return 0;
  }
  // Pattern mode: every "-pat" word in the line or the one before it.
  std::string pair = std::string(previous_) + " " + line;
  int words = folderParams.grepWords.numberOfEntriesInRow(0);
  bool all = words > 0;
  for (int i = 0; i < words && all; ++i) {
    const char* w = folderParams.grepWords.getStringFromRow(0, i);
    if (w && !findNocase(pair.c_str(), w)) all = false;
  }
  int previousNumber = lineNumber_;
  lineNumber_ = newlines;
  int rc = 0;
  if (all) {
    CommandChain& chain = walk_ ? walk_->chain : commandChain;
    if (chain.nextGetsFiles) {
      (void)chain.addFile(*file_);
      // Non-zero ends run() at the first match, so one run adds the file to the chain once.
      rc = 1;
    } else {
      if (!headerPrinted_) {
        headerPrinted_ = true;
        chainPrintf(o.snapMode ? ":file %s\n" : "%s :\n", file_->name());
      }
      if (previous_[0]) chainPrintf(" %c %04u %s\n", '-', static_cast<unsigned>(previousNumber), previous_);
      chainPrintf(" %c %04u %s\n", '+', static_cast<unsigned>(newlines), line);
    }
  }
  // strncpy writes no terminator when the line fills the buffer, hence the explicit NUL after it.
  std::strncpy(previous_, line, kLineMax);
  previous_[kLineMax] = '\0';
  return rc;
}
