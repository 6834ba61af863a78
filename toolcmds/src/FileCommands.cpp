// toolcmds/src/FileCommands.cpp - deblank, scantab, delete, version, detab, entab and hexdump.
#include "toolcmds/ToolCommands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/CaseMap.h"
#include "base/ConsoleStatus.h"
#include "base/ChainOutput.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/LineReader.h"
#include "base/Progress.h"
#include "base/StringMap.h"
#include "base/Strings.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "base/VersionRecord.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/SortedFileList.h"
#include "fileset/TreeWalk.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/SafeRewrite.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

namespace {
// Carries out the file commands, one file or folder per call: renaming, tab search and conversion,
// deletion, version lookup and hex dump. The functions take their options from currentToolOptions
// and toolRun.settings and add their results to toolRun.counters, which span the whole run.
// Renaming and tab conversion change the disk only with the yes option, deletion unless
// simulating, and deletions pass deleteRefusal first. Output goes to the console or, when the next
// command wants it, to the chain. A return of 0 means done or nothing to do; other values tell of
// a skip or failure.
constexpr int kNameBuffer = 4096;

bool quiet() { return currentToolOptions.quiet != 0; }

// ---- deblank, delete: path checks ----------------------------------------------------------

std::string fullPathOf(const char* path) {
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  // A result that does not fit is reported as the size needed, hence the upper check. In both
  // cases the path is returned as it was given.
  if (n == 0 || n >= sizeof full) return path;
  std::string text(full, n);
  while (text.size() > 3 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// True only for paths strictly below the folder. The added backslash keeps C:\abc from counting as
// inside C:\ab. Both paths must come from fullPathOf, because separators are compared as they
// stand.
bool isInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::string prefix = folder;
  if (prefix.back() != '\\') prefix += '\\';
  return path.size() > prefix.size() && strncasecmp(path.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// execDeleteDir recognises this refusal by its address, not its text, so deleteRefusal must return
// this very pointer.
constexpr const char* kWalkRootRefusal = "a root of the walk";

// Why the path must not be deleted, or none: a drive or share root, a walk root
// (kWalkRootRefusal), the current folder or one of its parents, a path outside the walk's root.
const char* deleteRefusal(const char* path, bool folder) {
  std::string full = fullPathOf(path);
  if (full.size() <= 3 && full.size() >= 2 && full[1] == ':') return "a drive";
  if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') {
    // The first search finds the separator behind the server, the second the one behind the share.
    // \\server\share lacks the second and is refused; \\server\share\x has it and goes on to the
    // later checks.
    size_t server = full.find('\\', 2);
    size_t share = server == std::string::npos ? server : full.find('\\', server + 1);
    if (share == std::string::npos) return "a share root";
  }
  const char* root = fileSet.currentRoot(true);
  const std::string rootPath = root ? fullPathOf(root) : std::string();
  // Tested before the current folder: a walk root that is also the current folder must yield this
  // reason, which execDeleteDir passes over without a message.
  if (root && strcasecmp(rootPath.c_str(), full.c_str()) == 0) return kWalkRootRefusal;
  char cwd[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  if (n > 0 && n < sizeof cwd) {
    std::string current = fullPathOf(cwd);
    // The second test asks whether the current folder lies below the path, that is, whether the
    // path is one of its parents.
    if (strcasecmp(current.c_str(), full.c_str()) == 0 || isInside(current, full)) {
      return "the current folder or one of its parents";
    }
  }
  // With a walk root the path must lie below it. Without one a single file may go, but a folder
  // may not.
  if (root) {
    if (!isInside(full, rootPath)) return "outside the walk's root";
  } else if (folder) {
    return "a folder given without a root";
  }
  return nullptr;
}

// ---- detab, entab ----------------------------------------------------------------------------

// Reads the whole file for detab and entab: the content (free with std::free) or none with
// *result set (5 skipped silently or with a warning).
char* readTabFile(const char* name, int64_t* size, int* result) {
  *result = 5;
  int64_t fileSize = getFileSize(name);
  // An empty file has nothing to convert and is skipped without a message, as is one whose size
  // cannot be found.
  if (fileSize <= 0) return nullptr;
  if (fileSize > memoryLimit.bytes) {
    printWarning("[nopre] skip: %s - file too large\n", name);
    toolRun.counters.skippedTooLarge = true;
    return nullptr;
  }
  char* content = loadFileData(name, size);
  if (!content) {
    printWarning("cannot read: %s\n", name);
    return nullptr;
  }
  // A null byte is taken as the sign of a binary file, which a tab conversion would damage.
  if (std::memchr(content, 0, static_cast<size_t>(*size))) {
    printWarning("[nopre] skip: %s - text contains null byte(s)\n", name);
    std::free(content);
    return nullptr;
  }
  *result = 0;
  return content;
}

// The heading appears once per run; execScanTab uses the same flag, so the two cannot both print
// it.
void listTabFile(const char* name) {
  if (!toolRun.counters.tabListShown) {
    toolRun.counters.tabListShown = true;
    if (!currentToolOptions.pure) printMessage("list of files containing tabs:\n");
  }
  printLettered('f', skipDotBackslash(name), true);
}

// Opens the rewrite of the output (the target or the file itself): 0, or 9 after the message.
int openTabOutput(SafeRewrite& out, const char* name, const char* target, const char* overText) {
  // Without a target the file itself is rewritten, and just then can its time be kept. overText
  // needs two %s places: the first receives "over" or nothing, the second the path.
  const char* path = target ? target : name;
  if (target && createOutDirTree(target, nullptr, false) != 0) return 9;
  if (out.open(path, currentToolOptions.keepTime && !target) != 0) {
    return printError(overText, target ? "" : "over", path) + 9;
  }
  return 0;
}

void startTabStatus(const char* action, const char* path) {
  if (quiet()) return;
  consoleStatus.setStatus(action, path, nullptr, 0);
}

void finishTabStatus(const char* action, const char* path, int64_t tabs) {
  if (quiet()) return;
  char info[32];
  std::snprintf(info, sizeof info, "%5d tabs", static_cast<int>(tabs));
  consoleStatus.setStatus(action, path, info, 0);
  consoleStatus.finish(0);
}

// ---- hexdump ---------------------------------------------------------------------------------

struct DumpSource {
  const unsigned char* block = nullptr;  // memory source
  int64_t blockLength = 0;
  FILE* file = nullptr;                  // file source
  int64_t position = 0;                  // next byte of the source
  // Returns the bytes delivered, 0 at the end, and moves position along for both sources. For a
  // memory block, position must not start beyond blockLength, or the count would turn negative.
  int read(unsigned char* buffer, int n) {
    if (block) {
      int64_t left = blockLength - position;
      int take = left < n ? static_cast<int>(left) : n;
      if (take > 0) std::memcpy(buffer, block + position, take);
      position += take;
      return take;
    }
    int got = static_cast<int>(std::fread(buffer, 1, n, file));
    position += got;
    return got;
  }
};

// The chain comes first: when the next command takes text, a given output file receives nothing.
// Bytes go on as binary data only if line breaks are off and the chain is set to binary.
void emitPlain(const std::string& text, FILE* output) {
  if (chainOutput.nextGetsText) {
    std::string attributes(text.size(), ' ');
    if (toolRun.settings.hexNoLineBreak && commandChain.binaryData) {
      (void)commandChain.addBinary(text.data(), static_cast<int>(text.size()));
    } else {
      (void)chainOutput.addLine(text.c_str(), attributes.c_str(), 2);
    }
    return;
  }
  if (output) {
    std::fwrite(text.data(), 1, text.size(), output);
  } else {
    printMessage("%s", text.c_str());
  }
}

// Bytes from 0x80 to 0xFE count as printable; how they look depends on the console's code page.
bool isPrintableByte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0xFF; }
bool isAlnumByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

// ---- deblank ---------------------------------------------------------------------------------

int execDeblank(const char* name) {
  // Refuses a name that would not fit, since a shortened copy would rename the file to something
  // else.
  if (std::strlen(name) >= kNameBuffer) return printError("name too long: %.200s\n", name) + 9;
  char renamed[kNameBuffer];
  copyString(renamed, name, sizeof renamed);
  // The name part begins behind the last separator; a "/" separates as well as a backslash.
  char* last = std::strrchr(renamed, '\\');
  if (char* slash = std::strrchr(renamed, '/'); slash && (!last || slash > last)) last = slash;
  // The part still begins with its separator, if there is one; the filter below must therefore let
  // separators through.
  char* part = last ? last : renamed;
  if (toolRun.settings.deblankLower) {
    // Filters in place, which works because out never gets ahead of p. Letters are lowered, and
    // digits, a to z, dots and separators stay: "My File-1.TXT" becomes "myfile1.txt".
    char* out = part;
    for (char* p = part; *p; ++p) {
      char c = static_cast<char>(lowerChar(static_cast<unsigned char>(*p)));
      if (c == '.' || c == '\\' || c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
        *out++ = c;
      }
    }
    *out = '\0';
  } else {
    for (char* p = part; *p; ++p) {
      if (*p == ' ') *p = '_';
    }
  }
  if (std::strcmp(renamed, name) == 0) return 0;
  const char* tail = last ? last + 1 : renamed;
  // A name made up of dropped characters, such as "---" in the lowercase mode, leaves nothing
  // behind the separator, and "." or ".." would denote a folder.
  if (!*tail || std::strcmp(tail, ".") == 0 || std::strcmp(tail, "..") == 0) {
    return printWarning("no name left after deblank: %s\n", name) + 1;
  }
  if (!quiet()) printMessage("%s -> %s\n", name, renamed);
  // Without the yes option the line printed above is a preview and the file keeps its name.
  if (!currentToolOptions.yes) return 0;
  // Never over an existing name: a file or folder of the new name (also one that differs only
  // in case, unless it is this very entry) stays untouched.
  DWORD existing = GetFileAttributesA(renamed);
  if (existing != INVALID_FILE_ATTRIBUTES && strcasecmp(renamed, name) != 0) {
    return printError("rename failed on %s, target exists: %s\n", name, renamed) + 1;
  }
  // With no flags given, MoveFileExA fails on an existing target, so a file that appears after the
  // check above is not overwritten either.
  if (!MoveFileExA(name, renamed, 0)) return printError("rename failed on %s\n", name) + 1;
  return 0;
}

// ---- scantab ---------------------------------------------------------------------------------

int execScanTab(const char* name) {
  ToolOptions& o = currentToolOptions;
  CommandSettings& s = toolRun.settings;
  ++toolRun.counters.filesChecked;
  FILE* file = openFileByName(name, "rb");
  if (!file) return printError("cannot read: %s\n", name) + 9;
  // The line reader keeps state between calls, so it is reset before the first line of a new file.
  resetLineReader();
  static char line[4106];
  bool marked = false;
  // votes[w] counts the lines whose indent is a multiple of w, for widths 3 to 8; the lower slots
  // stay unused. leader is the width with the most votes, 0 while there are none.
  int votes[9] = {};
  int leader = 0, best = 0;
  for (;;) {
    bool nulSeen = false;
    int n = readFileLine(line, sizeof line, file, &nulSeen);
    if (n <= 0) break;
    // A null byte marks the file as binary. It has been counted as checked but enters neither the
    // histogram nor the tab count.
    if (nulSeen) {
      std::fclose(file);
      if (o.verbose) printMessage("binary  : %s\n", name);
      return 0;
    }
    removeLineEnd(line);
    if (std::strchr(line, '\t')) {
      marked = true;
      // Without indent analysis one tab settles the question, so the rest of the file need not be
      // read.
      if (!s.indentAnalysis) break;
    }
    if (!s.indentAnalysis) continue;
    // Counts leading blanks up to 59. A line that starts with a tab has an indent of 0 and casts
    // no vote.
    int indent = 0;
    while (line[indent] == ' ' && indent < 59) ++indent;
    if (indent <= 0) continue;
    for (int w = 3; w <= 8; ++w) {
      if (indent % w != 0) continue;
      // A width takes the lead only by exceeding the best count, so on a tie the earlier leader
      // stays. An indent of 12 gives one vote each to 3, 4 and 6, and 3 leads; a following indent
      // of 8 raises 4 to two votes, and 4 takes over.
      if (++votes[w] > best) {
        best = votes[w];
        leader = w;
      }
    }
  }
  std::fclose(file);
  if (leader >= 0 && leader < 10) ++toolRun.counters.indentHistogram[leader];
  if (marked) ++toolRun.counters.filesWithTabs;
  const char* shown = skipDotBackslash(name);
  // With a filter the output is just the names of files with that indent width; the tab list and
  // the chain are passed over. A leader can exist only if indent analysis is on.
  if (s.indentFilter) {
    if (leader != 0 && leader == s.indentFilter) printMessage("%s\n", shown);
    return 0;
  }
  if (marked) {
    if (!o.verbose && !o.quiet && !toolRun.counters.tabListShown) {
      toolRun.counters.tabListShown = true;
      if (!o.pure) printMessage("list of files containing tabs:\n");
    }
    if (!o.verbose) printLettered('f', shown, true);
    if (commandChain.nextGetsFiles) {
      // The walk's root travels with the name, so that the next command knows which root the file
      // came from.
      Coi listed(name, fileSet.currentRoot(true));
      (void)commandChain.addFile(listed);
    }
  }
  if (o.verbose) {
    printMessage("indent %d: %s", leader, shown);
    if (o.verbose > 1) {
      printMessage("   ");
      for (int w = 3; w <= 8; ++w) printMessage("%2.2d/%3.3d ", w, votes[w]);
    }
    printMessage("\n");
  }
  return 0;
}

// ---- delete ----------------------------------------------------------------------------------

namespace {
// Removes the file or folder, clearing its write protection when the first try fails. 0; 1
// after "cannot delete: %s".
int removeEntry(const char* name, bool folder, bool* wasProtected) {
  *wasProtected = false;
  // One attempt for both kinds of entry, since it is made again after the write protection is
  // cleared.
  auto attempt = [&]() { return folder ? RemoveDirectoryA(name) != 0 : DeleteFileA(name) != 0; };
  if (attempt()) return 0;
  DWORD attributes = GetFileAttributesA(name);
  // Only the read-only attribute is worth a second try; with other causes, such as a file in use,
  // the failure is reported at once.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    if (clearReadOnly(name) == 0) {
      *wasProtected = true;
      if (attempt()) return 0;
    }
  }
  printWarning("cannot delete: %s\n", name);
  ++toolRun.counters.deleteFailures;
  return 1;
}

void printDeleted(const char* name, bool wasProtected) {
  if (quiet()) return;
  if (wasProtected) {
    std::string line = std::string("DEL : ") + name;
    // The attribute string must stay as long as the line. The note brings its own letters, and
    // sizeof less one leaves out its terminator.
    std::string attributes(line.size(), ' ');
    static const char kNote[] = "   (was write protected)";
    line += kNote;
    attributes.append(sizeof kNote - 1, 't');
    printAttributed(line.c_str(), attributes.c_str(), static_cast<int>(line.size()), true);
  } else {
    printMessage("DEL : %s\n", name);
  }
}
}  // namespace

int execDeleteFile(const char* name) {
  ++toolRun.counters.filesVisited;
  if (const char* reason = deleteRefusal(name, false)) {
    return printError("refusing to delete %s: %s\n", name, reason) + 9;
  }
  bool wasProtected = false;
  // A simulated deletion skips the disk access but is printed and counted like a real one, so the
  // totals show what would happen.
  if (!currentToolOptions.simulate) {
    if (removeEntry(name, false, &wasProtected) != 0) return 1;
    if (wasProtected) ++toolRun.counters.writeProtected;
  }
  printDeleted(name, wasProtected);
  ++toolRun.counters.filesDeleted;
  return 0;
}

int execDeleteDir(const char* name, int, int32_t*, int32_t*, int64_t*, SortedFileList* list) {
  ToolOptions& o = currentToolOptions;
  if (!o.withDirs) return 0;
  ++toolRun.counters.foldersVisited;
  const char* mask = fileSet.firstFileMask();
  const bool allFiles = !mask || std::strcmp(mask, "*") == 0;
  // With a file mask, a folder is considered only if the list handed in holds at least one entry;
  // other folders are left alone silently.
  if (!allFiles && (!list || list->count() == 0)) return 0;
  bool empty = isEmptyDir(name);
  // In a simulation over all files the folder still holds what a real run would have removed
  // before, so it is treated as if it were empty.
  if ((o.simulate && allFiles) || o.force || empty) {
    // Only a folder that is to go meets the refusals; a root of the walk stays without a
    // message: the walk empties it, it never removes it.
    if (const char* reason = deleteRefusal(name, true)) {
      if (reason == kWalkRootRefusal) return 0;
      return printError("refusing to delete %s: %s\n", name, reason) + 9;
    }
    bool wasProtected = false;
    if (!o.simulate) {
      if (!empty && o.force) {
        // Only an empty folder can be removed; with "-force" the files went first.
        if (!isEmptyDir(name)) {
          printWarning("cannot delete: %s\n", name);
          ++toolRun.counters.deleteFailures;
          return 1;
        }
      }
      if (removeEntry(name, true, &wasProtected) != 0) return 1;
      if (wasProtected) ++toolRun.counters.writeProtected;
    }
    printDeleted(name, wasProtected);
    ++toolRun.counters.foldersDeleted;
    return 0;
  }
  // Over all files a folder that is not empty is worth a note and a return of 1. With a mask,
  // remaining files are to be expected, and the result is 0.
  if (allFiles) {
    printNote("dir not empty, cannot delete: %s\n", name);
    return 1;
  }
  return 0;
}

// ---- version ---------------------------------------------------------------------------------

int execVersion(Coi* file) {
  ToolOptions& o = currentToolOptions;
  const CommandSettings& s = toolRun.settings;
  const char* name = skipDotBackslash(file->name());
  // Loaded whole through the file object, so that entries of archives and documents and
  // downloads are read as local files are; the object owns the content until it is released.
  int64_t size = 0;
  char* content = nullptr;
  // releaseContent is called on the failure path too, and must come on each way out of the
  // function once loading was tried.
  if (file->loadContent(&content, &size) != 0 || !content) {
    file->releaseContent();
    return printError("cannot get version from: %s\n", name) + 9;
  }
  StringMap fields;
  std::string version, fix, os, date, info, recordName, type, title;
  // Stays 1 until one of the two sources yields a version: first the text record behind the
  // marker, then the version resource.
  int result = 1;
  static const char kMarker[] = "$version:";
  const char* record = static_cast<const char*>(
      findBytes(kMarker, sizeof kMarker - 1, content, size));
  if (record) {
    // The record's own length is unknown here, so the parser is given all bytes from the marker to
    // the end of the content.
    int length = static_cast<int>(size - (record - content));
    if (parseVersionRecord(record, length, fields) == 0) {
      // A missing field becomes an empty string; the check for null is needed because a
      // std::string must not be built from a null pointer.
      auto field = [&](const char* key) { return std::string(fields.getOr(key, "") ? fields.getOr(key, "") : ""); };
      recordName = field("name");
      type = field("type");
      os = field("os");
      version = field("vernum");
      fix = field("fix");
      title = field("title");
      date = field("date");
      info = field("info");
      // The short listing shows the file's time in place of the date written in the record.
      if (s.versionShort) date = timeAsText(file->getTime(), 0, o.utcTimes != 0);
      result = 0;
    }
  }
  if (result != 0) {
    // The fixed file information behind a version resource.
    static const unsigned char kSignature[36] = {
        'V', 0, 'S', 0, '_', 0, 'V', 0, 'E', 0, 'R', 0, 'S', 0, 'I', 0, 'O', 0, 'N', 0, '_', 0,
        'I', 0, 'N', 0, 'F', 0, 'O', 0, 0, 0, 0, 0, 0xBD, 0x04};
    const unsigned char* at = static_cast<const unsigned char*>(
        findBytes(kSignature, sizeof kSignature, content, size));
    if (at) {
      int64_t offset = at - reinterpret_cast<const unsigned char*>(content);
      // The words read below reach up to byte 57 behind the match, so a match in the last 100
      // bytes is given up rather than read past the end.
      if (offset >= size - 100) {
        file->releaseContent();
        return 1;
      }
      unsigned words[8];
      // Puts together eight 16-bit numbers, low byte first. In each pair the higher part of the
      // version comes second, so the words 2, 10, 0, 5 print as 10.2.5.0.
      for (int i = 0; i < 8; ++i) words[i] = at[42 + 2 * i] | at[43 + 2 * i] << 8;
      char fileVersion[64], productVersion[64];
      std::snprintf(fileVersion, sizeof fileVersion, "%u.%u.%u.%u", words[1], words[0], words[3],
                    words[2]);
      std::snprintf(productVersion, sizeof productVersion, "%u.%u.%u.%u", words[5], words[4],
                    words[7], words[6]);
      version = fileVersion;
      // The product version is shown as extra information only if it differs from the file
      // version.
      if (std::strcmp(fileVersion, productVersion) != 0) info = productVersion;
      date = timeAsText(file->getTime(), 0, o.utcTimes != 0);
      static const unsigned char kPe64[6] = {'P', 'E', 0, 0, 0x64, 0x86};
      // The 64-bit mark is looked for in the first 1024 bytes at most; if it is not found there,
      // the file is listed as windows-32.
      int64_t head = size < 1024 ? size : 1024;
      os = findBytes(kPe64, sizeof kPe64, content, head) ? "windows-64" : "windows-32";
      result = 0;
    }
  }
  // From here on record and content must not be used. What the output needs was copied into
  // strings before.
  file->releaseContent();
  if (result != 0) {
    if (o.verbose) printWarning("no version found within: %s\n", name);
    return 1;
  }
  if (s.versionNumberOnly) {
    if (version.empty()) return printError("no version number found.\n") + 9;
    // The version is held to 39 characters, and the fix is joined with exactly one dot: "1.2" and
    // "1.2." with fix "3" both give 1.2.3. back() is valid because an empty version has left
    // above.
    std::string number = version.substr(0, 39);
    if (!fix.empty()) {
      if (number.back() != '.') number += '.';
      number += fix;
    }
    chainPrintf("%s\n", number.c_str());
  } else if (s.versionShort) {
    chainPrintf("%s\t%s\t%s\t%s\t%s\n", name, os.c_str(), version.c_str(), date.c_str(),
                info.c_str());
  } else {
    // Empty fields still produce their tab, so the columns keep their places for a program that
    // splits the line.
    chainPrintf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name, recordName.c_str(), type.c_str(),
                os.c_str(), version.c_str(), fix.c_str(), title.c_str(), date.c_str(),
                info.c_str());
  }
  return 0;
}

