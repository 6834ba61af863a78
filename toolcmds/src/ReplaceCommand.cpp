// toolcmds/src/ReplaceCommand.cpp - replacing byte sequences in files: streamed in overlapping
// blocks (equal lengths) or through memory (any lengths), with simulation and hit displays.
// Both write a new file beside the original and move it over the original only when every
// write and the close succeeded, so a stop or a failure leaves the original whole.
#include "toolcmds/ReplaceCommand.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/Progress.h"
#include "base/SlashPatterns.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/ZMTMD5.h"
#include "fileset/CommandChain.h"
#include "toolcmds/Codecs.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/SafeRewrite.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

#include <windows.h>


namespace {
constexpr int kBlockSize = 99100;
constexpr int kNameWidth = 56;
constexpr int64_t kGuard = 0xEE;

bool isExact(const ReplacePattern& p) {
  const ToolOptions& o = currentToolOptions;
  if (o.noCaseGiven) return false;
  return (p.flags & patternflag::kBinary) || o.caseSensitive;
}

const unsigned char* findPattern(const ReplacePattern& p, const unsigned char* data,
                                 int64_t length) {
  if (length < static_cast<int64_t>(p.source.size())) return nullptr;
  if (isExact(p)) {
    return static_cast<const unsigned char*>(
        findBytes(p.source.data(), static_cast<int64_t>(p.source.size()), data, length));
  }
  return reinterpret_cast<const unsigned char*>(
      findFolded(p.source.data(), static_cast<int64_t>(p.source.size()), data, length,
                 p.caseBits.empty() ? nullptr : p.caseBits.data()));
}

std::string countText(int64_t n) { return std::to_string(static_cast<long long>(n)); }

void clearProgress(bool* pending) {
  if (*pending) printMessage("%78s\r", "");
  *pending = false;
}

// An error must not overwrite a standing progress line: the line is ended first.
void endProgressLine(bool* pending) {
  if (*pending) printMessage("\n");
  *pending = false;
}

void reportNotFound(const char* name) {
  if (!currentToolOptions.verbose) return;
  for (const ReplacePattern& p : toolRun.replace.patterns) {
    if (p.flags & patternflag::kFound) continue;
    std::string text = std::string(name) + " : pattern not found: ";
    if (p.flags & patternflag::kBinary) {
      char hex[4];
      for (unsigned char b : p.source) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
      }
      text += " [binary]";
    } else {
      text.append(reinterpret_cast<const char*>(p.source.data()), p.source.size());
    }
    printMessage("%s\n", text.c_str());
  }
}

void reportStatistics(int64_t hits, const TransferInfo& progress, int64_t sizeChange,
                      bool showSize) {
  const ToolOptions& o = currentToolOptions;
  int found = 0, missing = 0;
  for (const ReplacePattern& p : toolRun.replace.patterns) {
    if (p.flags & patternflag::kFound) {
      ++found;
    } else {
      ++missing;
    }
  }
  if (!(o.showStat || o.verbose) || !(found > 0 || o.verbose)) return;
  char count[32];
  std::snprintf(count, sizeof count, "%03" PRId64, hits);
  if (!showSize || sizeChange == 0) {
    chainPrintAttr(' ', 0, "[%s/%d/%d] %s%s\n", count, found, missing, progress.namePrefix(),
                   progress.nameTail());
    return;
  }
  chainPrintAttr(' ', 0, "[%s/%d/%d] %s%s", count, found, missing, progress.namePrefix(),
                 progress.nameTail());
  char change[64];
  std::snprintf(change, sizeof change, "   %s%" PRId64 " bytes", sizeChange > 0 ? "+" : "",
                sizeChange);
  printLettered('c', change, true);
}

