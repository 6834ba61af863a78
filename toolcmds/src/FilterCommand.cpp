// toolcmds/src/FilterCommand.cpp - the filter command and its plain relative, the print command.
#include "toolcmds/FilterCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <windows.h>

#include "base/ConsoleStatus.h"
#include "base/ChainOutput.h"
#include "base/CodePageMap.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/KeyMap.h"
#include "base/Progress.h"
#include "base/Status.h"
#include "base/StringPipe.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/WildcardMatch.h"
#include "base/ZMTMD5.h"
#include "fileset/CommandChain.h"
#include "fileset/FolderParams.h"
#include "fileset/GeneralOptions.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ContextRing.h"
#include "toolcmds/LineProcessing.h"
#include "toolcmds/SafeRewrite.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

namespace {
bool starts(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Selection options with the pattern in the same argument: the prefix length, else 0.
int inlineSelection(const char* a) {
  static const char* const kPrefixes[] = {"-ls+", "-le+", "+ls+", "-ls!", "-ls:", "-le!",
                                          "-le:", "-+",   "++",   "-!",   "-:"};
  for (const char* p : kPrefixes) {
    if (starts(a, p)) return static_cast<int>(std::strlen(p));
  }
  return 0;
}

// Named selection options: the number of parameters, else -1.
int namedSelection(const char* a) {
  if (same(a, "-no-empty-lines") || same(a, "-no-blank-lines") || same(a, "-unique") ||
      same(a, "-keep-empty") || same(a, "-keep-blank")) {
    return 0;
  }
  if (same(a, "-keep") || same(a, "-pat") || same(a, "-notpat") || same(a, "-addmark")) return 1;
  if (same(a, "-inc") || same(a, "-inc-") || same(a, "-cut") || same(a, "-cut-") || same(a, "-ex")) {
    return 3;
  }
  return -1;
}

// Processing options: the number of parameters, else -1.
int processingOption(const char* a) {
  static const char* const kPlain[] = {"-ansitodos", "-todos", "-dostoansi", "-toupper",
                                       "-tolower",   "-toiso", "-iso",       "-toutf",
                                       "-toutfsafe", "-utf",   "-ltrim",     "-rtrim",
                                       "-trim"};
  for (const char* p : kPlain) {
    if (same(a, p)) return 0;
  }
  if (starts(a, "-toiso=")) return 0;
  if (isOption(a, "-within") || isOption(a, "-lswithin") || isOption(a, "-lewithin")) return 3;
  if (isOption(a, "-high") || isOption(a, "-lshigh") || isOption(a, "-lehigh")) return 2;
  static const char* const kOne[] = {"-rep",  "-lsrep",   "-lerep", "-sep",   "-blocksep",
                                     "-form", "-tabform", "-noop",  "-where", "-lswhere",
                                     "-lewhere"};
  for (const char* p : kOne) {
    if (isOption(a, p)) return 1;
  }
  return -1;
}

// "N[:colour[:marker]]" of the context options. 0 or 9.
int parseContextSpec(const char* text, int* lines, char* letter, std::string* marker) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (end == text || n < 0) return printError("invalid context value: %s\n", text) + 9;
  *lines = static_cast<int>(n);
  *letter = ' ';
  marker->clear();
  if (*end == ':' || *end == ',') {
    const char* name = end + 1;
    const char* stop = name;
    while ((*stop >= 'a' && *stop <= 'z') || (*stop >= 'A' && *stop <= 'Z')) ++stop;
    if (stop - name > 40) return printError("colour name too long: %s\n", name) + 9;
    if (stop > name) {
      std::string colour(name, stop - name);
      *letter = colorLetterOfName(colour.c_str(), ' ');
    }
    if (*stop == ':' || *stop == ',') *marker = stop + 1;
  }
  return 0;
}

int numberValue(const char* text, int64_t* value) {
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text || *end || v < 0) return printError("invalid number: %s\n", text) + 9;
  *value = v;
  return 0;
}

// The pattern of an inline selection option marked in the line; the hit range on success.
bool findPattern(const char* pattern, int flags, int position, int* start, int* end) {
  int offset = 0, length = 0;
  if (!matchstr(toolOutput.line + position, pattern, flags, &offset, &length)) return false;
  *start = position + offset;
  *end = position + offset + (length > 0 ? length : 1);
  return true;
}

int markAll(const char* pattern, int flags) {
  int found = 0, position = 0, start = 0, end = 0;
  int n = static_cast<int>(std::strlen(toolOutput.line));
  while (position < n && findPattern(pattern, flags, position, &start, &end)) {
    ++found;
    for (int i = start; i < end && i < n; ++i) toolOutput.attr[i] = 'i';
    position = end;
    if (flags & (matchflag::kAtStart | matchflag::kAtEnd)) break;
  }
  return found;
}

bool matches(const char* pattern, int flags) {
  int offset = 0, length = 0;
  return *pattern && matchstr(toolOutput.line, pattern, flags, &offset, &length);
}

bool isBlankLine(const char* text) {
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\t') return false;
  }
  return true;
}

int blockEndWithoutStart(const char* option, const char* pattern, const char* fileName,
                         int32_t lineNumber, bool inc) {
  if (inc) {
    printError("filter -inc: found end of block without start: %s\n", pattern);
  } else {
    printError("filter %s found end of block without start: %s\n", option, pattern);
  }
  printNote("file %s line %d\n", fileName ? fileName : "", static_cast<int>(lineNumber));
  printNote("add option -nocheck to ignore unexpected block endings.\n");
  return 9;
}

// Prints the line in pieces as the hit output does: prefix numbers, then the text.
void printPiece(const std::string& prefix, const std::string& prefixAttr, const char* text,
                const char* attr, int length, bool newLine) {
  std::string line = prefix, attributes = prefixAttr;
  line.append(text, length);
  attributes.append(attr, length);
  printAttributed(line.c_str(), attributes.c_str(), static_cast<int>(line.size()), newLine);
}

void addDigest(ZMTMD5& digest, const char* text) {
  // Each line with its end: "ab|c" and "a|bc" must not digest alike.
  size_t n = std::strlen(text);
  if (n > 0) digest.update(text, static_cast<int64_t>(n));
  digest.putByte(0x0A);
}

bool isReadOnlyFile(const char* name) {
  DWORD attributes = ::GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Closes the file on every exit path of execFilter.
struct CoiCloser {
  Coi* file;
  ~CoiCloser() {
    if (file && file->isOpen()) file->close();
  }
};
}  // namespace

