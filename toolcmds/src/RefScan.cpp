// toolcmds/src/RefScan.cpp - the reference scan: targets, sources, the scan and the tree.
#include "toolcmds/RefScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/CaseMap.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/Progress.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"


namespace {
unsigned char lower(unsigned char c) {
  return static_cast<unsigned char>(activeCaseMap().lower(c));
}

// Brings a name into the form in which names are compared throughout the scan: unless case
// matters, "Sub/A.h" becomes "sub\a.h". Applying it twice changes nothing more.
std::string normalise(const char* name) {
  std::string out = name;
  if (out.size() > 4096) out.resize(4096);
  for (char& c : out) {
    if (c == '/') c = '\\';
    if (!currentToolOptions.caseSensitive) c = static_cast<char>(lower(static_cast<unsigned char>(c)));
  }
  return out;
}
}  // namespace

// Only the text is normalised here, not the table, so the table must already hold normalised
// names, as printRefTree stores them.
bool refsHasEntry(const std::vector<std::string>& table, const char* text) {
  return std::find(table.begin(), table.end(), normalise(text)) != table.end();
}

// Decides how far a hit is widened to the whole word around it. strchr also finds the terminating
// zero of its string, so without the test for 0 a zero byte would count as a name character.
bool isRefNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("#-./:\\_", c) != nullptr);
}

// The mode switches such as compact, nameOnly and recordMode live in the same state and are reset
// too, so they have to be set after this call.
void resetRefScan() { toolRun.refs = RefScanState(); }

// Registers one file to look for. All targets must be registered before the first scanRefSource
// call, which compares against this list and, in compact mode, relies on the byte table filled
// here.
int execRefTarget(Coi* file) {
  char info[40];
  // The target is appended further down, hence the + 1.
  std::snprintf(info, sizeof info, "%u targets", static_cast<unsigned>(toolRun.refs.targets.names.size() + 1));
  consoleStatus.setStatus("scan", skipDotBackslash(file->name()), info, 0);
  const char* name = currentToolOptions.relNames ? file->rootrelname() : skipDotBackslash(file->name());
  std::string target = normalise(name);
  // Marks each byte that occurs in a target name. The loop variable is unsigned so that bytes
  // above 127 give a valid index.
  for (unsigned char c : target) toolRun.refs.used[c] = true;
  // names, counts and records are parallel: the same index means the same target in all three, so
  // they must grow together.
  toolRun.refs.targets.names.push_back(target);
  toolRun.refs.targets.counts.push_back(0);
  toolRun.refs.targets.records.emplace_back();
  return 0;
}

int execRefSource(const char* name) {
  toolRun.refs.sources.push_back(name);
  char info[40];
  std::snprintf(info, sizeof info, "%u sources", static_cast<unsigned>(toolRun.refs.sources.size()));
  consoleStatus.setStatus("scan", name, info, 0);
  if (currentToolOptions.relNames) {
    // The walk is still inside the root that holds the name.
    const char* relative = relativeToRoot(skipDotBackslash(name), nullptr);
    // An empty string is stored when no relative name can be formed, which keeps this list index
    // for index in step with sources.
    toolRun.refs.relativeSources.push_back(relative ? relative : "");
  }
  return 0;
}

namespace {
// The name of the source as the scan records it: with "-rel" relative to its root (from the
// source pass when the index is known, else to the file set's current root); none when that
// cannot be formed.
const char* recordedSourceName(const char* source, const char* root, int index) {
  if (!currentToolOptions.relNames) return source;
  // The index is trusted only if the entry there is this very source; otherwise the relative name
  // is formed anew below.
  if (index >= 0 && index < static_cast<int>(toolRun.refs.relativeSources.size()) &&
      toolRun.refs.sources[static_cast<size_t>(index)] == source &&
      !toolRun.refs.relativeSources[static_cast<size_t>(index)].empty())
    return toolRun.refs.relativeSources[static_cast<size_t>(index)].c_str();
  // This result may be overwritten by the next relativeToRoot call, so both callers copy it into a
  // string at once.
  const char* relative = relativeToRoot(skipDotBackslash(source), root && *root ? root : nullptr);
  return relative && *relative ? relative : nullptr;
}
}  // namespace

