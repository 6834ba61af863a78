// fileset/CommandChain.cpp - chain token detection, the chain state and the chain printers.
#include "fileset/CommandChain.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/KeyMap.h"
#include "base/StringPipe.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

// Carries the output of one chained command to the next as either a file name list or text lines.
// Commands add to the out side through addFile, addLine, addBinary or the chain printers, and
// moveOutToIn then converts or copies that to the in side, where the next command reads it. The
// token functions decide from the command table where a chain starts and what input its next
// command takes. The printers choose between the chain and direct output by
// chainOutput.nextGetsText, which moveOutToIn clears, so it has to be set again for each step.
// init() must have succeeded before data can be collected.
CommandChain commandChain;

// Leading digits give the input type (see rowType), the rest is the command name. Order matters
// because findCommandRow takes the first row whose name begins the text: "status" also begins with
// "stat", so with those two rows swapped it would get type digit 1 instead of 8. chainTypeOf
// returns row number plus one, so inserting a row shifts the codes of the rows behind it.
const char* const chainCommands[] = {
    "2filt", "1ffilt", "1filefilt", "1list", "8sel", "1md5gento", "1snapto", "1scantab", "2detab",
    "1entab", "1lf-to-crlf", "1crlf-to-lf", "1addcr", "1remcr", "1find", "1grep", "1ftext", "1run",
    "1rerun", "1inst", "1deblank", "0noop", "0begin", "0endif", "6replytcp", "1rep", "1extract",
    "1xhex", "1hexfind", "2view", "1fv", "2vc", "1del", "1rmtree", "0sleep", "0label", "3tail",
    "3head", "2ttail", "2thead", "6toclipw", "2toclip", "2tolog", "2tonetlog", "0beep", "0loop",
    "2hextobin", "8echo", "6hexdump", "1fhexdump", "1hexfile", "1dup", "1copy", "1move", "2script",
    "1fscript", "1ftee", "2tee", "2toterm", "2tofile", "2append", "2appendto", "0zmt", "0then",
    "8status", "1stat", "8fromclip", "0pause", "0prompt", "2dec", "2hex", "2sort", "2count", "1ftp",
    "1zkx", "0mkdir", "0cd", "0getcwd", "0cwd", "8ver", "8winver", "1md5", "1crc", "2wget",
    "2strlen", "2linelen", "2webreq", "01web", "2tweb", "2mweb", "0cweb", "8call", "6tcall",
    "1fcall", "0if", "6tif", "2require", "2tdifflines", "1media", "1filetime", "1touch", "6xmlform",
    "6xf", "2storetext", "8gettext", "6xed", "6xex", "2csvtotab", "2csvtab", "2tabtocsv", "2tabcsv",
    "2calc", "6setvar", "6addtovar", "8getvar", "0dropvar", "2perline", "2tohtml", "2tovoid",
    "0end", "6tend", "1fend", "0stop", "0goto", "6tgoto", "8tell", "6encode", "6decode", "6udpsend",
    "0udp", "0cudp", "2spell", "6setbytes", "6chars", "0for", "0endfor", "0rand", "2addhead",
    "2addtail", "6atow", "6ansitoucs", "6iwtoa", "6iucstoansi", "6utow", "6utftoucs", "6iwtou",
    "6iucstoutf", "6atou", "6ansitoutf", "6utoa", "6utftoansi", "1zipto", "8unzip", "8fromnet",
    "8color", "8make-random-file", "8time", "8data", "8home", "8ruler", "8space", "8filesys",
    "6swap", "2getcol", "2tabcol", "1put", "1mput",
};
const int chainCommandCount = static_cast<int>(sizeof chainCommands / sizeof chainCommands[0]);