void FilterRun::reset() {
  settings = FilterSettings();
  tests = FilterTestTables();
  seenLines.reset();
  forms = LineForms();
}

namespace {
// Answer of an option step when the argument is none of its kind.
constexpr int kNotThisKind = -1;

// A selection option at args[i] with its named parameters (0 for the inline forms). 0 or 9.
int takeSelectionOption(char** args, int count, int i, int named, bool processingSeen,
                        FilterSettings& s) {
  const char* a = args[i];
  if (processingSeen) {
    printError("selection options (%s) are not allowed after processing options.\n", a);
    printNote("say +filter %s instead.\n", a);
    return 9;
  }
  if (i + named >= count) return printError("missing parameter(s) after %s\n", a) + 9;
  if (same(a, "-addmark")) s.markText = args[i + 1];
  if (named == 3) {
    if (!same(args[i + 2], "to")) {
      if (starts(a, "-inc")) return printError("filter -inc: missing \"to\" keyword\n") + 9;
      return printError("filter %s: missing \"to\" keyword\n", a) + 9;
    }
    if (same(args[i + 1], "*") || same(args[i + 3], "*")) {
      if (s.starBlockUsed) {
        printError("filter %s: only one -inc or -cut with * allowed\n", a);
        printNote("... you may try \"+filter %s\" instead of \"%s\".\n", a, a);
        return 9;
      }
      s.starBlockUsed = true;
    }
  }
  return 0;
}

// A processing option at args[i] with its parameters. 0 or 9.
int takeProcessingOption(char** args, int count, int i, int parameters) {
  const char* a = args[i];
  if (i + parameters >= count) return printError("missing parameter after %s\n", a) + 9;
  if ((isOption(a, "-sep") || isOption(a, "-blocksep")) && starts(args[i + 1], "-form")) {
    return printError("%s must be followed by separator characters, e.g. %s \";\"\n", a, a) + 9;
  }
  return 0;
}

// The context options: "-precontext=", "-precon=", "-context=" (both sides), "-postcontext=",
// "-postcon=". 0, 9, or kNotThisKind.
int takeContextOption(const char* a, FilterSettings& s) {
  if (starts(a, "-precontext=") || starts(a, "-precon=") || starts(a, "-context=")) {
    int lines = 0;
    char letter = ' ';
    std::string marker;
    if (parseContextSpec(std::strchr(a, '=') + 1, &lines, &letter, &marker) != 0) return 9;
    if (lines > 100) return printError("-(pre)context supports only up to %d lines\n", 100) + 9;
    s.beforeLines = lines;
    s.beforeLetter = letter;
    s.beforeMarker = marker;
    if (starts(a, "-context=")) {
      s.afterLines = lines;
      s.afterLetter = letter;
    }
    return 0;
  }
  if (starts(a, "-postcontext=") || starts(a, "-postcon=")) {
    return parseContextSpec(std::strchr(a, '=') + 1, &s.afterLines, &s.afterLetter,
                            &s.afterMarker) != 0 ? 9 : 0;
  }
  return kNotThisKind;
}

// The line window: "-head=", "-tail=", "-line=", "-skipfirst=". 0, 9, or kNotThisKind.
int takeWindowOption(const char* a, FilterSettings& s) {
  if (starts(a, "-head=")) return numberValue(a + 6, &s.headLines) != 0 ? 9 : 0;
  if (starts(a, "-tail=")) return numberValue(a + 6, &s.tailLines) != 0 ? 9 : 0;
  int64_t n = 0;
  if (starts(a, "-line=")) {
    if (numberValue(a + 6, &n) != 0) return 9;
    s.windowFirst = n;
    s.windowEnd = n + 1;
    return 0;
  }
  if (starts(a, "-skipfirst=")) {
    if (numberValue(a + 11, &n) != 0) return 9;
    s.windowFirst = n + 1;
    s.windowEnd = 0;
    s.skipFirstWindow = true;
    return 0;
  }
  return kNotThisKind;
}

// The flag, context, window and output options. 0, 9, or kNotThisKind.
int takeFlagOption(const char* a, FilterSettings& s, ToolOptions& o) {
  if (same(a, "-lnum")) {
    s.lineNumbers = true;
  } else if (same(a, "-count") || same(a, "-cnt")) {
    s.hitCounts = true;
  } else if (same(a, "-c")) {
    o.caseSensitive = 1;
  } else if (same(a, "-join")) {
    s.lineEnd = false;
  } else if (starts(a, "-bin")) {
    s.skipBinary = false;
  } else if (starts(a, "-nofile")) {
    s.fileHeaders = false;
  } else if (same(a, "-hitfiles")) {
    s.hitFiles = true;
  } else if (same(a, "-global-unique")) {
    s.globalUnique = true;
  } else if (starts(a, "-timeout=")) {
    o.webTimeout = std::atoi(a + 9);
  } else if (int context = takeContextOption(a, s); context != kNotThisKind) {
    return context;
  } else if (int window = takeWindowOption(a, s); window != kNotThisKind) {
    return window;
  } else if (starts(a, "-write") || same(a, "-rewrite")) {
    s.writeBack = true;
    if (same(a, "-writeall")) s.writeAll = true;
  } else if (same(a, "-utfout")) {
    o.toUtf = 1;
  } else {
    return kNotThisKind;
  }
  return 0;
}

// A plain argument: the input name, unless the chain is the input or a name was given. 0 or 9.
int takeInputName(const char* a, const char** inputName) {
  if (commandChain.hasInput()) {
    // The chain is the input: a name here is a misplaced option or a dropped "+then".
    printUnexpectedParam("filter", a);
    if (std::strchr(a, '$')) {
      printNote("you may forgot -form or -tabform\n");
    } else {
      printNote("specify options after input filename.\n");
      printNote("use +then filter to drop text from previous commands.\n");
    }
    return 9;
  }
  if (*inputName) {
    if (a[0] == '<' || a[0] == '>') {
      printError("if you try to redirect output, there might be a quote count problem.\n");
      printNote("try using -spat ... and \\q instead of \\\"\n");
    } else {
      printError("filter does not support short dir+file selection syntax.\n");
      printNote("specify a single input file, or -dir ... -file ... format.\n");
    }
    return 9;
  }
  *inputName = a;
  return 0;
}

// The end of the scan: notes on write back together with selections or numbers, and the
// refusal of a wrap width with write back. 0 or 9.
int checkWriteBackOptions(char** args, const FilterSettings& s, const ToolOptions& o) {
  bool selection = false;
  for (int k = s.first; k < s.first + s.count; ++k) {
    if (inlineSelection(args[k]) || namedSelection(args[k]) >= 0) selection = true;
  }
  if (s.writeBack && !o.force && !o.noInfo && !o.yes) {
    if (selection) {
      printNote("line selection option(s) AND -write may cause massive changes.\n");
    } else if (s.lineNumbers || s.hitCounts) {
      printNote("-lnum or -count AND -write will change all selected files.\n");
    }
  }
  if (s.writeBack && (o.wrapWidth > 0 || globalToolOptions.wrapWidth > 0)) {
    return printError("-wrap together with -write is not supported.\n") + 9;
  }
  return 0;
}
}  // namespace

