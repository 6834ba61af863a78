// view/ViewMousePick.cpp - the text under the last mouse position, for the "$mouseword" and
// "$mouseline" variables of user commands.
#include <cctype>
#include <cstring>

#include "base/Strings.h"
#include "view/View.h"

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Least form until text selection exists: the composed line under the mouse (no tab expansion,
// no editor columns), the word around the column or the whole line.
int View::pickMouseText(bool wholeLine, bool raw) {
  (void)raw;
  if (mouseX < 0 || mouseY < 0 || charWidth <= 0 || lineHeight <= 0) return 1;
  int row = (mouseY - textTop) / lineHeight;
  int column = (mouseX - textLeft) / charWidth + state.horizontalOffset;
  int64_t line = static_cast<int64_t>(state.topline) + row;
  if (row < 0 || column < 0 || line >= lineCount(0)) return 1;
  const char* text = lineText(line, 0);
  int length = static_cast<int>(std::strlen(text));
  int start = 0, end = length;
  if (wholeLine) {
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  } else {
    if (column >= length) return 1;
    start = end = column;
    while (start > 0 && isWordChar(text[start - 1])) --start;
    while (end < length && isWordChar(text[end])) ++end;
    if (start == end && text[column] != ' ' && text[column] != '\t') end = column + 1;
  }
  reselection.line = line;
  int size = end - start;
  if (size > 500) size = 500;
  std::memcpy(reselection.text, text + start, static_cast<size_t>(size));
  reselection.text[size] = 0;
  if (size == 0) {
    reselection.startColumn = reselection.endColumn = -1;
    return 2;
  }
  reselection.startColumn = start;
  reselection.endColumn = end;
  return 0;
}
