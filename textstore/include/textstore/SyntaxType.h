// textstore/SyntaxType.h - the syntax class of a text from its name and first bytes.
#pragma once

#include <cstdint>

// 1 C and C++, 2 Java, 3 SQL, 4 CSS, 5 JavaScript and HTML; 0x20 adds XML and
// 0x40 markup. The first bytes may be none.
uint8_t syntaxTypeOfFile(const char* name, const char* firstBytes);