namespace {
constexpr int kFormatMax = 4096;

// The command name of a table row (behind its type digits).
const char* rowName(const char* row) {
  while (*row >= '0' && *row <= '9') ++row;
  return row;
}

// Input type and binary flag of a table row.
void rowType(const char* row, int* type, bool* binary) {
  // The bit of value 4 is the binary flag and is masked out of the type: digit 6 gives 6 & 11 = 2
  // with the flag set, digit 2 gives the same type without it.
  int digit = row[0] - '0';
  int t = digit & 11;
  // A second digit 1, as in "01web", makes the type depend on the chainWeb option instead of the
  // first digit.
  if (row[1] == '1') t = globalToolOptions.chainWeb ? chaintype::kText : chaintype::kNone;
  if (type) *type = t;
  if (binary) *binary = (digit & 4) != 0;
}

// The row whose command name the text begins with, or -1.
int findCommandRow(const char* text) {
  // A prefix is enough, so text that goes on after a command name still finds that row.
  for (int i = 0; i < chainCommandCount; ++i) {
    if (strBegins(text, rowName(chainCommands[i]))) return i;
  }
  return -1;
}

bool isConversionToken(const char* token) {
  return std::strcmp(token, "+ftt") == 0 || std::strcmp(token, "+filenamestotext") == 0 ||
         std::strcmp(token, "+ttf") == 0 || std::strcmp(token, "+texttofilenames") == 0 ||
         std::strcmp(token, "+to") == 0;
}

bool collectsText() { return chainOutput.nextGetsText != 0; }

// Text longer than the buffer is cut and still ends in a NUL, so the printers below handle at most
// kFormatMax characters per call.
void formatInto(char* target, int size, const char* format, va_list args) {
  std::vsnprintf(target, static_cast<size_t>(size), format, args);
}

void printPlain(const char* text) {
  if (FILE* redirect = commandChain.redirectFile()) {
    std::fputs(text, redirect);
  } else {
    // The text goes in as an argument, not as the format, so percent signs in it stay as they are.
    printMessage("%s", text);
  }
}
}  // namespace

// Frees earlier lists first, so a second call does not leak. The output text pipe belongs to this
// class although its pointer sits in the global chainOutput.
int CommandChain::init() {
  freeAll();
  filesIn = new (std::nothrow) CoiTable;
  filesOut = new (std::nothrow) CoiTable;
  textIn = new (std::nothrow) StringPipe;
  chainOutput.textOut = new (std::nothrow) StringPipe;
  spareText = new (std::nothrow) StringPipe;
  seenNames = new (std::nothrow) KeyMap;
  pending_[0] = '\0';
  pendingLength_ = 0;
  hexWork_[0] = '\0';
  hexFill = 0;
  // The nothrow allocations are tested together here. After a failure nothing stays half built:
  // the pointers are null again, which the add and count methods test for.
  if (!filesIn || !filesOut || !textIn || !chainOutput.textOut || !spareText || !seenNames) {
    freeAll();
    return printError("out of memory: command chain\n") + 9;
  }
  return 0;
}

// Empties both sides but keeps the lists allocated. Missing lists are skipped, so it may run
// before init(), and an open redirect file is left alone.
void CommandChain::reset() {
  nextGetsFiles = hasFiles = chainOutput.nextGetsText = hasText = binaryData = 0;
  textToFiles = filesToText = 0;
  binaryBytesOut = binaryBytesIn = 0;
  checksumOut = checksumIn = 0;
  hexFill = 0;
  hexWork_[0] = '\0';
  pendingLength_ = 0;
  joinOverflowReported = 0;
  if (filesIn) filesIn->reset();
  if (filesOut) filesOut->reset();
  if (textIn) textIn->resetPipe();
  if (chainOutput.textOut) chainOutput.textOut->resetPipe();
  if (spareText) spareText->resetPipe();
  if (seenNames) seenNames->reset();
}

// The pointers are cleared after the deletes, so a repeated call does nothing.
void CommandChain::freeAll() {
  delete filesIn;
  delete filesOut;
  delete textIn;
  delete chainOutput.textOut;
  delete spareText;
  delete seenNames;
  filesIn = filesOut = nullptr;
  textIn = chainOutput.textOut = spareText = nullptr;
  seenNames = nullptr;
}

// Counts the in side, what the current command received, while hasFile and addFile work on the out
// side.
int CommandChain::fileCount() const { return filesIn ? filesIn->numberOfEntries() : 0; }

bool CommandChain::hasFile(const char* name) const { return filesOut && filesOut->hasName(name); }

int CommandChain::addFile(const Coi& coi) { return filesOut ? filesOut->addEntry(coi) : 9; }

int CommandChain::addLine(const char* text, const char* attributes, int flags) {
  return chainOutput.addLine(text, attributes, flags);
}

