// toolcmds/src/ToolOutput.cpp - the shared output line, the output file, hex rows and change
// displays of the per-file commands.
#include "toolcmds/ToolOutput.h"

#include <cstdio>
#include <cstring>
#include <io.h>
#include <string>

#include <windows.h>

#include "base/ChainOutput.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "fileset/SnapProducer.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

// Holds the output state that the per-file commands share and turns text, hex rows and
// before/after views into printed lines. printAttributed is the common exit: it takes a text with
// a parallel string of attribute letters and sends it to the chain, to plain output with inline
// letter marks, or to the colour printer. The hex displays fill fixed column buffers, end them
// with trimRow and hand them to that exit. The output file goes through open, write and close; in
// single-file mode closeOutputFile leaves it open until finishOutputFile or dropOutputFile ends
// it.
ToolOutputState toolOutput;

namespace {
// Bytes from 0x80 to 0xFE pass unchanged into the character columns; the callers show a dot for
// the rest.
bool isPrintableByte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0xFF; }

// The mask keeps the low four bits, so putHex may pass a whole byte: 0xA7 gives 'A' from the
// shifted value and '7' from the byte itself.
char hexDigit(int value) { return "0123456789ABCDEF"[value & 15]; }

// Writes two hex digits of the byte with the letter into both lines.
void putHex(char* text, char* attr, int column, unsigned char byte, char letter) {
  text[column] = hexDigit(byte >> 4);
  text[column + 1] = hexDigit(byte);
  attr[column] = attr[column + 1] = letter;
}

// Writes no terminator and checks no room: the caller provides the columns, and trimRow ends the
// row afterwards.
void putText(char* text, char* attr, int column, const char* piece, char letter) {
  for (int i = 0; piece[i]; ++i) {
    text[column + i] = piece[i];
    attr[column + i] = letter;
  }
}

// The length of a row without its trailing blanks.
int trimRow(char* text, char* attr, int length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  // This writes one element behind the row, so both buffers need room for length + 1 characters.
  text[length] = attr[length] = '\0';
  return length;
}
}  // namespace

void printAttributed(const char* text, const char* attributes, int length, bool newLine) {
  // A negative length means up to the terminator. Only the text is measured, so the attributes
  // must be at least as long.
  if (length < 0) length = static_cast<int>(std::strlen(text));
  // The chain takes precedence over both print forms, and newLine has no effect on this path.
  if (chainOutput.nextGetsText) {
    std::string t(text, length), a(attributes, length);
    (void)chainOutput.addLine(t.c_str(), a.c_str(), 0);
    return;
  }
  // Runs of equal letters are wrapped as {letter:text}, blank ones stay bare: "abcd" with the
  // attributes "aa h" becomes "{a:ab}c{h:d}".
  if (toolOutput.attributeLetters) {
    std::string out;
    int i = 0;
    while (i < length) {
      int j = i + 1;
      // A zero attribute counts as a blank, here and in the run test below, so it cannot end the
      // output string early.
      char letter = attributes[i] ? attributes[i] : ' ';
      while (j < length && (attributes[j] ? attributes[j] : ' ') == letter && text[j] != '\n') ++j;
      if (letter == ' ' || text[i] == '\n') {
        out.append(text + i, j - i);
      } else {
        out += '{';
        out += letter;
        out += ':';
        out.append(text + i, j - i);
        out += '}';
      }
      i = j;
    }
    if (newLine) out += '\n';
    // Passed as an argument, not as the format, because the text may contain percent signs.
    printMessage("%s", out.c_str());
    return;
  }
  // The copies cut both strings at length and terminate them, as the caller's buffers may run on.
  std::string t(text, length), a(attributes, length);
  printColorText(t.c_str(), a.c_str(), newLine);
}

void printLettered(char letter, const char* text, bool newLine) {
  std::string attributes(std::strlen(text), letter);
  printAttributed(text, attributes.c_str(), -1, newLine);
}

// While a file is open, further calls return 0 without looking at path, so several inputs can go
// into one file. Under simulate nothing is created and the call still succeeds.
int openOutputFile(const char* path) {
  ToolOptions& o = currentToolOptions;
  if (o.simulate || toolOutput.file) return 0;
  if (createOutDirTree(path, nullptr, false) != 0) return 9;
  toolOutput.file = openFileByName(path, "wb");
  if (!toolOutput.file) return printError("cannot write output file: %s\n", path) + 9;
  toolOutput.path = path;
  // GetFileType needs the Windows handle behind the FILE. The answer decides in finishOutputFile
  // whether a failed output is deleted, which makes sense for a disk file but not for a pipe or
  // device.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(toolOutput.file)));
  toolOutput.onDisk = GetFileType(handle) == FILE_TYPE_DISK;
  toolOutput.singleFile = o.toFile != 0 && o.outMask != nullptr;
  if (o.quiet < 2) printMessage("write: %s\n", path);
  return 0;
}

