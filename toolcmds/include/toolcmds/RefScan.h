// toolcmds/RefScan.h - the reference scan: which files mention which other files by name
// (execRefTarget and execRefSource are in ToolCommands.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class StringTable;

// The collected targets and what mentions them.
struct RefDst {
  static constexpr int kKeptRecords = 10;
  std::vector<std::string> names;                 // normalised target names
  std::vector<int32_t> counts;                    // sources that mention each target
  std::vector<std::vector<std::string>> records;  // up to ten records per target
};

// Settings and state of one reference scan.
struct RefScanState {
  RefDst targets;
  std::vector<std::string> sources;  // source names in walk order
  std::vector<std::string> relativeSources; // with "-rel": each source relative to its root
  bool used[256] = {};               // characters that occur in some target name
  bool compact = false;              // compact scanning
  bool nameOnly = true;              // match the part of a target name behind its last backslash
  bool baseName = false;             // ... also without its extension
  bool recordMode = false;           // keep the whole record, not only the source name
  bool tooManyReferences = false;    // a target had more than ten sources
  bool tab = false;                  // TAB as the tree separator
};

// Empties the state (toolRun.refs) and restores the default settings.
void resetRefScan();
// Scans one source for every target. 0; 9 after a user stop.
[[nodiscard]] int scanRefSource(const char* source, const char* root, int index, int count);
// Prints the name (below the top level or with topLevel) and, one level deeper each, every
// target it mentions that is not yet in printed; into the chain's file list when the chain
// collects names. A printed name leaves a separator pending (a blank, a TAB with the tab
// setting), which is printed before the next target and cleared: the flag is shared by the
// whole tree. 0 or 9.
[[nodiscard]] int printRefTree(std::vector<std::string>& printed, const std::string& entry,
                               int depth, bool topLevel, bool* separatorPending);
// True when the table of printed names holds the name, compared as the scan compares names ("/"
// as "\", without case unless "-case").
bool refsHasEntry(const std::vector<std::string>& table, const char* text);
bool isRefNameChar(unsigned char c);