// Appends to the last output line, or to a fresh empty one if there is none or newLine is set. The
// attributes hold one mark per character and must grow with the text: "ab" joined with "cd" marked
// "rr" gives "abcd" marked with two blanks and "rr".
int CommandChain::joinLine(const char* text, const char* attributes, bool newLine) {
  if (!chainOutput.textOut) return printError("internal 200706102039") + 9;
  int last = chainOutput.textOut->lineCount() - 1;
  if (last < 0 || newLine) {
    if (chainOutput.textOut->addEntry("", "") != 0) return 9;
    last = chainOutput.textOut->lineCount() - 1;
  }
  const char* lastAttributes = nullptr;
  const char* lastText = chainOutput.textOut->getEntry(last, 1, &lastAttributes);
  std::string joined = lastText ? lastText : "";
  std::string marks = lastAttributes ? lastAttributes : "";
  joined += text;
  // Text without attributes gets blanks of the same length, so that later marks stay above their
  // characters.
  marks += attributes ? attributes : std::string(std::strlen(text), ' ');
  // The stored line stays unchanged when the joined one would be too long. The error is printed
  // once until reset() clears the flag, while the result 1 comes back on each such call.
  if (joined.size() > static_cast<size_t>(kJoinMax)) {
    if (!joinOverflowReported) {
      joinOverflowReported = 1;
      printError("line buffer overflow: cannot join \"%s\" and following\n", text);
      printNote("buffered lines may have %d characters max.\n", 4086);
    }
    return 1;
  }
  return chainOutput.textOut->setEntry(last, joined.c_str(), marks.c_str());
}

int CommandChain::flushPending() {
  // Nothing pending adds no line, so text that ends in a line feed gets no empty line at its end.
  if (pendingLength_ == 0) return 0;
  pending_[pendingLength_] = '\0';
  pendingLength_ = 0;
  return addLine(pending_, nullptr, 0);
}

// Piece 1 starts a text and drops what was pending, piece 3 ends it and flushes the rest; both
// ignore the text passed. Other pieces are data and may be cut anywhere: "ab" followed by "c\nd"
// adds the line "abc" and keeps "d" until more data or piece 3 comes.
int CommandChain::addTextBlock(int piece, const char* text, int length) {
  if (piece == 1) {
    pendingLength_ = 0;
    return 0;
  }
  if (piece == 3) return flushPending();
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    // A line feed adds its line even when nothing is pending, so empty lines inside the text are
    // kept.
    if (c == '\n') {
      pending_[pendingLength_] = '\0';
      pendingLength_ = 0;
      if (addLine(pending_, nullptr, 0) != 0) return 9;
      continue;
    }
    if (c == '\r') continue;
    // An overlong line is split: the full buffer becomes a line of its own and the rest goes on in
    // the next.
    if (pendingLength_ >= kLineMax && flushPending() != 0) return 9;
    pending_[pendingLength_++] = c;
  }
  return 0;
}

int CommandChain::flushHexRecord() {
  if (hexFill == 0) return 0;
  hexWork_[hexFill] = '\0';
  hexFill = 0;
  return chainOutput.textOut ? chainOutput.textOut->addEntry(hexWork_, "") : 0;
}

// Stores bytes as text lines of hex digits, so that binary data can travel through the text pipe.
// The last record stays in hexWork_ until it fills up or moveOutToIn flushes it.
int CommandChain::addBinary(const void* data, int64_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int64_t i = 0; i < length; ++i) {
    // Room is checked for both digits at once, so a byte is not split between records and each
    // record has an even length, which decodeBinaryIn demands.
    if (hexFill + 2 > kHexRecordMax && flushHexRecord() != 0) return 9;
    unsigned char byte = bytes[i];
    hexWork_[hexFill++] = kDigits[byte >> 4];
    hexWork_[hexFill++] = kDigits[byte & 15];
    hexWork_[hexFill] = '\0';
    // Rotates left by one bit, then mixes in the byte, so order counts: from 0, bytes 1 and 2 give
    // 0, while 2 and 1 give 5. decodeBinaryIn must use the same formula.
    checksumOut = ((checksumOut << 1) | (checksumOut >> 31)) ^ byte;
    ++binaryBytesOut;
  }
  return 0;
}

