// toolcmds/ToolOutput.h - what the per-file commands share for their output: the output line
// with its attribute letters, the output file, the hex rows and change displays, and small
// helpers of the command parsers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int kOutputLineSize = 4106;  // 4096 characters and 10 bytes of room

// Output state of the commands: the output file and the buffers the commands compose their
// output in. One for the process (toolOutput): the commands print to one console and one
// output file.
struct ToolOutputState {
  FILE* file = nullptr;          // the output file, none when closed
  std::string path;              // its name while open
  bool onDisk = false;           // it is a file on a disk (not a device), removed when it fails
  bool singleFile = false;       // the file was given with "-tofile": it stays open per walk
  bool attributeLetters = false; // attributed output shows its letters: "{x:text}" per run
  // The shared output line and its parallel attribute line (one letter per character: blank
  // default, "i" hit, "a" replacement, "h" head, "e" line-end bytes, "f" file name, "w"
  // warning, "t" a substituted control character, "p" prefix).
  char line[kOutputLineSize] = {};
  char attr[kOutputLineSize] = {};
  unsigned char compare[kOutputLineSize] = {};  // the before copy of a change display
  char* contextWork = nullptr;   // dumpcontext's composition buffer: text, then attributes
  int contextWorkHalf = 0;       // bytes of each half of it, 0 while none is made
};
extern ToolOutputState toolOutput;

// Prints length characters of text (up to the NUL for -1) with their attribute letters: to the
// chain's text when the chain takes text, else through the colour printer, or as "{x:text}" runs
// (blank letters plain) in attribute-letter mode. A line end follows when newLine is set.
void printAttributed(const char* text, const char* attributes, int length, bool newLine);
// The text with one attribute letter on every character, through printAttributed. Names are
// printed this way, never through the tag printer, where "$" and "#" in a name would be tags.
void printLettered(char letter, const char* text, bool newLine);

// The output file. openOutputFile: 0 under "-sim" or when a file is already open; else creates
// the missing parent folders (9), opens the path "wb" ("cannot write output file: %s", 9) and,
// unless quiet 2 or more, prints "write: %s".
[[nodiscard]] int openOutputFile(const char* path);
// 0 under "-sim"; 9 when no file is open; 9 "cannot fully write output file, probably disk
// full".
[[nodiscard]] int writeOutputFile(const void* data, int64_t length);
// Answer of closeOutputFile: the "-tofile" file, shared by all files, stays open.
constexpr int kSingleOutputFile = 1;
// With a "-tofile" file the file stays open and the answer is kSingleOutputFile; else closes an
// open file and answers 0, or EOF when a write, the flush or the close failed (0 when none was
// open).
int closeOutputFile();
void dropOutputFile();  // closes the file if open
// Closes the output file at the end of a command, a "-tofile" file too. 0; 9 reported ("cannot
// fully write output file, probably disk full") when not all of it reached the disk: a file on
// a disk is then removed, as it holds only a part of the output.
[[nodiscard]] int finishOutputFile();

// Writes text to the snapshot output file, rejoining lines that an earlier step broke at the
// width of the longest line L (CR ignored): "[line break near %d]" unless quiet; a LF is
// written only behind a line shorter than L - 1 or longer than L. 0, or 9 without an output
// file.
int unwrapLines(const char* text);

// " ----- changes to -----" in the default colour.
void printChangesHeader();

// One hex row (16 bytes, 32 wide) into text and attr (each at least 130 bytes): ">" at column
// 1, the bytes as hex from column 2 in groups of four, "<" and a blank, the characters from
// column 39 (75 wide), the offset (at least eight hex digits) from column 56 (108 wide). marks,
// when given, holds one letter per byte for both columns (blank: none). A configured line-end
// letter colours CR and LF bytes. The row's length.
int formatHexRow(const unsigned char* bytes, int count, int64_t offset, bool wide,
                 const char* marks, char* text, char* attr);
// Hex rows of the window with the bytes from hitOffset replaced: window bytes before it, the
// replacement (marked "a"), then the window from hitOffset + patternLength on.
void hexDumpChanges(const unsigned char* window, int windowLength, int hitOffset,
                    int patternLength, const unsigned char* replacement, int replacementLength,
                    int64_t baseOffset);
// Two-column rows of equal-length before and after bytes: 8 bytes per row (16 wide), a byte
// marked "a" in all four places when it lies in the mark range (markStart not negative) or
// differs.
void showChangesSideBySide(const unsigned char* before, const unsigned char* after,
                           int64_t length, int64_t baseOffset, int64_t markStart,
                           int64_t markLength);

// The clipboard, through platformSeams.putClipboard. 0; 9 after "clipboard #1" (open), "#2"
// (empty), "#3" (memory), "#4" (set); the Unicode form reports "#5" to "#8".
[[nodiscard]] int putClipboardText(const char* text);
[[nodiscard]] int putClipboardUnicode(const wchar_t* text, int units);

// The tool commands' own argument helpers; the viewer's start-up has a help switch of its own
// (with "/h"), hence the namespace.
namespace toolcmd {
// "-h", "-help", "-?", "/?", "/help".
bool isHelpSwitch(const char* argument);
// The value of the option name in args[*index]: "name=value" (also behind a leading "+"), or
// the bare name followed by the value as the next argument (*index advances). true with *value
// set; false when the argument is not the option, or after "missing parameter after option %s".
bool getOptionValue(char** args, int count, int* index, const char* name, const char** value);
}  // namespace toolcmd
