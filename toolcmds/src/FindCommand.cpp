// toolcmds/src/FindCommand.cpp - the find command and the alias listing.
#include "toolcmds/FindCommand.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ConsoleStatus.h"
#include "base/ChainOutput.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/WildcardMatch.h"
#include "base/Array.h"
#include "fileset/BinTextReader.h"
#include "fileset/CommandChain.h"
#include "fileset/FolderParams.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiNames.h"
#include "base/KeyMap.h"


namespace {
// Longest line piece treated as normal. The line buffer holds 16 bytes more and reads ask for up
// to 10 more, which leaves room for the terminator written after the line ends are cut.
constexpr int kFindLineMax = 4096;

// True when every word occurs in the line; marks each occurrence "i" in attr.
bool matchAllWords(const char* line, int length, std::string& attr) {
  bool caseSensitive = currentToolOptions.caseSensitive != 0;
  // One letter per character of the line, so the caller can print text and attributes side by
  // side.
  attr.assign(length, ' ');
  int words = folderParams.grepWords.numberOfEntriesInRow(0);
  for (int i = 0; i < words; ++i) {
    const char* text = folderParams.grepWords.getStringFromRow(0, i);
    // An empty word would never advance the position below. Skipped words count as matched, so
    // with no words at all every line is a hit.
    if (!text || !*text) continue;
    std::string word = text;
    int position = 0, offset = -1;
    bool found = false;
    // The offset is relative to the search start, so position is added to mark the line. For "abc"
    // in "abcabc", the first hit marks 0 to 2 and moves position to 3, and the second has offset 0
    // and marks 3 to 5. Overlapping occurrences are not marked.
    while (position < length && findText(line + position, word.c_str(), caseSensitive, &offset)) {
      found = true;
      for (size_t k = 0; k < word.size() && position + offset + static_cast<int>(k) < length; ++k) {
        attr[position + offset + k] = 'i';
      }
      position += offset + static_cast<int>(word.size());
    }
    // The marks of earlier words remain in attr here, so it is only meaningful after a true
    // result.
    if (!found) return false;
  }
  return true;
}
}  // namespace

void resetFindSettings() { toolRun.find = FindSettings(); }