int scanFilterOptions(char** args, int count, int first, int* filterCount,
                      FilterSettings& s, const char** inputName, int* folderIndex,
                      int* chainPosition) {
  ToolOptions& o = currentToolOptions;
  s.args = args;
  s.first = first;
  *inputName = nullptr;
  *folderIndex = count;
  *chainPosition = -1;
  bool processingSeen = false;
  int i = first;
  for (; i < count; ++i) {
    const char* a = args[i];
    if (isDirParmKeyword(a)) {
      *folderIndex = i;
      break;
    }
    if (a[0] == '+' && !inlineSelection(a)) {
      *chainPosition = i;
      if (o.verbose) printMessage("[filter npats=%d before %s]\n", i - first, a);
      break;
    }
    int named = inlineSelection(a) ? 0 : namedSelection(a);
    if (inlineSelection(a) || named >= 0) {
      if (takeSelectionOption(args, count, i, named, processingSeen, s) != 0) return 9;
      i += named;
      continue;
    }
    int parameters = processingOption(a);
    if (parameters >= 0) {
      processingSeen = true;
      if (takeProcessingOption(args, count, i, parameters) != 0) return 9;
      i += parameters;
      continue;
    }
    int flag = takeFlagOption(a, s, o);
    if (flag == 9) return 9;
    if (flag == 0) continue;
    if (a[0] != '-' && a[0] != '+') {
      if (takeInputName(a, inputName) != 0) return 9;
      continue;
    }
    int index = i;
    int answer = parseGeneralOption(args, count, &index, false, false);
    if (answer == optionparse::kRefused) return 9;
    if (answer == optionparse::kNoOption) return printError("unknown option: %s\n", a) + 9;
    i = index;
  }
  s.count = i - first;
  *filterCount = s.count;
  return checkWriteBackOptions(args, s, o);
}