// Run between two commands: replaces the in side with what the previous command put out and
// empties the out side. Answers 0 when the next command can go on and 1 when it needs input but
// got none.
int CommandChain::moveOutToIn(const char* nextCommand, int nextType) {
  // Must come before the line count below, or a last partly filled hex record would be missed.
  if (flushHexRecord() != 0) return 9;
  int files = filesOut ? filesOut->numberOfEntries() : 0;
  int lines = chainOutput.textOut ? chainOutput.textOut->lineCount() : 0;
  if (files > 0 && lines > 0) {
    return printError("command chaining: cannot use text data AND filename list in parallel.\n") + 9;
  }
  if (textToFiles && filesToText) {
    return printError("command chaining stopped: cannot execute text2files AND files2text\n") + 9;
  }
  if (!filesIn || !filesOut || !textIn || !chainOutput.textOut) return printError("internal #6110\n") + 9;
  bool trace = currentToolOptions.chainTrace != 0;
  bool wantsFiles = (nextType & chaintype::kFiles) != 0;
  bool wantsText = (nextType & chaintype::kText) != 0;
  filesIn->reset();
  textIn->resetPipe();
  // An explicit conversion wins; otherwise names become text when the next command takes text but
  // not files. With three names and a text-only command, textIn gets three lines; a command that
  // takes both gets the names unchanged.
  bool toText = filesToText || (files > 0 && !wantsFiles && wantsText);
  bool toFiles = textToFiles || (lines > 0 && !wantsText && wantsFiles);
  if (toText) {
    if (trace) {
      printMessage(filesToText ? "[chain converts filename list to text data, %d records]\n"
                               : "[chain autoselects ftt from %d filenames.]\n", files);
    }
    for (int i = 0; i < files; ++i) {
      if (Coi* coi = filesOut->getEntry(i, 2)) (void)textIn->addEntry(coi->name(), "");
    }
    filesOut->reset();
  } else if (toFiles) {
    if (trace) {
      if (textToFiles) {
        printMessage("[chain converts text data to filename list]\n");
      } else {
        printMessage("[chain autoselects ttf from %d text lines.]\n", lines);
      }
    }
    for (int i = 0; i < lines; ++i) {
      const char* line = chainOutput.textOut->getEntry(i, 3);
      // Empty lines cannot name a file and are skipped here, while the plain copy further down
      // keeps them.
      if (line && line[0]) (void)filesIn->addEntry(Coi(line));
    }
    chainOutput.textOut->resetPipe();
  } else {
    for (int i = 0; i < files; ++i) {
      if (Coi* coi = filesOut->getEntry(i, 4)) (void)filesIn->addEntry(*coi);
    }
    for (int i = 0; i < lines; ++i) {
      const char* attributes = nullptr;
      const char* line = chainOutput.textOut->getEntry(i, 5, &attributes);
      (void)textIn->addEntry(line ? line : "", attributes ? attributes : "");
    }
  }
  filesOut->reset();
  chainOutput.textOut->resetPipe();
  // Size and checksum travel with the data, so decodeBinaryIn can compare them, and the out side
  // starts again at zero for the next command.
  binaryBytesIn = binaryBytesOut;
  checksumIn = checksumOut;
  binaryBytesOut = 0;
  checksumOut = 0;
  // The flags follow what really arrived, for example no files when the text lines to convert were
  // empty. The requests below hold for one step and are cleared with it.
  hasFiles = filesIn->numberOfEntries() > 0;
  hasText = textIn->lineCount() > 0;
  nextGetsFiles = chainOutput.nextGetsText = 0;
  textToFiles = filesToText = 0;
  // Empty input stops the chain, unless the next command is of a type that expects none.
  if (!hasFiles && !hasText && nextType != chaintype::kNone && nextType != chaintype::kControl) {
    printNote("[nopre] no files, stopping at %s. 'zmt help chain' for options.\n",
              nextCommand ? nextCommand : "");
    return 1;
  }
  return 0;
}

