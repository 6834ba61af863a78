// search/ZMTMatch.h - the expression matcher: a search pattern of literal texts, character
// classes with repeat counts and position tests, and a display pattern of literal text and the
// text that parts collected; compiled once, run at a position of a text, rendered into the
// output buffer of its context (its own, or one that several matchers share).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The escape at text (which starts with a backslash, or is a plain character): its length (1 for
// a plain character), -1 when invalid. value receives the byte. bracketsAllowed also takes "\("
// and "\)" (inside an enumeration).
int parseMatchEscape(const char* text, int* value, bool bracketsAllowed);

// Formats into a 4096-character buffer and logs "[blue] %s" (the explanatory lines; errors go
// through logErrorLine).
void logBlueLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies length bytes, turning NUL into blanks.
void copyNulAsBlank(char* target, const char* source, int length);

enum class ZMTPartKind : uint8_t {
  Literal,   // text, with alternatives
  VarClass,  // a class with a range of counts
  FixClass,  // a class with one count
  Start,     // start of the searched text
  LineStart, // "lstart"
  End,       // end of the last piece
  Eol,       // consumes a line end
  LineEnd,   // "lend": tests for a line end without consuming it
};

struct ZMTPart {
  ZMTPartKind kind = ZMTPartKind::Literal;  // what the part matches
  int minimum = 0;                          // repeat counts; a literal: its length
  int maximum = 0;
  uint8_t members[256] = {};                // class membership (classes only)
  std::vector<std::string> alternatives;    // literal texts, first one written first
  std::vector<std::vector<uint8_t>> exact;  // per alternative, per character: compares exactly
  uint8_t priority = 0;                     // 1..5 low bits, 0x40 built-in class, 0x80 keep
  std::vector<char> collectBuffer;          // maximum length + 4 bytes
  int collected = 0;                        // bytes collected in the current hit
  int rank() const { return priority & 0x0F; }
  bool keep() const { return (priority & 0x80) != 0; }
};

struct ZMTOutputItem {
  enum Kind : uint8_t { Text, Part, StrippedPart, Function } kind = Text; // what the item outputs
  std::string text;  // literal output text; a function item: its command text
  int part = 0;      // part number, from 1; a function item: its largest output
};

class ZMTMatch;

// An output function for display commands the language does not know. Asked while the display
// pattern compiles (match none): a known command gives a text (any, not used) and its largest
// output in length; an unknown one gives none. Asked while rendering (match the matcher of the
// hit): gives the output text and its length, or none or error set non-zero on failure.
using ZMTOutputFunction = const char* (*)(const char* command, const ZMTMatch* match, int* length,
                                          int* error);

// What the compiles and renders of a matcher use besides its patterns: the compile options, the
// defined names, the output function and the output buffer with its attribute twin. Every
// matcher has its own; matchers given one context share its buffer (a render overwrites the
// result of the one before). A context is used by one thread at a time.
class ZMTMatchContext {
public:
  static constexpr int kMaxOptions = 6;

  ZMTMatchContext() = default;
  ZMTMatchContext(const ZMTMatchContext&) = delete;
  ZMTMatchContext& operator=(const ZMTMatchContext&) = delete;

  // Makes the output buffers hold the largest output of the matchers compiled with this
  // context: 0; 9 out of memory.
  int provideBuffer();
  // Frees the output buffers and the defined names.
  void release();
  void clearOptions();
  // Inside the commands of later patterns the word name stands for text: 0; 9 for an empty
  // name.
  int addDefine(const char* name, const char* text);
  // Option 1..6 (5 the trace level); 0, 9 for another number.
  int setOption(int option, int value);
  // The output function later compiles offer unknown display commands to (none: no functions).
  void setCallback(ZMTOutputFunction function);
  // The attribute bytes of the last render, parallel to its text, NUL turned into blanks; filled
  // only for matchers compiled with attribute streams (option bit 0) and run with attributes,
  // else blanks. Valid like the render result.
  const char* renderedAttributes() const { return attributes_ ? attributes_.get() : ""; }
  // Bytes of the output and attribute buffers.
  size_t sharedMemory() const;

private:
  friend class ZMTMatch;
  // A compile raises the largest output; the buffers are made again when it outgrows them.
  void noteOutputSize(int size);

  int options_[kMaxOptions + 1] = {};  // options 1..6; 5 is the trace level
  std::vector<std::pair<std::string, std::string>> defines_; // name-to-text replacements
  ZMTOutputFunction outputFunction_ = nullptr;  // for display commands the language lacks
  int largestOutputSize_ = 0;           // the largest output of the matchers compiled here
  std::unique_ptr<char[]> output_;      // the display text of the last render
  std::unique_ptr<char[]> attributes_;  // its attribute bytes
  int bufferSize_ = 0;  // the largest output size the buffers were made for (they hold 100 more)
};

class ZMTMatch {
public:
  static constexpr int kUnlimited = 4096;   // the unlimited repeat count
  static constexpr int kMaxLiteral = 4096;  // characters per literal
  static constexpr int kMaxOptions = ZMTMatchContext::kMaxOptions;

  // A matcher with its own context.
  ZMTMatch() = default;
  // A matcher that compiles with and renders into the given context, which outlives it.
  explicit ZMTMatch(ZMTMatchContext& shared) : context_(&shared) {}
  ~ZMTMatch() = default;
  ZMTMatch(const ZMTMatch&) = delete;
  ZMTMatch& operator=(const ZMTMatch&) = delete;