// Shows one hit of the streamed variant. 0, or 9 for unequal lengths outside a simulation.
int showHit(const char* name, const ReplacePattern& p, unsigned char* block, int blockLength,
            int hitOffset, int64_t blockPosition, int64_t* lastShown, bool* pending) {
  const ToolOptions& o = currentToolOptions;
  const CommandSettings& s = toolRun.settings;
  clearProgress(pending);
  const int c = s.contextWidth;
  const int beforeCount = c + (s.hexWide ? 32 : 16);
  const int afterCount = c + (s.hexWide ? 48 : 18);
  const int rowWidth = s.hexWide ? 16 : 8;
  const int patternLength = static_cast<int>(p.source.size());
  int windowStart = hitOffset - beforeCount < 0 ? 0 : hitOffset - beforeCount;
  int hitEnd = hitOffset + patternLength;
  int windowEnd;
  if (hitEnd + afterCount > blockLength - afterCount) {
    windowEnd = blockLength;
  } else {
    windowEnd = hitEnd + afterCount;
    int length = windowEnd - windowStart;
    length -= length % rowWidth;
    windowEnd = windowStart + length;
  }
  int windowLength = windowEnd - windowStart;
  const bool sameLength = p.source.size() == p.destination.size();
  if (!sameLength && !o.simulate) return printError("int. #58281821\n") + 9;
  if (windowLength <= 0 || windowLength >= 4096) {
    if (sameLength) std::memcpy(block + hitOffset, p.destination.data(), p.destination.size());
    return 0;
  }
  std::memcpy(toolOutput.compare, block + windowStart, windowLength);
  int64_t hitPosition = blockPosition + hitOffset;
  char offsetText[64];
  if (s.decimalOffsets) {
    std::snprintf(offsetText, sizeof offsetText, "at offset %" PRId64 " (0x%" PRIX64 ")",
                  hitPosition, hitPosition);
  } else {
    std::snprintf(offsetText, sizeof offsetText, "at offset 0x%" PRIX64, hitPosition);
  }
  char distance[64] = "";
  if (s.relativeDistance && *lastShown >= 0) {
    unsigned d = static_cast<unsigned>(hitPosition - *lastShown);
    std::snprintf(distance, sizeof distance, " reldist %u (0x%x)", d, d);
  }
  char heading[kOutputLineSize];
  int n = std::snprintf(heading, sizeof heading, "%s : %s %s%s", name,
                        o.simulate ? "hit" : "change", offsetText, distance);
  if (n >= static_cast<int>(sizeof heading)) n = sizeof heading - 1;
  std::string attributes(n, 'f');
  printAttributed(heading, attributes.c_str(), n, true);
  const int64_t windowPosition = blockPosition + windowStart;
  if (sameLength) {
    std::memcpy(block + hitOffset, p.destination.data(), p.destination.size());
    showChangesSideBySide(toolOutput.compare, block + windowStart, windowLength, windowPosition,
                          -1, 0);
  } else {
    const bool resultDump = (p.flags & patternflag::kShowResult) && !s.noResultDump;
    if (s.changesHeader || !resultDump) {
      (void)execHexDump(nullptr, toolOutput.compare, windowLength, hitOffset - windowStart,
                        patternLength, nullptr, windowPosition);
    }
    if (s.changesHeader) printChangesHeader();
    if (resultDump) {
      hexDumpChanges(toolOutput.compare, windowLength, hitOffset - windowStart, patternLength,
                     p.destination.data(), static_cast<int>(p.destination.size()),
                     windowPosition);
    }
  }
  *lastShown = hitPosition;
  return 0;
}

// The bytes of the file being replaced, in order, through the file layer: an http document
// from its download, a name in the wide file-name modes through its wide form. Closed with the
// scope.
class SourceReader {
public:
  explicit SourceReader(Coi* file) : file_(file) {}
  ~SourceReader() { close(); }
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;
  bool open() {
    open_ = file_->open("rb") == 0;
    return open_;
  }
  // Bytes read, 0 at the end (or after a read error: done() then stays short of the size).
  size_t read(void* buffer, size_t count) {
    int64_t got = file_->readRaw(buffer, static_cast<int64_t>(count));
    if (got <= 0) return 0;
    done_ += got;
    return static_cast<size_t>(got);
  }
  int64_t done() const { return done_; }
  void close() {
    if (open_) file_->close();
    open_ = false;
  }

private:
  Coi* file_;
  bool open_ = false;
  int64_t done_ = 0;  // bytes read so far
};

// Copies the rest of the source (size bytes in all) into the rewrite: 0, or 1 after the read or
// write failed.
int copyRest(SourceReader& source, int64_t size, SafeRewrite& out, unsigned char* buffer,
             const char* name, bool* pending) {
  for (;;) {
    size_t got = source.read(buffer, kBlockSize);
    if (got == 0) {
      if (source.done() == size) return 0;
      endProgressLine(pending);
      return printError("failed to fully read %s\n", name) + 1;
    }
    if (!out.write(buffer, got)) {
      endProgressLine(pending);
      return printError("failed to write to %s - stopping write.\n", name) + 1;
    }
  }
}

// The common start of both variants: the size, or -1 after the message (result in *rc).
int64_t prepareFile(Coi* file, bool streamed, int* rc) {
  const char* name = file->name();
  int64_t size = file->getSize();
  if (file->readStat() == status::kFailed || size < 0) {
    if (streamed) {
      printWarning("unable to read: %s - skipping\n", name);
    } else {
      printError("unable to read: %s - skipping\n", name);
    }
    *rc = 1;
    return -1;
  }
  if (size == 0) {
    printWarning("empty file: %s - skipping\n", name);
    *rc = 0;
    return -1;
  }
  for (ReplacePattern& p : toolRun.replace.patterns) {
    p.flags &= ~patternflag::kFound;
    p.lastHitEnd = 0;
  }
  return size;
}

// replaceThrough's answer when the stop request or the user ended the copy.
constexpr int64_t kReplaceStopped = -2;