// Turns the hex lines of the in side back into bytes and returns their count. Size and checksum
// are compared after the last line, so target may already be partly or fully written when a check
// fails.
int64_t CommandChain::decodeBinaryIn(unsigned char* target, int64_t size) {
  int64_t count = 0;
  uint32_t checksum = 0;
  int lines = textIn ? textIn->lineCount() : 0;
  for (int i = 0; i < lines; ++i) {
    const char* line = textIn->getEntry(i, 6);
    if (!line) continue;
    size_t length = std::strlen(line);
    if (length % 2 != 0) return printError("invalid chain binary data format: %s", line) - 1;
    for (size_t k = 0; k < length; k += 2) {
      int high = hexDigitValue(line[k]), low = hexDigitValue(line[k + 1]);
      if (high < 0 || low < 0) return printError("invalid chain binary data format: %s", line) - 1;
      // Tested before the write, so data of exactly size bytes still fits.
      if (count >= size) return printError("output overflow while collecting chain binary data") - 1;
      // "4F" gives 4 * 16 + 15 = 79.
      unsigned char byte = static_cast<unsigned char>(high * 16 + low);
      target[count++] = byte;
      checksum = ((checksum << 1) | (checksum >> 31)) ^ byte;
    }
  }
  if (count != binaryBytesIn) {
    return printError("data size mismatch while collecting chain binary data (%d/%d)",
                      static_cast<int>(count), static_cast<int>(binaryBytesIn)) - 1;
  }
  if (checksum != checksumIn) {
    return printError("checksum mismatch while collecting chain binary data (%X/%X)", checksum,
                      checksumIn) - 1;
  }
  return count;
}

// Prints directly instead of through the chain printers, so the dump does not end up in the
// chain's own output.
void CommandChain::dumpInput() const {
  printMessage("[indata]\n");
  for (int i = 0; textIn && i < textIn->lineCount(); ++i) {
    const char* line = textIn->getEntry(i, 7);
    printMessage("%s\n", line ? line : "");
  }
  printMessage("[infiles]\n");
  for (int i = 0; filesIn && i < filesIn->numberOfEntries(); ++i) {
    if (Coi* coi = filesIn->getEntry(i, 8)) printMessage("%s\n", coi->name());
  }
}

// Returns 0 for a token that is no chain command, a chaintoken code for the special ones, else the
// table row plus one, so that row 0 differs from "not found". type starts as kControl and keeps it
// where no case sets another.
int chainTypeOf(const char* const* tokens, int count, int index, int* type, bool* binary) {
  if (type) *type = chaintype::kControl;
  if (binary) *binary = false;
  if (index < 0 || index >= count || !tokens[index]) return 0;
  const char* token = tokens[index];
  if (std::strcmp(token, "+ftt") == 0 || std::strcmp(token, "+filenamestotext") == 0) {
    if (type) *type = chaintype::kFiles;
    return chaintoken::kFilenamesToText;
  }
  if (std::strcmp(token, "+ttf") == 0 || std::strcmp(token, "+texttofilenames") == 0) {
    if (type) *type = chaintype::kText;
    return chaintoken::kTextToFilenames;
  }
  if (std::strcmp(token, "+to") == 0) {
    if (type) *type = 6;
    return chaintoken::kTo;
  }
  // Tested before the table, which also has a "then" row and would give a row number instead of
  // this code.
  if (std::strcmp(token, "+then") == 0) return chaintoken::kThen;
  if (std::strcmp(token, "+setvar") == 0) {
    int setvarType = 0;
    // A "+setvar" that brings its own value acts like "+then"; otherwise it falls through to its
    // table row, which takes chain data.
    if (checkSetvarChain(tokens, count, index, &setvarType) == chaintoken::kThen) return chaintoken::kThen;
  }
  if (token[0] != '+') return 0;
  int row = findCommandRow(token + 1);
  if (row < 0) return 0;
  rowType(chainCommands[row], type, binary);
  return row + 1;
}

// Looks at the first word after the options, those beginning with '-'. "+setvar name=5" carries
// its value and answers kThen; "+setvar name", or no word at all, needs chain data and answers 0.
// A token other than "+setvar" answers 0 too, so the result alone does not tell these apart.
int checkSetvarChain(const char* const* tokens, int count, int index, int* type) {
  if (type) *type = chaintype::kText;
  if (index < 0 || index >= count || !tokens[index] || std::strcmp(tokens[index], "+setvar") != 0) {
    return 0;
  }
  int i = index + 1;
  while (i < count && tokens[i] && tokens[i][0] == '-') ++i;
  const char* value = i < count && tokens[i] ? tokens[i] : "";
  if (std::strchr(value, '=')) {
    if (type) *type = chaintype::kControl;
    if (currentToolOptions.verbose) printMessage("[%s %s expects no chain data.]\n", tokens[index], value);
    return chaintoken::kThen;
  }
  if (currentToolOptions.verbose) printMessage("[%s %s requires chain data.]\n", tokens[index], value);
  return 0;
}