// The simulate test comes first because openOutputFile opens nothing then. A length of zero or
// less succeeds without writing. Data may still sit in the stream's buffer on return, so a full
// disk can show up only in closeChecked.
int writeOutputFile(const void* data, int64_t length) {
  if (currentToolOptions.simulate) return 0;
  if (!toolOutput.file) return 9;
  if (length > 0 && std::fwrite(data, 1, static_cast<size_t>(length), toolOutput.file) !=
                        static_cast<size_t>(length)) {
    return printError("cannot fully write output file, probably disk full\n") + 9;
  }
  return 0;
}

namespace {
// Closes the output file: 0, or EOF when the flush, an earlier write or the close failed. A
// close alone does not report every failed write of the buffer it flushes.
int closeChecked() {
  bool ok = std::fflush(toolOutput.file) == 0 && !std::ferror(toolOutput.file);
  // fclose stands left of the && so that it runs even after a failed flush; the other way round
  // the stream would stay open.
  ok = std::fclose(toolOutput.file) == 0 && ok;
  toolOutput.file = nullptr;
  return ok ? 0 : EOF;
}
}  // namespace

// In single-file mode the file stays open and kSingleOutputFile is returned, which is no error:
// the next input writes on in the same file.
int closeOutputFile() {
  if (toolOutput.singleFile && toolOutput.file) return kSingleOutputFile;
  if (!toolOutput.file) return 0;
  return closeChecked();
}

// Closes without checking for write errors and leaves what was written on disk. It may be called
// with no file open.
void dropOutputFile() {
  if (toolOutput.file) std::fclose(toolOutput.file);
  toolOutput.file = nullptr;
  toolOutput.singleFile = false;
  toolOutput.path.clear();
}

// Ends the output for good, in single-file mode too, and reports late write errors. With no file
// open it returns 0.
int finishOutputFile() {
  int closed = closeOutputFile();
  if (closed == kSingleOutputFile) closed = closeChecked();
  toolOutput.singleFile = false;
  std::string path;
  // The swap empties the shared path before any return while keeping the name for the removal
  // below.
  path.swap(toolOutput.path);
  if (closed != 0) {
    // The stream is already closed here, so its own handle does not stand in the way of the
    // removal.
    if (toolOutput.onDisk) {
      Coi partial(path.c_str());
      (void)partial.remove();
    }
    return printError("cannot fully write output file, probably disk full\n") + 9;
  }
  return 0;
}

// Works in two passes: the first finds the longest line L, the second writes the text and leaves
// out the line end after lines of L or L - 1 characters. With lines of 10, 10 and 4 characters L
// is 10, and the output is one line of 24. Carriage returns are neither counted nor written.
int unwrapLines(const char* text) {
  if (!snapProducer.outputFile) return 9;
  int longest = 0;
  for (const char* p = text; *p;) {
    int n = 0;
    while (*p && *p != '\n') {
      if (*p != '\r') ++n;
      ++p;
    }
    if (n > longest) longest = n;
    if (*p == '\n') ++p;
  }
  if (!currentToolOptions.quiet) printMessage("[line break near %d]\n", longest);
  for (const char* p = text; *p;) {
    int n = 0;
    while (*p && *p != '\n') {
      if (*p != '\r') {
        std::fputc(*p, snapProducer.outputFile);
        ++n;
      }
      ++p;
    }
    bool lineEnded = *p == '\n';
    // Stepping over the line end first lets the test for the text's end below work for texts with
    // and without a final line end.
    if (lineEnded) ++p;
    // A line of L or L - 1 characters was broken by the earlier step: it joins the next.
    if (n < longest - 1 || n > longest) {
      std::fputc('\n', snapProducer.outputFile);
    } else if (!*p) {
      // The text's last line has nothing to join: without its line end the next text written
      // to the snapshot output would run on in the same line.
      std::fputc('\n', snapProducer.outputFile);
    }
  }
  return 0;
}

