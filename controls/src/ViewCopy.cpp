// controls/ViewCopy.cpp - the clipboard copies of a view: a range of lines, the screen, the
// whole text or filtered result, a flashed line, and the copy report.
#include "view/View.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "controls/Clipboard.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/InputState.h"

namespace {

constexpr int64_t kMaxCopyBytes = 10485760;  // 10 MB
constexpr int64_t kCopySlack = 1000;
constexpr int32_t kCopyBufferSite = 2117801;
constexpr UINT_PTR kLineFlashTimer = 19;
constexpr int32_t kLineFlashMs = 800;
constexpr size_t kFlashClipChars = 4096;

// The line as drawn.
const char* shownLine(View* view, int64_t line) { return view->displayLine(line, 0); }

// The first line at or after start that is not empty, skipping at most count empty rows.
int64_t skipEmptyRows(View* view, int64_t start, int64_t end, int count) {
  while (count-- > 0 && start < end && shownLine(view, start)[0] == 0) ++start;
  return start;
}

}  // namespace

int View::copyLinesToClipboard(int64_t start, int64_t end, int64_t* lineTotal, int64_t* byteTotal,
                               int mode, char** copy) {
  if (copy) *copy = nullptr;
  int64_t count = lineCount(0);
  int64_t first = clampLine(start);
  int64_t last = end < 0 ? 0 : (end > count ? count : end);
  int64_t total = 0;
  for (int64_t i = first; i < last; ++i) total += trimmedLength(shownLine(this, i)) + 2;
  if (total > kMaxCopyBytes) {
    msg("visible text too large (>10 MB), cannot copy to clipboard.", true, false);
    return 2;
  }
  if (last <= first) return 1;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(total + kCopySlack)));
  if (!buffer) {
    reportOutOfMemory(kCopyBufferSite, static_cast<int32_t>(total + kCopySlack),
                      static_cast<int32_t>((total + kCopySlack) >> 32));
    return 9;
  }
  // The lines are read again: their texts may have changed meanwhile.
  int64_t used = 0;
  for (int64_t i = first; i < last; ++i) {
    const char* text = shownLine(this, i);
    int length = trimmedLength(text);
    if (used + length + 2 > total) {
      std::free(buffer);
      msg("int. error during copy", true, false);
      return 9;
    }
    if (i > first) {
      buffer[used++] = '\r';
      buffer[used++] = '\n';
    }
    std::memcpy(buffer + used, text, static_cast<size_t>(length));
    used += length;
  }
  buffer[used] = 0;
  int status = clip.setText(buffer, mode);
  if (status == 0 && copy) {
    *copy = buffer;
    buffer = nullptr;
  }
  std::free(buffer);
  if (status != 0) return 9;
  if (lineTotal) *lineTotal = last - first;
  // The bytes the clipboard got: the last line has no line end.
  if (byteTotal) *byteTotal = used;
  return 0;
}

int View::copyScreen() {
  int64_t top = state.topline;
  // The lines of the visible text rows only: the header and block-context rows (and the
  // assistance bars) stand over lines that are not shown.
  int64_t start = top + firstTextRow(false);
  int64_t end = top + rows - 2;
  bool filtered = filterMode(false) != 0;
  if (filtered) start = skipEmptyRows(this, start, end, filterLeadRows + 1);
  int64_t lines = 0, bytes = 0;
  int status = copyLinesToClipboard(start, end, &lines, &bytes, 0);
  if (status == 0)
    msgf(filtered ? "clip: visible filtered text, %" PRId64 " lines, %" PRId64 " bytes."
                  : "clip: screen copy, %" PRId64 " lines, %" PRId64 " bytes.",
         lines, bytes);
  return status;
}

int View::copyTextCmd(int mode, int64_t* lineOffset, char* name, int nameSize, char** text) {
  if (text) *text = nullptr;
  if (name && nameSize > 0) copyString(name, "any.txt", nameSize);
  int64_t lines = 0, bytes = 0;
  int64_t start = 0;
  int status = 0;
  if (filterMode(false) != 0) {
    int64_t end = lineCount(0);
    start = skipEmptyRows(this, clampLine(2), end, filterLeadRows + 1);
    if (name && nameSize > 0) copyString(name, "filter", nameSize);
    status = copyLinesToClipboard(start, end, &lines, &bytes, mode, text);
    if (status == 0)
      msgf("clip: all filtered text, %" PRId64 " lines, %" PRId64 " bytes.", lines, bytes);
  } else {
    if (!currentFileName[0]) return 1;
    TextBlock* block = store ? store->blockByName(currentFileName) : nullptr;
    if (!block) return 2;
    if (name && nameSize > 0) {
      const char* shown = block->name ? block->name : "";
      if (std::strncmp(shown, "// ", 3) == 0) shown += 3;
      copyString(name, shown, nameSize);
    }
    start = block->firstLine + 2;
    // A clipboard text may begin with a short separator line.
    if (block->isClip && std::strlen(lineText(start, 1)) < 3) ++start;
    // The content lines: the closing empty line of the record stays behind; the network-text
    // ring ends at its filled lines, and is copied under the receiver's lock.
    RingReadScope ringRead(block);
    int64_t end = static_cast<int64_t>(block->firstLine) + 2 +
                  (block->isRing ? block->ringFill : block->textLineCount());
    status = copyLinesToClipboard(start, end, &lines, &bytes, mode, text);
    if (status == 0) msgf("clip: text copy, %" PRId64 " lines, %" PRId64 " bytes.", lines, bytes);
  }
  if (lineOffset) *lineOffset = start - state.topline;
  return status;
}

void View::copyToClipboardCmd(bool shift) {
  if (shift)
    copyTextCmd(0);
  else
    copyScreen();
}

void View::showClipInfo() {
  msg(clip.lastCopyNote(), false, false);
  if (chrome.infoBox.text[0] && chrome.infoBox.kind == 2) clipboardSummary();
  refresh(0);
}

void View::flashCopyLine(const char* text, int64_t line, int flags) {
  if (!text) return;
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (white(*text)) ++text;
  size_t length = std::strlen(text);
  while (length > 0 && white(text[length - 1])) --length;
  if (length == 0) return;
  size_t clipLength = static_cast<size_t>(length) < kFlashClipChars ? length : kFlashClipChars;
  char* copy = static_cast<char*>(std::malloc(clipLength + 1));
  if (!copy) return;
  std::memcpy(copy, text, clipLength);
  copy[clipLength] = 0;
  clip.setText(copy, 0);
  size_t kept = clipLength < ViewState::kTextChars ? clipLength : ViewState::kTextChars;
  std::memcpy(state.clipText, copy, kept);
  state.clipText[kept] = 0;
  // Kind 2 (the whole line of a right Ctrl+Shift click) keeps its line end in the phrase.
  if ((flags & 2) && kept < ViewState::kTextChars) {
    state.clipText[kept] = '\n';
    state.clipText[kept + 1] = 0;
  }
  std::free(copy);
  if (line >= 0) {
    flashLine = line;
    armTimer(kLineFlashTimer, kLineFlashMs);
  }
  showClipInfo();
}
