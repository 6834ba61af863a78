// view/SyntaxColouring.h - the syntax colour codes of one composed row.
#pragma once

#include <cstdint>

class View;
class Language;

// Fills the still blank cells of a row (rowLength cells from the view's horizontal offset)
// with the syntax codes of the expanded line: "r" comments, "G" strings and characters, "c" and
// "b" the first and second keyword set of a built-in type (or tag text and tag punctuation in
// markup), the class letters of a user language's keywords, "5" and "1" over help headings.
// The language (none for the built-in types) takes precedence over the line's attribute; a
// line without type and language gets nothing. Outside a filtered view the next line of the
// same text (syntaxCarryTarget) gets attribute bit 0x80 when a block comment stays open.
void colorSyntax(View* view, int64_t line, const char* text, char* codes, int rowLength,
                 const Language* language);
// The global line that receives the carry bit of the line, or -1 when the line is the last
// line of its text (or no text holds it).
int64_t syntaxCarryTarget(View* view, int64_t line);
