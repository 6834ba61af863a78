// base/ChainOutput.cpp - the command chain's collected text lines.
#include "base/ChainOutput.h"

#include <cstring>
#include <string>

#include "base/StringPipe.h"

// Splits text into lines and adds each to textOut with a string of attributes, one per character.
// Without textOut it returns 9.
ChainOutput chainOutput;

int ChainOutput::addLine(const char* text, const char* attributes, int flags) {
  if (!textOut) return 9;
  if (!text) text = "";
  size_t length = std::strlen(text);
  size_t attributeLength = attributes ? std::strlen(attributes) : 0;
  // The text goes in as one entry, line feeds included.
  if (!flags || length == 0) {
    std::string blanks(attributes ? "" : std::string(length, ' '));
    return textOut->addEntry(text, attributes ? attributes : blanks.c_str());
  }
  size_t start = 0;
  while (start < length) {
    size_t end = start;
    while (end < length && text[end] != '\n' && end - start < static_cast<size_t>(kLineMax)) ++end;
    std::string line, marks;
    for (size_t i = start; i < end; ++i) {
      // The attribute is dropped along with the carriage return, which keeps both strings in step.
      if (text[i] == '\r') continue;
      line += text[i];
      marks += i < attributeLength ? attributes[i] : ' ';
    }
    if (textOut->addEntry(line.c_str(), marks.c_str()) != 0) return 9;
    start = end < length && text[end] == '\n' ? end + 1 : end;
  }
  // The loop adds nothing for a final line feed: "a\n" gives "a", and from flags 2 also an empty
  // entry.
  if (text[length - 1] == '\n' && flags >= 2) return textOut->addEntry("", "");
  return 0;
}
