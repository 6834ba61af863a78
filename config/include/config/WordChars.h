// config/WordChars.h - the characters that make up words for word counting, whole-word search
// and word picking.
#pragma once

// A letter or digit of the active code page, or '_'.
bool isWordChar(int c);
bool isPickWordChar(int c);