namespace {
// The per-line flags of the condition evaluation.
struct LineVerdict {
  bool positive = false;      // a positive condition exists
  bool hit = false;           // a positive condition matched
  bool excluded = false;      // a condition excluded the line
  bool blockDrop = false;     // a block condition drops the line
  bool keptStart = false;     // a "-cut-" start line stays
  bool keptEnd = false;       // an -inc end line stays
  bool incActive = false;     // an -inc with two patterns takes part
  bool ended = false;         // the evaluation ends here
  bool anyCondition = false;  // a selection condition was evaluated
  bool uniqueDone = false;    // the line went through the seen-lines set once already
  int conditions = 0;         // pattern conditions so far (the dump's joiners, the test rows)
};

// The dump of one pattern condition.
void dumpPatternCondition(const char* p, char kind, bool must, bool atStart, bool atEnd,
                          int conditions) {
  const char* joiner = conditions ? (must ? "AND " : "OR ") : "";
  if (kind == '+' && !must && !atStart && !atEnd) {
    printMessage(conditions ? " OR \"%s\"" : " OPTIONAL \"%s\"", p);
  } else if (kind == '+' && must && atStart) {
    printMessage(" LINE MUST START \"%s\"", p);
  } else if (kind == '+' && must) {
    printMessage(" %s\"%s\"", joiner, p);
  } else if (kind == '+') {
    printMessage(atStart ? " %sLINE START \"%s\"" : " %sLINE END \"%s\"", joiner, p);
  } else {
    printMessage(" NOT \"%s\"", p);
  }
}

// A selection option with the pattern in the same argument (prefix characters before it).
void evaluatePatternCondition(FilterTestTables& t, const char* a, int prefix, int caseFlag,
                              bool dump, LineVerdict& v) {
  const char* p = a + prefix;
  bool atStart = starts(a, "-ls") || starts(a, "+ls");
  bool atEnd = starts(a, "-le");
  int flags = caseFlag | (atStart ? matchflag::kAtStart : 0) | (atEnd ? matchflag::kAtEnd : 0);
  char kind = a[prefix - 1];
  bool must = a[0] == '+';
  if (dump) dumpPatternCondition(p, kind, must, atStart, atEnd, v.conditions);
  // With "-test" the first conditions keep their texts and the hits of "-+" and "-!".
  const int index = v.conditions;
  const bool recorded = currentToolOptions.testMode && index < FilterTestTables::kConditions;
  if (recorded) {
    copyString(t.texts[index], a, sizeof t.texts[index]);
    if (index >= t.count) t.count = index + 1;
  }
  ++v.conditions;
  v.anyCondition = true;
  if (kind == '+') {
    v.positive = true;
    if (markAll(p, flags)) {
      v.hit = true;
      if (recorded && prefix == 2 && a[0] == '-') ++t.plusMatches[index];
    } else if (must) {
      v.excluded = true;
      if (atStart) v.ended = true;
    }
  } else if (matches(p, flags)) {
    v.excluded = true;
    if (recorded && prefix == 2 && kind == '!') ++t.notMatches[index];
    if (atStart || atEnd) v.ended = true;
  }
}

// "-no-empty-lines" and "-no-blank-lines".
void evaluateEmptyCondition(const char* a, LineVerdict& v) {
  v.anyCondition = true;
  bool empty = a[4] == 'e' ? toolOutput.line[0] == '\0' : isBlankLine(toolOutput.line);
  if (empty) {
    v.excluded = true;
  } else {
    v.hit = true;
  }
}

// "-unique" and "-global-unique" at args[i], with the exceptions among the arguments after it.
void evaluateUniqueCondition(KeyMap& seenLines, char** args, int i, int last, LineVerdict& v) {
  v.anyCondition = true;
  // "-unique -global-unique" together is one condition: a second pass through the set would
  // find the line that the first one just entered.
  if (v.uniqueDone) return;
  v.uniqueDone = true;
  bool kept = false;
  for (int k = i + 1; k < last; ++k) {
    if (same(args[k], "-keep-empty") && toolOutput.line[0] == '\0') kept = true;
    if (same(args[k], "-keep-blank") && isBlankLine(toolOutput.line)) kept = true;
    if (same(args[k], "-keep") && k + 1 < last) {
      int offset = 0;
      if (findText(toolOutput.line, args[k + 1], currentToolOptions.caseSensitive != 0, &offset)) {
        kept = true;
      }
      ++k;
    }
  }
  if (kept) {
    v.hit = true;
  } else if (seenLines.isset(toolOutput.line)) {
    v.excluded = true;
    v.ended = true;
  } else {
    (void)seenLines.put(toolOutput.line, reinterpret_cast<void*>(1));
    v.hit = true;
  }
}

// Where a block condition is evaluated: the line's file and number for the messages.
struct BlockLine {
  int caseFlag;            // matchflag::kCaseSensitive or 0
  const char* fileName;    // the file, none for other input
  int32_t lineNumber;      // the line's number
};

// "-inc" and "-inc-" with start pattern, "to" and end pattern at args[*i]; *i moves past them.
// 0, or 9 after a reported error.
int evaluateIncBlock(char** args, int* i, int last, const BlockLine& line, FilterBlockState& b,
                     LineVerdict& v) {
  const char* a = args[*i];
  if (*i + 3 >= last) return printError("missing parameter(s) after %s\n", a) + 9;
  const char* startPattern = args[*i + 1];
  const char* endPattern = args[*i + 3];
  const int caseFlag = line.caseFlag;
  bool dash = same(a, "-inc-");
  *i += 3;
  if (same(startPattern, "*")) {
    if (b.incFromStarDone) {
      v.blockDrop = true;
    } else if (matches(endPattern, caseFlag)) {
      markAll(endPattern, caseFlag);
      b.incFromStarDone = true;
      b.incClosed = true;
      if (dash) v.blockDrop = true;
    }
    return 0;
  }
  if (same(endPattern, "*")) {
    if (!b.incToStarStarted) {
      if (matches(startPattern, caseFlag)) {
        markAll(startPattern, caseFlag);
        b.incToStarStarted = true;
        if (dash) v.blockDrop = true;
      } else {
        v.blockDrop = true;
      }
    }
    return 0;
  }
  v.incActive = true;
  if (matches(startPattern, caseFlag)) {
    markAll(startPattern, caseFlag);
    ++b.incDepth;
    if (dash) v.blockDrop = true;
  } else if (matches(endPattern, caseFlag)) {
    markAll(endPattern, caseFlag);
    if (b.incDepth == 0) {
      if (!currentToolOptions.noCheck) {
        return blockEndWithoutStart(a, endPattern, line.fileName, line.lineNumber, true);
      }
    } else {
      --b.incDepth;
      b.incClosed = true;
      if (!dash) v.keptEnd = true;
    }
  }
  return 0;
}

// "-cut", "-cut-" and "-ex" with start pattern, "to" and end pattern at args[*i]; *i moves
// past them. 0, or 9 after a reported error.
int evaluateCutBlock(char** args, int* i, int last, const BlockLine& line, FilterBlockState& b,
                     LineVerdict& v) {
  const char* a = args[*i];
  if (*i + 3 >= last) return printError("missing parameter(s) after %s\n", a) + 9;
  const char* startPattern = args[*i + 1];
  const char* endPattern = args[*i + 3];
  const int caseFlag = line.caseFlag;
  bool dash = same(a, "-cut-");
  *i += 3;
  if (same(startPattern, "*")) {
    b.starCut |= 1;
    if (!(b.starCut & 2)) {
      if (matches(endPattern, caseFlag)) {
        markAll(endPattern, caseFlag);
        b.starCut |= 2;
        b.cutClosed = true;
        if (!dash) v.blockDrop = true;
      } else {
        v.blockDrop = true;
      }
    }
    return 0;
  }
  if (same(endPattern, "*")) {
    if (b.cutToEnd) {
      v.blockDrop = true;
    } else if (matches(startPattern, caseFlag)) {
      markAll(startPattern, caseFlag);
      b.cutToEnd = true;
      if (dash) {
        v.keptStart = true;
      } else {
        v.blockDrop = true;
      }
    }
    return 0;
  }
  if (matches(startPattern, caseFlag)) {
    markAll(startPattern, caseFlag);
    ++b.cutDepth;
    if (dash) v.keptStart = true;
  } else if (matches(endPattern, caseFlag)) {
    markAll(endPattern, caseFlag);
    if (b.cutDepth == 0) {
      if (!currentToolOptions.noCheck) {
        return blockEndWithoutStart(a, endPattern, line.fileName, line.lineNumber, false);
      }
    } else {
      --b.cutDepth;
      b.cutClosed = true;
      if (!dash) v.blockDrop = true;
    }
  } else if (b.cutDepth > 0) {
    v.blockDrop = true;
  }
  return 0;
}

// The answer of matchFilterLine from the flags of the evaluation.
int lineVerdictResult(const FilterBlockState& b, LineVerdict& v) {
  if (b.cutDepth > 0 && !v.keptStart) v.blockDrop = true;
  if (v.blockDrop) return kFilterLineDropped;
  if (v.incActive && b.incDepth == 0 && !v.keptEnd) return kFilterLineDropped;
  if (v.positive) return v.hit && !v.excluded ? 0 : kFilterLineDropped;
  return v.excluded ? kFilterLineDropped : 0;
}
}  // namespace

int matchFilterLine(FilterRun& run, char** args, int first, int count, bool dump,
                    FilterBlockState& b, const char* fileName, int32_t lineNumber) {
  const FilterSettings& s = run.settings;
  if (s.windowFirst > 0 && s.windowFirst > lineNumber) return kFilterLineDropped;
  const BlockLine line{currentToolOptions.caseSensitive ? matchflag::kCaseSensitive : 0,
                       fileName, lineNumber};
  LineVerdict v;
  b.incClosed = b.cutClosed = false;
  int last = first + count;
  for (int i = first; i < last && !v.ended; ++i) {
    const char* a = args[i];
    if (int prefix = inlineSelection(a)) {
      evaluatePatternCondition(run.tests, a, prefix, line.caseFlag, dump, v);
    } else if (same(a, "-no-empty-lines") || same(a, "-no-blank-lines")) {
      evaluateEmptyCondition(a, v);
    } else if (same(a, "-unique") || same(a, "-global-unique")) {
      evaluateUniqueCondition(run.seenLines, args, i, last, v);
    } else if (same(a, "-inc") || same(a, "-inc-")) {
      if (evaluateIncBlock(args, &i, last, line, b, v) != 0) return 9;
    } else if (same(a, "-cut") || same(a, "-cut-") || same(a, "-ex")) {
      if (evaluateCutBlock(args, &i, last, line, b, v) != 0) return 9;
    } else if (same(a, "-keep") || same(a, "-pat") || same(a, "-notpat") || same(a, "-addmark")) {
      ++i;
    } else {
      int parameters = processingOption(a);
      if (parameters > 0) i += parameters;
    }
  }
  if (dump) printMessage(v.anyCondition ? "]\n" : " ALL LINES: no filters given.]\n");
  return lineVerdictResult(b, v);
}