// ---- detab, entab ----------------------------------------------------------------------------

int execDetab(const char* name, const char* target) {
  ToolOptions& o = currentToolOptions;
  const int tab = toolRun.settings.tabSize;
  // The size is used as a divisor below, so zero must not get through.
  if (tab <= 0) return printError("tab size must be above 0\n") + 9;
  int64_t size = 0;
  int result = 0;
  char* content = readTabFile(name, &size, &result);
  if (!content) return result;
  ++toolRun.counters.filesChecked;
  // A file without tabs ends here and is not rewritten, which also leaves its line ends as they
  // are.
  if (!std::memchr(content, '\t', static_cast<size_t>(size))) {
    std::free(content);
    return 0;
  }
  ++toolRun.counters.filesWithTabs;
  if (toolRun.settings.detabScanOnly) {
    listTabFile(name);
    std::free(content);
    return 0;
  }
  SafeRewrite out;
  startTabStatus("detab", target ? target : name);
  // Without the yes option, or when simulating, out stays closed. The loop still runs, so that the
  // tabs are counted for the status and the totals.
  if (o.yes && !o.simulate) {
    if (openTabOutput(out, name, target, "cannot %swrite %s\n") != 0) {
      std::free(content);
      return 9;
    }
  }
  int64_t tabs = 0;
  std::string line;
  const char* p = content;
  const char* end = content + size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
    const char* textEnd = cr ? cr : stop;
    line.clear();
    for (const char* q = p; q < textEnd; ++q) {
      if (*q == '\t') {
        ++tabs;
        // The next tab stop is the next multiple of tab beyond the current length. With a tab size
        // of 8, a tab after 3 characters adds 5 blanks, and one after 8 characters adds 8.
        size_t next = (line.size() / tab + 1) * tab;
        line.append(next - line.size(), ' ');
      } else {
        line += *q;
      }
    }
    // Lines are written with CR LF whatever they had before; a last line without a line end gets
    // one too.
    line += "\r\n";
    if (out.isOpen()) out.write(line.data(), line.size());
    p = lf ? lf + 1 : end;
  }
  // The content can go before the commit, since the lines were handed to out as they were built.
  std::free(content);
  toolRun.counters.tabsTotal += tabs;
  if (out.isOpen() && out.commit() != 0) {
    return printError("cannot %swrite %s\n", target ? "" : "over", target ? target : name) + 9;
  }
  finishTabStatus("detab", target ? target : name, tabs);
  return 0;
}

