// view/ViewCompose.h - the colour codes of composed rows and the helpers and process-wide
// switches of screen composition.
#pragma once

#include <cstdint>

// Colour codes of text rows (one byte per cell).
namespace ColorCode {
constexpr char kPlain = ' ';
constexpr char kExcluded = '_';       // line of a text the file selection excludes
constexpr char kFileHeader = 'f';     // header line, its name line, rows of the list of files
constexpr char kNameUnderMouse = 'F'; // name line of the text under the mouse
constexpr char kTitle = 'h';          // title row of a view kind or the workspace path
constexpr char kContext = 'H';        // block-context row
constexpr char kHit = 'x';            // search hit, marked line
constexpr char kMarked = 'm';         // bookmark spot line, selected line
constexpr char kSelection = 's';
constexpr char kWord = '@';           // temporary word, reselected word, copy flash
constexpr char kFlash = 0x1F;         // flash line of the result focus
constexpr char kNoPartner = 0x1D;     // line without counterpart in the line-match partner
constexpr char kTabFirst = 'T';       // shown TAB: first cell, further cells, blank
constexpr char kTabMore = 't';
constexpr char kBlank = 'u';
constexpr char kTabKept = '\t';       // last cell of a TAB when the find query keeps TABs
constexpr char kLinkPlain = 'l';      // link of the help text
constexpr char kLinkBracket = 'L';    // link whose pattern or label begins with "["
constexpr char kRotatingFirst = 58;   // 58..62: highlight words without a colour name
constexpr int kRotatingColours = 5;
}  // namespace ColorCode

// The colour code of a highlight kind name, compared with case: "Red" 16 .. "Magenta" 21,
// "red" 22 .. "magenta" 27, "orange" 60; 0 for any other name.
int colorCodeOfName(const char* kind);
// Writes count copies of code from column from, only when from >= 0, count >= 0 and
// from + count <= 800.
void fillColorCodes(char* codes, int from, char code, int count);
// True when the name contains a word of the blank-separated list: a quoted word may hold
// blanks; a word of 2+ characters ending in "*" is searched anywhere without its "*"; a word
// starting with "." must end the name (without case); any other word is searched anywhere
// without case. An empty list gives false.
bool containsAnyWord(const char* name, const char* wordList);

// The block-context row: no setting turns its display on.
extern bool blockContextDisplay;
