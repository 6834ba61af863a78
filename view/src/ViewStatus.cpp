// view/ViewStatus.cpp - the find and path lines at the bottom of a view: masks with their
// scrolling and operator colours, the search state, the message and the file figures.
#include "textstore/StatusFigures.h"
#include "view/ViewStatus.h"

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

constexpr int kLineChars = 1014;    // longest status line
constexpr int kMaskColumn = 7;      // length of "find: >" and "path: >"
constexpr int kMaxShownMask = 782;
constexpr int kInfoWidth = 23;      // reserved for the product title
constexpr int kAssistHintMs = 15000;
constexpr int kRowCells = View::kRowChars;

const char* const kLeadingOperators[] = {"NOT ", "TAB ", "LS ", "LSTART ", "LEND ", "WORD "};
const char* const kInnerOperators[] = {" AND ", " OR ", " NOT ", " TAB ",
                                       " LS ",  " LSTART ", " LEND ", " WORD "};

int64_t firstNoHitShown = 0;  // tick of the first "no hit" of the run; 0 none yet

int clampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

int lineLength(const char* line) { return static_cast<int>(std::strlen(line)); }

void colourCells(char* codes, int from, int count, char code) {
  for (int i = from; i < from + count && i < kRowCells; ++i)
    if (i >= 0) codes[i] = code;
}

// Pads the line with blanks to column end (at most 800) and puts text at column at.
void placeAt(char* line, int at, const char* text) {
  int length = lineLength(line);
  while (length < at && length < kRowCells) line[length++] = ' ';
  line[length] = 0;
  if (length != at) return;
  std::snprintf(line + at, static_cast<size_t>(kLineChars + 1 - at), "%s", text);
}

}  // namespace

bool maskHasOperators(const char* mask) {
  if (!mask) return false;
  for (const char* op : kLeadingOperators)
    if (std::strncmp(mask, op, std::strlen(op)) == 0) return true;
  for (const char* op : kInnerOperators)
    if (std::strstr(mask, op)) return true;
  return std::strchr(mask, '*') != nullptr;
}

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

void appendStatusText(char* buffer, int size, const char* format, ...) {
  int used = lineLength(buffer);
  if (size - used < 10) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer + used, static_cast<size_t>(size - used), format, args);
  va_end(args);
}

void View::colorMaskOperators(const char* text, char* codes, int length) const {
  if (!allowOps || !text || !codes || length <= 0) return;
  for (const char* op : kLeadingOperators) {
    int n = lineLength(op);
    if (length >= n && std::strncmp(text, op, n) == 0) colourCells(codes, 0, n, '1');
    if (length >= n + 1 && text[0] == '\\' && std::strncmp(text + 1, op, n) == 0) codes[0] = 'g';
  }
  for (const char* op : kInnerOperators) {
    int n = lineLength(op);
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
    if (i + 1 < length && text[i + 1] == '*') {
      codes[i] = 'g';
      ++i;
    } else {
      codes[i] = '1';
    }
  }
}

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
    int c = *m.cursor < 0 ? 0 : (*m.cursor > length ? length : *m.cursor);
    int s = *m.scroll < 0 ? 0 : (*m.scroll > lastStart ? lastStart : *m.scroll);
    if (w >= length) {
      s = 0;
    } else if (c < s) {
      s = c;
    } else {
      int lastVisible = c < length ? s + w - 1 : s + w;
      if (lastVisible < c) s += c - lastVisible;
    }
    if (s > lastStart) s = lastStart;
    if (s < 0) s = 0;
    *m.scroll = s;
    int shown = length - s < w ? length - s : w;
    *m.freeWidth = (w - shown) * charWidth;
  }
  return 0;
}