// Copies the in-memory content with every hit of the pattern replaced, continuing behind each
// hit, into target (which may be the source itself when the replacement is not longer). The
// hits; *length becomes the new length. With firstHit the first hit ends the copy.
// kReplaceStopped when stopped.
int64_t replaceThrough(const unsigned char* source, int64_t* length, unsigned char* target,
                       const ReplacePattern& p, bool firstHit, IntervalTimer& pace,
                       const TransferInfo& progress, int* lastPercent) {
  const ToolOptions& o = currentToolOptions;
  const int64_t sourceLength = *length;
  const int64_t from = static_cast<int64_t>(p.source.size());
  const int64_t to = static_cast<int64_t>(p.destination.size());
  int64_t read = 0, written = 0, hits = 0;
  while (read < sourceLength) {
    const unsigned char* hit = findPattern(p, source + read, sourceLength - read);
    if (!hit) break;
    // The stop flag at every hit; the console key, a system call, at every 256th.
    if (engine.stopRequest.load() || ((hits & 255) == 0 && userInterrupted(false, false))) return kReplaceStopped;
    int64_t at = hit - source;
    int64_t piece = at - read;
    if (piece > 0 && target + written != source + read) std::memmove(target + written, source + read, piece);
    written += piece;
    std::memcpy(target + written, p.destination.data(), to);
    written += to;
    read = at + from;
    ++hits;
    if (!o.quiet) {
      int percent = static_cast<int>(read * 100 / sourceLength);
      if (percent != *lastPercent && pace.isDue()) {
        *lastPercent = percent;
        printMessage("%02d%% %s%s : %s %s \r", percent, progress.namePrefix(), progress.nameTail(),
                     countText(hits).c_str(), o.simulate ? "hits" : "changes");
      }
    }
    if (firstHit) break;
  }
  int64_t rest = sourceLength - read;
  if (rest > 0 && target + written != source + read) std::memmove(target + written, source + read, rest);
  written += rest;
  *length = written;
  return hits;
}
}  // namespace

int ReplaceTable::add(const unsigned char* source, int sourceLength,
                      const unsigned char* destination, int destinationLength, int flags) {
  if (sourceLength <= 0) return printError("empty search pattern\n") + 9;
  ReplacePattern p;
  p.source.assign(source, source + sourceLength);
  p.destination.assign(destination, destination + destinationLength);
  p.flags = flags;
  patterns.push_back(std::move(p));
  return 0;
}

bool ReplaceTable::allEqualLengths() const {
  for (const ReplacePattern& p : patterns) {
    if (p.source.size() != p.destination.size()) return false;
  }
  return true;
}

int parseReplacePattern(const char* text, bool binary, const char* patternFile, int lineNumber) {
  size_t n = std::strlen(text);
  if (n < 3) return printPatternSyntaxHelp("invalid pattern", text, patternFile, lineNumber);
  char delimiter = text[0];
  const char* second = std::strchr(text + 1, delimiter);
  const char* third = second ? std::strchr(second + 1, delimiter) : nullptr;
  if (!third || third[1] != '\0') {
    return printPatternSyntaxHelp("invalid pattern", text, patternFile, lineNumber);
  }
  std::string from(text + 1, second), to(second + 1, third);
  std::vector<unsigned char> source(from.size() + 16), destination(to.size() + 16);
  int sourceLength = 0, destinationLength = 0;
  std::vector<unsigned char> caseBits;
  if (binary) {
    sourceLength = hexDecode(from.c_str(), static_cast<int>(from.size()), source.data(),
                             static_cast<int>(source.size()), 0);
    destinationLength = hexDecode(to.c_str(), static_cast<int>(to.size()), destination.data(),
                                  static_cast<int>(destination.size()), 0);
    if (sourceLength < 0 || destinationLength < 0) {
      return printPatternSyntaxHelp("invalid hex pattern", text, patternFile, lineNumber);
    }
  } else {
    std::string a = from, b = to;
    int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
    unsigned char* bits = nullptr;
    if (decodeSlashPatternsOpt(a.data(), &la, &bits) != 0 ||
        decodeSlashPatternsOpt(b.data(), &lb, nullptr) != 0) {
      std::free(bits);
      return printPatternSyntaxHelp("invalid slash pattern", text, patternFile, lineNumber);
    }
    if (bits) {
      caseBits.assign(bits, bits + (la + 7) / 8);
      std::free(bits);
    }
    std::memcpy(source.data(), a.data(), la);
    std::memcpy(destination.data(), b.data(), lb);
    sourceLength = la;
    destinationLength = lb;
  }
  if (sourceLength == 0) return printPatternSyntaxHelp("empty search pattern", text, patternFile, lineNumber);
  if (toolRun.replace.add(source.data(), sourceLength, destination.data(), destinationLength,
                       binary ? patternflag::kBinary : 0) != 0) {
    return 9;
  }
  toolRun.replace.patterns.back().caseBits = caseBits;
  return 0;
}

int loadReplacePatternFile(const char* path) {
  int64_t size = 0;
  char* content = loadFileData(path, &size);
  if (!content) return 9;
  bool binary = false;
  int lineNumber = 0;
  int rc = 0;
  for (char* line = content; line && *line && rc == 0;) {
    char* next = std::strchr(line, '\n');
    if (next) *next++ = '\0';
    ++lineNumber;
    removeLineEnd(line);
    if (std::strcmp(line, ":text") == 0) {
      binary = false;
    } else if (std::strcmp(line, ":binary") == 0) {
      binary = true;
    } else if (line[0] == ':') {
      rc = printPatternSyntaxHelp("unexpected command", line, path, lineNumber);
    } else if (line[0] && line[0] != '#') {
      rc = parseReplacePattern(line, binary, path, lineNumber);
    }
    line = next;
  }
  std::free(content);
  return rc;
}

