// view/ViewMessageLine.cpp - the message line of a view with its expiry, the window title with
// its position prefix, and the writers of the screen and colour rows.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/StartMode.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Messages, titles and rows are composed here into buffers held by the View; painting them is left
// to repaint, refresh and SetWindowTextA. The formatted message methods print into formatBuffer
// and hand it to msg, which logs, strips the markers and stores the rest through setMessageText.
// errorf skips msg and stores its text directly. The blue methods lengthen the expiry after msg
// returns, because msg sets its own short one.
constexpr int kErrorChars = 190;
constexpr int kPadLimit = 795;  // padding stops below this length

// Copies at most size - 1 characters; the source may overlap the target.
void moveText(char* target, const char* source, int size) {
  // size must be at least 1, since one byte is kept for the terminator.
  size_t length = std::strlen(source);
  if (length > static_cast<size_t>(size - 1)) length = size - 1;
  std::memmove(target, source, length);
  target[length] = 0;
}

// Each tag is exactly 7 characters long, blank included; msg relies on that when it skips the tag.
bool beginsWithColourTag(const char* text) {
  return strBegins(text, "[blue] ") || strBegins(text, "[info] ") || strBegins(text, "[note] ");
}

}  // namespace

// Message line.

void View::setMessageExpiry(int64_t milliseconds) { messageExpiry = getTickMs() + milliseconds; }

// Every writer of the message line goes through here: a new message has not been painted yet,
// so it stays at least its least time after the first paint that shows it.
void View::setMessageText(const char* text, int64_t lifeMs) {
  moveText(messageLine, text ? text : "", kMessageSize);
  messageShownSince = 0;
  setMessageExpiry(lifeMs);
}

// Markers are peeled off in a fixed order around the logging, so the log keeps more than the
// screen. For "#![blue] Saved" the log gets "![blue] Saved" and the message line gets "Saved". A
// doubled "##x" is logged as "x" but shown as "#x". Null counts as an empty text.
void View::msg(const char* text, bool repaintNow, bool noLog) {
  if (!text) text = "";
  if (*text == '#') ++text;
  if (!noLog) logMessage("%s", *text == '#' ? text + 1 : text);
  if (*text == '!') ++text;
  if (beginsWithColourTag(text)) text += 7;
  setMessageText(text, 500);
  if (repaintNow) {
    composeStatusLines();
    repaint(0);
  }
}

// Formats into the format buffer; the printf-style messages share it.
#define KV_FORMAT_MESSAGE(format)                              \
  do {                                                         \
    va_list args;                                              \
    va_start(args, format);                                    \
    std::vsnprintf(formatBuffer, kMessageSize, format, args);  \
    va_end(args);                                              \
  } while (0)

void View::msgf(const char* format, ...) {
  KV_FORMAT_MESSAGE(format);
  msg(formatBuffer, true, false);
}

void View::msgfNoLog(const char* format, ...) {
  KV_FORMAT_MESSAGE(format);
  msg(formatBuffer, true, true);
}

// Logs the message but requests no repaint, so the text waits for a later paint.
void View::msgfQuiet(const char* format, ...) {
  KV_FORMAT_MESSAGE(format);
  msg(formatBuffer, false, false);
}

void View::blueMsg(const char* text, bool repaintNow, bool noLog) {
  // The text may lie in the format buffer itself.
  static thread_local char tagged[kMessageSize];
  std::snprintf(tagged, sizeof tagged, "[blue] %s", text ? text : "");
  moveText(formatBuffer, tagged, kMessageSize);
  // msg logs the text with its tag and then strips the tag for display.
  msg(formatBuffer, repaintNow, noLog);
  setMessageExpiry(1500);
}

void View::blueMsgf(const char* format, ...) {
  KV_FORMAT_MESSAGE(format);
  // Logged here with the tag, hence the noLog argument below: msg would otherwise log the text a
  // second time.
  logMessage("[blue] %s", formatBuffer);
  msg(formatBuffer, true, true);
  setMessageExpiry(1500);
}

#undef KV_FORMAT_MESSAGE

// Longer texts are cut to 190 characters; the second buffer has one more byte for the "#". The
// result is 0 in every case.
int View::errorf(const char* format, ...) {
  char text[kErrorChars + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char marked[kErrorChars + 2];
  std::snprintf(marked, sizeof marked, "#%s", text);
  logError(0, "%s", text);
  // Going through msg would strip the leading "#" and set a life of 500 ms instead of 5000.
  setMessageText(marked, 5000);
  refresh(0);
  return 0;
}

// Title.

void View::setTitle(bool update) {
  // A title stored by the formatting overload is kept even when this returns early.
  if (!update || !hwnd) return;
  const char* instance = startSwitches.windowId;
  // With window id "abc", the first view and no view to its right, title "x" gives "abc_1: x";
  // without an id it is just "x".
  if (instance[0])
    std::snprintf(windowText, sizeof windowText, "%.100s_%lu%s%s", instance,
                  static_cast<unsigned long>(index + 1), titlePrefix(), title);
  else
    std::snprintf(windowText, sizeof windowText, "%s%s", titlePrefix(), title);
  SetWindowTextA(hwnd, windowText);
  // The frame gets the bare title, without id or position prefix.
  if (masterFrame.isMaster()) masterFrame.setTitleText(title);
}

void View::setTitle(bool update, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(title, sizeof title, format, args);
  va_end(args);
  setTitle(update);
}

const char* View::titlePrefix() const {
  bool stacked = masterFrame.stacked != 0;
  bool right = rview(const_cast<View*>(this)) != nullptr;
  // The index counts in groups of three, so view index 4 is treated as a middle one: "| " with a
  // view to its right, "> " without.
  switch (index % 3) {
    case 0:
      if (!right) return startSwitches.windowId[0] ? ": " : "";
      return stacked ? "/\\ " : "< ";
    case 1:
      if (!right) return stacked ? "\\/ " : "> ";
      return stacked ? "= " : "| ";
    default:
      return stacked ? "\\/ " : "> ";
  }
}

void View::setJumpMask(const char* text) { copyString(jumpFormat, text ? text : "", sizeof jumpFormat); }

// Screen rows.

void View::setScreenLine(int row, const char* text, bool trim, int unused, int padColumn) {
  (void)unused;
  if (row < 0 || row >= kScreenRows) return;
  // The text starts at the second byte of the row; the first is left untouched here.
  char* target = screenRows[row] + 1;
  copyString(target, text ? text : "", kRowChars + 1);
  int length = static_cast<int>(std::strlen(target));
  if (trim && row == 0) {
    while (length > 1 && target[length - 1] == ' ') target[--length] = 0;
  }
  // Padding runs through padColumn itself: "abc" with padColumn 80 ends up 81 characters long.
  if (padColumn > 0) {
    while (length <= padColumn && length < kPadLimit) target[length++] = ' ';
    target[length] = 0;
  }
  // The flag is only ever cleared here, by the first character that is not a blank; padding leaves
  // it set.
  if (allBlankRows) {
    for (const char* p = target; *p; ++p) {
      if (*p != ' ') {
        allBlankRows = 0;
        break;
      }
    }
  }
}

void View::setScreenColors(int row, const char* colors, int rowKind) {
  if (row < 0 || row >= kScreenRows) return;
  // Clearing first means a null colors leaves the row all zero, with nothing left of the previous
  // colours.
  std::memset(colorRows[row], 0, kRowBytes);
  if (colors) std::strncpy(colorRows[row], colors, kRowChars);
  rowKinds[row] = static_cast<uint8_t>(rowKind);
}

