// bookmarks/BookmarkListText.cpp - the bookmark list as text: export, import and the paste
// command that tells the two uses of clipboard text apart.
#include "bookmarks/BookmarkListText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ErrorDetails.h"
#include "controls/Clipboard.h"
#include "controls/MessageBox.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/View.h"

namespace {

// Turns the bookmark table into text and back. Export writes a header line and then one title per
// line; import empties the table, skips the first line and passes the others to parseBookmarkLine,
// which fills one entry and has relocateBookmark find its place. Failures are collected as error
// details and as bits of the returned code. The dump writes the raw entries into a new text by way
// of the clipboard object.
constexpr const char* kListHeader = ":kavrin-bookmarks,";
constexpr const char* kListVersion = "1.0";
constexpr const char* kImportError = "bookmark import error: ";
constexpr size_t kListLimit = 9899;
constexpr size_t kLineChars = 4096;  // longest imported line; longer ones are cut

}  // namespace

void bookmarkListText(View* view, std::string& out) {
  out = kListHeader;
  out += kListVersion;
  out += "\r\n";
  int skip = view->bookmarkNameSkip();
  int listed = listedBookmarkCount();
  for (int i = 0; i < listed; ++i) {
    const char* title = view->bookmarkTitle(&bookmarkTable.entries[i], skip);
    size_t n = std::strlen(title);
    // The list ends before the first title that would pass the limit, so no title is cut. The line
    // end is not counted here, so the text can reach 9901 characters.
    if (out.size() + n > kListLimit) break;
    out += title;
    out += "\r\n";
  }
}

int View::exportBookmarks() {
  std::string text;
  bookmarkListText(this, text);
  if (clip.setText(text.c_str(), 0) != 0) return 9;
  msg("#Bookmark list copied to clipboard.", true, true);
  setMessageExpiry(3000);
  return 0;
}

int View::dumpBookmarks() {
  if (!store || busyKind != 0) return 9;
  constexpr size_t kDumpLimit = 100000;
  std::string dump;
  for (int i = 0; i < BookmarkTable::kListed; ++i) {
    const ViewState& e = bookmarkTable.entries[i];
    char part[1400];
    std::snprintf(part, sizeof part,
                  "===== %ld: =====\n  valid=%d rem=%d lost=%d pad=%d\n  text.clip : %s\n  text.line : %s\n"
                  "  topline=%ld spotline=%ld spottext=%p\n \n",
                  static_cast<long>(i), e.valid, e.rem, e.lost, 0, e.clipText, e.lineText,
                  static_cast<long>(e.topline), static_cast<long>(e.spotline),
                  static_cast<const void*>(e.spottext));
    if (dump.size() + std::strlen(part) >= kDumpLimit) break;
    dump += part;
  }
  // The counter lives as long as the program, so successive dumps are named knbm.1.txt, knbm.2.txt
  // and so on.
  static long dumps = 0;
  char name[40];
  std::snprintf(name, sizeof name, "knbm.%ld.txt", ++dumps);
  if (beginTextChange() != 0) return 9;
  int rc = 0;
  {
    // The inner block ends the busy state before endTextChange runs, on failure as well as on
    // success.
    BusyScope busy(2, this, 0);
    TextBlock* block = store->addBlock(nullptr);
    if (!block) {
      logError(0, "failed to create new text");
      rc = 9;
    } else {
      // The dump becomes the clipboard object's own text, which fills the new text.
      (void)clip.setInternalText(dump.c_str());
      // Codes up to kSoft still count as a filled text; only higher ones make the dump fail.
      if (fillClipText(block, 0, nullptr, nullptr, 2, name) > status::kSoft) rc = 9;
      store->rebuildIndex();
    }
  }
  endTextChange();
  if (rc != 0) return rc;
  msg("#Bookmarks dumped.", true, true);
  setMessageExpiry(3000);
  refresh(0);
  return 0;
}