void noteMemoryLimit() {
  if (toolRun.replace.memoryLimitNoted) return;
  toolRun.replace.memoryLimitNoted = true;
  printNote("some file(s) are larger than the memory limit. see option -memlimit under \"zmt help opt\"\n");
}

namespace {
// The start both variants share: the trace, the size checks, the patterns' found flags and the
// progress record. The size, or -1 with the file's result in *rc.
int64_t startReplaceFile(Coi* file, const char* variant, bool streamed, TransferInfo& progress,
                         int* rc) {
  const char* name = file->name();
  if (currentToolOptions.debug) printMessage("%s: %s\n", variant, name);
  *rc = 0;
  const int64_t size = prepareFile(file, streamed, rc);
  if (size < 0) return -1;
  static const int kWidth = kNameWidth;
  if (progress.start(name, &kWidth, size) != 0) {
    *rc = 9;
    return -1;
  }
  return size;
}

// A file with hits joins the chain when the chain collects file names.
void handOnChangedFile(Coi* file) {
  const char* name = file->name();
  if (commandChain.nextGetsFiles && !commandChain.hasFile(name)) (void)commandChain.addFile(*file);
}

// The end both variants share: the walk's counters, the patterns not found and the statistics.
void finishReplaceFile(const char* name, int64_t hits, bool changed, const TransferInfo& progress,
                       int64_t sizeChange, bool showSize) {
  toolRun.counters.hitsTotal += hits;
  if (changed) ++toolRun.counters.filesChanged;
  reportNotFound(name);
  reportStatistics(hits, progress, sizeChange, showSize);
}

// The state of the streamed variant over one file.
struct StreamedReplace {
  StreamedReplace(Coi* f, int64_t fileSize, const TransferInfo& info)
      : file(f), name(f->name()), size(fileSize), progress(info), source(f) {}
  Coi* file;                     // the file being replaced
  const char* name;              // its name
  int64_t size;                  // its size
  const TransferInfo& progress;  // the name parts of the progress lines
  SourceReader source;           // the original's bytes
  SafeRewrite out;               // the new file, not open when simulating
  std::unique_ptr<unsigned char[]> buffer;  // the block
  int64_t position = 0;          // file offset of the block start
  int carry = 0;                 // bytes at the block start taken over from the previous block
  int64_t hits = 0;              // hits in the file
  int lastPercent = -1;          // of the last progress line
  bool pending = false;          // a progress line stands on the console
  bool changedAny = false;       // a block had a hit
  bool endedEarly = false;       // the scan stopped before the file's end
  int64_t lastShown = -1;        // offset of the last shown hit, -1 none
  IntervalTimer simPace{1000};   // a simulation's progress lines, once a second
};

// Opens the source and, unless simulating, the new file; takes the block. 0, else the result.
int openStreamedReplace(StreamedReplace& r) {
  const ToolOptions& o = currentToolOptions;
  if (!r.source.open()) {
    printError(o.simulate ? "failed to read: %s - skipping%s\n" : "failed to read+write: %s - skipping%s\n",
               r.name, "");
    return 1;
  }
  if (!o.simulate && r.out.open(r.name, o.keepTime != 0) != 0) {
    return printError("failed to read+write: %s - skipping\n", r.name) + 1;
  }
  ++toolRun.counters.filesChecked;
  r.buffer.reset(new (std::nothrow) unsigned char[kBlockSize]);
  if (!r.buffer) return printError("out of memory: %s\n", r.name) + 9;
  return 0;
}

// Writes bytes of the block to the new file (when open). false after the report.
bool writeBlockBytes(StreamedReplace& r, int count) {
  if (!r.out.isOpen() || r.out.write(r.buffer.get(), count)) return true;
  endProgressLine(&r.pending);
  printError("failed to write to %s - stopping write.\n", r.name);
  return false;
}

// Fills the block behind the carried bytes. The block length; 0 when the file ended (with
// *rc 1 when it ended short).
int readReplaceBlock(StreamedReplace& r, int* rc) {
  size_t got = r.source.read(r.buffer.get() + r.carry, kBlockSize - r.carry);
  if (got == 0 && (r.carry == 0 || r.source.done() != r.size)) {
    if (r.source.done() != r.size || r.position + r.carry != r.size) {
      endProgressLine(&r.pending);
      printError("failed to fully read %s\n", r.name);
      *rc = 1;
    }
    if (*rc == 0 && r.carry > 0 && r.out.isOpen() && !r.out.write(r.buffer.get(), r.carry)) *rc = 1;
    return 0;
  }
  if (got == 0) {
    // Only the carried-over bytes remain: they were scanned already and are final.
    if (!writeBlockBytes(r, r.carry)) *rc = 1;
    return 0;
  }
  return r.carry + static_cast<int>(got);
}

// Every pattern over the block, from its last hit on. 0 (*changed, *stopFile set), or 9.
int replaceInBlock(StreamedReplace& r, int blockLength, bool* changed, bool* stopFile) {
  const ToolOptions& o = currentToolOptions;
  const CommandSettings& s = toolRun.settings;
  unsigned char* block = r.buffer.get();
  for (ReplacePattern& p : toolRun.replace.patterns) {
    const int patternLength = static_cast<int>(p.source.size());
    int64_t from = p.lastHitEnd > r.position ? p.lastHitEnd - r.position : 0;
    while (from + patternLength <= blockLength) {
      const unsigned char* hit = findPattern(p, block + from, blockLength - from);
      if (!hit) break;
      int at = static_cast<int>(hit - block);
      int64_t hitPosition = r.position + at;
      if (o.verbose >= 2 && !(p.flags & patternflag::kBinary)) {
        clearProgress(&r.pending);
        printMessage("replace @%010" PRIX64 ": %.*s -> %.*s\n", hitPosition, patternLength,
                     reinterpret_cast<const char*>(p.source.data()),
                     static_cast<int>(p.destination.size()),
                     reinterpret_cast<const char*>(p.destination.data()));
      }
      if (s.showAllHits || (p.flags & patternflag::kShowContext)) {
        if (showHit(skipDotBackslash(r.name), p, block, blockLength, at, r.position,
                    &r.lastShown, &r.pending) != 0) {
          return 9;
        }
      } else if (p.source.size() == p.destination.size()) {
        std::memcpy(block + at, p.destination.data(), p.destination.size());
      } else if (!o.simulate) {
        endProgressLine(&r.pending);
        return printError("int. #58281821\n") + 9;
      }
      *changed = true;
      ++r.hits;
      p.flags |= patternflag::kFound;
      p.lastHitEnd = hitPosition + patternLength;
      if (o.firstHit) {
        *stopFile = true;
        return 0;
      }
      from = at + patternLength;
    }
  }
  return 0;
}

// The progress line of a block with hits.
void showBlockChanges(StreamedReplace& r, int percent) {
  const ToolOptions& o = currentToolOptions;
  r.changedAny = true;
  handOnChangedFile(r.file);
  if (!o.simulate) {
    if (!o.quiet) {
      printMessage("%02d%% %s%s : %s changes \r", percent, r.progress.namePrefix(),
                   r.progress.nameTail(), countText(r.hits).c_str());
      std::fflush(stdout);
      r.pending = true;
    }
  } else if (!o.quiet && r.simPace.isDue()) {
    printMessage("%02d%% %s%s : %s hits \r", percent, r.progress.namePrefix(),
                 r.progress.nameTail(), countText(r.hits).c_str());
    r.pending = true;
  }
}

// Writes the part of the block that is final and carries the rest into the next block.
// kBlocksGoOn, else the loop ends (with *rc 1 after a failed write).
constexpr int kBlocksGoOn = -1;
int advanceBlock(StreamedReplace& r, int blockLength, bool stopFile, int percent, int* rc) {
  const ToolOptions& o = currentToolOptions;
  const bool fileGoesOn = r.position + blockLength < r.size && !stopFile;
  if (!fileGoesOn) {
    if (!writeBlockBytes(r, blockLength)) *rc = 1;
    r.endedEarly = r.position + blockLength < r.size;
    return 0;
  }
  // Consecutive blocks overlap by a quarter block: a pattern of up to a quarter block that
  // straddles the border is found in the next block.
  int back = blockLength / 4;
  int keep = blockLength - back;
  if (!writeBlockBytes(r, keep)) {
    *rc = 1;
    return 0;
  }
  std::memmove(r.buffer.get(), r.buffer.get() + keep, back);
  r.carry = back;
  r.position += keep;
  // The end offset is compared with the start of the next block, after the step back: the
  // block that reaches past the end offset is still changed in full.
  const int64_t end = toolRun.settings.replaceEnd;
  if (end > 0 && r.position >= end) {
    if (!writeBlockBytes(r, r.carry)) {
      *rc = 1;
      return 0;
    }
    r.endedEarly = true;
    return 0;
  }
  if (!o.quiet && percent != r.lastPercent) {
    r.lastPercent = percent;
    printMessage("%02d%% %s%s : %s %s \r", percent, r.progress.namePrefix(), r.progress.nameTail(),
                 countText(r.hits).c_str(), o.simulate ? "hits" : "changes");
    r.pending = true;
  }
  return kBlocksGoOn;
}

// The block loop: 0, 1 (a read or write failed), 2 (stopped) or 9.
int replaceBlocks(StreamedReplace& r) {
  int rc = 0;
  for (;;) {
    if (userInterrupted(false, true)) return 2;
    int percent = static_cast<int>(r.position * 100 / r.size);
    int blockLength = readReplaceBlock(r, &rc);
    if (blockLength == 0) return rc;
    bool changed = false;
    bool stopFile = false;
    if (replaceInBlock(r, blockLength, &changed, &stopFile) != 0) return 9;
    if (changed) showBlockChanges(r, percent);
    if (advanceBlock(r, blockLength, stopFile, percent, &rc) != kBlocksGoOn) return rc;
  }
}

// Puts the new file in the original's place, or drops it when nothing changed or something
// failed. The file's result.
int commitStreamedReplace(StreamedReplace& r, int rc) {
  if (rc == 0 && r.out.isOpen()) {
    if (!r.changedAny) {
      r.out.abandon();  // nothing changed: the original keeps its bytes and times
    } else if (r.out.commit() != 0) {
      endProgressLine(&r.pending);
      printError("failed to write to %s - stopping write.\n", r.name);
      rc = 1;
    }
  } else {
    r.out.abandon();
  }
  return rc;
}
}  // namespace
namespace {
// Frees a block of loadFileData.
struct FreeBlock {
  void operator()(char* block) const { std::free(block); }
};

// The state of the in-memory variant over one file.
struct MemoryReplace {
  MemoryReplace(Coi* f, int64_t fileSize, const TransferInfo& info)
      : file(f), name(f->name()), size(fileSize), progress(info) {}
  Coi* file;                     // the file being replaced
  const char* name;              // its name
  int64_t size;                  // its size
  const TransferInfo& progress;  // the name parts of the progress lines
  std::unique_ptr<char, FreeBlock> content;  // the loaded file, until the work moves on
  unsigned char* work = nullptr;             // the working content
  std::unique_ptr<unsigned char[]> owned;    // the working buffer once it is not the loaded one
  int64_t capacity = 0;          // the largest size the working buffer may reach
  int64_t length = 0;            // the working content's length
  int64_t running = 0;           // pass 0: the size after the hits so far
  int64_t peak = 0;              // pass 0: the largest size reached
  int64_t hits = 0;              // hits of the file
  IntervalTimer pace{1000};      // progress lines, once a second
  int lastPercent = -1;          // of the last progress line
};

// Loads the whole file within the memory limit. 0, else the file's result.
int loadReplaceFile(MemoryReplace& m) {
  const char* name = m.name;
  if (m.size > memoryLimit.bytes) {
    printError("file too large to load: %s, %s mbytes\n", name, countText(m.size / 1000000).c_str());
    noteMemoryLimit();
    return 9;
  }
  int64_t loaded = 0;
  m.content.reset(loadFileData(name, &loaded));
  if (!m.content) return warnFileName(name, "cannot load: %s\n", name) + 9;
  if (loaded != m.size) return warnFileName(name, "cannot load (2): %s\n", name) + 9;
  ++toolRun.counters.filesChecked;
  m.work = reinterpret_cast<unsigned char*>(m.content.get());
  m.capacity = m.length = m.running = m.peak = m.size;
  return 0;
}

// Pass 0: the hits of each pattern over the loaded content and the largest size reached
// (counted as hits when simulating). 0, or 2 when stopped.
int measureReplacePeak(MemoryReplace& m) {
  const ToolOptions& o = currentToolOptions;
  const unsigned char* data = m.work;
  int64_t seen = 0;  // the hits of pass 0 over all patterns
  if (userInterrupted(false, true)) return 2;
  for (ReplacePattern& p : toolRun.replace.patterns) {
    if (userInterrupted(false, true)) return 2;
    const int64_t diff = static_cast<int64_t>(p.destination.size()) - static_cast<int64_t>(p.source.size());
    int64_t at = 0;
    while (at < m.size) {
      const unsigned char* hit = findPattern(p, data + at, m.size - at);
      if (!hit) break;
      // The stop flag at every hit; the console key, a system call, at every 256th.
      if (engine.stopRequest.load() || ((seen++ & 255) == 0 && userInterrupted(false, false))) return 2;
      m.running += diff;
      if (m.running > m.peak) m.peak = m.running;
      if (o.simulate) {
        ++m.hits;
        p.flags |= patternflag::kFound;
      }
      at = (hit - data) + static_cast<int64_t>(p.source.size());
      if (!o.quiet) {
        int percent = static_cast<int>(at * 100 / m.size);
        if (percent != m.lastPercent && m.pace.isDue()) {
          m.lastPercent = percent;
          printMessage("%02d%% %s%s : %s %s \r", percent, m.progress.namePrefix(),
                       m.progress.nameTail(), countText(seen).c_str(),
                       o.simulate ? "hits" : "changes");
        }
      }
      if (o.firstHit) break;
    }
    if (o.simulate && o.firstHit && m.hits) break;
  }
  return 0;
}

// The content would need more than the memory limit: nothing is written. 9.
int refuseOverLimit(MemoryReplace& m, int64_t bytes) {
  m.content.reset();
  printError("memory limit exceeded: %s requires %s mbytes for processing\n", m.name,
             countText(bytes / 1000000).c_str());
  printNote("say \"zmt -memlimit=500m replace ...\" to change the limit to 500 mbytes.\n");
  return 9;
}

// Between the passes: the loaded buffer when the content never grows past its size, else a
// copy in a buffer of the peak; the guard byte behind the largest size. 0 or 9.
int prepareWorkBuffer(MemoryReplace& m) {
  if (m.peak > m.size) {
    if (m.peak > memoryLimit.bytes) return refuseOverLimit(m, m.peak);
    m.capacity = m.peak;
    m.owned.reset(new (std::nothrow) unsigned char[m.peak + 1024]());
    if (!m.owned) {
      m.content.reset();
      return printError("out of memory: %s\n", m.name) + 9;
    }
    std::memcpy(m.owned.get(), m.work, m.size);
    m.content.reset();
    m.work = m.owned.get();
  }
  m.work[m.capacity] = static_cast<unsigned char>(kGuard);
  return 0;
}

// Where a pattern that lengthens the content copies to: a second buffer with room for all its
// hits (none needed: *target stays). 0; kNoHits when the pattern has none; 9.
constexpr int kNoHits = -1;
int growTarget(MemoryReplace& m, const ReplacePattern& p, int64_t diff,
               std::unique_ptr<unsigned char[]>* next) {
  // Replacements of earlier patterns may have made new hits: the room is checked first.
  int64_t count = 0;
  for (int64_t at = 0; at < m.length;) {
    const unsigned char* hit = findPattern(p, m.work + at, m.length - at);
    if (!hit) break;
    ++count;
    at = (hit - m.work) + static_cast<int64_t>(p.source.size());
    if (currentToolOptions.firstHit) break;
  }
  if (count == 0) return kNoHits;
  // Chained patterns can grow the content past the peak of the loaded text alone: the second
  // buffer then gets the room this pattern needs, within the memory limit.
  const int64_t needed = m.length + count * diff;
  if (needed > m.capacity) {
    if (needed > memoryLimit.bytes) return refuseOverLimit(m, needed);
    m.capacity = needed;
  }
  // A longer replacement copies forward into a second buffer.
  next->reset(new (std::nothrow) unsigned char[m.capacity + 1024]);
  if (!*next) {
    m.content.reset();
    return printError("out of memory: %s\n", m.name) + 9;
  }
  return 0;
}

// Pass 1: the patterns in table order over the working content. 0, 2 when stopped, or 9.
int applyPatternsInMemory(MemoryReplace& m) {
  const ToolOptions& o = currentToolOptions;
  for (ReplacePattern& p : toolRun.replace.patterns) {
    if (userInterrupted(false, true)) return 2;
    const int64_t diff = static_cast<int64_t>(p.destination.size()) - static_cast<int64_t>(p.source.size());
    std::unique_ptr<unsigned char[]> next;
    unsigned char* target = m.work;
    if (diff > 0) {
      int rc = growTarget(m, p, diff, &next);
      if (rc == kNoHits) continue;
      if (rc != 0) return rc;
      target = next.get();
    }
    int64_t n = m.length;
    int64_t found = replaceThrough(m.work, &n, target, p, o.firstHit != 0, m.pace, m.progress,
                                   &m.lastPercent);
    if (found == kReplaceStopped) return 2;
    if (found > 0) p.flags |= patternflag::kFound;
    m.hits += found;
    m.length = n;
    if (next) {
      next[m.capacity] = static_cast<unsigned char>(kGuard);
      m.content.reset();
      m.owned = std::move(next);
      m.work = m.owned.get();
    }
    if (o.firstHit && found) break;
  }
  return 0;
}

// A file with hits: the chain hears of it and, unless simulating, the new content takes the
// original's place. 0, 1 (a write failed) or 9.
int writeReplacedContent(MemoryReplace& m) {
  const ToolOptions& o = currentToolOptions;
  handOnChangedFile(m.file);
  if (o.simulate) {
    if (!o.quiet && m.pace.isDue()) {
      printMessage("%02d%% %s%s : %s hits \r", 100, m.progress.namePrefix(), m.progress.nameTail(),
                   countText(m.hits).c_str());
    }
    return 0;
  }
  SafeRewrite out;
  if (out.open(m.name, o.keepTime != 0) != 0) {
    return printError("cannot rewrite file: %s%s\n", m.name, "") + 9;
  }
  if (!out.write(m.work, static_cast<size_t>(m.length)) || out.commit() != 0) {
    printError("failed to write to %s - stopping write.\n", m.name);
    return 1;
  }
  if (!o.quiet) {
    printMessage("%02d%% %s%s : %s changes \r", 100, m.progress.namePrefix(), m.progress.nameTail(),
                 countText(m.hits).c_str());
  }
  return 0;
}
}  // namespace

