// view/ViewStatus.h - helpers of the find and path lines: operator tests and bounded appends.
#pragma once

#include "base/FormatAttr.h"

// The product title at the right of the find line.
constexpr const char* kProductTitle = "Kavrin 1.7.3";

// The mask begins with "NOT ", "TAB ", "LS ", "LSTART ", "LEND " or "WORD ", contains one of
// them with a blank in front (or " AND ", " OR "), or contains "*".
bool maskHasOperators(const char* mask);
// Skips up to 10 digits, then "START" (kind 1), "END" (2) or "FULL" (3); the position after
// what was read (kind unchanged when no word follows).
const char* parseMaskPrefix(const char* text, int* kind);
// Appends the formatted text at the buffer's end within its size, only while at least 10 bytes
// remain; otherwise appends nothing.
void appendStatusText(char* buffer, int size, const char* format, ...) KV_PRINTF(3, 4);
