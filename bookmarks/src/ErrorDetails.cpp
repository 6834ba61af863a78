// bookmarks/ErrorDetails.cpp - the error details list.
#include "bookmarks/ErrorDetails.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/StringTable.h"
#include "controls/MessageBox.h"

namespace {

constexpr int kFormatChars = 4096;
constexpr size_t kShownLimit = 99979;

StringTable* details = nullptr;
char formatBuffer[kFormatChars + 1];
std::string shownText;

int addFormatted(bool logged, const char* format, va_list args) {
  std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
  if (!details) {
    details = new (std::nothrow) StringTable();
    if (!details) {
      reportOutOfMemory(2110901, static_cast<int32_t>(sizeof(StringTable)), 0);
      return 9;
    }
  }
  if (details->addEntry(formatBuffer) != 0) return 9;
  if (logged) logMessage("[blue] %s", formatBuffer);
  return 0;
}

}  // namespace

int addErrorDetail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int rc = addFormatted(true, format, args);
  va_end(args);
  return rc;
}

int addErrorDetailQuiet(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int rc = addFormatted(false, format, args);
  va_end(args);
  return rc;
}

const char* errorDetailsText() {
  shownText.clear();
  int n = errorDetailCount();
  for (int i = 0; i < n; ++i) {
    std::string piece = errorDetailAt(i);
    if (piece.empty()) continue;
    for (char& c : piece) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    piece += "\n\n";
    if (shownText.size() + piece.size() > kShownLimit) break;
    shownText += piece;
  }
  // The start-up puts an empty first message in: only messages with text count as messages.
  bool any = false;
  for (int i = 0; i < n && !any; ++i) any = errorDetailAt(i)[0] != 0;
  if (!any) shownText = "there are no messages.";
  return shownText.c_str();
}

void showErrorDetails() { (void)messageBox(nullptr, errorDetailsText(), "last error details", MB_OK); }

// The empty first message the start-up puts in is no message.
bool hasErrorDetails() {
  for (int i = 0; i < errorDetailCount(); ++i) {
    if (errorDetailAt(i)[0]) return true;
  }
  return false;
}

int errorDetailCount() { return details ? details->numberOfEntries() : 0; }

const char* errorDetailAt(int i) {
  if (!details || !details->isValidIndex(i)) return "";
  const char* text = details->getEntry(i, 0);
  return text ? text : "";
}

void clearErrorDetails() {
  if (details) details->resetEntries();
}

void freeErrorDetails() {
  delete details;
  details = nullptr;
}