int execReplaceFix(Coi* file) {
  TransferInfo progress(0);
  int rc = 0;
  const int64_t size = startReplaceFile(file, "execReplaceFix", true, progress, &rc);
  if (size < 0) return rc;
  StreamedReplace r(file, size, progress);
  rc = openStreamedReplace(r);
  if (rc != 0) return rc;
  rc = replaceBlocks(r);
  if (rc == 9) return rc;
  if (rc == 0 && r.endedEarly && r.out.isOpen()) {
    rc = copyRest(r.source, size, r.out, r.buffer.get(), r.name, &r.pending);
  }
  // Before the rewrite takes the original's place.
  r.source.close();
  const bool changed = rc == 0 && r.changedAny;
  rc = commitStreamedReplace(r, rc);
  clearProgress(&r.pending);
  finishReplaceFile(r.name, r.hits, changed, progress, 0, false);
  return rc;
}

int execReplaceVar(Coi* file) {
  const ToolOptions& o = currentToolOptions;
  TransferInfo progress(0);
  int rc = 0;
  const int64_t size = startReplaceFile(file, "execReplaceVar", false, progress, &rc);
  if (size < 0) return rc;
  MemoryReplace m(file, size, progress);
  rc = loadReplaceFile(m);
  if (rc == 0) rc = measureReplacePeak(m);
  if (rc == 0 && !o.simulate) rc = prepareWorkBuffer(m);
  if (rc == 0 && !o.simulate) rc = applyPatternsInMemory(m);
  if (rc == 0 && m.hits > 0) rc = writeReplacedContent(m);
  if (rc != 0) return rc;
  if (!o.simulate && m.work[m.capacity] != static_cast<unsigned char>(kGuard)) {
    printError(m.capacity > size ? "internal: memory overwrite past target block, on expand\n"
                                 : "internal: memory overwrite past target block, on shrink\n");
  }
  m.content.reset();
  if (!o.quiet && m.hits > 0) printMessage("%78s\r", "");
  finishReplaceFile(m.name, m.hits, m.hits > 0, progress,
                    o.simulate ? m.running - size : m.length - size, true);
  return 0;
}

