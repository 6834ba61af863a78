// toolcmds/LineProcessing.h - the filter's processing of one selected line: replacements,
// -within and -where, colour marks, conversions and the column forms.
#pragma once

#include <cstdint>

class StringTable;

constexpr int kLineMax = 4096;         // characters of the output line
constexpr int kPatternMax = 190;       // characters of a replacement source or destination
constexpr int kSeparatorMax = 190;     // characters of the separator set
constexpr int kFormResultSize = 4096;  // characters of one form expression's result

// The column forms' working state of one filter run.
struct LineForms {
  char separators[kSeparatorMax + 1] = {};  // split a line into columns; emptied per line
  char result[kFormResultSize + 1] = {};    // the result of the last form expression
  bool columnMissing = false;  // a form asked for a column that the line does not have; never
                               // cleared by the forms
};

// Applies the processing options among args[first .. first+count) in order to toolOutput.line and
// toolOutput.attr (both stay the same length). Selection options and their parameters are passed
// over. changes rises once per changed line part (a form, a replacement, a conversion);
// colour is set when a mark was made. 0, or 9 after a reported error.
[[nodiscard]] int applyLineProcessing(LineForms& forms, char** args, int first, int count,
                                      int32_t* changes, bool* colour, int32_t lineNumber,
                                      int32_t hitCount);

// One replacement "/from/to/" (the first character is the delimiter) on toolOutput.line. With
// lineStart only a hit at offset 0 counts, with lineEnd only a hit ending at the line end; both
// end after one replacement. replacements rises per replacement. 0, or 9 after a reported
// error (a bad replacement text, a result of 4096 characters or more).
[[nodiscard]] int replaceInLine(const char* replacement, int32_t* replacements, bool lineStart,
                                bool lineEnd);

// Strips the wildcard edges of pattern (*length characters, -1 up to the NUL) into destination:
// with wildcards on a leading "*" sets fromLeft and a trailing unescaped "*" sets toRight; the
// rest is copied and *length becomes its length; wildcard tells whether the rest holds "*" or
// "?". 0; 9 after "buffer overflow: pattern too large" when the rest needs capacity or more.
[[nodiscard]] int copyPatternEscaped(char* destination, int capacity, const char* pattern,
                                     int* length, bool* fromLeft, bool* toRight, bool* wildcard);

// Rebuilds toolOutput.line from the form text over the columns of the line (see
// forms.separators; with
// blockSeparators a run of separators is one). The result is cut at 4096 characters with a
// warning. The attribute line becomes blank. 0, or 9 after a reported error.
[[nodiscard]] int renderFormLine(LineForms& forms, const char* form, bool blockSeparators,
                                 int32_t lineNumber, int32_t hitCount);

// Evaluates the form expression between start and end (without the parentheses) into
// forms.result. 0; 6 unexpected character, 8 word too long, 10 result too long, 11 width too
// long, 12 a column is not a number (each reported).
[[nodiscard]] int parseFormSpec(LineForms& forms, const char* start, const char* end,
                                const StringTable& columns, int32_t lineNumber, int32_t hitCount);

// True when the character is in forms.separators (never for the terminator).
bool isFilterSeparator(const LineForms& forms, char c);
