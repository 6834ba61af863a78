// view/ViewSearchPass.cpp - mask typing, the adaptive search delay, the delayed search on timer 1
// and the search pass over the selected texts.
#include "view/View.h"

#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "config/Config.h"
#include "search/SearchPass.h"
#include "view/BusyScope.h"
#include "view/SearchTrigger.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"
#include "base/PlatformSeams.h"
#include "bookmarks/HistoryRing.h"
#include "editor/FindDialog.h"

SearchTiming searchTiming;

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// Lies above 255, so applyMaskKey cannot take it for a character.
constexpr int kKeyDelete = 1046;
constexpr int kDashCode = 45;              // "-" typed, or a mask cleared by command
constexpr int32_t kMinDelay = 10;
constexpr int64_t kRecentKeyMs = 1000;     // keystrokes this recent shorten the delay
constexpr int32_t kFilteredList = 1;       // openFilter modes
constexpr int32_t kFileList = 2;
constexpr UINT kFindDialogReload = WM_USER + 261;  // 1285: the dialog reloads its copies
// Timer ids from this value on still run but are not recorded in armedTimers.
constexpr int kTimerSlots = sizeof(View::armedTimers) / sizeof(View::armedTimers[0]);

// Shares of the delay base in percent: by the keystrokes of the last second (0..5, five and
// more alike; none gives the shortest delay) and by the length of the mask (0..5, likewise).
struct DelayShares {
  int byKeys[6];
  int byLength[6];
};
constexpr DelayShares kShortBaseShares = {{0, 100, 60, 40, 30, 25}, {100, 100, 100, 90, 70, 50}};
constexpr DelayShares kLongBaseShares = {{0, 100, 90, 80, 70, 70}, {100, 100, 100, 90, 80, 80}};


bool shiftDown() { return platformSeams.keyDown(VK_SHIFT); }

int clampIndex(int value, int last) { return value < 0 ? 0 : (value > last ? last : value); }

// Removes the character at position; false when there is none.
bool removeCharAt(char* text, int position) {
  int length = static_cast<int>(std::strlen(text));
  if (position < 0 || position >= length) return false;
  // The count includes the terminating zero: removing index 1 of "abc" moves two bytes, the "c"
  // and the zero.
  std::memmove(text + position, text + position + 1, static_cast<size_t>(length - position));
  return true;
}

// Inserts c at position when the text holds fewer than maxChars characters.
bool insertCharAt(char* text, int maxChars, int position, char c) {
  // maxChars leaves out the terminator, so the buffer needs maxChars + 1 bytes.
  int length = static_cast<int>(std::strlen(text));
  if (length >= maxChars) return false;
  position = clampIndex(position, length);
  std::memmove(text + position + 1, text + position, static_cast<size_t>(length - position + 1));
  text[position] = c;
  return true;
}

// The key edits one mask text with its cursor and scroll: true when the text changed.
// Shift+Backspace is left to the caller.
bool applyMaskKey(char* text, int maxChars, int32_t* cursor, int32_t* scroll, int key) {
  int length = static_cast<int>(std::strlen(text));
  *cursor = clampIndex(*cursor, length);
  bool isCharacter = key > 0 && key < 256 && key != kKeyBackspace && key != kKeyEnter &&
                     key != kKeyEscape;
  if (key == kKeyBackspace) {
    if (*cursor < 1) return false;
    removeCharAt(text, *cursor - 1);
    --*cursor;
    if (*scroll > 0) --*scroll;
    return true;
  }
  // Delete removes the character at the cursor, so the cursor stays; at the end of the text
  // nothing changes and the result is false.
  if (key == kKeyDelete) return removeCharAt(text, *cursor);
  if (!isCharacter || !insertCharAt(text, maxChars, *cursor, static_cast<char>(key))) return false;
  ++*cursor;
  return true;
}

}  // namespace