int emitFilterHit(const FilterSettings& s, bool writeMode, ZMTMD5* digest, StringTable* lines,
                  int32_t lineNumber, int32_t* outputCount, const char* extraText,
                  bool headerPrinted) {
  const ToolOptions& o = currentToolOptions;
  int length = static_cast<int>(std::strlen(toolOutput.line));
  if (writeMode) {
    std::string text;
    char number[32];
    if (s.lineNumbers) {
      std::snprintf(number, sizeof number, "%03u ", static_cast<unsigned>(lineNumber));
      text += number;
    }
    if (s.hitCounts) {
      std::snprintf(number, sizeof number, "%03u ", static_cast<unsigned>(*outputCount + 1));
      text += number;
    }
    text.append(toolOutput.line, length);
    if (lines->addEntry(text.c_str()) != 0) return 9;
    addDigest(*digest, text.c_str());
    ++*outputCount;
    if (extraText) {
      if (lines->addEntry(extraText) != 0) return 9;
      addDigest(*digest, extraText);
    }
    return 0;
  }
  if (o.justResultCode) return 0;
  int width = o.wrapWidth;
  int numbers = (s.lineNumbers ? 1 : 0) + (s.hitCounts ? 1 : 0);
  int pieceWidth = width > 0 ? width - 4 * numbers : 0;
  if (width > 0 && pieceWidth < 1) pieceWidth = 1;
  int position = 0;
  do {
    int take = length - position;
    if (pieceWidth > 0 && take > pieceWidth) {
      take = pieceWidth;
      for (int k = take; k > 0; --k) {
        char c = toolOutput.line[position + k - 1];
        if (c == ' ' || c == '\t' || c == ',') {
          take = k;
          break;
        }
      }
    }
    std::string prefix = headerPrinted ? "   " : "";
    // Wrapped pieces on the console show their numbers in the prefix colour.
    const char numberLetter = width > 0 && !chainOutput.nextGetsText ? 'p' : ' ';
    std::string prefixAttr(prefix.size(), ' ');
    char number[32];
    ++*outputCount;
    auto addNumber = [&](int32_t value) {
      int n = std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(value));
      prefix += number;
      prefix += ' ';
      prefixAttr.append(n, numberLetter);
      prefixAttr += ' ';
    };
    if (s.lineNumbers) addNumber(lineNumber);
    if (s.hitCounts) addNumber(*outputCount);
    printPiece(prefix, prefixAttr, toolOutput.line + position, toolOutput.attr + position, take,
               s.lineEnd);
    position += take;
  } while (position < length);
  if (extraText) {
    // A mark or marker text goes where the lines go.
    if (chainOutput.nextGetsText) {
      std::string blanks(std::strlen(extraText), ' ');
      (void)chainOutput.addLine(extraText, blanks.c_str(), 0);
    } else {
      printMessage("%s\n", extraText);
    }
  }
  std::fflush(stdout);
  return 0;
}

int seekLineFromEnd(Coi* file, int n) {
  int64_t size = file->getSize();
  int64_t window = size >= 0 && size < 100000 ? size : 100000;
  int64_t start = size > window ? size - window : 0;
  std::string block(static_cast<size_t>(window), '\0');
  if (file->seek(start, SEEK_SET) != 0) return 9;
  int64_t got = file->readRaw(&block[0], window);
  if (got < window) return 10;
  int64_t position = window - 1;  // the last byte is the end of the last line
  int found = 0;
  int64_t lineStart = 0;
  while (position > 0) {
    --position;
    if (block[position] == '\n' && ++found == n) {
      lineStart = position + 1;
      break;
    }
  }
  if (currentToolOptions.debug) {
    printMessage("[seek to %lld for line %d from end]\n", static_cast<long long>(start + lineStart), n);
  }
  return file->seek(start + lineStart, SEEK_SET) == 0 ? 0 : 9;
}