int execEntab(const char* name, const char* target) {
  ToolOptions& o = currentToolOptions;
  const int tab = toolRun.settings.tabSize;
  if (tab <= 0) return printError("tab size must be above 0\n") + 9;
  int64_t size = 0;
  int result = 0;
  char* content = readTabFile(name, &size, &result);
  if (!content) return result;
  ++toolRun.counters.filesChecked;
  int64_t places = 0;
  SafeRewrite out;
  std::string line;
  // The first pass only counts the places where a tab can go, the second writes. This way a file
  // with nothing to replace is not opened for writing, and a run without the yes option still
  // knows the number.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (places == 0) break;
      ++toolRun.counters.filesWithTabs;
      startTabStatus("entab", target ? target : name);
      if (!o.yes || o.simulate) break;
      if (openTabOutput(out, name, target, "cannot %swrite %s\n") != 0) {
        std::free(content);
        return 9;
      }
    }
    const char* p = content;
    const char* end = content + size;
    while (p < end) {
      const char* q = p;
      while (q < end && *q != '\r' && *q != '\n') ++q;
      line.clear();
      int64_t length = q - p;
      for (int64_t j = 0; j < length;) {
        if (p[j] == ' ') {
          // Blanks become a tab only if they reach the next tab stop. With a size of 4, the two
          // blanks in "ab  cd" end at column 4 and are replaced, and so is the single blank in
          // "abc d"; the one in "a b" is copied. Columns are byte positions in the source line, so
          // a tab already there counts as one.
          int64_t stop = (j / tab + 1) * tab;
          int64_t run = j;
          while (run < length && run < stop && p[run] == ' ') ++run;
          if (run == stop) {
            if (pass == 0) ++places;
            line += '\t';
            j = run;
            continue;
          }
        }
        line += p[j++];
      }
      line += "\r\n";
      if (pass == 1) out.write(line.data(), line.size());
      // A line ends at CR LF, LF or CR.
      if (q < end && *q == '\r') {
        ++q;
        if (q < end && *q == '\n') ++q;
      } else if (q < end && *q == '\n') {
        ++q;
      }
      p = q;
    }
  }
  std::free(content);
  toolRun.counters.tabsTotal += places;
  // out is open only if the second pass really wrote, so a dry run or a file without places skips
  // the commit.
  if (out.isOpen() && out.commit() != 0) {
    return printError("cannot overwrite %s\n", target ? target : name) + 9;
  }
  if (places) finishTabStatus("entab", target ? target : name, places);
  return 0;
}