// If either position cannot be read, the pointer counts as inside.
bool cursorInWindow(HWND window) {
  POINT pointer;
  RECT area;
  if (!GetCursorPos(&pointer) || !GetWindowRect(window, &area)) return true;
  return pointer.x >= area.left && pointer.x <= area.right && pointer.y >= area.top &&
         pointer.y <= area.bottom;
}

// Mask typing.

void View::noteKeystroke(int code) {
  // Both histories shift together, newest first, so keyTimes[i] and keyCodes[i] describe the same
  // keystroke for searchDelay; the oldest entry falls out.
  std::memmove(keyTimes + 1, keyTimes, sizeof keyTimes - sizeof keyTimes[0]);
  std::memmove(keyCodes + 1, keyCodes, sizeof keyCodes - sizeof keyCodes[0]);
  keyTimes[0] = getTickMs();
  keyCodes[0] = code;
}

// Sends the key to the path mask or the find mask, whichever has the focus, and starts the delayed
// search if the text changed. The result is 0 on each path, so it does not tell whether anything
// changed.
int View::editMask(int key) {
  if (introOnly() || key == 0) return 0;
  if (state.maskFocus) {
    markFilterDirty();
    if (key == kKeyBackspace && shiftDown()) {
      setPathMask("", true);
    } else if (!applyMaskKey(state.pathMask, ViewState::kPathMaskChars, &state.pathCursor,
                             &state.pathScroll, key)) {
      return 0;
    }
    scrollMasks();
    // These results belong to the old path mask; a negative first line also keeps jumpToSingleFile
    // from jumping until the selection is built again.
    state.matchedFileCount = 255;
    state.firstMatchedLine = -1;
    state.matchedLineTotal = -1;
    notePathMaskChanged();
    startSearch(1);
    return 0;
  }
  char* mask = state.findQuery.maskText;
  bool expiredMaskDropped = false;
  // The first key after the find mask expired decides its fate: Backspace or Enter keeps the old
  // text and is used up by that, while another key empties the mask and is then applied to the
  // empty text.
  if (findMaskExpired) {
    findMaskExpired = 0;
    if (key == kKeyBackspace || key == kKeyEnter) {
      composeStatusLines();
      repaint(0);
      return 0;
    }
    mask[0] = 0;
    state.findCursor = 0;
    scrollMasks();
    expiredMaskDropped = true;
  }
  if (key == kKeyBackspace && shiftDown()) {
    setFindMask("", true);
  } else if (!applyMaskKey(mask, SearchQuery::kMaskChars, &state.findCursor, &state.findScroll,
                           key)) {
    // The key itself edited nothing, but the expired text is gone, so the display has to follow
    // although no search starts.
    if (expiredMaskDropped) {
      composeStatusLines();
      repaint(0);
    }
    return 0;
  }
  scrollMasks();
  int64_t now = getTickMs();
  if (searchTiming.firstMaskKeystroke == 0) searchTiming.firstMaskKeystroke = now;
  lastEditTime = now;
  startSearch(1);
  return 0;
}

