// toolcmds/src/Md5Lists.cpp - the md5gento command, the digest list check and the line sums.
#include "toolcmds/Md5Lists.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/ChainOutput.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/PlatformSeams.h"
#include "base/Progress.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/ZMTMD5.h"
#include "fileset/CommandChain.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

namespace {
// Both read loops below keep their buffer of this size static, so it takes no stack space, and
// each call overwrites what the previous one left there.
constexpr int kBlockSize = 100090;

// The digest as lower-case hexadecimal: 32 digits, or 8 with the short setting.
std::string digestText(const unsigned char* digest) {
  int bytes = toolRun.settings.md5Short ? 4 : 16;
  std::string out;
  char pair[3];
  for (int i = 0; i < bytes; ++i) {
    // The pair holds two digits and the terminating zero. The bytes are unsigned, so 0x0a gives
    // "0a" and 0xff gives "ff" without sign extension.
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    out += pair;
  }
  return out;
}

// Folds one line into a running sum. The caller must clear sum before the first line. Backslashes
// become slashes in a private copy first, so "a\b" and "a/b" add the same value.
void digestLine(const char* text, int length, unsigned char sum[16]) {
  std::string line(text, length);
  for (char& c : line) {
    if (c == '\\') c = '/';
  }
  if (currentToolOptions.verbose) printMessage("sum: \"%s\"\n", line.c_str());
  ZMTMD5 digest;
  digest.update(line.data(), static_cast<int64_t>(line.size()));
  const unsigned char* d = digest.digest();
  // XOR makes the total independent of line order: the same lines shuffled give the same sum, and
  // two equal lines cancel each other out.
  for (int i = 0; i < 16; ++i) sum[i] ^= d[i];
}
}  // namespace

// Feeds a file into a digest that the caller owns and may already have filled; nothing is reset
// here, so several files can go into one digest. Returns 0, or 9 on failure, and after a read
// error the digest may already hold part of the file.
int md5UpdateFile(const char* path, ZMTMD5& digest, bool quiet, bool progress) {
  FILE* in = openFileByName(path, "rb");
  if (!in) {
    if (!quiet) (void)warnFileName(path, "cannot read: %s\n", path);
    return 9;
  }
  static char block[kBlockSize];
  for (;;) {
    size_t got = std::fread(block, 1, kBlockSize, in);
    if (got == 0) break;
    digest.update(block, static_cast<int64_t>(got));
    // The total grows with each block rather than once per file, so a redraw during a long file
    // has current figures.
    currentToolOptions.bytesDone += static_cast<int64_t>(got);
    if (progress) consoleStatus.redrawIfDue();
  }
  // fread returns 0 both at the end of the file and on an error. Only ferror tells them apart, and
  // it must be asked before fclose ends the stream.
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    if (!quiet) printError("cannot read: %s\n", path);
    return 9;
  }
  return 0;
}

// The counterpart of md5UpdateFile for content that is reached through the Coi's own open and read
// instead of a file name. The digest is likewise extended, not reset.
int md5OfVirtualFile(Coi* file, ZMTMD5& digest, bool quiet, bool progress) {
  if (file->open("rb") != 0) {
    if (!quiet) (void)warnFileName(file->name(), "cannot read: %s\n", file->name());
    return 9;
  }
  static char block[kBlockSize];
  for (;;) {
    int64_t got = file->read(block, kBlockSize);
    if (got <= 0) break;
    digest.update(block, got);
    currentToolOptions.bytesDone += got;
    if (progress) consoleStatus.redrawIfDue();
  }
  file->close();
  return 0;
}