  // Empty again: no parts, no output items, not compiled.
  void reset();
  // 0; 5 a bad part number in the display pattern; 9 a syntax error; 10 a part can never
  // collect anything. Errors are logged with their messages; the matcher is then empty.
  int compile(const char* from, const char* to, int options);
  bool isCompiled() const { return compiled_; }
  int outputSize() const { return outputSize_; }
  int partCount() const { return static_cast<int>(parts_.size()); }
  const ZMTPart& part(int number) const { return parts_[static_cast<size_t>(number - 1)]; }
  const char* pattern() const { return pattern_.c_str(); }
  // True when the byte can begin a hit.
  bool canBeginWith(unsigned char c) const { return firstByteTable_[c] != 0; }
  bool beginsWithStart() const { return !parts_.empty() && parts_[0].kind == ZMTPartKind::Start; }

  // Runs the parts from text on. length: in the bytes available, out the hit length.
  // lineEnd: in whether the previous hit ended a line, out the same for this hit. lastPiece: no
  // text follows behind length. 0 hit; 1 no hit; 2 the pattern begins with "start" and this is
  // not the start; 3 quick reject; 9 internal error.
  // Work is linear: every part takes at most its maximum (4096) bytes, and the test of the next
  // part at a position reads at most that part's length, so a run ends after a bounded number of
  // steps whatever the text.
  int exec(const char* text, int* length, bool start, bool* lineEnd, bool lastPiece,
           const char* attributes = nullptr);
  // The display text of the last hit in the context's output buffer (valid until the next
  // render into that buffer), or none with error set (9, 10 or 11).
  const char* render(int* outputLength, int* error);

  // Memory the matcher occupies: its structures, part buffers, classes and literals.
  size_t memoryUsed() const;
  // The sum of the parts' maximum lengths.
  int maximumLengthSum() const;
  // Warns "pattern %u: [part%u] is not used in output, may loose line endings." for every "eol"
  // part the display pattern does not reference; returns their number.
  int warnUnusedLineEnds(unsigned patternNumber) const;
  // A class as 256 characters, "+" for a member and "." for the others, terminated.
  static void classText(const uint8_t members[256], char text[257]);

  // The options, defined names, output function and output buffer this matcher uses.
  ZMTMatchContext& context() { return *context_; }
  const ZMTMatchContext& context() const { return *context_; }

  // Whether the last run of this matcher was a hit (false after a compile).
  bool passed() const { return passed_; }
  // For every character of the last compiled search pattern (at most 502), the part it belongs
  // to and that part's priority, as three lines: the pattern, one part digit per character
  // ("1".."9", then "a".."z", "+" beyond; "." for none), one priority digit per character.
  // Written into text (size characters, always terminated); returns the length written.
  int traceMap(char* text, int size) const;

private:
  int parseSearch(const char* text);
  int parseCommand(const char* text, int* at, bool firstCommand, bool* keepNext);
  int parseEnumeration(const char* text, int* at, uint8_t* list);
  int parseDisplay(const char* text);
  // One bracketed list of display commands, from behind its "[" to behind its "]".
  int parseDisplayCommands(const char* text, int* at);
  int parseDisplayCommand(const char* text, int* at);
  // "[parts" list: numbers and ranges separated by ",".
  int parsePartList(const char* text, int* at);
  // A command offered to the output function.
  int parseFunctionCommand(const char* text, int* at);
  void addReference(int number, ZMTOutputItem::Kind kind);
  // The search pattern with escapes checked, brackets paired and defined names replaced.
  int preparePattern(const char* from, std::string* prepared) const;
  // "lend" only last and not first, and at least one part.
  int checkPartOrder(const char* from) const;
  // Which bytes can begin a hit, by the first part.
  void buildFirstByteTable();
  // outputSize from the display items; 5 for a reference beyond the parts.
  int sumOutputSize();
  int checkPriorities() const;
  // 10 when a variable class can never collect anything, its neighbour taking every character.
  int checkBlockedParts(const char* from) const;
  int addPart(ZMTPart&& part, bool* keepNext);
  void flushLiteral(bool* keepNext);
  bool nextCanGo(size_t index, const char* p, const char* end, bool start, bool lineEnd,
                 bool lastPiece) const;
  bool literalAt(const ZMTPart& part, const char* p, const char* end, int* matched) const;
  int addToPart(ZMTPart& part, const char* bytes, int count, const char* attributes);
  void noteTrace(int from, int to, int part);

  ZMTMatchContext ownContext_;             // the context of a matcher given none
  ZMTMatchContext* context_ = &ownContext_; // the context compiles and renders use
  std::string pattern_;                    // copy of the search pattern
  std::vector<ZMTPart> parts_;             // compiled parts, numbered from 1
  std::vector<ZMTOutputItem> outputItems_; // compiled display pattern
  uint8_t firstByteTable_[256] = {};       // bytes that can begin a hit
  uint8_t fold_[256] = {};                 // case map used for literals at compile time
  int outputSize_ = 0;                     // largest output of a hit
  bool compiled_ = false;                  // the last compile succeeded
  bool allOutput_ = false;                 // the display pattern is exactly "[all]"
  bool attributeStreams_ = false;          // option bit 0
  bool passed_ = false;                    // the last run was a hit
  std::vector<std::vector<char>> partAttributes_; // per part: attribute bytes collected, with streams
  std::string tracePattern_;               // the prepared search pattern, for the trace map
  std::vector<int16_t> traceParts_;        // per character of it: part number, 0 none
  // Literal being gathered while parsing.
  std::vector<std::string> pendingAlternatives_;
  std::vector<std::vector<uint8_t>> pendingExact_;
};