// Gives the wait in milliseconds before a search, never under kMinDelay except when a positive
// delay for hovering over bookmarks takes precedence.
int32_t View::searchDelay() {
  int32_t bookDelay = mouseBookDelay();
  if (bookmarkSession.hoveredItem() >= 0 && bookDelay > 0) return bookDelay;
  int32_t base = serviceSettings.searchDelayBase;
  if (base <= kMinDelay) return kMinDelay;
  int64_t now = getTickMs();
  int recentKeys = 0;
  bool dash = false;
  for (int i = 0; i < 10; ++i) {
    // A stamp from the future counts as recent.
    if (keyTimes[i] == 0 || now - keyTimes[i] >= kRecentKeyMs) continue;
    // A recent dash is not counted as a keystroke but forces the full share, whatever else was
    // typed.
    if (keyCodes[i] == kDashCode)
      dash = true;
    else
      ++recentKeys;
  }
  const DelayShares& shares = base < 1000 ? kShortBaseShares : kLongBaseShares;
  int percent = dash ? 100 : shares.byKeys[recentKeys < 5 ? recentKeys : 5];
  // Without a recent keystroke there is no typing to wait for.
  if (percent == 0) return kMinDelay;
  // With a base of 500, two recent keys give 60 percent, 300 ms, and a mask of five or more
  // characters halves that to 150. Four keys give 150 directly; shares under 50 percent are not
  // cut again by length.
  int64_t delay = static_cast<int64_t>(base) * percent / 100;
  if (percent >= 50) {
    size_t length = std::strlen(state.maskFocus ? state.pathMask : state.findQuery.maskText);
    delay = delay * shares.byLength[length < 5 ? length : 5] / 100;
  }
  return delay < kMinDelay ? kMinDelay : static_cast<int32_t>(delay);
}

// The delayed search.

void View::armTimer(UINT_PTR id, int32_t milliseconds) {
  // At least 1, because 0 in armedTimers marks a stopped timer.
  if (milliseconds < 1) milliseconds = 1;
  if (id < static_cast<UINT_PTR>(kTimerSlots)) armedTimers[id] = milliseconds;
  // Before the window exists only the table entry is set.
  if (hwnd) SetTimer(hwnd, id, static_cast<UINT>(milliseconds), nullptr);
}

void View::stopTimer(UINT_PTR id) {
  if (id < static_cast<UINT_PTR>(kTimerSlots)) armedTimers[id] = 0;
  if (hwnd) KillTimer(hwnd, id);
}

// Starts the countdown to a search, not the search itself; onSearchTimer does that. The flag
// matters only for the delay when an override is set.
void View::startSearch(int flag) {
  bool typed = flag != 0;
  fileListToFiltered();
  closeHoverBar(0, true);
  // Dropping the running countdown makes each keystroke begin the wait anew, so a burst of typing
  // leads to one search.
  if (searchTimerArmed) {
    stopTimer(kSearchTimer);
    searchTimerArmed = 0;
  }
  bool autoReset = findMaskReset.findMaskAutoReset && findMaskReset.findMaskResetInterval > 0;
  if (autoReset) stopTimer(kFindMaskResetTimer);
  // The masks keep what was typed; the next start after the operation searches them.
  if (busyKind != 0) return;
  if (bookmarkSession.hoveredItem() >= 0) {
    int32_t bookDelay = mouseBookDelay();
    // A negative delay turns searching off while the pointer is on a bookmark; the queries are
    // still prepared from the current masks.
    if (bookDelay < 0) {
      prepareQueries(true);
      msg("mouse on bookmarks, no search.", true, false);
      return;
    }
    if (bookDelay > 0) msg("mouse on bookmarks, waiting.", true, false);
  }
  setMaskOrigin(1);
  refreshFindDialog();
  int32_t delay;
  // The override comes first and lasts until the timer fires, then a pending delay that is used up
  // here, then the adaptive one. A start that was not typed replaces the override's value by 100
  // ms.
  if (searchTiming.searchDelayOverride > 0) {
    delay = typed ? searchTiming.searchDelayOverride : 100;
  } else if (pendingSearch > 0) {
    delay = pendingSearch;
    pendingSearch = 0;
  } else {
    delay = searchDelay();
  }
  armTimer(kSearchTimer, delay);
  searchTimerArmed = 1;
  if (autoReset) armTimer(kFindMaskResetTimer, findMaskReset.findMaskResetInterval);
  // 1 stands for waiting on the timer; searchPass sets 2 while it runs and 0 when it completes.
  searchState = 1;
  searchStartMs = getTickMs();
  searchStartCounter = perfCounter();
  state.hitCount = 0;
  state.searchTimeMs = 0;
  state.searchClockMs = 0;
  state.linesSearched = 0;
  prepareQueries(true);
  composeStatusLines();
  repaint(0);
  setTitle(true, "%.100s", state.findQuery.maskText);
}

