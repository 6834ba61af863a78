// base/ScriptWords.h - a small tokenizer of script words and placeholders: blanks and comment
// marks skipped, words split outside double quotes, parameters with "$1".."$9" placeholders
// expanded, and multi-line parameters re-flowed.
#pragma once

#include <string>

class StringTable;

// Skips blanks, TABs, CRs and LFs, and a "#" that directly follows a line end, from *position
// on; *position is left at the next other character and *lineEnd (when given) tells whether a
// line end was passed. Returns that character, 0 at the end of the text.
int skipScriptBlanks(const char** position, bool* lineEnd);

// The word at *position: characters up to a blank, TAB, CR or LF outside double quotes (a
// double quote after a backslash does not toggle), quotes included. *position is left behind
// the word; an empty text gives an empty word.
std::string nextScriptWord(const char** position);

// Expands one script parameter and adds the result to the table. A parameter in double quotes
// loses them and, in multi-line mode, the leading blanks and TABs of each line and one trailing
// blank line; a backslash before a double quote goes. Then every placeholder "$N" or "%N" with
// a digit N of 1..9 (with a prefix given, that prefix, at most 20 characters of it, followed by
// the digit, instead) becomes argument N, empty when there are fewer arguments. 0; 9 when the
// table cannot take the result (reported by the table).
int expandScriptParams(const char* parameter, bool multiLine, const char* const* arguments,
                       int argumentCount, const char* prefix, StringTable* table);

namespace reflow {
constexpr int kWidthMask = 0xFF;  // lower bits: the indentation to remove, 0 = the first line's
constexpr int kJoin = 0x100;      // join the lines into one instead
}  // namespace reflow

// Re-flows a parameter that spans lines. Mode 'r' (and any mode but 'f') keeps it as it is.
// Mode 'f' removes from each line up to the width of flags' lower bits of leading blanks and
// TABs, or, with width 0, as many as the first line with text is indented by; with
// reflow::kJoin it joins the lines instead: each line without its surrounding white space,
// empty lines dropped, one blank between them. Returns whether the text changed; in trace mode
// a change logs "--- multi line parm changed using mode %c: ---" and the new text.
bool reflowMultiLineParam(std::string* parameter, char mode, int flags);
