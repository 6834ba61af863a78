// toolcmds/FilterCommand.h - the filter command: its option scan, the per-line selection, the
// hit output and the per-file run (execFilter and execPrintFile are in ToolCommands.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/KeyMap.h"
#include "toolcmds/LineProcessing.h"

class Coi;
class StringPipe;
class StringTable;
class ZMTMD5;

// The settings of one filter command, filled by scanFilterOptions.
struct FilterSettings {
  char** args = nullptr;          // the argument list, not owned
  int first = 0;                  // index of the first filter argument
  int count = 0;                  // number of filter arguments
  bool lineNumbers = false;       // "-lnum"
  bool hitCounts = false;         // "-count", "-cnt"
  bool writeBack = false;         // "-write", "-rewrite", any option beginning with "-write"
  bool writeAll = false;          // "-writeall": the result is written even when unchanged
  bool lineEnd = true;            // a line end after each output line; "-join" clears it
  bool noHeader = false;          // no file header lines
  bool skipBinary = true;         // options beginning with "-bin" clear it
  bool fileHeaders = true;        // options beginning with "-nofile" clear it
  bool hitFiles = false;          // "-hitfiles"
  bool globalUnique = false;      // "-global-unique"
  bool outputSeen = false;        // a file produced output or was written
  std::string markText;           // the parameter of "-addmark"
  int beforeLines = 0;            // context lines before a hit, 0..100
  int afterLines = 0;             // context lines after a hit
  char beforeLetter = ' ';        // attribute letter of the lines before
  char afterLetter = ' ';         // attribute letter of the lines after
  std::string beforeMarker;       // printed before the lines before a hit
  std::string afterMarker;        // printed after the last line after a hit
  int64_t windowFirst = 0;        // line window: first line, 0 = from the start
  int64_t windowEnd = 0;          // line window: end line (exclusive), 0 = none
  int64_t headLines = 0;          // "-head=": reading stops after this line, 0 = none
  int64_t tailLines = 0;          // "-tail=": start at this line from the end, 0 = none
  bool skipFirstWindow = false;   // the window came from "-skipfirst="
  bool starBlockUsed = false;     // an -inc or -cut with "*" was given
};

// The block state of matchFilterLine for one file.
struct FilterBlockState {
  int incDepth = 0;               // open -inc blocks
  int cutDepth = 0;               // open -cut blocks
  int starCut = 0;                // 1 a cut from "*" was used, 2 its end was found
  bool incFromStarDone = false;   // "-inc * to e": e was met
  bool incToStarStarted = false;  // "-inc s to *": s was met
  bool cutToEnd = false;          // "-cut s to *": s was met
  bool incClosed = false;         // this line closed an -inc block
  bool cutClosed = false;         // this line closed a -cut block
};

// With "-test": the texts of the first 50 conditions of the evaluated lines and, per condition,
// how many lines "-+" found and "-!" excluded. Emptied with its run.
struct FilterTestTables {
  static constexpr int kConditions = 50;
  char texts[kConditions][260] = {};     // the condition as written, cut to 259 characters
  int32_t plusMatches[kConditions] = {}; // lines an "-+" condition found
  int32_t notMatches[kConditions] = {};  // lines an "-!" condition excluded
  int count = 0;                         // conditions recorded
};

// What one filter command keeps from its option scan to its last file: the settings, the lines
// met before, the "-test" tables and the column forms' working state. Owned by the tool run.
struct FilterRun {
  FilterSettings settings;        // filled by scanFilterOptions
  KeyMap seenLines;               // "-unique": lines met before (in the file, or the run with
                                  // "-global-unique"); case sensitivity follows "-case"
  FilterTestTables tests;         // "-test": the conditions and their hits
  LineForms forms;                // the separators and form results of the line in work
  // Back to a fresh command: default settings, no lines seen, empty tables.
  void reset();
};

// Scans args[first..count) as the filter's options: counts them into settings (see the table of
// options), takes the first plain argument as the input name (*inputName, none when not given)
// and stops at a folder parameter keyword (*folderIndex, else count). *filterCount receives
// the number of filter arguments; *chainPosition the index of a chained command, else -1.
// General options go to parseGeneralOption. 0, or 9 after a reported error.
[[nodiscard]] int scanFilterOptions(char** args, int count, int first, int* filterCount,
                                    FilterSettings& settings, const char** inputName,
                                    int* folderIndex, int* chainPosition);

// Answer of matchFilterLine: the line is not selected.
constexpr int kFilterLineDropped = 1;
// Evaluates the current line (toolOutput.line, marks hits into toolOutput.attr) against the
// selection conditions. 0 select, kFilterLineDropped, 9 error (reported).
// The run gives the window, the seen lines and the "-test" tables.
[[nodiscard]] int matchFilterLine(FilterRun& run, char** args, int first, int count, bool dump,
                                  FilterBlockState& blocks, const char* fileName,
                                  int32_t lineNumber);

// Outputs the current line with its attributes (see the filter's output rules); in write mode
// it goes into lines and digest instead. extraText, when given, follows as its own line.
// *outputCount rises per output piece. 0 or 9.
[[nodiscard]] int emitFilterHit(const FilterSettings& settings, bool writeMode, ZMTMD5* digest,
                                StringTable* lines, int32_t lineNumber, int32_t* outputCount,
                                const char* extraText, bool headerPrinted);

// Positions the open file at the start of the n-th line from its end (reading at most the last
// 100,000 bytes). 0; 9 the seek failed; 10 a short read.
[[nodiscard]] int seekLineFromEnd(Coi* file, int n);

// The filter of the current tool run over one input (see execFilter in ToolCommands.h).
[[nodiscard]] int filterInput(FilterRun& run, Coi* file, FILE* input, StringPipe* inputLines,
                              int64_t maxLine, const char* target);
