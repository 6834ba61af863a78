// editor/EditorButtonBar.cpp - the editor's button bar and the task-log time sums.
#include "editor/EditorButtonBar.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "controls/Clipboard.h"
#include "editor/EditBuffer.h"
#include "editor/TextEditor.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/InputState.h"
#include "view/TextJumps.h"
#include "view/View.h"

namespace {

// Indexed by button number: the constructor hands entry i to buttons[i], so the order here must
// follow the order in which the buttons are numbered.
const char* const kTooltips[EditorButtonBar::kButtons] = {
    "instant replace previous (1 click)",
    "search/replace previous (2 clicks)",
    "search previous",
    "search next",
    "search/replace next (2 clicks)",
    "instant replace next (1 click)",
    "save all changes and exit edit mode",
    "drop all changes and exit edit mode",
    "continue recent edit",
};

// A plain range check, so bytes above 127, which may be negative as char, are simply not digits.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

EditorButtonBar::EditorButtonBar() {
  for (int i = 0; i < kButtons; ++i) buttons[i].tooltip = kTooltips[i];
}

// Dropping "defined" matters as much as zeroing: with it still set, hitTest would match the point
// (0,0) against the emptied rectangles.
void EditorButtonBar::clearRects() {
  for (Button& b : buttons) b.left = b.top = b.right = b.bottom = 0;
  defined = false;
}

void EditorButtonBar::clearFlags() {
  toggle = false;
  for (Button& b : buttons) b.pressed = false;
}

// Button numbers out of range are ignored. One placed rectangle is enough to switch hitTest on for
// the whole bar.
void EditorButtonBar::setRect(int button, int left, int top, int right, int bottom) {
  if (button < 0 || button >= kButtons) return;
  Button& b = buttons[button];
  b.left = left;
  b.top = top;
  b.right = right;
  b.bottom = bottom;
  defined = true;
}

bool EditorButtonBar::isPressed(int button) const {
  return button >= 0 && button < kButtons && buttons[button].pressed;
}

// All four edges belong to the button, so where two rectangles share an edge the lower button
// number wins. -1 means no button was hit.
int EditorButtonBar::hitTest(int x, int y) const {
  if (!defined) return -1;
  for (int i = 0; i < kButtons; ++i) {
    const Button& b = buttons[i];
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return i;
  }
  return -1;
}

// With "toggle" set, a click only releases the button it hits; otherwise that button becomes the
// single pressed one. A miss returns -1 and leaves the pressed states alone.
int EditorButtonBar::click(int x, int y, int unused) {
  (void)unused;
  int hit = hitTest(x, y);
  if (hit < 0) return hit;
  if (toggle) {
    buttons[hit].pressed = false;
  } else {
    for (Button& b : buttons) b.pressed = false;
    buttons[hit].pressed = true;
  }
  return hit;
}

// Tests a prefix: text behind the pattern's end is ignored, text shorter than the pattern fails.
// Digits aren't checked for range, so "99999999" passes as YYYYMMDD. 'i' and 'o' also take '-', so
// " 0930 ----" matches " hhmm oooo". Characters without a case of their own, such as the blank,
// must match exactly.
bool matchesPattern(const char* text, const char* pattern) {
  for (int i = 0; pattern[i]; ++i) {
    char p = pattern[i], c = text[i];
    if (!c) return false;
    switch (p) {
      case 'Y': case 'M': case 'D': case 'h': case 'm':
        if (!isDigit(c)) return false;
        break;
      case 'i': case 'o':
        if (!isDigit(c) && c != '-') return false;
        break;
      default:
        if (c != p) return false;
    }
  }
  return true;
}

// Weights go by position from the left: "0930" gives 0*600 + 9*60 + 3*10 + 0 = 570. Reading stops
// at the first character that isn't a digit.
int parseHhmm(const char* text) {
  static const int kWeights[4] = {600, 60, 10, 1};
  int minutes = 0;
  for (int i = 0; i < 4 && isDigit(text[i]); ++i) minutes += (text[i] - '0') * kWeights[i];
  return minutes;
}

// Needs room for 5 bytes and returns "out", so a call can stand directly in a printf argument
// list. 570 gives "0930"; negative values give "0000", and hours wrap at 100.
char* formatHhmm(int minutes, char* out) {
  if (minutes < 0) minutes = 0;
  std::snprintf(out, 5, "%02u%02u", static_cast<unsigned>(minutes / 60 % 100),
                static_cast<unsigned>(minutes % 60));
  return out;
}

namespace {
// One blank, four digits of time, a blank, four of duration and two blanks: 1 + 4 + 1 + 4 + 2 =
// 12.
constexpr size_t kTaskNameColumn = 12;  // where an entry's task name begins
}  // namespace

// Returns 0 on success, 9 when pending edits can't be committed, 5 without a task log, 10 when the
// log can't be edited and 12 for a bad time stamp. Shift skips the new entry and only
// recalculates; Ctrl also puts the sums on the clipboard.
int View::taskLogSums() {
  const bool append = !inputState.shiftHeld;
  if (commitAllEdits(2190) != 0) return 9;
  TextBlock* log = findTextForJump(store, this, "tasklog.txt", 0, 0);
  if (!log) {
    msg("no tasklog.txt found", true, false);
    return 5;
  }
  // The log must be the text in the active editor: an edit of another text is closed and a paused
  // editor dropped before the log is opened.
  if (!editSession.active() || editSession.active()->block() != log) {
    if (editSession.active()) toggleEdit(0, nullptr, 2190);
    dropPausedEditor();
    toggleEdit(4, log, 2190);
  }
  TextEditor* e = editSession.active();
  if (!e || e->block() != log) {
    msg("cannot edit tasklog text", true, false);
    return 10;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute, now.wSecond);
  if (std::strlen(stamp) <= 11) {
    logError(0, "int. #21282101");
    return 12;
  }
  // Returns a copy of the row, so the string stays usable while later edits change the buffer.
  auto rowText = [&](int32_t r) { return std::string(e->buffer()->text + e->rowOffset(r), e->rowLength(r)); };
  const int32_t last = e->lineCount() - 2;
  int32_t lastNonBlank = -1, dateRow = -1;
  // Walks upwards, so the latest date line is found first. A date line is itself not blank, so
  // lastNonBlank is set whenever dateRow is.
  for (int32_t r = last; r >= 2; --r) {
    std::string t = rowText(r);
    if (lastNonBlank < 0 && t.find_first_not_of(' ') != std::string::npos) lastNonBlank = r;
    if (matchesPattern(t.c_str(), "YYYYMMDD")) {
      dateRow = r;
      break;
    }
  }
  const bool newDay = dateRow < 0 || rowText(dateRow).compare(0, 8, stamp, 8) != 0;
  int32_t entryRow = -1, entryColumn = 0;  // where the appended entry's text ends
  if (append) {
    int32_t r = lastNonBlank >= 2 ? lastNonBlank : 2;
    e->placeCursor(r, e->rowLength(r), false, false);
    // The first line break ends the last used row; on a new day a second one leaves an empty row
    // between the days.
    if (lastNonBlank >= 2) e->ichar('\n', 2);
    if (newDay && lastNonBlank >= 2) e->ichar('\n', 2);
    char entry[60];
    // At 09:30 on a new day this gives the date line and then " 0930 ----  "; on the same day only
    // the latter. The cursor ends up where the task name is to be typed.
    std::snprintf(entry, sizeof entry, "%.8s%s %4.4s ----  ", newDay ? stamp : "", newDay ? "\n" : "",
                  stamp + 8);
    e->iblock(entry, true, false);
    // The passes start at the date line found above: on a new day the last entry of the old
    // day gets its duration up to the new entry. A log without any date line starts at the
    // one just typed.
    if (dateRow < 0) dateRow = e->cursorRow() - 1;
    // Moves the end of the scan to the new entry, so the first pass can use its time to close the
    // entry before it.
    lastNonBlank = e->cursorRow();
    entryRow = e->cursorRow();
    entryColumn = e->cursorColumn();
    writeBackEdits();
  }
  if (dateRow >= 2) {
    // First pass: each entry's duration is the time to the next entry.
    std::vector<int32_t> entries;
    for (int32_t r = dateRow + 1; r <= lastNonBlank; ++r)
      if (matchesPattern(rowText(r).c_str(), " hhmm oooo")) entries.push_back(r);
    // Stops before the last entry, which has no successor and keeps its field. Times 0930 and 1015
    // give 615 - 570 = 45, written as "0045" over columns 6 to 9.
    for (size_t k = 0; k + 1 < entries.size(); ++k) {
      int start = parseHhmm(rowText(entries[k]).c_str() + 1);
      int next = parseHhmm(rowText(entries[k + 1]).c_str() + 1);
      char field[8];
      formatHhmm(next - start, field);
      for (int i = 0; i < 4; ++i) {
        e->placeCursor(entries[k], 6 + i, false, false);
        e->ochar(field[i]);
      }
    }
    writeBackEdits();
    // Second pass: sums per task, "break" left out.
    std::map<std::string, int> sums;
    int total = 0;
    for (int32_t r : entries) {
      std::string t = rowText(r);
      // An entry whose duration is still dashes is running and counts towards no sum.
      if (!matchesPattern(t.c_str(), " hhmm iiii") || t.size() < 10 || t[6] == '-') continue;
      // The task name starts in column 12, behind the duration field and two blanks.
      std::string name;
      // A name is at most 10 letters or underscores and ends at anything else: "mail: reply"
      // counts under "mail".
      for (size_t i = kTaskNameColumn; i < t.size() && name.size() < 10; ++i) {
        char c = t[i];
        if (c == ',' || c == ':') break;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) break;
        name += c;
      }
      if (name.empty() || name == "break") continue;
      int minutes = parseHhmm(t.c_str() + 6);
      sums[name] += minutes;
      total += minutes;
    }
    if (inputState.ctrlHeld) {
      char summary[200], hhmm[8];
      std::snprintf(summary, sizeof summary, "sum=%s", formatHhmm(total, hhmm));
      for (const auto& [name, minutes] : sums) {
        char part[60];
        std::snprintf(part, sizeof part, ", %s=%s", name.c_str(), formatHhmm(minutes, hhmm));
        // Stops adding tasks before the text reaches 190 characters, which keeps strcat inside the
        // 200 bytes. The total comes first and includes tasks left out here.
        if (std::strlen(summary) + std::strlen(part) >= 190) break;
        std::strcat(summary, part);
      }
      clip.setText(summary, 0);
      msg(summary, true, false);
    }
  }
  if (editSession.active()) {
    // The first pass moved the cursor to the durations it wrote: back to the new entry.
    int32_t r = append ? entryRow : (lastNonBlank >= 2 ? lastNonBlank : 2);
    editSession.active()->placeCursor(r, append ? entryColumn : editSession.active()->rowLength(r),
                                    false, false);
    efc(this, false);
    refresh(0);
  }
  return 0;
}
