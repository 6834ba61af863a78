// config/OptionKeywords.h - the value syntax of option keywords and the helpers beside them.
#pragma once

#include <cstdint>

// The number of a value: 1 for "yes", "true", "on"; 0 for "no", "false", "off" (compared
// case-sensitively); the hexadecimal number after "0x"; else the leading decimal number with
// an optional sign (0 when there is none). Values beyond 32 bits are clamped.
int32_t optionNumber(const char* value);

// The question of the "cachetodisk" mode "ask": true when the user answers Yes.
bool askSaveDownloads();

// Splits a font text "name,width,height,weight,spacing": width, height and weight into the
// outs when above 0, spacing when the fifth field begins with a sign or digit, and logs each
// ("%s.name = %s", ...) with the label. Returns the name (in a thread-local buffer).
const char* parseFontSpec(const char* label, const char* text, int32_t* width, int32_t* height,
                          int32_t* weight, int32_t* lineSpacing);