// Looks forward from index for the command that will receive the chain data and returns its input
// type, kNone if there is none, or -1 on a null token.
int nextChainConsumer(int index, const char* const* tokens, int count, const char** name,
                      bool* control, bool* binary) {
  // The name handed out points into this buffer and is overwritten by the next call on the same
  // thread.
  thread_local char found[64];
  found[0] = '\0';
  if (name) *name = found;
  if (control) *control = false;
  if (binary) *binary = false;
  for (int i = index; i < count; ++i) {
    if (!tokens[i]) {
      printError("missing or wrong script parameter (%d/%d)", i, count);
      for (int k = 0; k < count; ++k) printMessage("  #%d %s\n", k, tokens[k] ? tokens[k] : "<null>");
      return -1;
    }
    if (std::strcmp(tokens[i], "+label") == 0) {
      // Steps over the label's name as well, so that it is not taken for a command.
      ++i;
      continue;
    }
    int type = 0;
    bool isBinary = false;
    int row = chainTypeOf(tokens, count, i, &type, &isBinary);
    bool then = std::strcmp(tokens[i], "+then") == 0;
    if (row != 0 && (then || (type & chaintype::kBoth) != 0)) {
      copyString(found, tokens[i] + 1, sizeof found);
      if (control) *control = then;
      if (binary) *binary = isBinary;
      return type;
    }
    if (row != 0) continue;  // a command without chain input
    // A word that is no chain command ends the search, unless keepData lets the data pass over it.
    if (!currentToolOptions.keepData) break;
  }
  return chaintype::kNone;
}

// Tells whether the token at index ends the command's own arguments and starts a chain. stopIndex
// is set to index whatever the answer is.
int isChainStart(const char* command, const char* const* tokens, int count, int index,
                 int* stopIndex, bool trace) {
  if (stopIndex) *stopIndex = index;
  if (currentToolOptions.noChain) return 0;
  if (index < 0 || index >= count || !tokens[index]) return 0;
  const char* token = tokens[index];
  int answer = 0;
  if (std::strcmp(token, "+then") == 0) {
    answer = kChainStarts;
  } else if (std::strcmp(token, "+setvar") == 0 && checkSetvarChain(tokens, count, index, nullptr) == chaintoken::kThen) {
    answer = kChainStarts;
  } else if (isConversionToken(token)) {
    if (index + 1 >= count || !tokens[index + 1]) {
      return printError("missing +command after %s\n", token) + 9;
    }
    const char* next = tokens[index + 1];
    // This decides just for find and grep; for other commands the general '+' rule below accepts
    // the token anyway.
    if (next[0] == '+' || findCommandRow(next) >= 0) answer = kChainStarts;
  }
  bool searchWords = command && (std::strcmp(command, "find") == 0 || std::strcmp(command, "grep") == 0);
  // find and grep may have search words that begin with '+', so there "+filt" starts no chain
  // while "+then" does. Tokens beginning with "++" or "+ls" are arguments as well.
  if (!answer && token[0] == '+' && !strBegins(token, "++") && !strBegins(token, "+ls") && !searchWords) {
    answer = kChainStarts;
  }
  if (trace && currentToolOptions.ioTrace) {
    printMessage(answer ? "=> send to %s\n" : "##               %s\n", token);
  }
  return answer;
}

int chainAddLine(const char* text, const char* attributes, int flags) {
  return commandChain.addLine(text, attributes, flags);
}

// While the next command wants text, the output goes into the chain even if a redirect file is
// open; otherwise printPlain picks the file or the console.
int chainPrintf(const char* format, ...) {
  char text[kFormatMax + 1];
  va_list args;
  va_start(args, format);
  formatInto(text, sizeof text, format, args);
  va_end(args);
  if (!collectsText()) {
    printPlain(text);
    return 0;
  }
  (void)commandChain.addLine(text, nullptr, 1);
  return 0;
}