// Tells an open find dialog to reload only when its texts or filter state differ from the view's;
// a null text compares as empty. SendMessageA returns after the dialog has handled the message.
void View::refreshFindDialog() {
  FindDialogCopies copies;
  if (!findDialogCopies(this, &copies)) return;
  bool same = std::strcmp(copies.findText ? copies.findText : "", state.findQuery.maskText) == 0 &&
              std::strcmp(copies.pathText ? copies.pathText : "", state.pathMask) == 0 &&
              copies.filtered == (filterMode(false) != 0);
  if (!same && copies.dialog) SendMessageA(copies.dialog, kFindDialogReload, 0, 0);
}

void View::onSearchTimer() {
  // Windows timers repeat until killed, so this comes before any return.
  stopTimer(kSearchTimer);
  searchTimerArmed = 0;
  searchTiming.searchDelayOverride = 0;
  pendingSearch = 0;
  fileListToFiltered();
  if (isEditing()) return;
  if (pendingFindMask[0]) setFindMask(pendingFindMask, true, 1);
  undoSet(this, "before search");
  searchStartMs = getTickMs();
  searchStartCounter = perfCounter();
  bool findMask = state.findQuery.maskText[0] != 0;
  // With automatic filtering a find mask opens the filtered list at once. A path selection alone
  // is built first, as its count decides: one file is jumped to, none only updates the status,
  // several open the file list.
  if (autoFilter && filterMode(false) == 0 && (findMask || pathSelection)) {
    if (findMask) {
      openFilter(kFilteredList, false);
    } else {
      fsmBuild(true, 0);
      if (state.matchedFileCount == 1) {
        if (engine.traceMode) logMessage("[blue] single file match.");
        jumpToSingleFile(true);
        return;
      }
      if (state.matchedFileCount == 0) {
        composeStatusLines();
        repaint(0);
        return;
      }
      openFilter(kFileList, false);
    }
  }
  // Also reached by a filter opened just above. Only an update that returns 0 may leave the filter
  // for a single file or a single hit.
  if (filterMode(false) != 0) {
    if (fvupdate(this, false, false, 1) == 0) {
      if (!findMask && pathSelection && state.matchedFileCount == 1) {
        closeFilter(false);
        jumpToSingleFile(true);
      } else if (state.hitCount == 1 && config.exitFilterOnSingleHit && firstHitLine >= 0) {
        // Copied first, so the jump does not depend on what closeFilter leaves in the member.
        int64_t line = firstHitLine;
        closeFilter(false);
        setCursorLine(line);
        int focus = focusOffset();
        state.topline = static_cast<int32_t>(line > focus ? line - focus : 0);
        msg("straight match.", false, false);
        recompose(0);
        repaint(0);
      }
    }
  } else {
    searchPass(false);
  }
  // Arming again starts the reset interval over, so the time of the search is not taken from it.
  if (findMaskReset.findMaskAutoReset && findMaskReset.findMaskResetInterval > 0)
    armTimer(kFindMaskResetTimer, findMaskReset.findMaskResetInterval);
}

// The search pass.

void View::setCursorLine(int64_t line) {
  // A line outside the view is ignored and the previous cursor line stays.
  if (line < 0 || line >= lineCount(2)) return;
  state.resultLine = static_cast<uint32_t>(line);
  if (highResultLine) markedLine = line;
  resultLineMoved = 1;
}

void View::jumpToSingleFile(bool redraw) {
  if (!pathSelection || state.firstMatchedLine < 0) return;
  int32_t first = state.firstMatchedLine;
  state.topline = first > fileJumpMargin ? first - fileJumpMargin : 0;
  // fewHitsCursor remembers which cursor is set, so setBarCursor runs only on a change.
  if (state.fewHitsCursor == 0) {
    state.fewHitsCursor = 1;
    setBarCursor(0);
  }
  if (redraw) {
    recompose(0);
    repaint(0);
  }
}

