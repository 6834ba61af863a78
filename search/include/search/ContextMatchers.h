// search/ContextMatchers.h - the block-context patterns of the configuration, compiled into
// the process-wide matchers the views run for their block-context row.
#pragma once

#include "search/ZMTMatch.h"

constexpr int kContextMatchers = 40;    // slots 0..39; the 30 valid ones lie in 0..37
constexpr int kContextReportChars = 2138; // longest report message

// Slot i holds the pattern of configuration items 330 + 2i (file names) and 331 + 2i (pattern);
// slots that are no pattern slots stay empty. Reset at exit.
extern ZMTMatch contextMatchers[kContextMatchers];

// Where the setup dialog shows a pattern's report: a text buffer of size characters.
struct ContextReport {
  char* text = nullptr;  // receives the report, always terminated
  int size = 0;          // capacity of text
};

// Failures of compileContextPattern besides 9 (internal).
namespace contextpattern {
constexpr int kNoDelimiter = 10;     // the search pattern is not closed by the delimiter
constexpr int kNoEndDelimiter = 11;  // the display pattern is not closed by the delimiter
constexpr int kTrailingChars = 12;   // characters follow the display pattern
constexpr int kRefused = 13;         // the matcher refused the pattern
constexpr int kNoBuffer = 14;        // no output buffer
}  // namespace contextpattern

// Compiles slot's pattern string (delimiter, search pattern, optional display pattern, each
// closed by the delimiter). 0 compiled or not a pattern slot; 9 internal; a contextpattern
// failure (for kRefused the compile result is in the message). After one of them the slot is
// empty. With a report target the result's message (and an explanation) goes there, "OK %d
// parts" on success; without one a failure is logged as an error. An empty pattern string
// empties the slot and is not compiled.
int compileContextPattern(int slot, ContextReport* report);

// Compiles every valid slot whose pattern string is not empty, without report target; in trace
// mode logs "%d context lines init'ed". Returns the number compiled. Called after the
// configuration was read.
int compileContextPatterns();

// Empties every slot and releases the matchers' output buffers (at exit).
void resetContextMatchers();
