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

// The process's list: created by the first message, freed at exit; the text the box shows
// lives with it until the next showing.
struct ErrorDetailsList {
  StringTable* messages = nullptr;  // one entry per message; none before the first
  std::string shownText;            // what errorDetailsText composed last
};
ErrorDetailsList errorDetails;

int addFormatted(bool logged, const char* format, va_list args) {
  char formatted[kFormatChars + 1];
  std::vsnprintf(formatted, sizeof formatted, format, args);
  StringTable*& messages = errorDetails.messages;
  if (!messages) {
    messages = new (std::nothrow) StringTable();
    if (!messages) {
      reportOutOfMemory(2110901, static_cast<int32_t>(sizeof(StringTable)), 0);
      return 9;
    }
  }
  if (messages->addEntry(formatted) != 0) return 9;
  if (logged) logMessage("[blue] %s", formatted);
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
  std::string& shownText = errorDetails.shownText;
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

int errorDetailCount() {
  return errorDetails.messages ? errorDetails.messages->numberOfEntries() : 0;
}

const char* errorDetailAt(int i) {
  const StringTable* messages = errorDetails.messages;
  if (!messages || !messages->isValidIndex(i)) return "";
  const char* text = messages->getEntry(i, 0);
  return text ? text : "";
}

void clearErrorDetails() {
  if (errorDetails.messages) errorDetails.messages->resetEntries();
}

void freeErrorDetails() {
  delete errorDetails.messages;
  errorDetails.messages = nullptr;
}
