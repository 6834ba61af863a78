// search/BlockContext.cpp - the block-context search upwards from a line.
#include "search/BlockContext.h"

#include "textstore/TextBlock.h"

namespace {

// Copies the render output: NUL dropped, TAB as blank, blank runs after the first non-blank
// folded to one.
void copyContextText(const char* source, int length, char* target) {
  // A run keeps its first blank, and lastBlank outlives a dropped NUL, so blanks on both sides of
  // one still fold. Leading blanks stay as they are: "  a", TAB, " b" gives "  a b". target needs
  // kBlockContextChars + 1 bytes.
  int w = 0;
  bool seenText = false, lastBlank = false;
  for (int i = 0; i < length && w < kBlockContextChars; ++i) {
    char c = source[i];
    if (c == 0) continue;
    if (c == '\t') c = ' ';
    if (c == ' ') {
      if (seenText && lastBlank) continue;
      lastBlank = true;
    } else {
      seenText = true;
      lastBlank = false;
    }
    target[w++] = c;
  }
  target[w] = 0;
}

}  // namespace

// Walks upwards and tries the slots in order on every line, so the nearest line wins and, within a
// line, the lowest slot. line counts from the block's first line, while hit->line is global.
bool findBlockContext(const TextBlock& block, int32_t line, int maxLines,
                      const bool takesPart[kContextMatchers], BlockContextHit* hit) {
  hit->text[0] = 0;
  hit->line = -1;
  const int32_t lines = static_cast<int32_t>(block.lineCount);
  if (!block.data || !block.lineOffsets || line < 0 || line >= lines) return false;
  const char* dataEnd = block.data + block.used;
  int32_t stop = line - maxLines > 0 ? line - maxLines : 0;
  for (int32_t examined = line; examined > stop; --examined) {
    const char* start = block.lineStart(examined);
    for (int slot = 0; slot < kContextMatchers; ++slot) {
      if (!takesPart[slot]) continue;
      ZMTMatch& matcher = contextMatchers[slot];
      if (!matcher.isCompiled()) continue;
      const char* from = start;
      bool atStart = false;
      if (matcher.beginsWithStart()) {
        if (examined != line || lines < 3) continue;
        from = block.lineStart(2);
        atStart = true;
      } else if (from >= dataEnd || !matcher.canBeginWith(static_cast<unsigned char>(*from))) {
        continue;
      }
      int length = static_cast<int>(dataEnd - from);
      bool lineEnd = true;
      if (matcher.exec(from, &length, atStart, &lineEnd, true) != 0) continue;
      int outputLength = 0, error = 0;
      const char* output = matcher.render(&outputLength, &error);
      if (!output || outputLength <= 0) return false;
      copyContextText(output, outputLength, hit->text);
      int32_t global = block.firstLine + examined;
      if (global >= block.endLine) global = block.endLine - 1;
      hit->line = global;
      return hit->text[0] != 0;
    }
  }
  return false;
}
