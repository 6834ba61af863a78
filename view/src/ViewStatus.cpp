// view/ViewStatus.cpp - the find and path lines at the bottom of a view: masks with their
// scrolling and operator colours, the search state, the message and the file figures.
#include "view/ViewStatus.h"
#include "textstore/StatusFigures.h"

#include <windows.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "config/KNConfig.h"
#include "editor/TextEditor.h"
#include "scripts/BusyGuard.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/SearchTrigger.h"
#include "view/InputState.h"
#include "view/View.h"

namespace {

// Status text is formatted with a limit of kLineChars + 1 bytes, so the view's statusBuffer must
// hold at least 1015 bytes, terminator included.
constexpr int kLineChars = 1014;    // longest status line
constexpr int kMaskColumn = 7;      // length of "find: >" and "path: >"
constexpr int kMaxShownMask = 782;
constexpr int kInfoWidth = 23;      // reserved for the product title
constexpr int kAssistHintMs = 15000;
constexpr int kRowCells = View::kRowChars;

// The blank after each word is part of the operator: "NOT x" begins with one, "NOTE" does not.
const char* const kLeadingOperators[] = {"NOT ", "TAB ", "LS ", "LSTART ", "LEND ", "WORD "};
// Each entry starts with a blank as well. colorMaskOperators relies on this when it skips the
// first character to find the escaped form.
const char* const kInnerOperators[] = {" AND ", " OR ", " NOT ", " TAB ",
                                       " LS ",  " LSTART ", " LEND ", " WORD "};

// Shared by all views. appendSearchResult sets it once and nothing sets it back, so the longer "no
// hit" hint appears only in the 15 seconds after the first one.
int64_t firstNoHitShown = 0;  // tick of the first "no hit" of the run; 0 none yet

int clampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

int lineLength(const char* line) { return static_cast<int>(std::strlen(line)); }

// Cells outside the row are skipped, so callers may pass a range that runs over either end. A
// later call overwrites an earlier one, which makes the order of colouring matter.
void colourCells(char* codes, int from, int count, char code) {
  for (int i = from; i < from + count && i < kRowCells; ++i)
    if (i >= 0) codes[i] = code;
}

// Pads the line with blanks to column end (at most 800) and puts text at column at.
void placeAt(char* line, int at, const char* text) {
  int length = lineLength(line);
  while (length < at && length < kRowCells) line[length++] = ' ';
  line[length] = 0;
  // A line already longer than the column, or a column beyond the row, leaves the text out rather
  // than overwriting what is there.
  if (length != at) return;
  std::snprintf(line + at, static_cast<size_t>(kLineChars + 1 - at), "%s", text);
}

}  // namespace

// Leading operators count only at the very start of the mask, inner ones anywhere. One star is
// enough, and a doubled star counts too. A null mask has none.
bool maskHasOperators(const char* mask) {
  if (!mask) return false;
  for (const char* op : kLeadingOperators)
    if (std::strncmp(mask, op, std::strlen(op)) == 0) return true;
  for (const char* op : kInnerOperators)
    if (std::strstr(mask, op)) return true;
  return std::strchr(mask, '*') != nullptr;
}

// Skips up to ten digits and then one of the three words, and returns the rest of the text.
// "12START abc" gives " abc" with kind 1. Without a word, as in "12abc", the result is "abc" and
// kind stays untouched, so the caller has to preset it.
const char* parseMaskPrefix(const char* text, int* kind) {
  const char* p = text;
  for (int digits = 0; digits < 10 && *p >= '0' && *p <= '9'; ++digits) ++p;
  static const struct {
    const char* word;
    int kind;
  } words[] = {{"START", 1}, {"END", 2}, {"FULL", 3}};
  for (const auto& w : words) {
    size_t length = std::strlen(w.word);
    if (std::strncmp(p, w.word, length) == 0) {
      if (kind) *kind = w.kind;
      return p + length;
    }
  }
  return p;
}