void printChangesHeader() {
  static const char kHeader[] = " ----- changes to -----";
  char attributes[sizeof kHeader];
  std::memset(attributes, ' ', sizeof kHeader - 1);
  attributes[sizeof kHeader - 1] = '\0';
  printAttributed(kHeader, attributes, -1, true);
}

// text and attr must hold 128 characters when wide, else 76, as both are blanked to that width.
// marks may be null, otherwise it needs one letter per byte. Returns the row's length.
int formatHexRow(const unsigned char* bytes, int count, int64_t offset, bool wide,
                 const char* marks, char* text, char* attr) {
  const int width = wide ? 128 : 76;
  const int perRow = wide ? 32 : 16;
  const int charColumn = wide ? 75 : 39;
  const int offsetColumn = wide ? 108 : 56;
  if (count > perRow) count = perRow;
  std::memset(text, ' ', width);
  std::memset(attr, ' ', width);
  text[1] = '>';
  attr[1] = 'h';
  const char lineEnd = toolRun.settings.lineEndLetter;
  int column = 2;
  for (int i = 0; i < count; ++i) {
    unsigned char b = bytes[i];
    // An explicit mark wins; the line end letter only colours unmarked CR and LF bytes, and zero
    // turns it off.
    char letter = marks && marks[i] != ' ' ? marks[i] : ' ';
    if (letter == ' ' && lineEnd && (b == '\r' || b == '\n')) letter = lineEnd;
    putHex(text, attr, column, b, letter);
    text[charColumn + i] = isPrintableByte(b) ? static_cast<char>(b) : '.';
    attr[charColumn + i] = letter;
    column += 2;
    if (i % 4 == 3 && i + 1 < count) ++column;
  }
  // The "<" stands behind the full groups of a whole row, so that short rows line up.
  int closing = 2 + perRow * 2 + perRow / 4 - 1;
  text[closing] = '<';
  attr[closing] = 'h';
  char number[24];
  // Eight digits are a minimum: offsets from 4 GB on take more. Even 16 digits end at column 72 of
  // 76, or 124 of 128.
  std::snprintf(number, sizeof number, "%08llX", static_cast<unsigned long long>(offset));
  putText(text, attr, offsetColumn, number, 'h');
  return trimRow(text, attr, offsetColumn + static_cast<int>(std::strlen(number)));
}

// Shows the window as it reads after the replacement, with the new bytes marked 'a'. For a window
// of 20, a hit at 4, a pattern of 3 and a replacement of 5, the parts are 4 + 5 + 13 = 22 bytes,
// which is the value of shown.
void hexDumpChanges(const unsigned char* window, int windowLength, int hitOffset,
                    int patternLength, const unsigned char* replacement, int replacementLength,
                    int64_t baseOffset) {
  int shown = windowLength + replacementLength - patternLength;
  // An empty result or one above four output lines' worth of bytes is silently not displayed.
  if (shown <= 0 || shown > kOutputLineSize * 4) return;
  // Both strings must grow in step, since the row loop uses one index for both.
  std::string bytes, marks;
  bytes.append(reinterpret_cast<const char*>(window), hitOffset);
  marks.append(hitOffset, ' ');
  bytes.append(reinterpret_cast<const char*>(replacement), replacementLength);
  marks.append(replacementLength, 'a');
  if (hitOffset + patternLength < windowLength) {
    bytes.append(reinterpret_cast<const char*>(window) + hitOffset + patternLength,
                 windowLength - hitOffset - patternLength);
    marks.append(windowLength - hitOffset - patternLength, ' ');
  }
  const int perRow = toolRun.settings.hexWide ? 32 : 16;
  char text[140], attr[140];
  for (int at = 0; at < static_cast<int>(bytes.size()); at += perRow) {
    int n = static_cast<int>(bytes.size()) - at;
    if (n > perRow) n = perRow;
    int length = formatHexRow(reinterpret_cast<const unsigned char*>(bytes.data()) + at, n,
                              baseOffset + at, toolRun.settings.hexWide, marks.data() + at, text,
                              attr);
    printAttributed(text, attr, length, true);
  }
}