// Searches one source for all targets and records the hits. Returns 9 when the user interrupts or
// no relative name can be made. A file that is unreadable, empty or too large is left out with
// result 0, so it does not count as a failure of the scan.
int scanRefSource(const char* fullSource, const char* root, int index, int count) {
  if (userInterrupted(false, false)) return 9;
  char info[60];
  std::snprintf(info, sizeof info, "%d files of %d", index, count);
  consoleStatus.setStatus("scan", fullSource, info, 0);
  consoleStatus.setProgress(count, index, "files", false);
  if (currentToolOptions.debug) consoleStatus.finish(0);
  const char* source = recordedSourceName(fullSource, root, index);
  if (!source) return printError("cannot make a relative name: %s\n", fullSource) + 9;
  std::string relativeCopy = source;  // the buffer of relativeToRoot is reused
  source = relativeCopy.c_str();
  FILE* in = openFileByName(fullSource, "rb");
  if (!in) {
    printError("cannot read: %s\n", fullSource);
    return 0;
  }
  _fseeki64(in, 0, SEEK_END);
  int64_t size = _ftelli64(in);
  _fseeki64(in, 0, SEEK_SET);
  if (size <= 0) {
    std::fclose(in);
    return 0;
  }
  // The file is loaded whole, so its size is held against the memory limit before the buffer is
  // allocated.
  if (size >= memoryLimit.bytes) {
    std::fclose(in);
    printWarning("file too large, skipping: %s\n", fullSource);
    return 0;
  }
  std::string content(static_cast<size_t>(size), '\0');
  size_t got = std::fread(&content[0], 1, content.size(), in);
  std::fclose(in);
  if (got != content.size()) {
    printError("cannot read: %s\n", fullSource);
    return 0;
  }
  bool caseSensitive = currentToolOptions.caseSensitive != 0;
  // Compact mode keeps only bytes that occur in some target name and replaces each run of others
  // by a single 0xFF. With the one target "a.h", the text "a.h" in quotes followed by blanks
  // becomes 0xFF, a.h, 0xFF. No hit is lost, and the mark keeps separate pieces from joining into
  // a false one.
  if (toolRun.refs.compact) {
    std::string packed;
    bool inRun = false;
    for (char ch : content) {
      unsigned char c = static_cast<unsigned char>(ch == '/' ? '\\' : ch);
      unsigned char folded = caseSensitive ? c : lower(c);
      if (toolRun.refs.used[folded]) {
        packed += static_cast<char>(folded);
        inRun = false;
      } else if (!inRun) {
        packed += '\xFF';
        inRun = true;
      }
    }
    content.swap(packed);
  } else {
    for (char& ch : content) {
      if (ch == '\0') ch = ' ';
      // The content gets the same slash and case treatment as the target names, otherwise a plain
      // find would miss "Sub/A.h".
      if (ch == '/') ch = '\\';
      if (!caseSensitive) ch = static_cast<char>(lower(static_cast<unsigned char>(ch)));
    }
  }
  std::string sourceName = normalise(source);
  RefDst& t = toolRun.refs.targets;
  for (size_t i = 0; i < t.names.size(); ++i) {
    const std::string& target = t.names[i];
    if (target == sourceName) continue;  // a file does not reference itself
    std::string search = target;
    // The two switches build on each other: "src\a.h" is searched as "a.h" with nameOnly, as
    // "src\a" with baseName and as "a" with both.
    if (toolRun.refs.nameOnly) {
      size_t slash = search.rfind('\\');
      if (slash != std::string::npos) search.erase(0, slash + 1);
      if (currentToolOptions.debug) printMessage("REL *%s* ", search.c_str());
    }
    if (toolRun.refs.baseName) {
      size_t dot = search.rfind('.');
      // A dot in first place is kept, since cutting there would leave nothing of a name such as
      // ".profile".
      if (dot != std::string::npos && dot > 0) search.resize(dot);
      if (currentToolOptions.debug) printMessage("BAS *%s* ", search.c_str());
    }
    // An empty search text would be found at position 0 of every source.
    if (search.empty()) continue;
    size_t at = content.find(search);
    if (at == std::string::npos) continue;
    // Only the first hit in a source is used, so a scanned source raises the count of a target by
    // one at most. The old count decides below whether a record is still kept.
    int before = t.counts[i]++;
    size_t start = at, end = at + search.size();
    bool colonPassed = false;
    // Widens the hit to the left over path characters. A colon ends the walk after one more
    // character, the drive letter: from "a.h" inside "c:\x\a.h" the start moves back to the "c".
    while (start > 0 && isRefNameChar(static_cast<unsigned char>(content[start - 1]))) {
      --start;
      if (content[start] == ':') {
        colonPassed = true;
        if (start > 0 && isRefNameChar(static_cast<unsigned char>(content[start - 1]))) --start;
        break;
      }
    }
    (void)colonPassed;
    while (end < content.size() && isRefNameChar(static_cast<unsigned char>(content[end]))) ++end;
    std::string word = content.substr(start, end - start);
    char record[4096 + 600];
    // A hit may lie inside a longer word: "a.h" is also found in "src\ba.h". The record then shows
    // both texts, so the reader can judge it.
    if (word == search) {
      std::snprintf(record, sizeof record, "%s\t%s\t[by text \"%.*s\"]", source, target.c_str(),
                    static_cast<int>(std::min<size_t>(word.size(), 300)), word.c_str());
    } else {
      std::snprintf(record, sizeof record, "%s\t%s\t[by text \"%s\" within \"%.*s\"]", source,
                    target.c_str(), search.c_str(),
                    static_cast<int>(std::min<size_t>(word.size(), 300)), word.c_str());
    }
    if (before < RefDst::kKeptRecords) {
      // Both forms start with the source name and a tab, which is where printRefTree cuts. The
      // count goes on rising after the record limit is reached, so it can exceed the number of
      // records.
      t.records[i].push_back(toolRun.refs.recordMode ? std::string(record) : std::string(source) + "\t");
    } else {
      toolRun.refs.tooManyReferences = true;
    }
  }
  return 0;
}