// Appends to a buffer that must already be terminated; size is that of the whole buffer, not of
// the free part. With fewer than ten bytes free nothing is added, otherwise a text that is too
// long is cut.
void appendStatusText(char* buffer, int size, const char* format, ...) {
  int used = lineLength(buffer);
  if (size - used < 10) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer + used, static_cast<size_t>(size - used), format, args);
  va_end(args);
}

// Writes '1' for operators and 'g' for the characters that escape them, and leaves all other cells
// as they were. The text may run on past length, as it does in a status line, so every comparison
// is checked against length first.
void View::colorMaskOperators(const char* text, char* codes, int length) const {
  if (!allowOps || !text || !codes || length <= 0) return;
  for (const char* op : kLeadingOperators) {
    int n = lineLength(op);
    if (length >= n && std::strncmp(text, op, n) == 0) colourCells(codes, 0, n, '1');
    // In "\NOT x" only the backslash turns grey; the word after it is plain text.
    if (length >= n + 1 && text[0] == '\\' && std::strncmp(text + 1, op, n) == 0) codes[0] = 'g';
  }
  for (const char* op : kInnerOperators) {
    int n = lineLength(op);
    // Each operator gets its own pass over the text, so two different ones may share a blank: in "
    // AND NOT " the fifth cell belongs to both and both words are coloured.
    for (int i = 0; length - i >= n;) {
      if (std::strncmp(text + i, op, n) == 0) {
        colourCells(codes, i, n, '1');
        i += n;
      } else {
        ++i;
      }
    }
    // Escaped: a blank, a backslash and the operator's word.
    for (int i = 0; length - i >= n + 1;) {
      // op + 1 leaves out the operator's own leading blank, which was compared before the
      // backslash. The match is therefore one character longer than the operator, hence n + 1 in
      // the loop condition.
      if (text[i] == ' ' && text[i + 1] == '\\' && std::strncmp(text + i + 2, op + 1, n - 1) == 0) {
        codes[i] = 'g';
        codes[i + 1] = 'g';
        i += 2;
      } else {
        ++i;
      }
    }
  }
  for (int i = 0; i < length; ++i) {
    if (text[i] != '*') continue;
    // A doubled star is a literal one: the first turns grey and the second is skipped. Of three
    // stars in a row the third is an operator again.
    if (i + 1 < length && text[i + 1] == '*') {
      codes[i] = 'g';
      ++i;
    } else {
      codes[i] = '1';
    }
  }
}

// Moves each mask's scroll position just far enough to show its cursor, and notes the free pixels
// behind the mask. Returns 0 when done, 1 without a character width and 9 when fewer than nine
// columns fit; in both of those cases the scroll positions stay as they were.
int View::scrollMasks() {
  if (charWidth <= 0) return 1;
  int columns = (clientWidth - textLeft) / charWidth;
  if (columns < 9) return 9;
  int w = columns - 9;
  struct Mask {
    const char* text;
    int32_t* cursor;
    int32_t* scroll;
    int32_t* freeWidth;
  } masks[] = {
      {state.findQuery.maskText, &state.findCursor, &state.findScroll, &maskFreeWidths[0]},
      {state.pathMask, &state.pathCursor, &state.pathScroll, &maskFreeWidths[1]},
  };
  for (Mask& m : masks) {
    int length = static_cast<int>(std::strlen(m.text));
    int lastStart = length > 0 ? length - 1 : 0;
    // Cursor and scroll are limited in local copies; only the scroll position is written back.
    int c = *m.cursor < 0 ? 0 : (*m.cursor > length ? length : *m.cursor);
    int s = *m.scroll < 0 ? 0 : (*m.scroll > lastStart ? lastStart : *m.scroll);
    if (w >= length) {
      s = 0;
    } else if (c < s) {
      s = c;
    } else {
      // A cursor on a character needs a mask cell, but one behind the last character may stand on
      // the closing "<". With w 10 and a mask of 20, cursor 12 scrolls from 0 to 3, and cursor 20
      // scrolls to 10.
      int lastVisible = c < length ? s + w - 1 : s + w;
      if (lastVisible < c) s += c - lastVisible;
    }
    // Takes effect when w is 0: the steps above then push the start past the last character.
    if (s > lastStart) s = lastStart;
    if (s < 0) s = 0;
    *m.scroll = s;
    int shown = length - s < w ? length - s : w;
    *m.freeWidth = (w - shown) * charWidth;
  }
  return 0;
}

