// textstore/Wrap.cpp - wrapping a text in place at a column, its unwrapped shadow copy, and the
// checks that tell why a text cannot be edited or wrapped.
#include "textstore/TextBlock.h"

#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "textstore/TextStore.h"

namespace {

constexpr int kShadowSlack = 100;  // bytes of a shadow beyond the used data

// The LF at i ends a paragraph: the data ends behind it (1), or an empty line or a line of one
// blank follows (2); else 0.
int paragraphEndAt(const char* data, int64_t used, int64_t i) {
  if (i + 1 >= used) return 1;
  if (data[i + 1] == '\n') return 2;
  if (data[i + 1] == ' ' && (i + 2 >= used || data[i + 2] == '\n')) return 2;
  return 0;
}

}  // namespace

bool isArchiveMemberName(const char* name) {
  if (!name) return false;
  for (const char* p = std::strstr(name, "\\\\"); p; p = std::strstr(p + 1, "\\\\")) {
    if (p[2] == 0) continue;
    for (const char* q = name; q < p; ++q) {
      if (*q == '.') return true;
    }
  }
  return false;
}

int TextBlock::saveShadow() {
  if (shadowData) return 0;
  int64_t capacity = used + kShadowSlack;
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
  if (!copy) {
    reportOutOfMemory(1812281, static_cast<int32_t>(capacity & 0x7fffffff),
                      static_cast<int32_t>(capacity >> 31));
    return 9;
  }
  if (data && used > 0) std::memcpy(copy, data, static_cast<size_t>(used));
  copy[used] = 0;
  shadowData = copy;
  shadowUsed = used;
  shadowAllocated = capacity;
  return 0;
}

int TextBlock::restoreShadow() {
  if (!shadowData) {
    logError(0, "int. #211231941");
    return 9;
  }
  adoptHeapData(shadowData, shadowUsed, shadowAllocated);
  shadowData = nullptr;
  shadowUsed = shadowAllocated = 0;
  for (int64_t i = 0; i < used; ++i) {
    if (data[i] == 0) data[i] = '\n';
  }
  data[used] = 0;
  return buildLineIndex() != 0 ? 9 : 0;
}

void TextBlock::freeShadow() {
  std::free(shadowData);
  shadowData = nullptr;
  shadowUsed = shadowAllocated = 0;
}

int TextBlock::wrap(int tabWidth) {
  if (wrapColumn <= 0) {
    if (shadowData) return restoreShadow();
    logError(0, "int. #211231952");
    return 9;
  }
  int t = tabWidth > 0 ? tabWidth : 4;
  if (saveShadow() != 0) {
    logError(0, "cannot wrap the text.");
    return 9;
  }
  if (!shadowData || !data || shadowUsed != used) {
    logError(0, "internal #18122802");
    return 9;
  }
  // Always from the unwrapped text, so that another column starts afresh.
  for (int64_t i = 0; i < used; ++i) data[i] = shadowData[i] == 0 ? '\n' : shadowData[i];
  data[used] = 0;

  const char* prefix = store ? store->prefixText() : "";
  size_t prefixLength = std::strlen(prefix);
  int64_t column = 0;
  int64_t wordStart = -1;   // the break candidate: the start of the last word
  bool afterBlank = false;  // the next non-blank character starts a word
  int headerLines = 0;      // prefix and name lines still to pass unwrapped
  int paragraphEnd = 0;     // line ends still to keep at a paragraph's end
  int64_t previousBreak = -1;
  for (int64_t i = 0; i < used; ++i) {
    char c = data[i];
    if (c == '\n') {
      if (paragraphEnd == 0) paragraphEnd = paragraphEndAt(data, used, i);
      if (paragraphEnd > 0 || headerLines > 0 || !streamWrap) {
        if (paragraphEnd > 0) --paragraphEnd;
        if (headerLines > 0) --headerLines;
        column = 0;
        wordStart = -1;
        afterBlank = false;
        continue;
      }
      // Inside a paragraph of a stream wrap the lines are joined.
      data[i] = c = ' ';
    }
    if (column == 0 && prefixLength > 0 && std::strncmp(data + i, prefix, prefixLength) == 0)
      headerLines = 2;
    if (c == ' ') {
      afterBlank = true;
    } else if (afterBlank) {
      wordStart = i;
      afterBlank = false;
    }
    column = c == '\t' ? (column / t + 1) * t : column + 1;
    if (headerLines > 0 || column <= wrapColumn) continue;
    if (wordStart > 0 && wordStart < used && data[wordStart - 1] == ' ') {
      if (wordStart - 1 <= previousBreak) {
        logError(0, "internal #18122802");
        break;
      }
      data[wordStart - 1] = '\n';
      previousBreak = wordStart - 1;
      // The word is counted again on its new line.
      i = wordStart - 1;
      column = 0;
      wordStart = -1;
      afterBlank = false;
    }
  }
  return buildLineIndex() != 0 ? 9 : 0;
}

const char* TextBlock::whyNotEditable(int level) const {
  if (!name || !name[0]) return "text with undefined filename";
  if (!data) return "text with missing data";
  if (openForAdding) return "text in loading state";
  if (isHelp) return "internal help text";
  if (isClip) return "clipboard text";
  if (isRing) return "netlog text";
  if (wrapColumn > 0) return "wrapped text";
  if (streamWrap) return "rewrapped text";
  if (shadowData) return "text with shadow data";
  if (level < 10 && std::strcmp(name, "// intro") == 0) return "kavrin internal text";
  if (isArchiveMemberName(name)) return "office or archive files";
  return nullptr;
}

const char* TextBlock::whyNotWrappable() const {
  if (editBuffer) return "text opened by editor(s)";
  if (openForAdding) return "text in loading state";
  if (interleavedColour) return "interleaved color text";
  return nullptr;
}