// Prints text with one fill mark per character. Flag 2 starts a new line first, flag 1 ends the
// line after the text, and flag 4 adds collected text as one line, ignoring the other two.
int chainPrintAttr(char fill, int flags, const char* format, ...) {
  char text[kFormatMax + 1];
  va_list args;
  va_start(args, format);
  formatInto(text, sizeof text, format, args);
  va_end(args);
  std::string attributes(std::strlen(text), fill);
  if (!collectsText()) {
    if (flags & 2) printColorText("", "", true);
    printColorText(text, attributes.c_str(), (flags & 1) != 0);
    return 0;
  }
  if (flags & 4) {
    (void)commandChain.addLine(text, attributes.c_str(), 1);
    return 0;
  }
  // The empty line gives joinLine a fresh line to append to: with flag 2 alone, the text lands on
  // it and not on the line before.
  if (flags & 2) (void)commandChain.addLine("", "", 0);
  if (flags & 1) {
    (void)commandChain.addLine(text, attributes.c_str(), 0);
  } else {
    (void)commandChain.joinLine(text, attributes.c_str(), false);
  }
  return 0;
}

// Splits the text into characters and a parallel row of marks: "[red]ab[def]c" becomes "abc" with
// the marks "rr" and a blank. A colour holds until the next tag, and an unknown tag is printed as
// it stands.
int chainPrintTagged(int flags, const char* format, ...) {
  static const struct {
    const char* tag;
    char letter;
  } kTags[] = {{"[red]", 'r'},  {"[green]", 'g'},   {"[blue]", 'b'},  {"[yellow]", 'y'},
               {"[cyan]", 'c'}, {"[magenta]", 'm'}, {"[white]", 'v'}, {"[def]", ' '}};
  char input[kFormatMax + 1];
  va_list args;
  va_start(args, format);
  formatInto(input, sizeof input, format, args);
  va_end(args);
  std::string text, attributes;
  char current = ' ';
  for (const char* p = input; *p;) {
    // A doubled bracket stands for one literal bracket. Skipping both characters keeps "[[red]"
    // from being read as a tag, so it prints as "[red]".
    if (strBegins(p, "[[") || strBegins(p, "]]")) {
      text += *p;
      attributes += current;
      p += 2;
      continue;
    }
    bool tagged = false;
    for (const auto& tag : kTags) {
      if (strBegins(p, tag.tag)) {
        current = tag.letter;
        p += std::strlen(tag.tag);
        tagged = true;
        break;
      }
    }
    if (tagged) continue;
    text += *p++;
    attributes += current;
  }
  // Flags 2 and 4 print directly even while text is collected. Flag 1 means no line end here, the
  // opposite of flag 1 in chainPrintAttr.
  if ((flags & 6) || !collectsText()) {
    printColorText(text.c_str(), attributes.c_str(), !(flags & 1));
  } else if (flags & 1) {
    (void)commandChain.joinLine(text.c_str(), attributes.c_str(), false);
  } else {
    (void)commandChain.addLine(text.c_str(), attributes.c_str(), 0);
  }
  return 0;
}

// Sends the plain chain output to a file until closeRedirect. With toConsole it prints a heading
// with the name and opens nothing, so the output stays on the console.
int CommandChain::openRedirect(const char* name, bool toConsole) {
  if (toConsole) {
    printMessage("\n:file:\n%s\n", name);
    return 0;
  }
  // One redirect at a time: opening another would lose the handle of the first.
  if (redirectFile_) return printError("redirect file already open") + 9;
  if (createOutDirTree(name, nullptr, false) != 0) return 9;
  // Binary mode keeps line ends as they are given; an existing file is emptied.
  redirectFile_ = std::fopen(name, "wb");
  if (!redirectFile_) return printError("cannot write: %s\n", name) + 9;
  copyString(redirectName_, name, sizeof redirectName_);
  return 0;
}

// Without an open file this does nothing, so it may be called twice. Clearing the pointer sends
// later output back to the console.
int CommandChain::closeRedirect() {
  if (!redirectFile_) return 0;
  std::fclose(redirectFile_);
  redirectFile_ = nullptr;
  if (currentToolOptions.verbose) printMessage("written: %s\n", redirectName_);
  return 0;
}

int openChainRedirect(const char* name, bool toConsole) {
  return commandChain.openRedirect(name, toConsole);
}

int closeChainRedirect() { return commandChain.closeRedirect(); }