int execMd5Gento(Coi* file) {
  ZMTMD5 digest;
  if (md5UpdateFile(file->name(), digest, false, false) != 0) return 9;
  const char* name = currentToolOptions.relNames ? file->rootrelname()
                                                 : skipDotBackslash(file->name());
  std::string hex = digestText(digest.digest());
  if (toolOutput.file) {
    // The " *" form is what execMd5Check splits on. With the tab setting the line has no such
    // mark, so that check would report it as an illegal format.
    std::string line = hex + (toolRun.settings.md5Tab ? "\t" : " *") + name + "\n";
    if (writeOutputFile(line.data(), static_cast<int64_t>(line.size())) != 0) return 9;
  } else {
    chainPrintf("%s\t%s\n", hex.c_str(), name);
  }
  scanStat.countFile();
  if (!currentToolOptions.quiet) {
    char info[100];
    std::snprintf(info, sizeof info, "%u files %u mb %u kbs",
                  static_cast<unsigned>(scanStat.numberOfFiles()),
                  static_cast<unsigned>(currentToolOptions.bytesDone / 1000000),
                  static_cast<unsigned>(bytesPerMsec()));
    consoleStatus.setStatus("read ", name, info, 0);
  }
  return 0;
}

// Checks each selected line of a digest list and goes on after failures. A mismatch sets bit 1 of
// the result and an unreadable file bit 2, so both together give 3; a malformed line sets the
// result to 9 outright.
int execMd5Check(const char* listText, const char* baseFolder) {
  const CommandSettings& s = toolRun.settings;
  int quiet = getQuietLevel();
  int step = s.md5SpotStep;
  if (step > 0 && quiet == 0) {
    // A step of 3 skips three files after each one checked, so 100 / (3 + 1) announces 25%.
    printMessage("spot-checking %02u%% of files (skip=%u).\n", 100u / (step + 1u),
                 static_cast<unsigned>(step));
  }
  int64_t startTick = getTickMs();
  // bytesDone runs on across commands, so the figures of this check are differences from this
  // starting value.
  int64_t bytesBefore = currentToolOptions.bytesDone;
  unsigned checked = 0, failed = 0;
  int result = 0;
  int lineNumber = 0, nonEmpty = 0;
  int64_t totalLines = 0;
  for (const char* q = listText; *q; ++q)
    if (*q == '\n') ++totalLines;
  // A last line without a newline counts too: "a\nb" and "a\nb\n" both give 2. The first test
  // keeps strlen - 1 from wrapping on an empty list.
  if (listText[0] && listText[std::strlen(listText) - 1] != '\n') ++totalLines;
  const char* p = listText;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\n') ++end;
    std::string line(p, end - p);
    p = *end ? end + 1 : end;
    // Blank and skipped lines are counted as well, so error messages name the real line and the
    // progress can reach totalLines.
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    if (line.size() > 4096) line.resize(4096);
    ++nonEmpty;
    // Only non-empty lines take part in the stepping: with a step of 3 the 1st, 5th and 9th of
    // them are checked.
    if (step > 0 && (nonEmpty - 1) % (step + 1) != 0) continue;
    size_t mark = line.find(" *");
    if (mark == std::string::npos) {
      printError("illegal format in line %d:\n\"%s\"\n", lineNumber, line.c_str());
      ++failed;
      result = 9;
      continue;
    }
    std::string expected = line.substr(0, mark);
    // md5sum puts a backslash before the digest when it has escaped the name; it must go, or the
    // text compare below could not match.
    if (!expected.empty() && expected[0] == '\\') expected.erase(0, 1);
    std::string name = line.substr(mark + 2);
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    if (baseFolder && *baseFolder) {
      std::string base = baseFolder;
      // The separator is added only when missing: "d:\x" and "d:\x\" both lead to "d:\x\a.txt".
      if (base.back() != '\\' && base.back() != '/') base += '\\';
      name = base + name;
    }
    ZMTMD5 digest;
    ++checked;
    char info[120];
    int n = std::snprintf(info, sizeof info, "%u files %u mb %u kbs", checked,
                          static_cast<unsigned>((currentToolOptions.bytesDone - bytesBefore) / 1000000),
                          static_cast<unsigned>(bytesPerMsec()));
    // n is the length already written, so the skip text starts on the terminating zero. Three
    // 32-bit numbers and their words stay far below 120 characters, which keeps the remaining size
    // positive.
    if (step > 0 && n > 0)
      std::snprintf(info + n, sizeof info - static_cast<size_t>(n), " skip %u", static_cast<unsigned>(step));
    consoleStatus.setStatus("verfy", name.c_str(), info, 0);
    consoleStatus.setProgress(totalLines, lineNumber, "files", false);
    scanStat.countFile();
    if (md5UpdateFile(name.c_str(), digest, false, false) != 0) {
      ++failed;
      if (result != status::kFailed) result |= 2;
    } else if (digestText(digest.digest()) != expected) {
      // The compare is exact text: the list needs lower-case digits, and the short setting must be
      // the same as when the list was made.
      printMessage("MD5 mismatch: %s\n", name.c_str());
      ++failed;
      if (result != status::kFailed) result |= 1;
    }
    // Leaving the loop instead of returning lets the summary still report the files checked so
    // far.
    if (userInterrupted(false, true)) break;
  }
  int64_t elapsed = getTickMs() - startTick;
  int64_t bytes = currentToolOptions.bytesDone - bytesBefore;
  unsigned seconds = static_cast<unsigned>(elapsed / 1000);
  // Bytes per millisecond equal kb per second: 5000000 bytes in 2000 ms give 2500. An elapsed time
  // of 0 would divide by zero.
  unsigned kbPerSecond = elapsed > 0 ? static_cast<unsigned>(bytes / elapsed) : 0;
  unsigned megabytes = static_cast<unsigned>(bytes / 1000000);
  if (failed) {
    printMessage("%u files of %u failed verification.\n", failed, checked);
    printMessage("info : %u files checked", checked);
  } else if (quiet < 2) {
    // The line stays open here: quiet level 0 appends the figures below, level 1 just a full stop.
    printMessage("OK. %u files checked", checked);
  }
  if (quiet == 0) {
    printMessage(", %u mb, %u sec, %u kb/sec.\n", megabytes, seconds, kbPerSecond);
  } else if (quiet == 1 || failed) {
    // Failures print their "info :" line at every quiet level: it gets its end here as well.
    printMessage(".\n");
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return result;
}