// before and after must both hold length bytes. A negative markStart means that no range is given.
void showChangesSideBySide(const unsigned char* before, const unsigned char* after,
                           int64_t length, int64_t baseOffset, int64_t markStart,
                           int64_t markLength) {
  const bool wide = toolRun.settings.hexWide;
  const int perRow = wide ? 16 : 8;
  const int beforeHex = 1, beforeChars = wide ? 38 : 20, afterChars = wide ? 55 : 29;
  const int afterHex = wide ? 73 : 39, offsetColumn = wide ? 110 : 58;
  // Narrow rows have 16 + 2 - 1 = 17 hex columns: 1 to 17 for before and 39 to 55 for after, with
  // the brackets at 0, 18, 38 and 56. A change of one column constant must keep these blocks
  // apart.
  const int hexWidth = perRow * 2 + perRow / 4 - 1;
  char text[160], attr[160];
  for (int64_t at = 0; at < length; at += perRow) {
    int n = static_cast<int>(length - at < perRow ? length - at : perRow);
    std::memset(text, ' ', sizeof text);
    std::memset(attr, ' ', sizeof attr);
    for (int column : {beforeHex - 1, beforeHex + hexWidth, afterHex - 1, afterHex + hexWidth}) {
      text[column] = column == beforeHex - 1 || column == afterHex - 1 ? '>' : '<';
      attr[column] = 'h';
    }
    int hexColumn = 0;
    for (int i = 0; i < n; ++i) {
      int64_t position = at + i;
      unsigned char b = before[position], a = after[position];
      // Bytes in the given range are marked even when equal; outside it only differing bytes are.
      bool marked = (markStart >= 0 && position >= markStart && position < markStart + markLength) ||
                    b != a;
      char letter = marked ? 'a' : ' ';
      putHex(text, attr, beforeHex + hexColumn, b, letter);
      putHex(text, attr, afterHex + hexColumn, a, letter);
      text[beforeChars + i] = isPrintableByte(b) ? static_cast<char>(b) : '.';
      text[afterChars + i] = isPrintableByte(a) ? static_cast<char>(a) : '.';
      attr[beforeChars + i] = attr[afterChars + i] = letter;
      hexColumn += 2;
      if (i % 4 == 3) ++hexColumn;
    }
    char number[24];
    std::snprintf(number, sizeof number, "%08llX",
                  static_cast<unsigned long long>(baseOffset + at));
    int end;
    // In compact form the offset takes the place of the after characters and the row ends behind
    // it: a narrow row with eight digits stops at 29 + 8 = 37, before the right hex block.
    if (toolRun.settings.compactRows) {
      putText(text, attr, afterChars, number, 'h');
      end = afterChars + static_cast<int>(std::strlen(number));
    } else {
      putText(text, attr, offsetColumn, number, 'h');
      end = offsetColumn + static_cast<int>(std::strlen(number));
    }
    int rowLength = trimRow(text, attr, end);
    printAttributed(text, attr, rowLength, true);
  }
}

int putClipboardText(const char* text) {
  // The size includes the terminator, which CF_TEXT data must have.
  int failed = platformSeams.putClipboard(CF_TEXT, text, std::strlen(text) + 1);
  return failed ? printError("clipboard #%d\n", failed) + 9 : 0;
}

int putClipboardUnicode(const wchar_t* text, int units) {
  // The caller's text needs no terminator: units gives its length and the copy adds one. The size
  // passed on is in bytes, not units.
  std::wstring terminated(text, static_cast<size_t>(units));
  int failed = platformSeams.putClipboard(CF_UNICODETEXT, terminated.c_str(),
                                          (terminated.size() + 1) * sizeof(wchar_t));
  return failed ? printError("clipboard #%d\n", failed + 4) + 9 : 0;
}

namespace toolcmd {
bool isHelpSwitch(const char* argument) {
  static const char* const kSwitches[] = {"-h", "-help", "-?", "/?", "/help"};
  for (const char* s : kSwitches) {
    if (std::strcmp(argument, s) == 0) return true;
  }
  return false;
}

// Accepts "name=value" in one argument or the value in the next one; a leading '+' is skipped. In
// the second form *index moves to the value, so the caller's loop passes over it. False means
// either another option or a missing value, and only the latter is reported.
bool getOptionValue(char** args, int count, int* index, const char* name, const char** value) {
  const char* argument = args[*index];
  if (*argument == '+') ++argument;
  size_t n = std::strlen(name);
  if (std::strncmp(argument, name, n) != 0) return false;
  if (argument[n] == '=') {
    *value = argument + n + 1;
    return true;
  }
  // Without this test a longer option would match its own beginning, such as "-tofile" for the
  // name "-to".
  if (argument[n] != '\0') return false;
  if (*index + 1 >= count) {
    printError("missing parameter after option %s\n", name);
    return false;
  }
  *value = args[++*index];
  return true;
}
}  // namespace toolcmd