// ---- hexdump ---------------------------------------------------------------------------------

namespace {
// One row of the dump in the configured style: to output when given, else to the console or
// the chain. lastRow: the row ends the "-len=" range.
void dumpHexRow(const CommandSettings& s, const unsigned char* row, int n, int64_t rowStart,
                bool lastRow, int64_t baseOffset, int32_t highlightStart, int32_t highlightLength,
                FILE* output) {
  // Sized for formatHexRow, which the default style uses with rows of 16 or 32 bytes. The other
  // styles build their text in strings, because their rows may be as long as 512 bytes.
  char text[140], attr[140], marks[64];
  std::string plain;
  char piece[16];
  switch (s.hexStyle) {
    case 1:
    case 2:
    case 3:
      for (int i = 0; i < n; ++i) {
        if (s.hexStyle == 1) std::snprintf(piece, sizeof piece, "%02X", row[i]);
        if (s.hexStyle == 2) std::snprintf(piece, sizeof piece, "0x%02X,", row[i]);
        if (s.hexStyle == 3) std::snprintf(piece, sizeof piece, "%u,", row[i]);
        plain += piece;
      }
      // Bit 2 removes the comma at the end of each row, bit 1 only at the end of the last row.
      // Without a length limit no row is marked as last, so bit 1 then has no effect.
      if (s.hexStyle != 1 && ((s.hexTrailingComma & 2) || ((s.hexTrailingComma & 1) && lastRow))) {
        if (!plain.empty() && plain.back() == ',') plain.pop_back();
      }
      if (!s.hexNoLineBreak) plain += '\n';
      emitPlain(plain, output);
      break;
    case 4: {
      bool binary = false;
      for (int i = 0; i < n; ++i) {
        unsigned char c = row[i];
        // Text output of a row stops at its first null byte. In a row of 16 bytes with a null at
        // index 5, the note reports 11 bytes skipped; the next row starts afresh.
        if (c == 0) {
          char note[64];
          std::snprintf(note, sizeof note, " [binary, skipping %u bytes]\n",
                        static_cast<unsigned>(n - i));
          plain += note;
          binary = true;
          break;
        }
        if (c >= 0x20 || c == '\r' || c == '\n' || c == '\t') plain += static_cast<char>(c);
      }
      (void)binary;
      emitPlain(plain, output);
      break;
    }
    case 5:
    case 6: {
      // Fixed columns: the hex pairs start at column 4, three columns per byte, "#" stands at 52,
      // the characters fill 54 to 69 and the offset 71 to 74. More than 16 bytes would run into
      // the offset, so the caller limits the row.
      std::string line(75, ' ');
      line[52] = '#';
      for (int i = 0; i < n; ++i) {
        std::snprintf(piece, sizeof piece, "%02X", row[i]);
        line[4 + 3 * i] = piece[0];
        line[5 + 3 * i] = piece[1];
        bool shown = s.hexStyle == 5 ? isPrintableByte(row[i]) : isAlnumByte(row[i]);
        line[54 + i] = shown ? static_cast<char>(row[i]) : '.';
      }
      std::snprintf(piece, sizeof piece, "%04X",
                    static_cast<unsigned>((baseOffset + rowStart) & 0xFFFF));
      line.replace(71, 4, piece);
      line += '\n';
      emitPlain(line, output);
      break;
    }
    default: {
      for (int i = 0; i < n && i < 64; ++i) {
        int64_t at = rowStart + i;
        // The highlight range counts from the start of the source, without baseOffset. The sum is
        // made in 64 bits, so that a large start plus length cannot overflow.
        marks[i] = highlightStart >= 0 && at >= highlightStart &&
                           at < static_cast<int64_t>(highlightStart) + highlightLength
                       ? 'i'
                       : ' ';
      }
      int length = formatHexRow(row, n, baseOffset + rowStart, s.hexWide, marks, text, attr);
      if (output) {
        std::fwrite(text, 1, length, output);
        std::fputc('\n', output);
      } else {
        printAttributed(text, attr, length, true);
      }
      break;
    }
  }
}
}  // namespace