// Prints an entry, then takes it as a source and descends into each target that has a record from
// it. The entry may be a whole record or a bare name. The caller must pass the same printed list
// for the whole tree, since it is what prevents repeats and endless loops.
int printRefTree(std::vector<std::string>& printed, const std::string& entry, int depth,
                 bool topLevel, bool* separatorPending) {
  size_t tab = entry.find('\t');
  std::string name = tab == std::string::npos ? entry.substr(0, 190) : entry.substr(0, tab);
  if (tab != std::string::npos && tab > 196) return printError("buffer overflow #ld01 %d %d\n", static_cast<int>(tab), depth) + 9;
  // Only a top entry can still be a full source name; deeper ones come from the target names,
  // which execRefTarget already stored as relative.
  if (depth == 0 && currentToolOptions.relNames) {
    int index = -1;
    for (size_t k = 0; k < toolRun.refs.sources.size(); ++k)
      if (toolRun.refs.sources[k] == name) index = static_cast<int>(k);
    const char* relative = recordedSourceName(name.c_str(), nullptr, index);
    if (!relative) return printError("cannot make a relative name: %s\n", name.c_str()) + 9;
    name = relative;
  }
  if (depth > 0 || topLevel) {
    if (commandChain.nextGetsFiles) {
      // A chain that collects names gets each file of the tree once.
      if (!commandChain.hasFile(name.c_str()) && commandChain.addFile(Coi(name.c_str())) != 0) return 9;
    } else {
      printMessage("%s\n", name.c_str());
      *separatorPending = true;
    }
  }
  // The name must be listed before the descent: if a.h names b.h and b.h names a.h, the walk finds
  // a.h here and stops.
  printed.push_back(normalise(name.c_str()));
  std::string own = normalise(name.c_str());
  const RefDst& t = toolRun.refs.targets;
  for (size_t i = 0; i < t.names.size(); ++i) {
    if (t.counts[i] <= 0) continue;
    // Beyond the limit only the count went on, so the smaller number tells how many records exist.
    const int kept = t.counts[i] < RefDst::kKeptRecords ? t.counts[i] : RefDst::kKeptRecords;
    for (int k = 0; k < kept; ++k) {
      if (k >= static_cast<int>(t.records[i].size())) {
        return printError("internal: unexpected NULL in RefDst %d %d %d\n", static_cast<int>(i), k,
                          t.counts[i]) + 9;
      }
      const std::string& record = t.records[i][static_cast<size_t>(k)];
      size_t cut = record.find('\t');
      if (cut == std::string::npos) return 9;
      if (cut > 196) return printError("buffer overflow #ld02 %d %d\n", static_cast<int>(cut), depth) + 9;
      // Records keep the source in its original spelling, so it is normalised before the compare.
      if (normalise(record.substr(0, cut).c_str()) != own) continue;
      // Once the target has been printed, its other records cannot add anything, so the loop goes
      // on to the next target.
      if (refsHasEntry(printed, t.names[i].c_str())) break;
      // One separator stands before the first name printed after a printed name: every file
      // below a top-level name is printed one separator in, whatever its depth.
      if (*separatorPending) {
        printMessage("%s", toolRun.refs.tab ? "\t" : " ");
        *separatorPending = false;
      }
      if (printRefTree(printed, t.names[i], depth + 1, false, separatorPending) != 0) return 9;
      // One record from this source is enough to establish the link.
      break;
    }
  }
  return 0;
}