namespace {

// A mask as the status line shows it from its scroll position.
struct Shown {
  // Points into the view's own mask and does not end at length, so it has to be printed with a
  // width limit.
  const char* text;
  int length;  // limited to the shown width
  // May lie outside the row; storeMaskLine checks it before use.
  int cursorCell;
};

// What both status lines read, and the line and colour codes being built.
struct StatusPass {
  View& v;
  TextStore& texts;
  bool editing;
  bool intro;
  bool assist;
  bool areaKnown;                    // the character and text area widths are known
  int w;                             // shown mask width
  int statusWidth;                   // status line width in characters
  int right;                         // right edge of the text area in characters
  // The view's statusBuffer. Both lines are built in it one after the other, so each has to be
  // stored before the next is begun.
  char* line;
  char* codes;
};

// The part of a mask shown from its scroll position, and the cell of its cursor.
Shown shownMask(const char* mask, int scroll, int cursor, int w) {
  // The start is kept within the mask, so text points at the terminator at worst. The cursor cell
  // is counted from the scroll position: cursor 12 with scroll 3 stands in cell 12 - 3 + 7 = 16.
  int length = lineLength(mask);
  int start = clampInt(scroll, 0, length);
  int shownLength = length - start < w ? length - start : w;
  return Shown{mask + start, shownLength, cursor - clampInt(scroll, 0, 792) + kMaskColumn};
}

// Stores the built line as a mask line: operator colours, mask columns and the cursor cell.
void storeMaskLine(StatusPass& s, int row, const Shown& shown, bool focus, int which) {
  View& v = s.v;
  int length = shown.length < 793 ? shown.length : 793;
  // The path line may read "global search." instead of showing a mask. There are no operators to
  // colour then, and maskColumns keeps its former values.
  if (std::strncmp(s.line, which == 0 ? "find: >" : "path: >", kMaskColumn) == 0) {
    v.colorMaskOperators(s.line + kMaskColumn, s.codes + kMaskColumn, length);
    v.maskColumns[which][0] = kMaskColumn;
    v.maskColumns[which][1] = kMaskColumn + length;
  }
  // The cursor comes after the operator colours, as its 'e' has to replace whatever code its cell
  // has. While the editor is active neither mask shows a cursor.
  if (focus && !s.editing && shown.cursorCell >= 0 && shown.cursorCell < kRowCells)
    s.codes[shown.cursorCell] = 'e';
  v.setScreenLine(row, s.line, false, 0, 0);
  v.setScreenColors(row, s.codes, 0);
}

// The path mask with the matched files and their lines.
void writePathFigures(StatusPass& s, const Shown& path) {
  View& v = s.v;
  char* line = s.line;
  const int w = s.w;
  // The mask needs 40 columns to spare for the longer wording and 50 for the line figures.
  bool narrow = !s.areaKnown || path.length + 40 >= s.statusWidth;
  bool tooNarrow = !s.areaKnown || path.length + 50 >= s.statusWidth;
  // 255 means that no count is known, as pathMaskUp sets it. The figures then come from the store,
  // less one block when the line prefix is on.
  int count = v.state.matchedFileCount == 255 ? -1 : v.state.matchedFileCount;
  int64_t total = v.state.matchedLineTotal;
  int64_t passLines = v.state.linesSearched;
  if (count == -1) {
    bool prefixOn = false, nameOnPrefix = false;
    s.texts.linePrefix(&prefixOn, &nameOnPrefix);
    count = s.texts.blockCount();
    if (count > 0 && prefixOn) --count;
    total = s.texts.lineCount();
    // Without the pass figure the store's line total is used below. The short wording goes with
    // it: "5 files." and not "5 files selected."
    passLines = 0;
    narrow = true;
  }
  if (s.intro) {
    std::snprintf(line, kLineChars + 1, "path: >%.*s<", w, path.text);
  } else if (count == 0) {
    std::snprintf(line, kLineChars + 1, "path: >%.*s< - %s.", w, path.text,
                  narrow ? "no match" : "no matching files");
  } else {
    std::snprintf(line, kLineChars + 1, "path: >%.*s< - %lu files%s.", w, path.text,
                  static_cast<unsigned long>(count), narrow ? "" : " selected");
    // The lines of the last search come before the total. A total of -1, as pathMaskUp leaves it,
    // shows no figure.
    int64_t figure = passLines > 0 ? passLines : (total > 0 ? total : 0);
    if (figure > 0 && !tooNarrow) {
      // Taken before the figures are appended, so that only they turn grey and not the file count.
      int from = lineLength(line);
      unsigned long lines = static_cast<unsigned long>(figure);
      if (v.isTwoThirdsWide()) {
        double km = 0, miles = 0;
        linesToDistance(figure, &km, &miles);
        // Short distances read better in metres: 0.05 km is shown as 50 m, whatever the miles
        // setting says.
        if (km < 0.1)
          appendStatusText(line, kLineChars + 1, " %lu lines, %.0f m", lines, km * 1000);
        else if (KNConfig::getBool(ConfId::kShowMiles))
          appendStatusText(line, kLineChars + 1, " %lu lines, %.1f miles", lines, miles);
        else
          appendStatusText(line, kLineChars + 1, " %lu lines, %.1f km", lines, km);
      } else {
        appendStatusText(line, kLineChars + 1, " %lu lines", lines);
      }
      colourCells(s.codes, from, lineLength(line) - from, 'g');
    }
  }
}

// The pointer position, the editor's or the store's figures and the TAB size at the right.
void placePathInfo(StatusPass& s) {
  View& v = s.v;
  char* info = v.statusInfo;
  info[0] = 0;
  // The pointer position takes precedence over the editor's line count, and that over the number
  // of files. On the intro page the last one is left out.
  if (v.positionHighlight && v.pointerLineInText >= 0 && v.pointerColumn > 0) {
    std::snprintf(info, sizeof v.statusInfo, "%03ld:%03ld",
                  static_cast<long>(v.pointerLineInText - 1), static_cast<long>(v.pointerColumn));
  } else if (s.editing && v.editSession.suppliesLines()) {
    std::snprintf(info, sizeof v.statusInfo, "%lu lines",
                  static_cast<unsigned long>(v.editSession.active()->textLineCount()));
  } else if (!s.intro) {
    int files = s.texts.lastBlockIndex();
    std::snprintf(info, sizeof v.statusInfo, "%lu file%s", static_cast<unsigned long>(files),
                  files == 1 ? "" : "s");
  }
  // " Tab=4" takes six characters, a two-digit size one more. The blanks put it at the end of the
  // 23 columns: "12 files" has 8, gets 9 blanks and then the 6. When there is no room for a blank
  // the TAB size is left out.
  int pad = kInfoWidth - 6 - lineLength(info) - (v.state.tabSize >= 10 ? 1 : 0);
  if (pad > 0) {
    int used = lineLength(info);
    for (int i = 0; i < pad && used < static_cast<int>(sizeof v.statusInfo) - 1; ++i) info[used++] = ' ';
    info[used] = 0;
    appendStatusText(info, sizeof v.statusInfo, " Tab=%lu", static_cast<unsigned long>(v.state.tabSize));
  }
  int infoLength = lineLength(info);
  int at = s.right - (infoLength > kInfoWidth ? infoLength : kInfoWidth) - 3;
  // Shown only when the line ends before this column, so it never covers the mask or the figures.
  if (lineLength(s.line) < at && at + infoLength < kRowCells) {
    placeAt(s.line, at, info);
    colourCells(s.codes, at, infoLength, 'g');
  }
}

// Path line.
void composePathLine(StatusPass& s, const Shown& path) {
  View& v = s.v;
  s.line[0] = 0;
  if (v.multiTextSeen) {
    std::memset(s.codes, ' ', kRowCells);
    writePathFigures(s, path);
    if (s.editing) colourCells(s.codes, 0, 5, 'g');
    if (s.areaKnown && v.isTwoThirdsWide()) placePathInfo(s);
  } else {
    std::memset(s.codes, 'g', kRowCells);
    std::snprintf(s.line, kLineChars + 1, "global search.");
  }
  storeMaskLine(s, v.rows - 1, path, v.state.maskFocus == 1, 1);
}

// What the user is doing or the message; true when the message was shown.
bool appendActivity(StatusPass& s) {
  View& v = s.v;
  char* line = s.line;
  bool messageShown = false;
  const View::Selection& sel = v.selection;
  // A selection counts once its two columns differ; a mere click shows no text.
  bool selecting = sel.startLine >= 0 && sel.startColumn >= 0 && sel.startColumn != sel.endColumn;
  // The order of the branches is the precedence: user command, busy state, selection, message. The
  // busy branch writes nothing and returns false, so appendMessage still adds a waiting message.
  if (userCommandRuns.running > 0) {
    appendStatusText(line, kLineChars + 1, " - waiting for user command. ");
  } else if (busyKind != 0) {
  } else if (selecting && !s.editing) {
    bool shift = inputState.shiftHeld, ctrl = inputState.ctrlHeld, alt = inputState.altHeld;
    bool rightHeld = inputState.rightButtonHeld, middleHeld = inputState.middleButtonHeld;
    // With the assist setting on, a selection made without a key or the right or middle button
    // gets no text.
    const char* verb = s.assist ? "" : "search";
    const char* place = "";
    // SHIFT outranks CTRL, and CTRL outranks the mouse buttons and ALT.
    if (shift) {
      verb = "search";
      if (rightHeld) place = ", in other view";
    } else if (ctrl) {
      verb = rightHeld ? "bookmarking" : "copy";
    } else if (rightHeld || middleHeld) {
      verb = "search";
      place = ", in other view";
    } else if (alt) {
      verb = "bookmarking";
    }
    if (sel.mode == 2) verb = "";
    if (verb[0]) appendStatusText(line, kLineChars + 1, " - select for %s%s", verb, place);
  } else if (v.messageLine[0] == '#') {
    // The leading '#' is a mark and not part of the text.
    appendStatusText(line, kLineChars + 1, " - %s", v.messageLine + 1);
    messageShown = true;
  } else if (v.messageLine[0]) {
    appendStatusText(line, kLineChars + 1, " - %s", v.messageLine);
    messageShown = true;
  }
  return messageShown;
}

// The hit count, or the search state and "no hit", and whether case counts.
void appendSearchResult(StatusPass& s) {
  View& v = s.v;
  char* line = s.line;
  const bool caseSignificant = v.state.findQuery.caseSensitive != 0;
  if (v.state.hitCount > 0) {
    appendStatusText(line, kLineChars + 1, " - %lu hits", static_cast<unsigned long>(v.state.hitCount));
    if (caseSignificant) {
      // Two further on than the end of the line, to leave the comma and the blank uncoloured.
      int at = lineLength(line) + 2;
      appendStatusText(line, kLineChars + 1, ", case");
      colourCells(s.codes, at, 4, '1');
    }
    appendStatusText(line, kLineChars + 1, ".");
    int64_t now = getTickMs();
    if (s.assist && searchTiming.firstMaskKeystroke > 0 && now - searchTiming.firstMaskKeystroke < kAssistHintMs &&
        kLineChars + 1 - lineLength(line) > 10)
      appendStatusText(line, kLineChars + 1, " Press INSERT to type another word.");
  } else {
    appendStatusText(line, kLineChars + 1, " - ");
    bool noHit = false;
    if (v.searchState == 1) {
      appendStatusText(line, kLineChars + 1, "-");
    } else if (v.searchState == 2) {
      appendStatusText(line, kLineChars + 1, "*");
    } else if (!s.editing && !v.isFileList() && !v.bookmarkSession.stateRestored() &&
               v.state.findQuery.maskText[0] && v.bookmarkSession.maskOriginKind() != 2) {
      noHit = true;
      int64_t now = getTickMs();
      if (s.assist && (firstNoHitShown == 0 || now - firstNoHitShown < kAssistHintMs)) {
        // Starts the 15 seconds at the first "no hit" that is really shown with the hint.
        if (firstNoHitShown == 0) firstNoHitShown = now;
        appendStatusText(line, kLineChars + 1, "no hit. Press INSERT to type another word");
      } else {
        appendStatusText(line, kLineChars + 1, "no hit");
      }
    }
    // A restored state holds back "no hit" for one composition only.
    v.bookmarkSession.setStateRestored(false);
    if (caseSignificant) {
      if (noHit) appendStatusText(line, kLineChars + 1, ", ");
      int at = lineLength(line);
      appendStatusText(line, kLineChars + 1, "case");
      colourCells(s.codes, at, 4, '1');
    } else if (noHit) {
      appendStatusText(line, kLineChars + 1, ".");
    }
  }
}

// The message when not shown yet, then its end once its time is over.
void appendMessage(StatusPass& s, bool messageShown) {
  View& v = s.v;
  if (v.messageLine[0]) {
    if (!messageShown) {
      appendStatusText(s.line, kLineChars + 1, " ");
      appendStatusText(s.line, kLineChars + 1, "%s", v.messageLine);
    }
    // A message without an expiry is shown by one composition and then dropped. One with an expiry
    // stays until the first composition at or after it, which still shows it.
    if (v.messageExpiry == 0 || getTickMs() >= v.messageExpiry) {
      // Has to be read before messageExpiry is cleared in the next step. View::onTimer uses the
      // flag to compose once more, without the message.
      v.expiredMessageShown = v.messageExpiry != 0;
      v.messageExpiry = 0;
      v.messageLine[0] = 0;
    }
  }
}

// Timings, speed and the trace additions, greyed.
void appendTimings(StatusPass& s) {
  View& v = s.v;
  char* line = s.line;
  const int statusWidth = s.statusWidth;
  int timingsFrom = lineLength(line);
  if (timingsFrom < 924 && s.areaKnown) {
    if (lineLength(line) + 12 <= statusWidth && v.state.findQuery.maskText[0]) {
      if (engine.traceMode)
        appendStatusText(line, kLineChars + 1, " %lu/%lu msec",
                         static_cast<unsigned long>(v.state.searchClockMs),
                         static_cast<unsigned long>(v.state.searchTimeMs));
      else
        appendStatusText(line, kLineChars + 1, " %lu msec", static_cast<unsigned long>(v.state.searchTimeMs));
    }
    int maskLength = lineLength(v.state.findQuery.maskText);
    // A speed needs more than 1000 lines and at least 30 ms; shorter searches show only their
    // time.
    if (KNConfig::getBool(ConfId::kShowSpeed) && v.isWide() && maskLength + 23 < statusWidth &&
        v.state.linesSearched > 1000 && v.state.searchTimeMs >= 30) {
      double km, kmh, miles, mph, mach;
      loadSpeedStats(v.state.linesSearched, v.state.searchTimeMs, &km, &kmh, &miles, &mph, &mach);
      // One decimal below mach 1 and none from there on: 0.4 gives "mach 0.4", 3.2 gives "mach 3".
      appendStatusText(line, kLineChars + 1, mach >= 1 ? ", mach %.0f" : ", mach %.1f", mach);
    }
    if (engine.traceMode) {
      if (lineLength(line) + 8 < statusWidth)
        appendStatusText(line, kLineChars + 1, ", %ld upd", static_cast<long>(v.composeMs));
      bool shift = inputState.shiftHeld, ctrl = inputState.ctrlHeld, alt = inputState.altHeld;
      if ((shift || ctrl || alt) && lineLength(line) + 4 < statusWidth)
        appendStatusText(line, kLineChars + 1, " %s%s%s%s", shift ? "S" : "", ctrl ? "C" : "",
                         alt ? "A" : "", "");
    }
    colourCells(s.codes, timingsFrom, lineLength(line) - timingsFrom, 'g');
  }
}

// Product title.
void placeProductTitle(StatusPass& s) {
  View& v = s.v;
  int titleAt = -1;
  if (s.areaKnown && v.isTwoThirdsWide()) {
    int edge = s.right;
    if (!v.multiTextSeen && edge > 2) edge -= 2;
    // The same column as the file figures in the path line, unless those are wider than 23
    // characters.
    int at = edge - kInfoWidth - 3;
    if (lineLength(s.line) < at) {
      placeAt(s.line, at, kProductTitle);
      titleAt = at;
    }
  }
  colourCells(s.codes, titleAt >= 0 ? titleAt : lineLength(s.line), kInfoWidth, 'g');
}

// Find line.
void composeFindLine(StatusPass& s, const Shown& find) {
  View& v = s.v;
  std::memset(s.codes, ' ', kRowCells);
  std::snprintf(s.line, kLineChars + 1, "find: >%.*s<", s.w, find.text);
  if (s.editing) colourCells(s.codes, 0, 5, 'g');
  // Set before storeMaskLine runs, so the operators of an expired mask still get their own colour
  // on top of the grey.
  if (v.findMaskExpired) colourCells(s.codes, kMaskColumn, find.length, 'g');
  bool messageShown = appendActivity(s);
  // A message takes the place of the search result instead of following it.
  if (!messageShown && !s.intro) appendSearchResult(s);
  appendMessage(s, messageShown);
  appendTimings(s);
  placeProductTitle(s);
  storeMaskLine(s, v.rows - 2, find, v.state.maskFocus == 0, 0);
}

}  // namespace

