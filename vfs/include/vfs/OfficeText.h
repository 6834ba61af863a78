// vfs/OfficeText.h - office documents as text: choosing their text parts and converting the
// XML of a part into plain lines.
#pragma once

#include <cstdint>

// Where the converter shows pieces of the text it measures and writes, for a loading display:
// a function and the context it is called with; none when line is empty. Its result is not
// used here.
struct RawLineSink {
  int (*line)(void* context, const char* text, int length) = nullptr;
  void* context = nullptr;  // not owned
};

// The entry path is one of the parts to take for the container's extension (compared without
// case).
bool selectOfficeParts(const char* containerName, const char* entryPath);
// The end of the entry path matches the pattern, compared backwards without case: '#' takes
// one or more digits, '/' matches '/' or '\'.
bool matchPartName(const char* entryPath, const char* pattern);
// The tag text begins with the name and the next character is a blank, '/' or '>'.
bool matchXmlTag(const char* tag, const char* name);
// The 8-bit character of a code point: dashes, quotes, bullets and dots of U+2010..U+2027 as
// ASCII, everything else through the ANSI code page; 0 when it has none.
unsigned char mapOfficeChar(uint32_t codePoint);
// Converts the XML of a part into text: paragraphs end with an empty line, table rows become
// lines of TAB-separated cells, spreadsheet cells show their shared strings (sharedStrings, which
// is rewritten in place; none for other parts; a formatted item shows the text of its runs),
// the formulas of a part given a table (an empty one will do) are left out, long lines wrap after
// 60 characters at a blank. A character reference ("&#8220;", "&#x2019;") is the character it
// stands for; one the code page cannot show is written as its UTF-8 bytes, as the character
// written out would be. Pieces of what it measures and writes go to rawLines now and then
// (none: nowhere). A new malloc'ed terminated buffer with its length, or none (a shared-string
// count that differs from its uniqueCount warns "unknown xls content (%d/%d): %s").
char* officeXmlToText(const char* xml, int64_t length, int64_t* outLength, char* sharedStrings,
                      const char* name, const RawLineSink* rawLines);
