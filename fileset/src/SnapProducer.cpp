// fileset/SnapProducer.cpp - snap records of text files, binary files and existing snapfiles.
#include "fileset/SnapProducer.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/Progress.h"
#include "base/StringMap.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "fileset/BinTextReader.h"
#include "fileset/GeneralOptions.h"
#include "fileset/MaskMatch.h"
#include "base/ToolOptions.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/CoiNames.h"

// Holds the output stream and the target list that the functions here share. execSnapTo handles
// one file: it probes the file, builds the header line and hands both to the raw, extracted or
// text path, while an existing snapfile is copied record by record. Text lines go out through
// snapWrite, which prefers the sink's hook to outputFile. A new record is a header line, a name
// line, the content and an empty line.
SnapProducer snapProducer;

namespace {
constexpr int kAttributeMax = 40;    // characters of one header attribute
constexpr int kRawBlock = 99100;     // bytes per block of the raw copy
constexpr int kNulProbe = 20520;     // bytes hasNulByte looks at

// Drops the file's cached content when its record is done.
class ContentRelease {
public:
  explicit ContentRelease(Coi* file) : file_(file) {}
  ~ContentRelease() { (void)file_->releaseContent(); }
  ContentRelease(const ContentRelease&) = delete;
  ContentRelease& operator=(const ContentRelease&) = delete;

private:
  Coi* file_;
};

// A progress report when one is due: the hook's answer, else the console status and 0.
int reportProgress(WalkRun& run, Coi* file, const char* action) {
  const ToolOptions& o = run.options;
  uint32_t megabytes = static_cast<uint32_t>(o.bytesDone / 1000000);
  const WalkSink& sink = run.sink;
  // A nonzero answer from the hook becomes the return code of snapText and copySnapfile, which
  // then stop reading. The console path gives 0, so the work goes on.
  if (sink.progress) {
    return sink.progress(sink.context, file, static_cast<uint32_t>(scanStat.numberOfFiles()),
                         static_cast<uint32_t>(o.snapLines), megabytes,
                         static_cast<uint32_t>(scanStat.numberOfSkipped()), scanStat.skippedExtensions());
  }
  if (engine.consolePresent) {
    char info[96];
    std::snprintf(info, sizeof info, "%u files, %u lines, %u mb",
                  static_cast<unsigned>(scanStat.numberOfFiles()), static_cast<unsigned>(o.snapLines),
                  static_cast<unsigned>(megabytes));
    consoleStatus.setStatus(action, file ? file->name() : "", info, 0);
  }
  return 0;
}

// The stored reply code of an http download, or 0.
int httpReplyCode(Coi* file) {
  if (!file->isHttp() || !file->hasData() || !file->data()->headers) return 0;
  const char* code = file->data()->headers->get("webrc");
  // A missing or non-numeric reply counts as 0, so buildHeader adds no error mark for it.
  return code ? std::atoi(code) : 0;
}

// The record header line of the file into header (kSnapHeaderSize bytes).
void buildHeader(const ToolOptions& o, Coi* file, char* header, int64_t containerTime,
                 int64_t containerSize) {
  // Bit 1 selects the times, bit 2 the sizes and bit 4 the UTF-16 kind; the http error mark
  // depends on no bit. Each attribute begins with its own blank, and one left empty adds nothing
  // to the joined text.
  int bits = o.snapHeaderFlags;
  char attributes[6][kAttributeMax + 8] = {};
  if (bits & 1) std::snprintf(attributes[0], sizeof attributes[0], " mtime=%" PRId64, file->getTime());
  if (bits & 2) std::snprintf(attributes[1], sizeof attributes[1], " size=%" PRId64, file->getSize());
  if ((bits & 1) && file->isOfficeEntry() && containerTime != 0) {
    std::snprintf(attributes[2], sizeof attributes[2], " otime=%" PRId64, containerTime);
  }
  if ((bits & 2) && containerSize != 0) {
    std::snprintf(attributes[3], sizeof attributes[3], " osize=%" PRId64, containerSize);
  }
  if ((bits & 4) && file->utf16Kind()) {
    std::snprintf(attributes[4], sizeof attributes[4], " code=utf16%s",
                  file->utf16Kind() == kUtf16LittleEndian ? "le" : "be");
  }
  int reply = httpReplyCode(file);
  if (reply > 399) std::snprintf(attributes[5], sizeof attributes[5], " content=%d_error_page", reply);
  // Six attributes of at most 40 characters plus the terminator need 241 bytes. Cutting each one
  // at kAttributeMax is what keeps strcat inside this buffer.
  char joined[6 * kAttributeMax + 1] = {};
  for (auto& attribute : attributes) {
    attribute[kAttributeMax] = '\0';
    std::strcat(joined, attribute);
  }
  formatSnapHeader(header, kSnapHeaderSize, kRecordPrefix, joined);
}

int writeRecordStart(WalkRun& run, const char* header, const char* name) {
  // Length 0 makes snapWrite take the text up to its terminator. The name line is left out when
  // the header line fails.
  int rc = snapWrite(run, header, 0, true);
  return rc ? rc : snapWrite(run, name, 0, true);
}

// Raw copy of the file after its header and name lines.
int rawCopy(WalkRun& run, Coi* file, const char* header, const char* name) {
  ToolOptions& o = run.options;
  int rc = writeRecordStart(run, header, name);
  if (rc) return rc;
  if (file->open("rb") != 0) return printWarning("cannot read: %s%s\n", name, file->lastErrorText()) + 0;
  char* block = static_cast<char*>(std::malloc(kRawBlock));
  if (!block) {
    file->close();
    return printError("out of memory: %s\n", name) + 9;
  }
  for (;;) {
    int64_t got = file->read(block, kRawBlock);
    if (got <= 0) break;
    // Line feeds are counted for the statistics. In mode 1, NUL and 0x1A bytes become '.' one for
    // one, so the block keeps its length; other raw modes pass the bytes on unchanged.
    for (int64_t i = 0; i < got; ++i) {
      if (block[i] == '\n') ++o.snapLines;
      if (o.snapRaw == 1 && (block[i] == '\0' || block[i] == 0x1A)) block[i] = '.';
    }
    const WalkSink& sink = run.sink;
    if (sink.snapOutput) {
      rc = sink.snapOutput(sink.context, block, static_cast<int>(got), false);
    } else if (snapProducer.outputFile &&
               fwriteProgress(block, got, snapProducer.outputFile, got, 0, nullptr) != got) {
      rc = printError("failed to fully write %d bytes, possibly disk full\n", static_cast<int>(got)) + 9;
    }
    o.bytesDone += got;
    if (rc) break;
    // The hook's answer is dropped here, so a progress report does not cut a raw copy short; a
    // failed write does.
    if (isScanReportDue()) (void)reportProgress(run, file, "snap");
  }
  std::free(block);
  file->close();
  return rc ? rc : snapWrite(run, "", 0, true);
}

// A binary file (or any file under "-rewrap") as extracted text; skipped unless wanted.
int snapExtracted(WalkRun& run, Coi* file, bool binary, const char* header, const char* name,
                  bool* skipped) {
  const ToolOptions& o = run.options;
  const SnapSettings snap = snapSettingsOf(&run);
  bool wanted = o.includeAllBinaries || snap.includeBinary || (!binary && snap.rewrap);
  if (!wanted) {
    // Without an option that admits the file, a mask must ask for it specifically. ".exe" grades
    // a.exe as kExtension, which is enough unless binaryMaskLevel2 demands kNamed, as the mask
    // "a.exe" gives. The comparison relies on the grades being ordered.
    int grade = matchFileMasks(run, file->fileName(), name, 3);
    wanted = grade >= (o.binaryMaskLevel2 ? maskgrade::kNamed : maskgrade::kExtension);
  }
  const WalkSink& sink = run.sink;
  // The sink is asked only about files that are wanted, and a nonzero answer refuses the file.
  if (wanted && sink.accept && sink.accept(sink.context, name) != 0) {
    *skipped = true;
    return 0;
  }
  if (!wanted) {
    *skipped = true;
    return scanStat.countSkipped(name) ? reportProgress(run, file, "skip") : 0;
  }
  if (file->open("rb") != 0) {
    *skipped = true;
    return printWarning("cannot read: %s%s\n", name, file->lastErrorText());
  }
  // The header is written only after the open has succeeded, so an unreadable file leaves no
  // record without content.
  int rc = writeRecordStart(run, header, name);
  if (rc == 0) {
    BinTextReader reader(file, &run);
    rc = reader.run(bintext::kSnap);
  }
  file->close();
  return rc ? rc : snapWrite(run, "", 0, true);
}

// Writes the line, cut into pieces of at most width characters at the last blank, TAB or comma.
int writeWrapped(WalkRun& run, const char* line, int length, int width) {
  // The width must be above 0, or start would never advance. The line feed is kept out of the
  // wrapping and travels with the last piece.
  bool hasLineFeed = length > 0 && line[length - 1] == '\n';
  int content = hasLineFeed ? length - 1 : length;
  int start = 0;
  while (start < content) {
    int end = start + width;
    bool last = end >= content;
    if (last) {
      end = content;
    } else {
      // Searches backwards for a separator, which stays at the end of its piece. With width 8,
      // "alpha beta gamma" gives "alpha ", "beta " and "gamma". Without a separator the piece is
      // cut at the full width.
      for (int i = end - 1; i > start; --i) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == ',') {
          end = i + 1;
          break;
        }
      }
    }
    int pieceLength = end - start;
    // A blank piece of fewer than five characters is left out instead of becoming a line of its
    // own.
    if (pieceLength < 5 && isBlankText(line + start, pieceLength)) {
      start = end;
      continue;
    }
    int rc = last ? snapWrite(run, line + start, pieceLength + (hasLineFeed ? 1 : 0), !hasLineFeed)
                  : snapWrite(run, line + start, pieceLength, true);
    if (rc) return rc;
    start = end;
  }
  return 0;
}

