// base/CaseMap.h - case of characters and comparison without case under the active code page.
#pragma once

// Least form until the case tables are built: ASCII letters only.
int lowerChar(int c);       // lower case as an unsigned byte value
int upperChar(int c);
bool isAlphaChar(int c);
bool isAlnumChar(int c);
// 0 when the first n characters are equal ignoring case, or both texts end together before n.
int compareNocaseN(const char* a, const char* b, int n);
// Difference of the first lower-cased pair that differs; 0 when equal ignoring case.
int compareNocase(const char* a, const char* b);