// Dumps from the memory block if one is given, else from the file. Returns 0 when done, 1 when the
// file cannot be read or positioned, 2 when the user interrupts, and 5 when the start lies outside
// the block. With a block, file is not touched and may be null.
int execHexDump(Coi* file, const unsigned char* block, int64_t blockLength,
                int32_t highlightStart, int32_t highlightLength, FILE* output,
                int64_t baseOffset) {
  ToolOptions& o = currentToolOptions;
  CommandSettings& s = toolRun.settings;
  DumpSource source;
  int64_t start = s.hexStart;
  // The letter is a shared setting that may be changed for this one file, so each return after the
  // change has to put it back.
  char savedLetter = s.lineEndLetter;
  if (block) {
    if (start < 0 || start >= blockLength) return 5;
    source.block = block;
    source.blockLength = blockLength;
    source.position = start;
  } else {
    const char* name = file->name();
    if (s.lineEndForText && !file->isBinaryFile()) s.lineEndLetter = 'e';
    source.file = openFileByName(name, "rb");
    if (!source.file) {
      s.lineEndLetter = savedLetter;
      return printWarning("%s : cannot read - skipping\n", name) + 1;
    }
    if (!o.noFileNames) {
      const char* lead = s.hexStyle == 5 || s.hexStyle == 6 ? "    " : "";
      if (chainOutput.nextGetsText) {
        char heading[kNameBuffer + 16];
        std::snprintf(heading, sizeof heading, "%s:file %s", lead, name);
        std::string attributes(std::strlen(heading), 'f');
        (void)chainOutput.addLine(heading, attributes.c_str(), 0);
      } else {
        std::string heading = s.hexShortHeading ? std::string(name) + " :"
                                                : std::string(lead) + ":file " + name;
        printLettered('f', heading.c_str(), true);
      }
    }
    if (start < 0) {
      int64_t size = file->getSize();
      // A negative start counts from the end of the file: with 1000 bytes, -100 starts at 900. If
      // the file is shorter than that, the dump starts at 0.
      start = size + start;
      if (start < 0) start = 0;
    }
    if (start > 0 && myfseek(source.file, start, SEEK_SET) != 0) {
      std::fclose(source.file);
      s.lineEndLetter = savedLetter;
      return printWarning("%s : cannot seek - skipping\n", name) + 1;
    }
    source.position = start;
  }
  int rowWidth = s.hexWide ? 32 : 16;
  // The limit of 512 is the size of the row buffer below and must not exceed it. Style 0 ignores
  // the configured width.
  if (s.hexStyle != 0 && s.hexRowWidth > 0) rowWidth = s.hexRowWidth < 512 ? s.hexRowWidth : 512;
  // The rows of styles 5 and 6 have room for 16 bytes: a wider row continues on the next line.
  if ((s.hexStyle == 5 || s.hexStyle == 6) && rowWidth > 16) rowWidth = 16;
  // The offset behind the last byte to show, or -1 for no limit. A start of 16 and a length of 20
  // give 36.
  const int64_t endOffset = s.hexLength > 0 ? start + s.hexLength : -1;
  if (o.verbose) {
    printMessage("dump from %lld ", static_cast<long long>(start));
    if (endOffset >= 0) printMessage("to %lld ", static_cast<long long>(endOffset));
    if (s.hexLength > 0) printMessage("a total of %lld bytes", static_cast<long long>(s.hexLength));
    printMessage("\n");
  }
  unsigned char row[512];
  int rc = 0;
  for (;;) {
    if (userInterrupted(true, false)) {
      rc = 2;
      break;
    }
    // Taken before the read, because read() moves position on to the next row.
    int64_t rowStart = source.position;
    int want = rowWidth;
    // Shortens the last row to the range. With an end of 36 and rows of 16, the row at 32 asks for
    // 4 bytes; the next round then wants 0 and ends the loop.
    if (endOffset >= 0 && rowStart + want > endOffset) want = static_cast<int>(endOffset - rowStart);
    if (want <= 0) break;
    int n = source.read(row, want);
    if (n <= 0) break;
    const bool lastRow = endOffset >= 0 && rowStart + n >= endOffset;
    dumpHexRow(s, row, n, rowStart, lastRow, baseOffset, highlightStart, highlightLength,
               output);
  }
  // The output file belongs to the caller, so it is flushed but left open; the source file was
  // opened here and is closed here.
  if (output) std::fflush(output);
  if (source.file) std::fclose(source.file);
  s.lineEndLetter = savedLetter;
  return rc;
}