// A text file line by line.
int snapText(WalkRun& run, Coi* file, const char* header, const char* name, bool* skipped) {
  ToolOptions& o = run.options;
  const WalkSink& sink = run.sink;
  if (sink.accept && sink.accept(sink.context, name) != 0) {
    *skipped = true;
    return 1;
  }
  // A file the load takes over is read by the load itself: the stream never opens it.
  if (sink.content) {
    bool taken = false;
    int32_t lines = 0;
    int64_t bytes = 0;
    int rc = sink.content(sink.context, file, header, name, &lines, &bytes, &taken);
    // No line of a taken file passes through the loop below, so the hook's counts are added here.
    // A file not taken is read in the normal way.
    if (taken) {
      o.snapLines += lines;
      o.bytesDone += bytes;
      return rc;
    }
  }
  if (file->open("rb") != 0) {
    *skipped = true;
    return printWarning("cannot read: %s%s\n", name, file->lastErrorText());
  }
  char buffer[kSnapLineSize + 2];
  char* const line = buffer + 1;  // room for the "'" in front
  // A line that comes this close to the buffer size without a line feed is treated as split; its
  // rest arrives as the next line and is counted as one.
  const int limit = kSnapLineSize - 10;
  const int32_t wrapWidth = snapSettingsOf(&run).wrapWidth;
  int rc = 0;
  for (int k = 0;;) {
    int length = file->readLine(line, kSnapLineSize);
    bool atEnd = length <= 0;
    // An empty file still gets a record: when the first read returns nothing, an empty line is
    // processed once and the loop ends after it. On later passes the end of data simply leaves the
    // loop.
    if (atEnd) {
      if (k > 0) break;
      length = 0;
      line[0] = '\0';
    }
    ++o.snapLines;
    ++k;
    if (length >= limit && line[length - 1] != '\n') {
      printWarning("max line length %d reached, splitting. file %s, line %d\n", kSnapLineSize, name, k);
    }
    char* text = line;
    // The leading quote keeps content from being mistaken for the start of a record or snapfile.
    // It is part of length from here on, so it counts for the wrapping and for bytesDone.
    if (beginsLikeSnapHeader(line)) {
      *--text = '\'';
      ++length;
    }
    // The record start waits for the first read, so it is written once and ahead of any content.
    if (k == 1 && (rc = writeRecordStart(run, header, name)) != 0) break;
    int content = length > 0 && text[length - 1] == '\n' ? length - 1 : length;
    if (wrapWidth > 0 && content > wrapWidth) {
      rc = writeWrapped(run, text, length, wrapWidth);
    } else {
      bool lineFeed = length > 0 && text[length - 1] == '\n';
      rc = snapWrite(run, text, length, !lineFeed);
    }
    o.bytesDone += length;
    if (rc == 0 && isScanReportDue()) rc = reportProgress(run, file, "snap");
    if (rc || atEnd) break;
  }
  file->close();
  if (rc) return rc;
  return snapWrite(run, "", 0, true);
}
}  // namespace