// Builds the path line into the last row and the find line into the one above. Composing has side
// effects: it ends a message whose time is over and uses up the restored search state, so an
// additional call can change what is shown.
void View::composeStatusLines() {
  ++statusComposeCount;
  if (rows < 2) return;
  // Cleared first, because appendMessage may set it again during this pass.
  expiredMessageShown = false;
  TextStore& texts = store ? *store : textStore;
  const bool areaKnown = charWidth > 0 && textAreaWidth > 0;
  const int cols = charWidth > 0 ? (clientWidth - textLeft) / charWidth : kRowCells;
  // The same nine columns are kept back as in scrollMasks, so the scroll positions set there fit
  // the width shown here.
  const int w = clampInt(cols - 9, 0, kMaxShownMask);
  const int statusWidth = charWidth > 0 ? (textAreaWidth > 0 ? textAreaWidth : clientWidth) / charWidth : clientWidth;
  int right = areaKnown ? textAreaWidth / charWidth : cols;
  char codes[kRowCells + 1];
  codes[kRowCells] = 0;
  // The values follow the order of the fields in StatusPass; a field inserted there has to be
  // inserted here too.
  StatusPass s{*this,
               texts,
               isEditing(),
               introOnly(),
               KNConfig::getBool(ConfId::kAssist),
               areaKnown,
               w,
               statusWidth,
               right,
               statusBuffer,
               codes};

  const Shown find = shownMask(state.findQuery.maskText, state.findScroll, state.findCursor, w);
  const Shown path = shownMask(state.pathMask, state.pathScroll, state.pathCursor, w);
  composePathLine(s, path);
  composeFindLine(s, find);
}
