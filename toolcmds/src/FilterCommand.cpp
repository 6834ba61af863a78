// toolcmds/src/FilterCommand.cpp - the filter command and its plain relative, the print command.
#include "toolcmds/FilterCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "vfs/Coi.h"

FilterSettings filterSettings;

namespace {
KeyMap seenLines;  // "-unique": lines met before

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
  if (!matchstr(outputLine + position, pattern, flags, &offset, &length)) return false;
  *start = position + offset;
  *end = position + offset + (length > 0 ? length : 1);
  return true;
}

int markAll(const char* pattern, int flags) {
  int found = 0, position = 0, start = 0, end = 0;
  int n = static_cast<int>(std::strlen(outputLine));
  while (position < n && findPattern(pattern, flags, position, &start, &end)) {
    ++found;
    for (int i = start; i < end && i < n; ++i) outputAttr[i] = 'i';
    position = end;
    if (flags & (matchflag::kAtStart | matchflag::kAtEnd)) break;
  }
  return found;
}

bool matches(const char* pattern, int flags) {
  int offset = 0, length = 0;
  return *pattern && matchstr(outputLine, pattern, flags, &offset, &length);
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

FilterTestTables filterTestTables;

void resetFilterState() {
  filterSettings = FilterSettings();
  filterTestTables = FilterTestTables();
  seenLines.reset();
}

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
      i += named;
      continue;
    }
    int parameters = processingOption(a);
    if (parameters >= 0) {
      processingSeen = true;
      if (i + parameters >= count) return printError("missing parameter after %s\n", a) + 9;
      if ((isOption(a, "-sep") || isOption(a, "-blocksep")) && starts(args[i + 1], "-form")) {
        return printError("%s must be followed by separator characters, e.g. %s \";\"\n", a, a) + 9;
      }
      i += parameters;
      continue;
    }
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
    } else if (starts(a, "-precontext=") || starts(a, "-precon=") || starts(a, "-context=")) {
      int lines = 0;
      char letter = ' ';
      std::string marker;
      if (parseContextSpec(std::strchr(a, '=') + 1, &lines, &letter, &marker) != 0) return 9;
      if (lines > 100) {
        return printError("-(pre)context supports only up to %d lines\n", 100) + 9;
      }
      s.beforeLines = lines;
      s.beforeLetter = letter;
      s.beforeMarker = marker;
      if (starts(a, "-context=")) {
        s.afterLines = lines;
        s.afterLetter = letter;
      }
    } else if (starts(a, "-postcontext=") || starts(a, "-postcon=")) {
      if (parseContextSpec(std::strchr(a, '=') + 1, &s.afterLines, &s.afterLetter,
                           &s.afterMarker) != 0) {
        return 9;
      }
    } else if (starts(a, "-head=")) {
      if (numberValue(a + 6, &s.headLines) != 0) return 9;
    } else if (starts(a, "-tail=")) {
      if (numberValue(a + 6, &s.tailLines) != 0) return 9;
    } else if (starts(a, "-line=")) {
      int64_t n = 0;
      if (numberValue(a + 6, &n) != 0) return 9;
      s.windowFirst = n;
      s.windowEnd = n + 1;
    } else if (starts(a, "-skipfirst=")) {
      int64_t n = 0;
      if (numberValue(a + 11, &n) != 0) return 9;
      s.windowFirst = n + 1;
      s.windowEnd = 0;
      s.skipFirstWindow = true;
    } else if (starts(a, "-write") || same(a, "-rewrite")) {
      s.writeBack = true;
      if (same(a, "-writeall")) s.writeAll = true;
    } else if (same(a, "-utfout")) {
      o.toUtf = 1;
    } else if (a[0] != '-' && a[0] != '+') {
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
    } else {
      int index = i;
      int answer = parseGeneralOption(args, count, &index, false, false);
      if (answer == optionparse::kRefused) return 9;
      if (answer == optionparse::kNoOption) return printError("unknown option: %s\n", a) + 9;
      i = index;
    }
  }
  s.count = i - first;
  *filterCount = s.count;
  bool selection = false;
  for (int k = first; k < first + s.count; ++k) {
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

int matchFilterLine(char** args, int first, int count, bool dump, FilterBlockState& b,
                    const char* fileName, int32_t lineNumber) {
  const FilterSettings& s = filterSettings;
  const ToolOptions& o = currentToolOptions;
  if (s.windowFirst > 0 && s.windowFirst > lineNumber) return kFilterLineDropped;
  int caseFlag = o.caseSensitive ? matchflag::kCaseSensitive : 0;
  bool positive = false, hit = false, excluded = false, blockDrop = false;
  bool keptStart = false, keptEnd = false, incActive = false, ended = false;
  bool anyCondition = false;
  bool uniqueDone = false;  // the line went through the seen-lines set once already
  b.incClosed = b.cutClosed = false;
  int last = first + count;
  int conditions = 0;
  for (int i = first; i < last && !ended; ++i) {
    const char* a = args[i];
    if (int prefix = inlineSelection(a)) {
      const char* p = a + prefix;
      bool atStart = starts(a, "-ls") || starts(a, "+ls");
      bool atEnd = starts(a, "-le");
      int flags = caseFlag | (atStart ? matchflag::kAtStart : 0) | (atEnd ? matchflag::kAtEnd : 0);
      char kind = a[prefix - 1];
      bool must = a[0] == '+';
      if (dump) {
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
      // With "-test" the first conditions keep their texts and the hits of "-+" and "-!".
      FilterTestTables& t = filterTestTables;
      const int index = conditions;
      const bool recorded = o.testMode && index < FilterTestTables::kConditions;
      if (recorded) {
        copyString(t.texts[index], a, sizeof t.texts[index]);
        if (index >= t.count) t.count = index + 1;
      }
      ++conditions;
      anyCondition = true;
      if (kind == '+') {
        positive = true;
        int found = markAll(p, flags);
        if (found) {
          hit = true;
          if (recorded && prefix == 2 && a[0] == '-') ++t.plusMatches[index];
        } else if (must) {
          excluded = true;
          if (atStart) ended = true;
        }
      } else if (matches(p, flags)) {
        excluded = true;
        if (recorded && prefix == 2 && kind == '!') ++t.notMatches[index];
        if (atStart || atEnd) ended = true;
      }
      continue;
    }
    if (same(a, "-no-empty-lines") || same(a, "-no-blank-lines")) {
      anyCondition = true;
      bool empty = a[4] == 'e' ? outputLine[0] == '\0' : isBlankLine(outputLine);
      if (empty) {
        excluded = true;
      } else {
        hit = true;
      }
      continue;
    }
    if (same(a, "-unique") || same(a, "-global-unique")) {
      anyCondition = true;
      // "-unique -global-unique" together is one condition: a second pass through the set
      // would find the line that the first one just entered.
      if (uniqueDone) continue;
      uniqueDone = true;
      bool kept = false;
      for (int k = i + 1; k < last; ++k) {
        if (same(args[k], "-keep-empty") && outputLine[0] == '\0') kept = true;
        if (same(args[k], "-keep-blank") && isBlankLine(outputLine)) kept = true;
        if (same(args[k], "-keep") && k + 1 < last) {
          int offset = 0;
          if (findText(outputLine, args[k + 1], o.caseSensitive != 0, &offset)) kept = true;
          ++k;
        }
      }
      if (kept) {
        hit = true;
      } else if (seenLines.isset(outputLine)) {
        excluded = true;
        ended = true;
      } else {
        (void)seenLines.put(outputLine, reinterpret_cast<void*>(1));
        hit = true;
      }
      continue;
    }
    if (same(a, "-inc") || same(a, "-inc-")) {
      if (i + 3 >= last) return printError("missing parameter(s) after %s\n", a) + 9;
      const char* startPattern = args[i + 1];
      const char* endPattern = args[i + 3];
      bool dash = same(a, "-inc-");
      i += 3;
      if (same(startPattern, "*")) {
        if (b.incFromStarDone) {
          blockDrop = true;
        } else if (matches(endPattern, caseFlag)) {
          markAll(endPattern, caseFlag);
          b.incFromStarDone = true;
          b.incClosed = true;
          if (dash) blockDrop = true;
        }
        continue;
      }
      if (same(endPattern, "*")) {
        if (!b.incToStarStarted) {
          if (matches(startPattern, caseFlag)) {
            markAll(startPattern, caseFlag);
            b.incToStarStarted = true;
            if (dash) blockDrop = true;
          } else {
            blockDrop = true;
          }
        }
        continue;
      }
      incActive = true;
      if (matches(startPattern, caseFlag)) {
        markAll(startPattern, caseFlag);
        ++b.incDepth;
        if (dash) blockDrop = true;
      } else if (matches(endPattern, caseFlag)) {
        markAll(endPattern, caseFlag);
        if (b.incDepth == 0) {
          if (!o.noCheck) return blockEndWithoutStart(a, endPattern, fileName, lineNumber, true);
        } else {
          --b.incDepth;
          b.incClosed = true;
          if (!dash) keptEnd = true;
        }
      }
      continue;
    }
    if (same(a, "-cut") || same(a, "-cut-") || same(a, "-ex")) {
      if (i + 3 >= last) return printError("missing parameter(s) after %s\n", a) + 9;
      const char* startPattern = args[i + 1];
      const char* endPattern = args[i + 3];
      bool dash = same(a, "-cut-");
      i += 3;
      if (same(startPattern, "*")) {
        b.starCut |= 1;
        if (!(b.starCut & 2)) {
          if (matches(endPattern, caseFlag)) {
            markAll(endPattern, caseFlag);
            b.starCut |= 2;
            b.cutClosed = true;
            if (!dash) blockDrop = true;
          } else {
            blockDrop = true;
          }
        }
        continue;
      }
      if (same(endPattern, "*")) {
        if (b.cutToEnd) {
          blockDrop = true;
        } else if (matches(startPattern, caseFlag)) {
          markAll(startPattern, caseFlag);
          b.cutToEnd = true;
          if (dash) {
            keptStart = true;
          } else {
            blockDrop = true;
          }
        }
        continue;
      }
      if (matches(startPattern, caseFlag)) {
        markAll(startPattern, caseFlag);
        ++b.cutDepth;
        if (dash) keptStart = true;
      } else if (matches(endPattern, caseFlag)) {
        markAll(endPattern, caseFlag);
        if (b.cutDepth == 0) {
          if (!o.noCheck) return blockEndWithoutStart(a, endPattern, fileName, lineNumber, false);
        } else {
          --b.cutDepth;
          b.cutClosed = true;
          if (!dash) blockDrop = true;
        }
      } else if (b.cutDepth > 0) {
        blockDrop = true;
      }
      continue;
    }
    if (same(a, "-keep") || same(a, "-pat") || same(a, "-notpat") || same(a, "-addmark")) {
      ++i;
      continue;
    }
    int parameters = processingOption(a);
    if (parameters > 0) i += parameters;
  }
  if (dump) printMessage(anyCondition ? "]\n" : " ALL LINES: no filters given.]\n");
  if (b.cutDepth > 0 && !keptStart) blockDrop = true;
  if (blockDrop) return kFilterLineDropped;
  if (incActive && b.incDepth == 0 && !keptEnd) return kFilterLineDropped;
  if (positive) return hit && !excluded ? 0 : kFilterLineDropped;
  return excluded ? kFilterLineDropped : 0;
}

int emitFilterHit(bool writeMode, ZMTMD5* digest, StringTable* lines, int32_t lineNumber,
                  int32_t* outputCount, const char* extraText, bool headerPrinted) {
  const FilterSettings& s = filterSettings;
  const ToolOptions& o = currentToolOptions;
  int length = static_cast<int>(std::strlen(outputLine));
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
    text.append(outputLine, length);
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
        char c = outputLine[position + k - 1];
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
    printPiece(prefix, prefixAttr, outputLine + position, outputAttr + position, take, s.lineEnd);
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

int execFilter(Coi* file, FILE* input, StringPipe* pipe, int64_t maxLine, const char* target) {
  FilterSettings& s = filterSettings;
  ToolOptions& o = currentToolOptions;
  const char* name = file ? skipDotBackslash(file->name()) : nullptr;
  // Any office document counts, also when this walk does not open it as a container: its
  // text lines written back would replace the document.
  if (s.writeBack && !target && file &&
      (file->isOfficeContainer(3101, true) || file->isOfficeEntry())) {
    return printError("filter -rewrite is not allowed with office file: %s\n", name) + 9;
  }
  const char* outputTarget = target ? target : name;
  if (!s.globalUnique) seenLines.reset();
  seenLines.setCaseSensitive(o.caseSensitive != 0);
  CoiCloser closer{nullptr};
  if (file) {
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
      if (!target && isReadOnlyFile(name)) {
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
  } else if (s.writeBack) {
    return printError("-write requires a filename.\n") + 9;
  } else if (!input && !pipe) {
    return 0;
  }
  ++commandCounters.filesChecked;

  FilterBlockState blocks;
  ZMTMD5 inputDigest, outputDigest;
  StringTable written;
  static char buffer[kOutputLineSize + 16];
  char savedLine[kOutputLineSize], savedAttr[kOutputLineSize];
  int32_t lineNumber = 0, outputCount = 0, changes = 0;
  int pendingAfter = 0, hardWrapped = 0;
  bool headerPrinted = false, differs = false, colour = false;
  std::string shownName = name ? name : "";
  std::string recordPrefix = ":file:";
  bool nameLineNext = false;
  bool hitFileAfterWrite = false;  // "-hitfiles" with write back: the file joins the chain then
  int32_t subFiles = 0;
  for (;;) {
    if (maxLine >= 0 && lineNumber >= maxLine) break;
    if (s.headLines > 0 && lineNumber >= s.headLines) break;
    if (s.windowEnd > 0 && lineNumber + 1 >= s.windowEnd) break;
    int length = 0;
    const char* pipeAttr = nullptr;
    if (file) {
      length = file->readLine(buffer, kLineMax + 10);
      if (length <= 0) break;
    } else if (pipe) {
      if (pipe->endOfData()) break;
      const char* text = pipe->readEntry(&pipeAttr);
      copyString(buffer, text ? text : "", kLineMax + 1);
      length = static_cast<int>(std::strlen(buffer));
    } else {
      if (!std::fgets(buffer, kLineMax + 1, input)) break;
      length = static_cast<int>(std::strlen(buffer));
    }
    if (length + 10 >= kLineMax) ++hardWrapped;
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
    buffer[length] = '\0';
    ++lineNumber;
    if (lineNumber > 100000 && (lineNumber & 0xFFFF) == 0 && userInterrupted(false, true)) return 2;
    std::memcpy(outputLine, buffer, length + 1);
    std::memset(outputAttr, ' ', length);
    outputAttr[length] = '\0';
    if (pipeAttr) {
      // A piped line keeps its colours; attributes shorter than the text stay blank behind.
      size_t marks = strnlen(pipeAttr, static_cast<size_t>(length));
      std::memcpy(outputAttr, pipeAttr, marks);
    }
    if (o.snapMode) {
      if (lineNumber == 1 && starts(outputLine, ":snapfile zmt,")) {
        const char* p = std::strstr(outputLine, "lprefix=");
        if (p) {
          p += 8;
          const char* stop = p;
          while (*stop && *stop != ',' && *stop != ' ' && stop - p < 40) ++stop;
          recordPrefix.assign(p, stop - p);
        }
        continue;
      }
      if (nameLineNext) {
        nameLineNext = false;
        shownName.assign(outputLine, strnlen(outputLine, 290));
        headerPrinted = false;
        ++subFiles;
        if (o.verbose) {
          char info[60];
          std::snprintf(info, sizeof info, "%d mb, %d subfiles",
                        static_cast<int>(o.bytesDone / 1000000), static_cast<int>(subFiles));
          consoleStatus.setStatus("scan", name ? name : "", info, 0);
        }
        if (!o.snapWide) continue;
      } else if (starts(outputLine, recordPrefix.c_str())) {
        nameLineNext = true;
        continue;
      }
    }
    addDigest(inputDigest, outputLine);
    const bool dumpConditions = o.verbose >= 2 && lineNumber == 2;
    if (dumpConditions) {
      if (name && *name) {
        printMessage("[read file %s, find:", name);
      } else {
        printMessage("[read stdin, find:");
      }
    }
    int selected = matchFilterLine(s.args, s.first, s.count, dumpConditions,
                                   blocks, name, lineNumber);
    if (selected == status::kFailed) return status::kFailed;
    const char* extra = nullptr;
    if (blocks.incClosed && !s.markText.empty() && selected == 0) extra = s.markText.c_str();
    if (blocks.cutClosed && !s.markText.empty() && selected == kFilterLineDropped) {
      copyString(outputLine, s.markText.c_str(), kLineMax + 1);
      int n = static_cast<int>(std::strlen(outputLine));
      std::memset(outputAttr, 'i', n);
      outputAttr[n] = '\0';
      selected = 0;
    }
    if (selected == kFilterLineDropped && pendingAfter == 0) {
      ++changes;
      if (s.beforeLines > 0) contextRing.put(outputLine);
      continue;
    }
    if (s.hitFiles && commandChain.nextGetsFiles && outputCount == 0 && !hitFileAfterWrite) {
      if (!file) {
        printError("wrong chaining mode: filter collects text but not filenames.\n");
        printNote("try to insert +ttf or +texttofilenames.\n");
        return 9;
      }
      if (!s.writeBack) {
        if (commandChain.addFile(*file) != 0) return 9;
        s.outputSeen = true;
        return 0;
      }
      hitFileAfterWrite = true;
    }
    bool showHeader = !s.writeBack && s.fileHeaders && !s.noHeader && !o.noFileNames &&
                      o.archiveLevel == 0 && !shownName.empty();
    if (!headerPrinted && showHeader && !o.justResultCode) {
      if (chainOutput.nextGetsText) {
        std::string header = ":file " + shownName;
        std::string attr(header.size(), 'f');
        printAttributed(header.c_str(), attr.c_str(), static_cast<int>(header.size()), true);
        headerPrinted = true;
      } else if (!commandChain.nextGetsFiles) {
        printLettered('c', (shownName + " :").c_str(), true);
        headerPrinted = true;
      }
    }
    if (selected == 0) {
      if (s.beforeLines > 0) {
        std::memcpy(savedLine, outputLine, kOutputLineSize);
        std::memcpy(savedAttr, outputAttr, kOutputLineSize);
        if (!s.beforeMarker.empty() && pendingAfter == 0) {
          copyString(outputLine, s.beforeMarker.c_str(), kLineMax + 1);
          std::memset(outputAttr, ' ', std::strlen(outputLine) + 1);
          outputAttr[std::strlen(outputLine)] = '\0';
          if (emitFilterHit(s.writeBack, &outputDigest, &written, lineNumber, &outputCount, nullptr,
                            headerPrinted) != 0) {
            return 9;
          }
        }
        for (int k = s.beforeLines; k >= 1; --k) {
          const char* previous = contextRing.get(k);
          if (!previous) continue;
          copyString(outputLine, previous, kLineMax + 1);
          int n = static_cast<int>(std::strlen(outputLine));
          std::memset(outputAttr, s.beforeLetter, n);
          outputAttr[n] = '\0';
          if (applyLineProcessing(s.args, s.first, s.count, &changes, &colour, lineNumber - k,
                                  outputCount) != 0) {
            return 9;
          }
          if (emitFilterHit(s.writeBack, &outputDigest, &written, lineNumber - k, &outputCount,
                            nullptr, headerPrinted) != 0) {
            return 9;
          }
        }
        std::memcpy(outputLine, savedLine, kOutputLineSize);
        std::memcpy(outputAttr, savedAttr, kOutputLineSize);
      }
      pendingAfter = s.afterLines;
    } else {
      int n = static_cast<int>(std::strlen(outputLine));
      std::memset(outputAttr, s.afterLetter, n);
      outputAttr[n] = '\0';
      if (--pendingAfter == 0 && !s.afterMarker.empty()) extra = s.afterMarker.c_str();
    }
    int32_t before = changes;
    if (applyLineProcessing(s.args, s.first, s.count, &changes, &colour, lineNumber,
                            outputCount) != 0) {
      return 9;
    }
    if (emitFilterHit(s.writeBack, &outputDigest, &written, lineNumber, &outputCount, extra,
                      headerPrinted) != 0) {
      return 9;
    }
    if (s.writeAll || changes != before || changes > 0 || (o.force && outputCount > 0)) differs = true;
    contextRing.reset();
  }
  contextRing.reset();
  if ((blocks.starCut & 1) && !(blocks.starCut & 2) && !o.noCheck) {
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
  // of their own would break the file's long lines for good.
  if (!o.force && hardWrapped > 0 && (s.skipFirstWindow || s.writeBack)) {
    printWarning("%d long lines got hard wrapped, output is broken.\n", hardWrapped);
    if (s.writeBack) printWarning("hard wrapped output will not be written.\n");
    printNote("add option -force to accept hard wrapped lines.\n");
    return 9;
  }
  // A dropped line counts as a change as well, also when no line is output after it.
  if (changes > 0) differs = true;
  if (s.writeBack && differs) {
    bool digestsDiffer = std::memcmp(inputDigest.digest(), outputDigest.digest(), 16) != 0;
    if (digestsDiffer || s.writeAll) {
      char info[32];
      std::snprintf(info, sizeof info, "%5d changes", static_cast<int>(changes));
      if (o.simulate) {
        if (!o.quiet) consoleStatus.setStatus("write", outputTarget, info, 0);
      } else {
        if (target && createOutDirTree(target, nullptr, false) != 0) return 9;
        if (!o.quiet) consoleStatus.setStatus("write", outputTarget, info, 0);
        if (file) file->close();
        SafeRewrite rewrite;
        if (rewrite.open(outputTarget, o.keepTime != 0) != 0) {
          return printError("failed to write to: %s\n", outputTarget) + 9;
        }
        for (int k = 0; k < written.numberOfEntries(); ++k) {
          const char* line = written.getEntry(k, 0);
          if (line) rewrite.write(line, std::strlen(line));
          rewrite.write("\r\n", 2);
        }
        if (rewrite.commit() != 0) return printError("failed to write to: %s\n", outputTarget) + 9;
        ++commandCounters.filesChanged;
      }
      s.outputSeen = true;
    }
  } else if (!s.writeBack && outputCount > 0) {
    s.outputSeen = true;
  }
  if (hitFileAfterWrite && commandChain.addFile(*file) != 0) return 9;
  if (!o.noCheck) {
    if (blocks.incDepth > 0) {
      printError("%d filter -inc block(s) open at end of: %s\n", blocks.incDepth, name ? name : "");
      printNote("one or more blocks starts were not followed by a block end.\n");
      printNote("add option -nocheck to ignore missing block endings.\n");
      return 5;
    }
    if (blocks.cutDepth > 0) {
      printError("%d filter -cut block(s) open at end of: %s\n", blocks.cutDepth, name ? name : "");
      printNote("one or more block starts were not followed by a block end\n");
      printNote("add option -nocheck to ignore missing block endings.\n");
      return 5;
    }
  }
  return 0;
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