bool beginsLikeSnapHeader(const char* line) {
  // Both begin with ':'; the first byte spares most lines the comparisons.
  return line[0] == ':' && (isSnapfileHeader(line) || strBegins(line, kRecordPrefix));
}

void formatSnapHeader(char* header, int size, const char* prefix, const char* attributes) {
  int prefixLength = static_cast<int>(std::strlen(prefix));
  if (prefixLength > 50) prefixLength = 50;
  // The blanks move the attributes to the right so that they end at kSnapHeaderColumn: for a
  // column of 60, a prefix of 6 and attributes of 20 characters leave 34 blanks. Attributes too
  // long for the column follow the prefix directly, and without attributes no trailing blanks are
  // written.
  int blanks = kSnapHeaderColumn - prefixLength - static_cast<int>(std::strlen(attributes));
  if (!attributes[0] || blanks < 0) blanks = 0;
  std::snprintf(header, static_cast<size_t>(size), "%.*s%*s%s", prefixLength, prefix, blanks, "",
                attributes);
}

int snapWrite(WalkRun& run, const char* text, int length, bool addLineEnd) {
  const WalkSink& sink = run.sink;
  // The sink receives length 0 as the sign for "up to the terminator", and it has to add the line
  // end itself when asked to.
  if (sink.snapOutput) return sink.snapOutput(sink.context, text, length > 0 ? length : 0, addLineEnd);
  // With neither a hook nor an output file the text is dropped, and the call still counts as a
  // success.
  if (!snapProducer.outputFile) return 0;
  size_t count = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
  std::fwrite(text, 1, count, snapProducer.outputFile);
  if (addLineEnd) std::fputs(run.options.lineEnd, snapProducer.outputFile);
  return 0;
}