int View::parseBookmarkLine(const char* line, ViewState* entry) {
  std::memset(static_cast<void*>(entry), 0, sizeof *entry);
  size_t length = std::strlen(line);
  if (length < 10) {
    (void)addErrorDetail("%sline too short:\n\"%.200s\"", kImportError, line);
    return 16;
  }
  // The last bracket is taken, so the title itself may contain brackets.
  const char* tail = std::strrchr(line, '[');
  if (!tail) {
    (void)addErrorDetail("%swrong format, missing \"[ \":\n\"%.200s\"", kImportError, line);
    return 32;
  }
  bool remark = std::strncmp(tail, "[ remark ]", 10) == 0;
  int32_t lineInText = 0;
  std::string name;
  if (!remark) {
    if (std::strncmp(tail, "[ line ", 7) != 0) {
      (void)addErrorDetail("%swrong format, missing \"[ line\":\n\"%.200s\"", kImportError, line);
      return 32;
    }
    char* end = nullptr;
    long number = std::strtol(tail + 7, &end, 10);
    if (!end || std::strncmp(end, " in ", 4) != 0) {
      (void)addErrorDetail("%swrong format, missing \" in \":\n\"%.200s\"", kImportError, line);
      return 32;
    }
    const char* nameStart = end + 4;
    const char* close = std::strstr(nameStart, " ]");
    if (!close) {
      (void)addErrorDetail("%swrong format, missing \" ]\":\n\"%.200s\"", kImportError, line);
      return 32;
    }
    // The added 1 keeps the blank before the bracket, so the name above becomes "a.txt " with one
    // trailing blank; the name comparison in tailMatches trims it.
    name.assign(nameStart, static_cast<size_t>(close - nameStart) + 1);
    lineInText = static_cast<int32_t>(number);
    if (multiText && !commonPrefix) ++lineInText;
  }
  size_t titleLength = static_cast<size_t>(tail - line);
  while (titleLength > 0 && line[titleLength - 1] == ' ') --titleLength;
  // The cut leaves room for the terminating zero at index kTextChars.
  if (titleLength > ViewState::kTextChars) titleLength = ViewState::kTextChars;
  std::memcpy(entry->clipText, line, titleLength);
  entry->clipText[titleLength] = 0;
  entry->tabSize = state.tabSize;
  entry->resultFocus = state.resultFocus;
  entry->focusRows = state.focusRows;
  if (remark) {
    entry->rem = 1;
    entry->valid = 1;
    return 0;
  }
  int rc = relocateBookmark(entry, lineInText, name.c_str());
  // A bookmark whose place was not found is still valid, only marked lost, so it keeps its slot
  // and title in the list.
  entry->valid = 1;
  if (rc != 0) entry->lost = 1;
  return rc;
}

int View::importBookmarks(const char* text) {
  clearErrorDetails();
  // The old list is dropped before the text is examined, so a failed import leaves an empty table.
  for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
  bookmarkTable.selected = -1;
  const char* lineEnd = std::strchr(text, '\n');
  if (!lineEnd) {
    (void)addErrorDetail("%swrong format, missing line end", kImportError);
    return 9;
  }
  int result = 0;
  int filled = 0;
  std::string line;
  const char* p = lineEnd + 1;
  while (filled < BookmarkTable::kListed) {
    const char* end = std::strchr(p, '\n');
    // A last line without a line feed is not imported.
    if (!end) break;
    // The character before the line feed (the CR of a CR LF line end) is dropped.
    size_t n = static_cast<size_t>(end - p);
    if (n > 0) --n;
    if (n > kLineChars) {
      (void)addErrorDetailQuiet("%sline cut to %lu characters:\n\"%.200s\"", kImportError,
                                static_cast<unsigned long>(kLineChars), std::string(p, 200).c_str());
      n = kLineChars;
    }
    line.assign(p, n);
    p = end + 1;
    ViewState& e = bookmarkTable.entries[filled];
    int rc = parseBookmarkLine(line.c_str(), &e);
    if (engine.traceMode) {
      logMessage("imported bookmark #%ld:", static_cast<long>(filled));
      logMessage("\"%s\"", e.clipText);
    }
    // The codes are separate bits: one line too short (16) and one missing file (64) give 80.
    result |= rc;
    // A malformed line leaves the slot free, and the next line is parsed into the same entry.
    if (e.valid) ++filled;
  }
  bookmarkTable.changed = 1;
  return result;
}