namespace {
// Answer of a step of execFilter that lets the file go on.
constexpr int kGoOn = -1;

// The state of execFilter over one input.
struct FilterPass {
  Coi* file = nullptr;               // the input file, none for a FILE or the chain's text
  FILE* input = nullptr;             // the input FILE, none without one
  StringPipe* pipe = nullptr;        // the chain's text, none without it
  const char* name = nullptr;        // the file's name without a leading ".\", none without one
  const char* target = nullptr;      // the rendered target, none without one
  const char* outputTarget = nullptr;  // what write back writes: the target, else the file
  FilterBlockState blocks;           // the -inc and -cut blocks
  ZMTMD5 inputDigest;                // all input lines
  ZMTMD5 outputDigest;               // all output lines
  StringTable written;               // write back: the output lines
  char buffer[kOutputLineSize + 16]; // the line as read
  int32_t lineNumber = 0;            // of the line in work
  int32_t outputCount = 0;           // output lines (hits)
  int32_t changes = 0;               // changed and dropped lines
  int pendingAfter = 0;              // lines after a hit still to output
  int hardWrapped = 0;               // lines that filled the line buffer
  bool headerPrinted = false;        // the file header was output for the current name
  bool differs = false;              // the output may differ from the input
  bool colour = false;               // a processing option made a colour mark
  std::string shownName;             // the name in headers (in a snapfile: the record's)
  std::string recordPrefix = ":file:";  // the snapfile's record prefix
  bool nameLineNext = false;         // snapfile: the next line names a record
  bool hitFileAfterWrite = false;    // "-hitfiles" with write back: the file joins the chain then
  int32_t subFiles = 0;              // snapfile records met
};

// The checks before the line loop, and the opening of the file. kGoOn, else the file's result.
int openFilterInput(const FilterSettings& s, FilterPass& f, CoiCloser& closer) {
  const ToolOptions& o = currentToolOptions;
  Coi* file = f.file;
  const char* name = f.name;
  if (!file) {
    if (s.writeBack) return printError("-write requires a filename.\n") + 9;
    return f.input || f.pipe ? kGoOn : 0;
  }
  if (s.skipBinary && file->isBinaryFile()) {
    if (o.verbose) {
      // 'M' is bright magenta (the colour names' capitals are the bright colours).
      std::string text = std::string("skipping binary file: ") + name;
      printLettered('M', text.c_str(), true);
    }
    return 0;
  }
  if (s.writeBack) {
    if (file->getSize() > memoryLimit.bytes) {
      return printError("input file too large: %s (adjust -memlimit)\n", name) + 9;
    }
    if (!f.target && isReadOnlyFile(name)) {
      return printError("readonly file, cannot overwrite: %s\n", name) + 9;
    }
  }
  if (file->open("rb") != 0) return printError("cannot read file: %s%s\n", name, "") + 9;
  closer.file = file;
  if (s.tailLines > 0 && seekLineFromEnd(file, static_cast<int>(s.tailLines)) != 0) {
    return printError("cannot jump to %dth line from end: %s\n", static_cast<int>(s.tailLines),
                      name) + 9;
  }
  if (o.verbose) consoleStatus.setStatus("scan", name, nullptr, 0);
  return kGoOn;
}

// Reads the next line into toolOutput.line with blank attributes (a piped line keeps its own).
// 1 a line; 0 the end of the input or of the line window; 2 stopped by the user.
int readFilterLine(const FilterSettings& s, FilterPass& f, int64_t maxLine) {
  if (maxLine >= 0 && f.lineNumber >= maxLine) return 0;
  if (s.headLines > 0 && f.lineNumber >= s.headLines) return 0;
  if (s.windowEnd > 0 && f.lineNumber + 1 >= s.windowEnd) return 0;
  char* buffer = f.buffer;
  int length = 0;
  const char* pipeAttr = nullptr;
  if (f.file) {
    length = f.file->readLine(buffer, kLineMax + 10);
    if (length <= 0) return 0;
  } else if (f.pipe) {
    if (f.pipe->endOfData()) return 0;
    const char* text = f.pipe->readEntry(&pipeAttr);
    copyString(buffer, text ? text : "", kLineMax + 1);
    length = static_cast<int>(std::strlen(buffer));
  } else {
    if (!std::fgets(buffer, kLineMax + 1, f.input)) return 0;
    length = static_cast<int>(std::strlen(buffer));
  }
  if (length + 10 >= kLineMax) ++f.hardWrapped;
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
  buffer[length] = '\0';
  ++f.lineNumber;
  if (f.lineNumber > 100000 && (f.lineNumber & 0xFFFF) == 0 && userInterrupted(false, true)) {
    return 2;
  }
  std::memcpy(toolOutput.line, buffer, length + 1);
  std::memset(toolOutput.attr, ' ', length);
  toolOutput.attr[length] = '\0';
  if (pipeAttr) {
    // A piped line keeps its colours; attributes shorter than the text stay blank behind.
    size_t marks = strnlen(pipeAttr, static_cast<size_t>(length));
    std::memcpy(toolOutput.attr, pipeAttr, marks);
  }
  return 1;
}

// Snapfile input: takes the header line and the record lines. True when the line is not
// filtered.
bool takeSnapfileLine(FilterPass& f) {
  const ToolOptions& o = currentToolOptions;
  if (f.lineNumber == 1 && starts(toolOutput.line, ":snapfile zmt,")) {
    const char* p = std::strstr(toolOutput.line, "lprefix=");
    if (p) {
      p += 8;
      const char* stop = p;
      while (*stop && *stop != ',' && *stop != ' ' && stop - p < 40) ++stop;
      f.recordPrefix.assign(p, stop - p);
    }
    return true;
  }
  if (f.nameLineNext) {
    f.nameLineNext = false;
    f.shownName.assign(toolOutput.line, strnlen(toolOutput.line, 290));
    f.headerPrinted = false;
    ++f.subFiles;
    if (o.verbose) {
      char info[60];
      std::snprintf(info, sizeof info, "%d mb, %d subfiles",
                    static_cast<int>(o.bytesDone / 1000000), static_cast<int>(f.subFiles));
      consoleStatus.setStatus("scan", f.name ? f.name : "", info, 0);
    }
    return !o.snapWide;
  }
  if (starts(toolOutput.line, f.recordPrefix.c_str())) {
    f.nameLineNext = true;
    return true;
  }
  return false;
}

// Evaluates the line and applies the mark text of a closed block (*extra: the text to follow
// the line). matchFilterLine's answer.
int selectFilterLine(FilterRun& run, FilterPass& f, const char** extra) {
  const FilterSettings& s = run.settings;
  const bool dumpConditions = currentToolOptions.verbose >= 2 && f.lineNumber == 2;
  if (dumpConditions) {
    if (f.name && *f.name) {
      printMessage("[read file %s, find:", f.name);
    } else {
      printMessage("[read stdin, find:");
    }
  }
  int selected = matchFilterLine(run, s.args, s.first, s.count, dumpConditions, f.blocks,
                                 f.name, f.lineNumber);
  if (selected == status::kFailed) return selected;
  *extra = nullptr;
  if (f.blocks.incClosed && !s.markText.empty() && selected == 0) *extra = s.markText.c_str();
  if (f.blocks.cutClosed && !s.markText.empty() && selected == kFilterLineDropped) {
    copyString(toolOutput.line, s.markText.c_str(), kLineMax + 1);
    int n = static_cast<int>(std::strlen(toolOutput.line));
    std::memset(toolOutput.attr, 'i', n);
    toolOutput.attr[n] = '\0';
    selected = 0;
  }
  return selected;
}

// "-hitfiles" while the chain collects file names, at the first output line: the file goes to
// the chain (after the write with write back). kGoOn, else the file's result.
int handOnHitFile(FilterSettings& s, FilterPass& f) {
  if (!f.file) {
    printError("wrong chaining mode: filter collects text but not filenames.\n");
    printNote("try to insert +ttf or +texttofilenames.\n");
    return 9;
  }
  if (!s.writeBack) {
    if (commandChain.addFile(*f.file) != 0) return 9;
    s.outputSeen = true;
    return 0;
  }
  f.hitFileAfterWrite = true;
  return kGoOn;
}

// The file header, once per name: to the chain as ":file NAME", else "NAME :" in cyan.
void printFilterHeader(const FilterSettings& s, FilterPass& f) {
  const ToolOptions& o = currentToolOptions;
  bool showHeader = !s.writeBack && s.fileHeaders && !s.noHeader && !o.noFileNames &&
                    o.archiveLevel == 0 && !f.shownName.empty();
  if (f.headerPrinted || !showHeader || o.justResultCode) return;
  if (chainOutput.nextGetsText) {
    std::string header = ":file " + f.shownName;
    std::string attr(header.size(), 'f');
    printAttributed(header.c_str(), attr.c_str(), static_cast<int>(header.size()), true);
    f.headerPrinted = true;
  } else if (!commandChain.nextGetsFiles) {
    printLettered('c', (f.shownName + " :").c_str(), true);
    f.headerPrinted = true;
  }
}

// The lines before a hit: the marker text, then the ring's lines with the before colour after
// the processing options; the hit line comes back afterwards. 0 or 9.
int outputLinesBefore(FilterRun& run, FilterPass& f) {
  const FilterSettings& s = run.settings;
  char savedLine[kOutputLineSize], savedAttr[kOutputLineSize];
  std::memcpy(savedLine, toolOutput.line, kOutputLineSize);
  std::memcpy(savedAttr, toolOutput.attr, kOutputLineSize);
  if (!s.beforeMarker.empty() && f.pendingAfter == 0) {
    copyString(toolOutput.line, s.beforeMarker.c_str(), kLineMax + 1);
    std::memset(toolOutput.attr, ' ', std::strlen(toolOutput.line) + 1);
    toolOutput.attr[std::strlen(toolOutput.line)] = '\0';
    if (emitFilterHit(s, s.writeBack, &f.outputDigest, &f.written, f.lineNumber, &f.outputCount,
                      nullptr, f.headerPrinted) != 0) {
      return 9;
    }
  }
  for (int k = s.beforeLines; k >= 1; --k) {
    const char* previous = contextRing.get(k);
    if (!previous) continue;
    copyString(toolOutput.line, previous, kLineMax + 1);
    int n = static_cast<int>(std::strlen(toolOutput.line));
    std::memset(toolOutput.attr, s.beforeLetter, n);
    toolOutput.attr[n] = '\0';
    if (applyLineProcessing(run.forms, s.args, s.first, s.count, &f.changes, &f.colour,
                            f.lineNumber - k, f.outputCount) != 0) {
      return 9;
    }
    if (emitFilterHit(s, s.writeBack, &f.outputDigest, &f.written, f.lineNumber - k,
                      &f.outputCount, nullptr, f.headerPrinted) != 0) {
      return 9;
    }
  }
  std::memcpy(toolOutput.line, savedLine, kOutputLineSize);
  std::memcpy(toolOutput.attr, savedAttr, kOutputLineSize);
  return 0;
}

// Outputs a selected line, or a dropped one while lines after a hit are pending, with its
// context. kGoOn, else the file's result.
int outputFilterLine(FilterRun& run, FilterPass& f, int selected, const char* extra) {
  FilterSettings& s = run.settings;
  const ToolOptions& o = currentToolOptions;
  if (s.hitFiles && commandChain.nextGetsFiles && f.outputCount == 0 && !f.hitFileAfterWrite) {
    int rc = handOnHitFile(s, f);
    if (rc != kGoOn) return rc;
  }
  printFilterHeader(s, f);
  if (selected == 0) {
    if (s.beforeLines > 0 && outputLinesBefore(run, f) != 0) return 9;
    f.pendingAfter = s.afterLines;
  } else {
    int n = static_cast<int>(std::strlen(toolOutput.line));
    std::memset(toolOutput.attr, s.afterLetter, n);
    toolOutput.attr[n] = '\0';
    if (--f.pendingAfter == 0 && !s.afterMarker.empty()) extra = s.afterMarker.c_str();
  }
  int32_t before = f.changes;
  if (applyLineProcessing(run.forms, s.args, s.first, s.count, &f.changes, &f.colour,
                          f.lineNumber, f.outputCount) != 0) {
    return 9;
  }
  if (emitFilterHit(s, s.writeBack, &f.outputDigest, &f.written, f.lineNumber, &f.outputCount,
                    extra, f.headerPrinted) != 0) {
    return 9;
  }
  if (s.writeAll || f.changes != before || f.changes > 0 || (o.force && f.outputCount > 0)) {
    f.differs = true;
  }
  contextRing.reset();
  return kGoOn;
}

// The line loop. kGoOn at the end of the input, else the file's result.
int filterLines(FilterRun& run, FilterPass& f, int64_t maxLine) {
  const FilterSettings& s = run.settings;
  for (;;) {
    int got = readFilterLine(s, f, maxLine);
    if (got == 2) return 2;
    if (got == 0) break;
    if (currentToolOptions.snapMode && takeSnapfileLine(f)) continue;
    addDigest(f.inputDigest, toolOutput.line);
    const char* extra = nullptr;
    int selected = selectFilterLine(run, f, &extra);
    if (selected == status::kFailed) return status::kFailed;
    if (selected == kFilterLineDropped && f.pendingAfter == 0) {
      ++f.changes;
      if (s.beforeLines > 0) contextRing.put(toolOutput.line);
      continue;
    }
    int rc = outputFilterLine(run, f, selected, extra);
    if (rc != kGoOn) return rc;
  }
  contextRing.reset();
  return kGoOn;
}

// A cut from "*" whose end line never came. kGoOn, else the file's result (99 stops the walk).
int checkStarCutEnd(const FilterSettings& s, const FilterPass& f) {
  const ToolOptions& o = currentToolOptions;
  if (!(f.blocks.starCut & 1) || (f.blocks.starCut & 2) || o.noCheck) return kGoOn;
  if (!s.writeBack) {
    printError("filter -cut from * end marker not found, stopped processing.\n");
    printNote("add -nocheck to continue with empty text.\n");
    return 99;
  }
  if (!o.noInfo) {
    printWarning("filter -cut from * end marker not found, will not rewrite.\n");
    printNote("add -noinfo to hide this message.\n");
  }
  return 0;
}

// Write back is refused for hard-wrapped lines with any window: writing the pieces as lines
// of their own would break the file's long lines for good. kGoOn or 9.
int checkHardWrapped(const FilterSettings& s, const FilterPass& f) {
  if (currentToolOptions.force || f.hardWrapped == 0 || !(s.skipFirstWindow || s.writeBack)) {
    return kGoOn;
  }
  printWarning("%d long lines got hard wrapped, output is broken.\n", f.hardWrapped);
  if (s.writeBack) printWarning("hard wrapped output will not be written.\n");
  printNote("add option -force to accept hard wrapped lines.\n");
  return 9;
}

// Writes the collected lines over the target when the output differs. 0 or 9.
int writeFilterResult(FilterSettings& s, FilterPass& f) {
  const ToolOptions& o = currentToolOptions;
  bool digestsDiffer = std::memcmp(f.inputDigest.digest(), f.outputDigest.digest(), 16) != 0;
  if (!digestsDiffer && !s.writeAll) return 0;
  char info[32];
  std::snprintf(info, sizeof info, "%5d changes", static_cast<int>(f.changes));
  if (o.simulate) {
    if (!o.quiet) consoleStatus.setStatus("write", f.outputTarget, info, 0);
  } else {
    if (f.target && createOutDirTree(f.target, nullptr, false) != 0) return 9;
    if (!o.quiet) consoleStatus.setStatus("write", f.outputTarget, info, 0);
    if (f.file) f.file->close();
    SafeRewrite rewrite;
    if (rewrite.open(f.outputTarget, o.keepTime != 0) != 0) {
      return printError("failed to write to: %s\n", f.outputTarget) + 9;
    }
    for (int k = 0; k < f.written.numberOfEntries(); ++k) {
      const char* line = f.written.getEntry(k, 0);
      if (line) rewrite.write(line, std::strlen(line));
      rewrite.write("\r\n", 2);
    }
    if (rewrite.commit() != 0) return printError("failed to write to: %s\n", f.outputTarget) + 9;
    ++toolRun.counters.filesChanged;
  }
  s.outputSeen = true;
  return 0;
}

// Blocks still open at the end of the file. 0, or 5 after the report.
int reportOpenBlocks(const FilterPass& f) {
  if (currentToolOptions.noCheck) return 0;
  const char* name = f.name ? f.name : "";
  if (f.blocks.incDepth > 0) {
    printError("%d filter -inc block(s) open at end of: %s\n", f.blocks.incDepth, name);
    printNote("one or more blocks starts were not followed by a block end.\n");
    printNote("add option -nocheck to ignore missing block endings.\n");
    return 5;
  }
  if (f.blocks.cutDepth > 0) {
    printError("%d filter -cut block(s) open at end of: %s\n", f.blocks.cutDepth, name);
    printNote("one or more block starts were not followed by a block end\n");
    printNote("add option -nocheck to ignore missing block endings.\n");
    return 5;
  }
  return 0;
}

// After the line loop: the star cut, the hard-wrap check, the write back, the hit file and
// the open blocks. The file's result.
int finishFilterPass(FilterSettings& s, FilterPass& f) {
  int rc = checkStarCutEnd(s, f);
  if (rc != kGoOn) return rc;
  rc = checkHardWrapped(s, f);
  if (rc != kGoOn) return rc;
  // A dropped line counts as a change as well, also when no line is output after it.
  if (f.changes > 0) f.differs = true;
  if (s.writeBack && f.differs) {
    if (writeFilterResult(s, f) != 0) return 9;
  } else if (!s.writeBack && f.outputCount > 0) {
    s.outputSeen = true;
  }
  if (f.hitFileAfterWrite && commandChain.addFile(*f.file) != 0) return 9;
  return reportOpenBlocks(f);
}
}  // namespace