void View::composeStatusLines() {
  ++statusComposeCount;
  if (rows < 2) return;
  expiredMessageShown = false;
  TextStore& texts = store ? *store : textStore;
  const bool editing = editSession.editor != nullptr;
  const bool intro = introOnly();
  const bool assist = KNConfig::getBool(ConfId::kAssist);
  const bool areaKnown = charWidth > 0 && textAreaWidth > 0;
  const int cols = charWidth > 0 ? (clientWidth - textLeft) / charWidth : kRowCells;
  const int w = clampInt(cols - 9, 0, kMaxShownMask);
  const int statusWidth = charWidth > 0 ? (textAreaWidth > 0 ? textAreaWidth : clientWidth) / charWidth : clientWidth;
  int right = areaKnown ? textAreaWidth / charWidth : cols;
  char* line = statusBuffer;
  char codes[kRowCells + 1];
  codes[kRowCells] = 0;

  struct Shown {
    const char* text;
    int length;  // limited to the shown width
    int cursorCell;
  };
  auto shownMask = [&](const char* mask, int scroll, int cursor) {
    int length = lineLength(mask);
    int start = clampInt(scroll, 0, length);
    int shownLength = length - start < w ? length - start : w;
    return Shown{mask + start, shownLength, cursor - clampInt(scroll, 0, 792) + kMaskColumn};
  };
  const Shown find = shownMask(state.findQuery.maskText, state.findScroll, state.findCursor);
  const Shown path = shownMask(state.pathMask, state.pathScroll, state.pathCursor);
  auto storeMaskLine = [&](int row, const Shown& shown, bool focus, int which) {
    int length = shown.length < 793 ? shown.length : 793;
    if (std::strncmp(line, which == 0 ? "find: >" : "path: >", kMaskColumn) == 0) {
      colorMaskOperators(line + kMaskColumn, codes + kMaskColumn, length);
      maskColumns[which][0] = kMaskColumn;
      maskColumns[which][1] = kMaskColumn + length;
    }
    if (focus && !editing && shown.cursorCell >= 0 && shown.cursorCell < kRowCells)
      codes[shown.cursorCell] = 'e';
    setScreenLine(row, line, false, 0, 0);
    setScreenColors(row, codes, 0);
  };

  // Path line.
  line[0] = 0;
  if (multiTextSeen) {
    std::memset(codes, ' ', kRowCells);
    bool narrow = !areaKnown || path.length + 40 >= statusWidth;
    bool tooNarrow = !areaKnown || path.length + 50 >= statusWidth;
    int count = state.matchedFileCount == 255 ? -1 : state.matchedFileCount;
    int64_t total = state.matchedLineTotal;
    int64_t passLines = state.linesSearched;
    if (count == -1) {
      bool prefixOn = false, nameOnPrefix = false;
      texts.linePrefix(&prefixOn, &nameOnPrefix);
      count = texts.blockCount();
      if (count > 0 && prefixOn) --count;
      total = texts.lineCount();
      passLines = 0;
      narrow = true;
    }
    if (intro) {
      std::snprintf(line, kLineChars + 1, "path: >%.*s<", w, path.text);
    } else if (count == 0) {
      std::snprintf(line, kLineChars + 1, "path: >%.*s< - %s.", w, path.text,
                    narrow ? "no match" : "no matching files");
    } else {
      std::snprintf(line, kLineChars + 1, "path: >%.*s< - %lu files%s.", w, path.text,
                    static_cast<unsigned long>(count), narrow ? "" : " selected");
      int64_t figure = passLines > 0 ? passLines : (total > 0 ? total : 0);
      if (figure > 0 && !tooNarrow) {
        int from = lineLength(line);
        unsigned long lines = static_cast<unsigned long>(figure);
        if (isTwoThirdsWide()) {
          double km = 0, miles = 0;
          linesToDistance(figure, &km, &miles);
          if (km < 0.1)
            appendStatusText(line, kLineChars + 1, " %lu lines, %.0f m", lines, km * 1000);
          else if (KNConfig::getBool(ConfId::kShowMiles))
            appendStatusText(line, kLineChars + 1, " %lu lines, %.1f miles", lines, miles);
          else
            appendStatusText(line, kLineChars + 1, " %lu lines, %.1f km", lines, km);
        } else {
          appendStatusText(line, kLineChars + 1, " %lu lines", lines);
        }
        colourCells(codes, from, lineLength(line) - from, 'g');
      }
    }
    if (editing) colourCells(codes, 0, 5, 'g');
    if (areaKnown && isTwoThirdsWide()) {
      char* info = statusInfo;
      info[0] = 0;
      if (positionHighlight && pointerLineInText >= 0 && pointerColumn > 0) {
        std::snprintf(info, sizeof statusInfo, "%03ld:%03ld",
                      static_cast<long>(pointerLineInText - 1), static_cast<long>(pointerColumn));
      } else if (editing && editSession.editor->buffer()) {
        std::snprintf(info, sizeof statusInfo, "%lu lines",
                      static_cast<unsigned long>(editSession.editor->textLineCount()));
      } else if (!intro) {
        int files = texts.lastBlockIndex();
        std::snprintf(info, sizeof statusInfo, "%lu file%s", static_cast<unsigned long>(files),
                      files == 1 ? "" : "s");
      }
      int pad = kInfoWidth - 6 - lineLength(info) - (state.tabSize >= 10 ? 1 : 0);
      if (pad > 0) {
        int used = lineLength(info);
        for (int i = 0; i < pad && used < static_cast<int>(sizeof statusInfo) - 1; ++i) info[used++] = ' ';
        info[used] = 0;
        appendStatusText(info, sizeof statusInfo, " Tab=%lu", static_cast<unsigned long>(state.tabSize));
      }
      int infoLength = lineLength(info);
      int at = right - (infoLength > kInfoWidth ? infoLength : kInfoWidth) - 3;
      if (lineLength(line) < at && at + infoLength < kRowCells) {
        placeAt(line, at, info);
        colourCells(codes, at, infoLength, 'g');
      }
    }
  } else {
    std::memset(codes, 'g', kRowCells);
    std::snprintf(line, kLineChars + 1, "global search.");
  }
  storeMaskLine(rows - 1, path, state.maskFocus == 1, 1);

  // Find line.
  std::memset(codes, ' ', kRowCells);
  std::snprintf(line, kLineChars + 1, "find: >%.*s<", w, find.text);
  if (editing) colourCells(codes, 0, 5, 'g');
  if (findMaskExpired) colourCells(codes, kMaskColumn, find.length, 'g');
  bool messageShown = false;
  const Selection& sel = selection;
  bool selecting = sel.startLine >= 0 && sel.startColumn >= 0 && sel.startColumn != sel.endColumn;
  if (userCommandsRunning > 0) {
    appendStatusText(line, kLineChars + 1, " - waiting for user command. ");
  } else if (busyKind != 0) {
  } else if (selecting && !editing) {
    bool shift = shiftHeld, ctrl = ctrlHeld, alt = altHeld;
    bool rightHeld = rightButtonHeld, middleHeld = middleButtonHeld;
    const char* verb = assist ? "" : "search";
    const char* place = "";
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
  } else if (messageLine[0] == '#') {
    appendStatusText(line, kLineChars + 1, " - %s", messageLine + 1);
    messageShown = true;
  } else if (messageLine[0]) {
    appendStatusText(line, kLineChars + 1, " - %s", messageLine);
    messageShown = true;
  }
  const bool caseSignificant = state.findQuery.caseSensitive != 0;
  if (!messageShown && !intro) {
    if (state.hitCount > 0) {
      appendStatusText(line, kLineChars + 1, " - %lu hits", static_cast<unsigned long>(state.hitCount));
      if (caseSignificant) {
        int at = lineLength(line) + 2;
        appendStatusText(line, kLineChars + 1, ", case");
        colourCells(codes, at, 4, '1');
      }
      appendStatusText(line, kLineChars + 1, ".");
      int64_t now = getTickMs();
      if (assist && firstMaskKeystroke > 0 && now - firstMaskKeystroke < kAssistHintMs &&
          kLineChars + 1 - lineLength(line) > 10)
        appendStatusText(line, kLineChars + 1, " Press INSERT to type another word.");
    } else {
      appendStatusText(line, kLineChars + 1, " - ");
      bool noHit = false;
      if (searchState == 1) {
        appendStatusText(line, kLineChars + 1, "-");
      } else if (searchState == 2) {
        appendStatusText(line, kLineChars + 1, "*");
      } else if (!editing && !isFileList() && !bookmarkSession.stateRestored &&
                 state.findQuery.maskText[0] && bookmarkSession.maskOriginKind != 2) {
        noHit = true;
        int64_t now = getTickMs();
        if (assist && (firstNoHitShown == 0 || now - firstNoHitShown < kAssistHintMs)) {
          if (firstNoHitShown == 0) firstNoHitShown = now;
          appendStatusText(line, kLineChars + 1, "no hit. Press INSERT to type another word");
        } else {
          appendStatusText(line, kLineChars + 1, "no hit");
        }
      }
      bookmarkSession.stateRestored = 0;
      if (caseSignificant) {
        if (noHit) appendStatusText(line, kLineChars + 1, ", ");
        int at = lineLength(line);
        appendStatusText(line, kLineChars + 1, "case");
        colourCells(codes, at, 4, '1');
      } else if (noHit) {
        appendStatusText(line, kLineChars + 1, ".");
      }
    }
  }
  if (messageLine[0]) {
    if (!messageShown) {
      appendStatusText(line, kLineChars + 1, " ");
      appendStatusText(line, kLineChars + 1, "%s", messageLine);
    }
    if (messageExpiry == 0 || getTickMs() >= messageExpiry) {
      expiredMessageShown = messageExpiry != 0;
      messageExpiry = 0;
      messageLine[0] = 0;
    }
  }

  // Timings, speed and the trace additions, greyed.
  int timingsFrom = lineLength(line);
  if (timingsFrom < 924 && areaKnown) {
    if (lineLength(line) + 12 <= statusWidth && state.findQuery.maskText[0]) {
      if (traceMode)
        appendStatusText(line, kLineChars + 1, " %lu/%lu msec",
                         static_cast<unsigned long>(state.searchClockMs),
                         static_cast<unsigned long>(state.searchTimeMs));
      else
        appendStatusText(line, kLineChars + 1, " %lu msec", static_cast<unsigned long>(state.searchTimeMs));
    }
    int maskLength = lineLength(state.findQuery.maskText);
    if (KNConfig::getBool(ConfId::kShowSpeed) && isWide() && maskLength + 23 < statusWidth &&
        state.linesSearched > 1000 && state.searchTimeMs >= 30) {
      double km, kmh, miles, mph, mach;
      loadSpeedStats(state.linesSearched, state.searchTimeMs, &km, &kmh, &miles, &mph, &mach);
      appendStatusText(line, kLineChars + 1, mach >= 1 ? ", mach %.0f" : ", mach %.1f", mach);
    }
    if (traceMode) {
      if (lineLength(line) + 8 < statusWidth)
        appendStatusText(line, kLineChars + 1, ", %ld upd", static_cast<long>(composeMs));
      bool shift = shiftHeld, ctrl = ctrlHeld, alt = altHeld;
      if ((shift || ctrl || alt) && lineLength(line) + 4 < statusWidth)
        appendStatusText(line, kLineChars + 1, " %s%s%s%s", shift ? "S" : "", ctrl ? "C" : "",
                         alt ? "A" : "", "");
    }
    colourCells(codes, timingsFrom, lineLength(line) - timingsFrom, 'g');
  }

  // Product title.
  int titleAt = -1;
  if (areaKnown && isTwoThirdsWide()) {
    int edge = right;
    if (!multiTextSeen && edge > 2) edge -= 2;
    int at = edge - kInfoWidth - 3;
    if (lineLength(line) < at) {
      placeAt(line, at, kProductTitle);
      titleAt = at;
    }
  }
  colourCells(codes, titleAt >= 0 ? titleAt : lineLength(line), kInfoWidth, 'g');
  storeMaskLine(rows - 2, find, state.maskFocus == 0, 0);
}