int replaceSelfTest(const char* folder) {
  std::string base = folder;
  if (!base.empty() && base.back() != '\\') base += '\\';
  const std::string patternName = base + "zz-reptest-patterns.txt";
  const std::string sourceName = base + "zz-reptest-source.dat";
  const std::string expectedName = base + "zz-reptest-expected.dat";
  const std::string resultName = base + "zz-reptest-result.dat";
  seedRandomFromArgs(nullptr);
  struct Pair {
    std::string from, to;
  } pairs[10];
  auto randomSide = []() {
    std::string side;
    int n = 5 + std::rand() % 180;
    for (int i = 0; i < n; ++i) {
      unsigned char b;
      do {
        b = static_cast<unsigned char>(std::rand() & 0xFF);
      } while (b == 0x2E);
      side += static_cast<char>(b);
    }
    return side;
  };
  std::string patternText = ":binary\n";
  for (Pair& pair : pairs) {
    pair.from = randomSide();
    pair.to = randomSide();
    char hex[800];
    patternText += "/";
    hexEncode(reinterpret_cast<const unsigned char*>(pair.from.data()), static_cast<int>(pair.from.size()), hex, sizeof hex, 0, nullptr);
    patternText += hex;
    patternText += "/";
    hexEncode(reinterpret_cast<const unsigned char*>(pair.to.data()), static_cast<int>(pair.to.size()), hex, sizeof hex, 0, nullptr);
    patternText += hex;
    patternText += "/\n";
  }
  if (saveFile(patternName.c_str(), patternText.data(), static_cast<int64_t>(patternText.size()), "wb") != 0) {
    return printError("cannot write: %s\n", patternName.c_str()) + 9;
  }
  FILE* source = std::fopen(sourceName.c_str(), "wb");
  FILE* expected = std::fopen(expectedName.c_str(), "wb");
  if (!source || !expected) {
    if (source) std::fclose(source);
    if (expected) std::fclose(expected);
    return printError("cannot write: %s\n", sourceName.c_str()) + 9;
  }
  const int64_t total = 5000000 + static_cast<int64_t>(std::rand() % 10000) * 1000;
  int64_t written = 0;
  bool full = false;
  std::string dots;
  while (written < total && !full) {
    if (std::rand() % 128 < 118) {
      dots.assign(5 + std::rand() % 50, '.');
      full = std::fwrite(dots.data(), 1, dots.size(), source) != dots.size() ||
             std::fwrite(dots.data(), 1, dots.size(), expected) != dots.size();
      written += static_cast<int64_t>(dots.size());
    } else {
      const Pair& pair = pairs[std::rand() % 10];
      full = std::fwrite(pair.from.data(), 1, pair.from.size(), source) != pair.from.size() ||
             std::fwrite(pair.to.data(), 1, pair.to.size(), expected) != pair.to.size();
      written += static_cast<int64_t>(pair.from.size());
    }
  }
  full = (std::fclose(source) != 0) | (std::fclose(expected) != 0) | full;
  if (full) return printError("cannot fully write, disk full: %s\n", sourceName.c_str()) + 9;
  if (!CopyFileA(sourceName.c_str(), resultName.c_str(), FALSE)) {
    return printError("cannot write: %s\n", resultName.c_str()) + 9;
  }
  // The program itself, from its own module path: never an executable of the current folder.
  char self[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return printError("cannot find own module path\n") + 9;
  std::string command = "\"" + std::string(self) + "\" tool replace -quiet -yes -case -patfile=\"" +
                        patternName + "\" \"" + resultName + "\"";
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return printError("cannot run: %s\n", command.c_str()) + 9;
  }
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  unsigned char wantDigest[16], gotDigest[16];
  if (md5OfFileUnbuffered(expectedName.c_str(), wantDigest, false) != 0 ||
      md5OfFileUnbuffered(resultName.c_str(), gotDigest, false) != 0) {
    return printError("cannot read checksum\n") + 9;
  }
  if (std::memcmp(wantDigest, gotDigest, 16) != 0) {
    return printError("Replace result mismatch: %s %s\n", expectedName.c_str(), resultName.c_str()) + 9;
  }
  return 0;
}