int filterInput(FilterRun& run, Coi* file, FILE* input, StringPipe* pipe, int64_t maxLine,
                const char* target) {
  FilterSettings& s = run.settings;
  const char* name = file ? skipDotBackslash(file->name()) : nullptr;
  // Any office document counts, also when this walk does not open it as a container: its
  // text lines written back would replace the document.
  if (s.writeBack && !target && file &&
      (file->isOfficeContainer(3101, true) || file->isOfficeEntry())) {
    return printError("filter -rewrite is not allowed with office file: %s\n", name) + 9;
  }
  if (!s.globalUnique) run.seenLines.reset();
  run.seenLines.setCaseSensitive(currentToolOptions.caseSensitive != 0);
  // The pass is large (the line buffer); it lives on the heap, once per input.
  std::unique_ptr<FilterPass> pass(new FilterPass);
  FilterPass& f = *pass;
  f.file = file;
  f.input = input;
  f.pipe = pipe;
  f.name = name;
  f.target = target;
  f.outputTarget = target ? target : name;
  f.shownName = name ? name : "";
  CoiCloser closer{nullptr};
  int rc = openFilterInput(s, f, closer);
  if (rc != kGoOn) return rc;
  ++toolRun.counters.filesChecked;
  rc = filterLines(run, f, maxLine);
  if (rc != kGoOn) return rc;
  return finishFilterPass(s, f);
}