// Returns 0 to carry on, also when the file cannot be opened, and 9 when the command chain or the
// name map refuses an entry.
int execFind(Coi* file) {
  ToolOptions& o = currentToolOptions;
  const FindSettings& s = toolRun.find;
  const char* name = skipDotBackslash(file->name());
  {
    // The same counts as the walk's folder step shows.
    char info[60];
    std::snprintf(info, sizeof info, "%u files, %u dirs", static_cast<unsigned>(o.scanFiles),
                  static_cast<unsigned>(o.scanDirs));
    consoleStatus.setStatus("scan ", name, info, 0);
  }
  if (s.binary || (s.binaryDetect && file->isBinaryFile())) {
    // The printable runs of a binary file are searched as text lines.
    if (file->open("rb") != 0) return 0;
    ++toolRun.counters.filesChecked;
    ++o.scanFiles;
    BinTextReader reader(file, nullptr);
    (void)reader.run(bintext::kPattern);
    file->close();
    return 0;
  }
  if (file->open("r") != 0) {
    printError("cannot read: %s%s\n", name, file->lastErrorText());
    return 0;
  }
  ++toolRun.counters.filesChecked;
  ++o.scanFiles;
  // Static, so all calls share one buffer; a scan must end before another one starts.
  static char line[kFindLineMax + 16];
  std::string attr;
  int lineNumber = 0, hits = 0;
  bool header = false, splitReported = false;
  bool namesMode = o.nameMode != 0 || o.justResultCode;
  for (;;) {
    int length = file->readLine(line, kFindLineMax + 10);
    if (length <= 0) break;
    ++lineNumber;
    if (s.maxLines > 0 && lineNumber > s.maxLines) break;
    ++toolRun.counters.linesRead;
    if (length >= kFindLineMax && line[length - 1] != '\n' && !splitReported) {
      printMessage("max line length %d reached, splitting input line(s) in file %s\n",
                   kFindLineMax, name);
      // The message appears once per file. Each piece of a split line is matched separately and
      // takes its own line number.
      splitReported = true;
    }
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    line[length] = '\0';
    if (!matchAllWords(line, length, attr)) continue;
    toolRun.counters.anyHit = true;
    if (commandChain.nextGetsFiles) {
      // The file goes on to the next command once; its scan ends here.
      int rc = 0;
      if (s.uniqueFiles) {
        Coi container(file->name(), file->root(true));  // keeps the root for relative names
        container.cutToContainer();
        // Several hits in one archive add the container once; a container already in the chain
        // leaves rc at 0 and counts as success.
        if (!commandChain.hasFile(container.name())) rc = commandChain.addFile(container);
      } else {
        rc = commandChain.addFile(*file);
      }
      file->close();
      return rc == 0 ? 0 : 9;
    }
    ++hits;
    if (namesMode) {
      // A count needs the whole file, while a plain name or result code is settled by the first
      // hit.
      if (s.countAll) continue;
      break;
    }
    // Written on the first printed hit, so files without a hit leave no header.
    if (!header && !o.noFileNames && !o.pure) {
      if (chainOutput.nextGetsText) {
        std::string text = std::string(":file ") + name;
        std::string letters(text.size(), 'f');
        printAttributed(text.c_str(), letters.c_str(), static_cast<int>(text.size()), true);
      } else {
        printLettered('f', (std::string(name) + " :").c_str(), true);
      }
      header = true;
    }
    std::string indent;
    // "-pure" drops the header and the plain indent; line numbers asked for with it stay, as
    // they carry what the plain indent does not.
    if (s.lineNumbers) {
      char number[32];
      std::snprintf(number, sizeof number, "   %04u ", static_cast<unsigned>(lineNumber));
      indent = number;
    } else if (!o.pure) {
      indent = "   ";
    }
    std::string text = indent + line;
    // The indent gets as many blank letters as it has characters, which keeps the marks under
    // their words.
    std::string letters = std::string(indent.size(), ' ') + attr;
    printAttributed(text.c_str(), letters.c_str(), static_cast<int>(text.size()), true);
    if (o.firstHit) break;
  }
  file->close();
  if (namesMode && hits > 0 && !o.justResultCode) {
    // Inside an archive the name is cut to the archive's own.
    char shown[kFindLineMax + 16];
    copyString(shown, name, sizeof shown);
    if (o.archives) (void)cutSubPath(shown);
    if (s.countAll) {
      // Twelve hits print as "00012 : name".
      chainPrintf("%05d : %s\n", hits, shown);
    } else {
      chainPrintf("%s\n", shown);
    }
    if (commandChain.seenNames && commandChain.seenNames->put(shown, nullptr) != 0) return 9;
  }
  return 0;
}

// Returns 1 if the file cannot be opened or is empty, otherwise 0, even for a file that is no
// alias; isAlias, which may be null, tells these apart.
int execAliasInfo(const char* name, int* isAlias) {
  if (isAlias) *isAlias = 0;
  FILE* in = openFileByName(name, "rb");
  if (!in) return 1;
  char line[4096 + 16];
  if (!std::fgets(line, sizeof line, in)) {
    std::fclose(in);
    return 1;
  }
  // Compares just the 20 characters of the marker, so the rest of the first line is free.
  if (std::strncmp(line, "@rem zmt alias batch", 20) != 0) {
    std::fclose(in);
    return 0;
  }
  if (isAlias) *isAlias = 1;
  const char* base = std::strrchr(name, '\\');
  base = base ? base + 1 : name;
  int baseLength = static_cast<int>(std::strlen(base));
  // "abc.bat" has length 7 and is shown as "abc"; a bare ".bat" stays whole.
  if (baseLength > 4 && equalsNocase(base + baseLength - 4, ".bat")) baseLength -= 4;
  char head[600];
  std::snprintf(head, sizeof head, "%.*s\t= ", baseLength, base);
  std::string out = head;
  // Joins up to ten lines after the marker: "@echo off" and "cd x" give "echo off , cd x". An
  // empty line still adds its separator.
  for (int k = 0; k < 10 && std::fgets(line, sizeof line, in); ++k) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty() && text[0] == '@') text.erase(0, 1);
    if (k > 0) out += " , ";
    out += text;
  }
  std::fclose(in);
  chainPrintf("%s\n", out.c_str());
  return 0;
}