int execSnapTo(WalkRun& run, Coi* file) {
  ToolOptions& o = run.options;
  // The cleanup objects act on every return path, in reverse order of declaration: the probe
  // handle is dropped first, then the raw line scope ends, and the cached content goes last.
  ContentRelease release(file);
  RawLineScope rawLines(run, file);
  const WalkSink& sink = run.sink;
  // A sink that reads the file itself takes the handle the probe read through.
  struct ProbeHandleDrop {
    Coi* file;
    ~ProbeHandleDrop() { file->dropProbeHandle(); }
  } dropProbe{file};
  bool binary = file->isBinaryFile(sink.content != nullptr);
  const char* name = skipDotBackslash(file->name());
  // This check comes before a header is built, because a snapfile brings its own records and must
  // not be wrapped in another one.
  if (file->isSnapfile()) {
    if (sink.copySnapfiles) return copySnapfile(run, file);
    printNote("skipping snap file: %s\n", name);
    return 0;
  }
  // A cut name would stand for another file.
  if (std::strlen(name) > static_cast<size_t>(kSnapNameMax)) {
    printWarning("name too long for a snap record (at most %d characters): %.100s...\n", kSnapNameMax,
                 hideUrlSecrets(name));
    return 0;
  }
  int64_t containerTime = 0, containerSize = 0;
  if (o.archiveLevel && std::strstr(name, kOfficeSeparator)) {
    // The length check above guarantees that the name fits. Cutting the copy at the last office
    // separator leaves the name of the file that holds the entry, whose time and size go into the
    // header.
    char container[kSnapNameMax + 1];
    copyString(container, name, sizeof container);
    if (char* cut = const_cast<char*>(findLastOfficeSeparator(container))) *cut = '\0';
    // A failed query must leave both values at 0, since buildHeader omits the container attributes
    // for 0.
    if (getFileStat(container, nullptr, nullptr, nullptr, &containerTime, &containerSize) != 0) {
      containerTime = 0;
      containerSize = 0;
    }
  }
  char header[kSnapHeaderSize];
  buildHeader(o, file, header, containerTime, containerSize);

  // Raw mode returns here, so it bypasses the accept and content hooks as well as the file count
  // below.
  if (o.snapRaw) return rawCopy(run, file, header, name);
  bool skipped = false;
  int rc;
  if (binary || snapSettingsOf(&run).rewrap) {
    rc = snapExtracted(run, file, binary, header, name, &skipped);
  } else {
    rc = snapText(run, file, header, name, &skipped);
  }
  // Skipped files and results at or above the stop level are not counted. A nonzero rc below that
  // level is kept even if the report gives another answer.
  if (!skipped && rc < o.stopLevel && scanStat.countFile()) {
    int report = reportProgress(run, file, "snap");
    if (rc == 0) rc = report;
  }
  return rc;
}

