// fileset/CommandChain.h - the command chain of the tool engine: chain token detection, the
// chain state, and the output routines that print normally while no chain collects output.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/ChainOutput.h"  // nextGetsText and textOut: the text the printers pass on
#include "base/FormatAttr.h"

class CoiTable;
class Coi;
class KeyMap;
class StringPipe;

// Input types of a chained command.
namespace chaintype {
constexpr int kControl = 0;  // a control command
constexpr int kFiles = 1;    // file names
constexpr int kText = 2;     // text lines
constexpr int kBoth = 3;     // file names or text lines
constexpr int kNone = 8;     // no chain input
}  // namespace chaintype

// What chainTypeOf answers for the chain tokens that name no table command.
namespace chaintoken {
constexpr int kFilenamesToText = -1;  // "+ftt", "+filenamestotext"
constexpr int kTextToFilenames = -3;  // "+ttf", "+texttofilenames"
constexpr int kThen = -5;             // "+then", and "+setvar" with a value
constexpr int kTo = -6;               // "+to"
}  // namespace chaintoken

// Constructed empty: the lists, pipes and the name map exist only after init; until then (and
// always in this program) they are none and every flag is clear. The engine's chain is
// commandChain, which the printers below use; a walk uses the chain its run names. The chain
// also holds the named-file printer's open file.
class CommandChain {
public:
  static constexpr int kLineMax = 4096;      // characters of one collected line
  static constexpr int kJoinMax = 4095;      // characters a joined line may reach
  static constexpr int kHexRecordMax = 32767; // characters of one hex record line
  static constexpr int kWorkSize = 4106;
  static constexpr int kHexWorkSize = 32868;

  CommandChain() = default;
  ~CommandChain() { freeAll(); }
  CommandChain(const CommandChain&) = delete;
  CommandChain& operator=(const CommandChain&) = delete;

  uint8_t nextGetsFiles = 0;  // the running command passes file names on
  uint8_t hasFiles = 0;       // the running command receives file names
  uint8_t hasText = 0;        // the running command receives text lines
  uint8_t binaryData = 0;     // the text passed on encodes binary data
  CoiTable* filesIn = nullptr;   // received file list, owned
  CoiTable* filesOut = nullptr;  // collected file list, owned
  StringPipe* textIn = nullptr;  // received text lines, owned
  StringPipe* spareText = nullptr; // a third pipe, owned
  KeyMap* seenNames = nullptr;   // names already handled by a chained command, owned
  uint8_t textToFiles = 0;    // "+ttf" asked for
  uint8_t filesToText = 0;    // "+ftt" asked for
  int64_t binaryBytesOut = 0; // bytes of binary data collected
  int64_t binaryBytesIn = 0;  // bytes of binary data received
  uint32_t checksumOut = 0;   // rolling checksum of the collected binary data
  uint32_t checksumIn = 0;    // rolling checksum of the received binary data
  int32_t hexFill = 0;        // characters in the hex record
  uint8_t joinOverflowReported = 0; // the join overflow error was shown

  // Makes the two file lists, the three pipes and the name map and clears the buffers. 0 or 9.
  [[nodiscard]] int init();
  // Clears every flag, list and count (the storage stays).
  void reset();
  // Frees the lists, pipes and map when they exist; safe to call twice.
  void freeAll();

  int fileCount() const;         // entries of filesIn, 0 when it does not exist
  bool hasInput() const { return hasFiles || hasText; }
  bool passesOutput() const { return nextGetsFiles || chainOutput.nextGetsText; }
  bool hasFile(const char* name) const;  // the collected file list holds the name
  [[nodiscard]] int addFile(const Coi& coi); // appends a copy to the collected list: 0 or 9

  // chainOutput.addLine: stores text lines: with flags the text is cut at LF (CR removed) into lines of at most
  // kLineMax characters, each with its share of the attributes (blank when none); a text ended by
  // LF with flags 2 or more adds an empty line. Without flags (or an empty text) one line.
  // 0; 9 without collected text pipe or when memory runs out.
  [[nodiscard]] int addLine(const char* text, const char* attributes, int flags);
  // Appends to the last collected line (to a new empty line when there is none or newLine is
  // set). 0; 1 when the result would pass kJoinMax (reported once); 9 without a text pipe
  // ("internal 200706102039").
  int joinLine(const char* text, const char* attributes, bool newLine);
  // Piece 1 begins a block, piece 2 adds data (split at LF; a pending line is flushed at
  // kLineMax characters), piece 3 ends it (flushes the pending rest). 0 or 9.
  int addTextBlock(int piece, const char* text, int length);
  // Appends each byte as two upper-case hex digits to the hex record, flushing the record as a
  // text line before it would pass kHexRecordMax; the checksum becomes (checksum rotated left by
  // one bit) XOR byte. 0, or 9 when a flush fails.
  [[nodiscard]] int addBinary(const void* data, int64_t length);
  // The hex record as a line of its own, when it holds anything. 0 or 9.
  int flushHexRecord();
  const char* hexRecord() const { return hexWork_; }

