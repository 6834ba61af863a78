// toolcmds/src/ContextRing.cpp - the filter command's context ring.
#include "toolcmds/ContextRing.h"

#include <cstring>
#include <new>
#include <string>

#include "base/ChainOutput.h"
#include "base/EnginePrint.h"
#include "base/ToolOptions.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"

// Remembers recent lines in a ring of slots made on demand, and prints a hit together with the
// text around it. dumpcontext first composes the text before the hit, the hit and the text behind
// it in the shared work buffer, one attribute letter per character, then cuts that into output
// lines for emitDumpLine, which picks the output file, the command chain or the console. The work
// buffer outlives the call and is remade when the configured size changes.
ContextRing contextRing;

// The composition buffer of dumpcontext (toolOutput.contextWork): text in the first half,
// attributes in the second, and a guard byte of value 1 behind both. Made on first use, at the
// configured size.

void releaseContextWorkBuffer() {
  delete[] toolOutput.contextWork;
  toolOutput.contextWork = nullptr;
  toolOutput.contextWorkHalf = 0;
}

int contextWorkBufferSize() {
  return toolOutput.contextWork ? 2 * toolOutput.contextWorkHalf : 0;
}

void ContextRing::release() {
  for (int i = 0; i < kSlots; ++i) {
    delete[] slots[i];
    slots[i] = nullptr;
    used[i] = false;
  }
  writeIndex = 0;
}

// Unlike release(), this keeps the slot memory and the write position; get() finds nothing because
// it tests the flags.
void ContextRing::reset() {
  for (bool& flag : used) flag = false;
}

// Stores at most kLineCharacters of the line; kSlotSize must be larger than that, as the
// terminator goes behind them. When a slot cannot be allocated the line is dropped and writeIndex
// stays, so the order of the stored lines is kept.
void ContextRing::put(const char* line) {
  if (!slots[writeIndex]) {
    slots[writeIndex] = new (std::nothrow) char[kSlotSize];
    if (!slots[writeIndex]) return;
  }
  size_t n = strnlen(line, kLineCharacters);
  std::memcpy(slots[writeIndex], line, n);
  slots[writeIndex][n] = '\0';
  used[writeIndex] = true;
  writeIndex = (writeIndex + 1) % kSlots;
}

// Counts back from the write position: 1 is the newest line, kSlots the oldest. An unused slot on
// the way means that fewer than n lines are stored. The pointer leads into the slot, so a later
// put() may overwrite the text.
const char* ContextRing::get(int n) const {
  if (n <= 0 || n > kSlots) return nullptr;
  int index = writeIndex;
  for (int step = 0; step < n; ++step) {
    index = index == 0 ? kSlots - 1 : index - 1;
    if (!used[index]) return nullptr;
  }
  return slots[index];
}

namespace {
constexpr int kBeforeBufferSize = 32768;
// Works as a wrap-around because the size is a power of two; an index of -1 becomes 32767, the
// last byte.
constexpr int kBeforeMask = kBeforeBufferSize - 1;

// A character as the dump shows it: 0 to drop it, else the character; letter may change to "t".
char shownChar(char c, char* letter) {
  const CommandSettings& s = toolRun.settings;
  unsigned char u = static_cast<unsigned char>(c);
  bool control = u < 0x20 && c != '\t' && c != '\n' && c != 0x1B;
  // A null byte is dropped or replaced even in raw mode, since the text is later passed on as a C
  // string.
  if (c == '\0' || (control && !s.contextRaw)) {
    if (!s.contextReplaceChar) return 0;
    *letter = 't';
    return s.contextReplaceChar;
  }
  return c;
}

// One output line of the dump. 0, or the negative code of a failed write.
int emitDumpLine(const std::string& text, const std::string& attr, bool endedByLf,
                 bool toOutputFile) {
  const ToolOptions& o = currentToolOptions;
  if (o.justResultCode) return 0;
  if (toOutputFile) {
    std::string line = text;
    // A piece that was cut at the width gets no line end, so in the file the next piece follows on
    // the same line.
    if (endedByLf) line += o.outLineEnd ? o.outLineEnd : "\r\n";
    return writeOutputFile(line.data(), static_cast<int64_t>(line.size())) == 0 ? 0 : -4;
  }
  if (chainOutput.nextGetsText) {
    return chainOutput.addLine(text.c_str(), attr.c_str(), 0) == 0 ? 0 : -5;
  }
  printAttributed(text.c_str(), attr.c_str(), static_cast<int>(text.size()), true);
  return 0;
}
}  // namespace