// ---- facilities no command calls -------------------------------------------------------------

void expandTabs(const char* text, char* destination, int capacity, int tabSize) {
  if (capacity <= 0) return;
  if (tabSize <= 0) tabSize = 1;
  int out = 0;
  // One place is kept for the terminator, so a result that is too long is cut but still ends
  // properly. The destination must not overlap the text, because it can grow faster than the text
  // is read.
  for (const char* p = text; *p && out < capacity - 1; ++p) {
    if (*p == '\t') {
      // The column is the number of characters written so far: with a tab size of 4, a tab at
      // column 3 gives one blank, and at column 4 it gives four.
      int next = (out / tabSize + 1) * tabSize;
      while (out < next && out < capacity - 1) destination[out++] = ' ';
    } else {
      destination[out++] = *p;
    }
  }
  destination[out] = '\0';
}

// Prints plain rows of 16 bytes with offsets from 0 and no highlight marks; a length of 0 prints
// nothing. The line end letter is set for the duration of the dump and put back afterwards.
void hexDumpBlock(const unsigned char* data, int64_t length) {
  char saved = toolRun.settings.lineEndLetter;
  toolRun.settings.lineEndLetter = 'e';
  char text[140], attr[140];
  for (int64_t at = 0; at < length; at += 16) {
    int n = static_cast<int>(length - at < 16 ? length - at : 16);
    int rowLength = formatHexRow(data + at, n, at, false, nullptr, text, attr);
    printAttributed(text, attr, rowLength, true);
  }
  toolRun.settings.lineEndLetter = saved;
}