  // Makes the collected output the next command's input: the lists and pipes swap sides, file
  // names and text convert as asked or as needed, the binary counts move over. 0; 1 when nothing
  // is passed on (noted); 9 for a conflict (reported).
  [[nodiscard]] int moveOutToIn(const char* nextCommand, int nextType);
  // Decodes the received hex lines into bytes (at most size), checking size and checksum.
  // The byte count, or -1 after a reported error.
  int64_t decodeBinaryIn(unsigned char* target, int64_t size);
  // Prints the received text ("[indata]") and file names ("[infiles]").
  void dumpInput() const;

  // The printer into a named file: openChainRedirect and closeChainRedirect below.
  [[nodiscard]] int openRedirect(const char* name, bool toConsole);
  int closeRedirect();
  // The open file of the named-file printer, or none.
  FILE* redirectFile() const { return redirectFile_; }

private:
  int flushPending();

  char pending_[kWorkSize] = {};       // the line being gathered by addTextBlock
  int pendingLength_ = 0;
  char hexWork_[kHexWorkSize] = {};    // the hex record being filled
  FILE* redirectFile_ = nullptr;       // the open file of the named-file printer, or none
  char redirectName_[1024] = {};       // its name
};

// The tool engine's command chain.
extern CommandChain commandChain;

// The chain command table: type digit, optional second digit, command name.
extern const char* const chainCommands[];
extern const int chainCommandCount;  // 167

// The chaintoken answer for "+ftt"/"+filenamestotext" (type 1), "+ttf"/"+texttofilenames"
// (type 2), "+to" (type 6), "+then" and "+setvar" with a value (type 0); for a '+' token naming
// a table command its row number counted from 1, with the row's input type and binary flag;
// else 0 with type 0.
int chainTypeOf(const char* const* tokens, int count, int index, int* type, bool* binary);
// For a "+setvar" token: skips the following '-' tokens; a value holding '=' answers
// chaintoken::kThen with type 0, else 0 with type 2.
int checkSetvarChain(const char* const* tokens, int count, int index, int* type);
// The input type of the next command from index on that takes chain input, with its name (in a
// thread-local buffer), whether it is a control command and whether it takes binary data;
// chaintype::kNone when there is none; -1 after a reported missing token.
int nextChainConsumer(int index, const char* const* tokens, int count, const char** name,
                      bool* control, bool* binary);
// Answer of isChainStart: the token starts a chain.
constexpr int kChainStarts = 1;
// kChainStarts when the token at index starts a chain (never with "-nochain"), 0 when not; 9
// after "missing +command after %s" for a conversion token at the end. stopIndex receives the
// index.
// With trace the answer is traced under "-iotrace".
int isChainStart(const char* command, const char* const* tokens, int count, int index,
                 int* stopIndex, bool trace);

// commandChain.addLine.
int chainAddLine(const char* text, const char* attributes, int flags);
// Formats at most 4,096 characters and passes them on line by line: to the chain while it
// collects text, else to the redirect file when one is open, else to the console. 0.
int chainPrintf(const char* format, ...) KV_PRINTF(1, 2);
// Like chainPrintf with attribute lines of the fill character: flags bit 2 splits at LF;
// otherwise bit 0 adds a new line and without it the text joins the last line; bit 1 puts an
// empty line first. 0.
int chainPrintAttr(char fill, int flags, const char* format, ...) KV_PRINTF(3, 4);
// Turns "[red]", "[green]", "[blue]", "[yellow]", "[cyan]", "[magenta]", "[white]" and "[def]"
// into attribute letters ("[[" and "]]" give brackets) and prints in colour with a newline
// unless flags bit 0; to the chain only while it collects text and flags bits 1 and 2 are
// clear. 0.
int chainPrintTagged(int flags, const char* format, ...) KV_PRINTF(2, 3);

// The printer into a named file: creates its folders and opens it ("redirect file already
// open", "cannot create dir: %s\n", "cannot write: %s\n"); with toConsole the record header
// "\n:file:\n%s\n" goes to the console instead. 0 or 9.
[[nodiscard]] int openChainRedirect(const char* name, bool toConsole);
// Closes the redirect file ("written: %s\n" with verbose). 0.
int closeChainRedirect();
