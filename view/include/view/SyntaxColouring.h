// view/SyntaxColouring.h - the syntax colour codes of one composed row.
#pragma once

#include <cstdint>

class View;
class Language;

// Fills the still blank cells of a row (rowLength cells from the view's horizontal offset)
// with the syntax codes of the expanded line. Least form until syntax colouring exists: no
// codes. When it exists, the block-comment carry bit it writes for the following line must be
// written only when that line belongs to the same text (syntaxCarryTarget).
void colorSyntax(View* view, int64_t line, const char* text, char* codes, int rowLength,
                 const Language* language);
// The global line that receives the carry bit of the line, or -1 when the line is the last
// line of its text (or no text holds it).
int64_t syntaxCarryTarget(View* view, int64_t line);