namespace {

// The view's side of a search pass: the first hit becomes the cursor line, every hit marks the
// density bar, and the pass gives way to input at most every 50 ms.
struct PassContext {
  View* view;
  int64_t lines;     // the density bar's scale
  int focus;         // rows above the cursor line
  int64_t deadline;  // next time input is polled
};

bool passSelects(void* context, int textIndex) {
  return static_cast<PassContext*>(context)->view->fsmSelected(textIndex);
}

void passHit(void* context, int64_t line, uint32_t hitNumber) {
  auto* pass = static_cast<PassContext*>(context);
  View* view = pass->view;
  // Only the first hit moves the view, so it stays put while later hits arrive.
  if (hitNumber == 1) {
    view->setCursorLine(line);
    view->state.topline = static_cast<int32_t>(line > pass->focus ? line - pass->focus : 0);
  }
  markHitBarCell(view->state, line, pass->lines);
}

// Passes the address of the deadline, which lets giveWayToInput move it on between polls.
bool passGivesWay(void* context) { return giveWayToInput(&static_cast<PassContext*>(context)->deadline); }

}  // namespace

// Searches the selected texts in one run. With noAbort the sink gets no giveWay callback, so input
// does not stop the pass.
void View::searchPass(bool noAbort) {
  searchState = 2;
  state.hitCount = 0;
  composeStatusLines();
  repaint(0);
  // Taken before the queries and the selection are built, so their time counts towards the first
  // poll.
  int64_t deadline = getTickMs() + kGiveWayPollMs;
  std::memset(state.hitBarCells, 0, sizeof state.hitBarCells);
  prepareQueries(false);
  fsmBuild(false, 0);
  // The clock starts after that preparation, so the reported time covers the scan and not the
  // building of the selection.
  int64_t startMs = getTickMs();
  int64_t startCounter = perfCounter();
  uint32_t searched = 0;
  // With an empty mask or no store the pass ends normally with 0 hits, which still lets a path
  // selection jump to its file below.
  if (state.findQuery.maskText[0] && store) {
    PassContext context = {this, lineCount(1), focusOffset(), deadline};
    SearchPassSink sink;
    sink.selects = passSelects;
    sink.hit = passHit;
    if (!noAbort) sink.giveWay = passGivesWay;
    sink.context = &context;
    MatchContext match;
    match.sequenceMode = searchSeq != 0;
    SearchPassResult pass = runSearchPass(*store, state.findQuery, foldTables[0], match, sink);
    state.hitCount = pass.hits;
    searched = pass.linesSearched;
    char report[64];
    if (logBadTermKind(match, report, sizeof report)) msg(report, true, true);
    // A pass stopped for input is not resumed: startSearch sets up a new delayed search, and the
    // return skips the closing steps that would mark this one as complete.
    if (pass.stopped) {
      startSearch(1);
      return;
    }
  }
  state.searchTimeMs = getTickMs() - startMs;
  state.searchClockMs = perfElapsedMs(startCounter);
  state.linesSearched = static_cast<int32_t>(searched);
  // Redrawing is left to the recompose and repaint at the end.
  if (state.hitCount == 0 && pathSelection) jumpToSingleFile(false);
  // Two or more hits switch the bar cursor one way, one or none the other; if the state already
  // fits, nothing is set.
  if (state.hitCount > 1 && state.fewHitsCursor == 1) {
    state.fewHitsCursor = 0;
    setBarCursor(0);
  } else if (state.hitCount <= 1 && state.fewHitsCursor == 0) {
    state.fewHitsCursor = 1;
    setBarCursor(0);
  }
  searchState = 0;
  searchStartMs = 0;
  searchStartCounter = 0;
  recompose(0);
  repaint(0);
}