int execFilter(Coi* file, FILE* input, StringPipe* pipe, int64_t maxLine, const char* target) {
  return filterInput(toolRun.filter, file, input, pipe, maxLine, target);
}

int execPrintFile(Coi* file) {
  const char* name = skipDotBackslash(file->name());
  // Through the file layer: an http document is read from its download, a name in the wide
  // file-name modes through its wide form.
  if (file->open("rb") != 0) return printError("cannot load: %s\n", name) + 9;
  static char block[100090 + 1];
  std::string pending;
  for (;;) {
    int64_t read = file->readRaw(block, 100090);
    if (read <= 0) break;
    size_t got = static_cast<size_t>(read);
    if (chainOutput.nextGetsText) {
      pending.append(block, got);
      size_t start = 0;
      for (size_t k = 0; k < pending.size(); ++k) {
        char c = pending[k];
        if (c != '\n' && c != '\r' && k - start < 4086) continue;
        // A CR at the block end may be the first half of a CR LF: the line waits for the next
        // block (or the end of the file).
        if (c == '\r' && k + 1 == pending.size()) break;
        std::string line = pending.substr(start, k - start);
        std::string attr(line.size(), ' ');
        (void)chainOutput.addLine(line.c_str(), attr.c_str(), 0);
        if (c == '\r' && k + 1 < pending.size() && pending[k + 1] == '\n') ++k;
        start = c == '\n' || c == '\r' ? k + 1 : k;
      }
      pending.erase(0, start);
    } else {
      // The console shows the OEM page: the bytes are converted for it, as every console line.
      const ToolOptions& o = currentToolOptions;
      if (o.consoleConvert && (engine.consolePresent || o.forceConvert)) {
        for (size_t k = 0; k < got; ++k) {
          unsigned char c = static_cast<unsigned char>(block[k]);
          if (c >= 0x80) block[k] = static_cast<char>(codePageMaps.engineCodePageMap.ansiToOemChar(c));
        }
      }
      std::fwrite(block, 1, got, stdout);
    }
  }
  if (!pending.empty()) {
    if (pending.back() == '\r') pending.pop_back();
    std::string attr(pending.size(), ' ');
    (void)chainOutput.addLine(pending.c_str(), attr.c_str(), 0);
  }
  file->close();
  std::fflush(stdout);
  return 0;
}
