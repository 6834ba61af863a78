// view/TextJumps.h - finding the loaded text that a reference names.
#pragma once

#include <cstdint>

class TextBlock;
class TextStore;
class View;

// The loaded text meant by a name (with a "." the whole name or a tail of the text's name after
// "\" or ":", else a part of the text's last name part, all without case): the first match the
// target's path mask selects when the source line's text lies outside that selection, else the
// selected match nearest to the source text, else the nearest unselected match. The line number
// is not used. None while a text operation runs, without a view or without a match.
TextBlock* findTextForJump(TextStore* store, View* view, const char* name, int64_t lineNumber,
                           int64_t sourceLine);

// The text reversed and in lower case, trailing white space skipped: at most size characters and
// a terminator (the output holds size + 1). An empty text gives an empty output.
void reversedLowerName(const char* text, char* output, int size);

// The word under a column of an expanded line taken as a file reference (see
// View::jumpToFileAtMouse): its first and end column and its line number (0 when none). The name
// (each "/" turned into "\") goes into name, at most nameSize - 1 characters. False when no
// word is there.
bool fileReferenceAt(const char* text, int column, char* name, int nameSize, int* wordStart,
                     int* wordEnd, long* lineNumber);

// The jump mask with its "%s" replaced by the name, at most size - 1 characters; nothing of the
// mask is expanded but its first "%s". Without "%s" the mask alone.
void applyJumpMask(const char* mask, const char* name, char* output, int size);

// A web address that may be handed to the shell: "http://" or "https://" followed by at least
// one character, every character printable (no blank, no control character, nothing above 126).
bool isSafeWebAddress(const char* target);

// Link markup: the content behind "<<" is a web link when it begins with "http://" or
// "https://"; a line holds one when its first "<<" has a closing ">>" and such content.
bool isWebLinkContent(const char* content);
bool isWebLinkLine(const char* text);

// Opens the file or URL with the shell's "open" verb: 0; 5 refused (not a safe web address,
// logged); 9 the shell failed.
int shellOpen(const char* target);