int copySnapfile(WalkRun& run, Coi* file) {
  ToolOptions& o = run.options;
  const char* name = skipDotBackslash(file->name());
  if (file->open("rb") != 0) return printWarning("cannot read: %s%s\n", name, file->lastErrorText());
  char buffer[kSnapLineSize + 2];
  char* const line = buffer + 1;
  const int limit = kSnapLineSize - 10;
  bool inRecords = false;
  // The records begin with the prefix the snapfile's own header names, which need not be the
  // stream's: a line of its records that begins with the stream's prefix is content then.
  char prefix[kSnapOptionChars + 8] = ":file:";
  bool nameOnPrefixLine = false;
  bool ownPrefix = true;
  int rc = 0;
  for (int k = 1;; ++k) {
    int length = file->readLine(line, kSnapLineSize);
    if (length <= 0) break;
    ++o.snapLines;
    if (length >= limit && line[length - 1] != '\n') {
      printWarning("max line length %d reached, splitting. file %s, line %d\n", kSnapLineSize, name, k);
    }
    if (k == 1 && isSnapfileHeader(line)) {
      snapHeaderPrefix(line, prefix, sizeof prefix, &nameOnPrefixLine);
      ownPrefix = std::strcmp(prefix, kRecordPrefix) == 0;
    }
    // An empty prefix marks no line as a record, so nothing is copied in that case.
    bool record = prefix[0] && strBegins(line, prefix);
    // Everything ahead of the first record is dropped, the snapfile's own header included, so it
    // does not end up in the middle of the new stream.
    if (!inRecords && !record) continue;
    inRecords = true;
    char* text = line;
    // If the snapfile uses another prefix than the stream, a content line that begins with the
    // stream's prefix gets a quote, or it would look like a new record. Its own record lines are
    // spared this second test.
    if (isSnapfileHeader(line) || (!ownPrefix && !record && strBegins(line, kRecordPrefix))) {
      *--text = '\'';
      ++length;
    }
    // Files are counted per record, not per snapfile: one with three records counts as three
    // files.
    if (record && scanStat.countFile() && (rc = reportProgress(run, file, "snap")) != 0) break;
    rc = snapWrite(run, text, length, text[length - 1] != '\n');
    o.bytesDone += length;
    if (rc) break;
  }
  file->close();
  return rc;
}

int snapTargetLine(const char* name) {
  name = skipDotBackslash(name);
  if (snapProducer.outputFile) std::fprintf(snapProducer.outputFile, ":# %s\n", name);
  if (snapProducer.targets.numberOfEntries() >= kSnapTargetMax) return printError("too many snapfile targets\n") + 9;
  return snapProducer.targets.addEntry(name) == 0 ? 0 : 9;
}

void clearSnapTargets() { snapProducer.targets.resetEntries(); }

bool isBlankText(const char* text, int n) {
  // Stops at n characters or at the terminator, whichever comes first; an empty range counts as
  // blank.
  for (int i = 0; i < n && text[i]; ++i) {
    char c = text[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

bool isBlankLine(const char* text) { return isBlankText(text, static_cast<int>(std::strlen(text))); }

bool hasNulByte(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (!file) return false;
  char* bytes = static_cast<char*>(std::malloc(kNulProbe));
  bool found = false;
  if (bytes) {
    // Only the first kNulProbe bytes are examined, so a NUL byte further back is not noticed. A
    // file that cannot be opened, or a failed allocation, also gives false.
    size_t got = std::fread(bytes, 1, kNulProbe, file);
    found = std::memchr(bytes, 0, got) != nullptr;
    std::free(bytes);
  }
  std::fclose(file);
  return found;
}