// Sums the text line by line, without the line ends, so CRLF and LF versions agree. A final
// newline adds no line: "a\n" equals "a", while "a\n\n" also sums one empty line. Empty text
// leaves out all zero.
int textLineSum(const char* text, int length, unsigned char out[16]) {
  std::memset(out, 0, 16);
  int start = 0;
  while (start < length) {
    int end = start;
    while (end < length && text[end] != '\n') ++end;
    int lineEnd = end;
    if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    if (lineEnd - start > 4096) break;
    digestLine(text + start, lineEnd - start, out);
    start = end + 1;
  }
  return 0;
}

int fileLineSum(const char* path, unsigned char out[16]) {
  std::memset(out, 0, 16);
  FILE* in = openFileByName(path, "rb");
  if (!in) return printError("cannot read: %s\n", path) + 9;
  // Lines of at most 4096 characters: a longer line is summed in pieces of that length.
  const size_t kMax = 4096;
  std::string line;
  for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      digestLine(line.data(), static_cast<int>(line.size()), out);
      line.clear();
      continue;
    }
    // A CR right behind a full piece may still end the line.
    if (line.size() == kMax + 1 || (line.size() == kMax && c != '\r')) {
      // The buffer reaches kMax + 1 only when a CR was held back. If LF follows, the CR is dropped
      // and the 4096 characters form one line; if anything else follows, they are summed here and
      // the CR starts the next piece.
      digestLine(line.data(), static_cast<int>(kMax), out);
      line.erase(0, kMax);
    }
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Nothing is left over after a final newline, so no extra empty line enters the sum.
  if (!line.empty()) digestLine(line.data(), static_cast<int>(line.size()), out);
  std::fclose(in);
  return 0;
}