// The text before the hit comes from a ring of kBeforeBufferSize bytes, in which hitPosition is
// the index of the hit. Returns how many characters behind the hit were taken, or a negative code:
// -1 to -3 for bad arguments, -4 or -5 for a failed write.
int dumpcontext(const char* before, int hitPosition, int beforeLength, const char* hit,
                int hitLength, const char* hitAttributes, const char* afterStart,
                const char* afterEnd, bool toOutputFile, bool shortContext, bool skipFirstLine) {
  const CommandSettings& s = toolRun.settings;
  if (!before || beforeLength < 0 || hitPosition < 0) return -1;
  if (!hit || hitLength < 0) return -2;
  if ((afterStart && afterEnd && afterEnd < afterStart) || (!afterStart) != (!afterEnd)) {
    printError("int. #215141,%p,%p,%d\n", static_cast<const void*>(afterStart),
               static_cast<const void*>(afterEnd), hitLength);
    return -3;
  }
  int lines = s.contextLines;
  int workHalf = s.contextWorkSize > 4096 ? s.contextWorkSize : 4096;
  int beforeCap = s.contextCharLimit, afterCap = s.contextCharLimit;
  // The short form allows about 80 characters a line less half a line: 3 lines give 200, one line
  // gives 40.
  if (shortContext) beforeCap = afterCap = lines > 1 ? lines * 80 - 40 : 40;
  if (beforeLength < beforeCap) beforeCap = beforeLength;
  if (beforeCap > kBeforeBufferSize) beforeCap = kBeforeBufferSize;
  int hitCap = workHalf / 2 - 2000;
  if (hitCap < 1) hitCap = 1;

  if (!toolOutput.contextWork || toolOutput.contextWorkHalf != workHalf) {
    releaseContextWorkBuffer();
    toolOutput.contextWork = new (std::nothrow) char[2 * static_cast<size_t>(workHalf) + 1];
    if (!toolOutput.contextWork) return printError("out of memory") - 1;
    toolOutput.contextWorkHalf = workHalf;
    toolOutput.contextWork[2 * workHalf] = 1;
  }
  char* text = toolOutput.contextWork;
  char* attr = toolOutput.contextWork + workHalf;
  // Characters past the first half are counted but not stored; the count reports the overflow.
  int length = 0;
  auto put = [&](char c, char letter) {
    if (length < workHalf) {
      text[length] = c;
      attr[length] = letter;
    }
    ++length;
  };
  if (lines >= 1) {
    int taken = 0, lineFeeds = 0;
    // Walks backwards and stops at the line feed numbered lines, which is not taken. With lines =
    // 2 this yields the start of the hit's own line and the whole line before it, as far as
    // beforeCap allows.
    while (taken < beforeCap) {
      char c = before[(hitPosition - taken - 1) & kBeforeMask];
      if (c == '\n' && ++lineFeeds == lines) break;
      ++taken;
    }
    for (int k = taken; k >= 1; --k) put(before[(hitPosition - k) & kBeforeMask], ' ');
  }
  bool hitCut = hitLength > hitCap;
  int shownHit = hitCut ? hitCap : hitLength;
  for (int k = 0; k < shownHit; ++k) {
    char letter = hitAttributes ? hitAttributes[k] : 'i';
    // A blank is the letter of plain context, so a hit character carrying it gets another letter
    // to stay visible as a hit.
    if (lines >= 1 && letter == ' ') letter = 'a';
    put(hit[k], letter);
  }
  if (hitCut)
    for (char c : {'[', '.', '.', '.', ']'}) put(c, 'w');
  int used = 0;
  if (afterStart && lines >= 1 && (!skipFirstLine || lines >= 2)) {
    int lineFeeds = skipFirstLine ? 1 : 0;
    const char* p = afterStart;
    while (p < afterEnd && used < afterCap) {
      char c = *p++;
      put(c, ' ');
      ++used;
      if (c == '\n' && ++lineFeeds >= lines) break;
    }
  }
  // The loop below emits a line when it meets a line feed, so text without a final one would lose
  // its last line.
  if (length == 0 || length > workHalf || text[length - 1] != '\n') put('\n', ' ');
  if (length > workHalf || toolOutput.contextWork[2 * workHalf] != 1) {
    printError("buffer overflow in dumpcontext (%d,%d)\n", length, workHalf);
    toolOutput.contextWork[2 * workHalf] = 1;
    length = workHalf;
  }
  int indent = s.contextIndent >= 1 && s.contextIndent <= 19 ? s.contextIndent : 0;
  // Indent and text together fill 78 columns: an indent of 4 leaves 74 for the text.
  int width = indent + 32 < 80 ? 80 - indent - 2 : 4096;
  std::string line(indent, ' '), lineAttr(indent, ' ');
  int inLine = 0;
  for (int k = 0; k < length; ++k) {
    char c = text[k];
    if (c == '\r') continue;
    // A character that meets a full line starts the next one. A line feed there just ends the full
    // line, so no empty line follows.
    if (c == '\n' || inLine >= width) {
      int rc = emitDumpLine(line, lineAttr, c == '\n', toOutputFile);
      if (rc != 0) return rc;
      line.assign(indent, ' ');
      lineAttr.assign(indent, ' ');
      inLine = 0;
      if (c == '\n') continue;
    }
    char letter = attr[k];
    char shown = shownChar(c, &letter);
    if (!shown) continue;
    line += shown;
    lineAttr += letter;
    ++inLine;
  }
  return used;
}

// Works in pieces of up to 4096 characters, cut without regard to line ends. The attribute letters
// reach the chain; the console gets the plain text.
void printAttrText(const char* text, int length, const char* attributes) {
  int position = 0;
  while (position < length) {
    int piece = length - position > 4096 ? 4096 : length - position;
    std::string out, letters;
    for (int k = 0; k < piece; ++k) {
      char c = text[position + k];
      if (c == '\r') continue;
      char letter = attributes ? attributes[position + k] : ' ';
      char shown = c == '\n' ? c : shownChar(c, &letter);
      if (!shown) continue;
      out += shown;
      letters += letter;
    }
    if (chainOutput.nextGetsText) {
      (void)chainOutput.addLine(out.c_str(), letters.c_str(), 1);
    } else {
      printMessage("%s", out.c_str());
    }
    position += piece;
  }
}
