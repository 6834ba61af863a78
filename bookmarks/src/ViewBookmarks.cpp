// bookmarks/ViewBookmarks.cpp - the bookmark table operations of a view, entry titles and the
// applying of bookmarks and history steps.
#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ControlScripts.h"
#include "bookmarks/HistoryRing.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "controls/MessageBox.h"
#include "scripts/UserControls.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"

namespace {

// Edits the bookmark table on behalf of a view and moves the view to a bookmark or history step.
// The table is global: its entries are ViewState copies kept in list order, with a selected index
// and a changed flag that the editing operations set. Controls also sit in the list, but their
// definitions live in KNConfig, so deleting or swapping such entries touches both. applyState
// hands over to applyUndoSlot or applyBookmarkEntry; these either give a final result or return
// kGoOn, which leads to the common redraw at its end.
ViewState& entryAt(int i) { return bookmarkTable.entries[i]; }

// Copies the raw store line (at most size - 1 characters).
void copyRawLine(View* view, int64_t line, char* target, int size) {
  int length = 0;
  const char* text = view->rawLineText(line, &length, true);
  if (length < 0) length = 0;
  // One byte is held back for the terminator, so a longer line is cut rather than written past the
  // target.
  if (length > size - 1) length = size - 1;
  std::memcpy(target, text, static_cast<size_t>(length));
  target[length] = 0;
  // A raw line may end in its line feed.
  char* end = std::strchr(target, '\n');
  if (end) *end = 0;
}

// Counts spaces only; a tab or an empty text gives 0.
int leadingBlanks(const ViewState& e) {
  unsigned char first = static_cast<unsigned char>(e.clipText[0]);
  if (first != ' ' && first < 0x21) return 0;
  int n = 0;
  while (e.clipText[n] == ' ') ++n;
  return n;
}

void swapControlStrings(int slotA, int slotB) {
  for (int f = 0; f < UserControl::kFields; ++f) {
    int a = UserControl::varId(slotA, f);
    int b = UserControl::varId(slotB, f);
    // The copy keeps slot A's text alive across the setvar that overwrites it.
    std::string keep = KNConfig::getvar(a);
    (void)KNConfig::setvar(a, KNConfig::getvar(b));
    (void)KNConfig::setvar(b, keep.c_str());
  }
}

}  // namespace

// The entry starts as a full copy of the view's state, masks included. With asRemark the text
// typed into the find mask becomes the remark's title and the mask is emptied afterwards.
void View::storeBookmark(int index, int32_t spotLine, bool asRemark) {
  if (!bookmarkListEnabled()) return;
  if (index < 0 || index >= BookmarkTable::kListed || spotLine == -1) {
    msg("int. error #1", true, false);
    return;
  }
  // Set before the copy, so both the view and the new entry carry it.
  state.contextOff = 1;
  ViewState& e = entryAt(index);
  e = state;
  e.valid = 1;
  e.lost = 0;
  e.spotline = spotLine;
  e.spotLineInText = 0;
  e.spottext = nullptr;
  if (asRemark) {
    copyString(e.clipText, state.findQuery.maskText, sizeof e.clipText);
    e.rem = 1;
    state.findQuery.maskText[0] = 0;
    state.findCursor = 0;
  }
  copyRawLine(this, spotLine, e.lineText, sizeof e.lineText);
  recompose(2120);
  repaint(2120);
  // The flag is set at the very end, so the early returns above leave it as it was.
  bookmarkTable.changed = 1;
}

bool View::hasFreeBookmark() {
  for (int i = 0; i < BookmarkTable::kAppendable; ++i) {
    if (!entryAt(i).valid) return true;
  }
  msg("no space left in bookmark entries", true, false);
  return false;
}

// Returns 0 when stored and 1 when there is no room or no list. Mode 1 and 2 store a remark; mode
// 2 also replaces the selected entry if that is a remark already.
int View::addBookmark(int32_t spotLine, int mode) {
  if (!bookmarkListEnabled()) return 1;
  int sel = bookmarkTable.selected;
  bool selectedListed = sel >= 0 && sel < BookmarkTable::kAppendable && isListedBookmark(sel);
  int target = -1;
  // Without a listed selection there is no place to insert after, so the first free entry is taken
  // whatever the mode.
  if ((KNConfig::getBool(ConfId::kAddBookmarksAtBottom) && (mode == 0 || mode == 1)) ||
      !selectedListed) {
    for (int i = 0; i < BookmarkTable::kAppendable && target < 0; ++i) {
      if (!entryAt(i).valid) target = i;
    }
    if (target < 0) return 1;
  } else if (mode == 2 && entryAt(sel).rem) {
    target = sel;
  } else {
    // Controls directly below the selection are skipped so that their group is not split: with
    // entry 2 selected and controls at 3 and 4, the new entry goes to 5.
    int at = sel + 1;
    while (at < 97 && isControlEntry(entryAt(at))) ++at;
    // A full list refuses instead of pushing its last entry out of the table.
    if (entryAt(BookmarkTable::kListed - 1).valid) {
      msg("no space left in bookmark entries", true, false);
      return 1;
    }
    // Runs from the end downwards, so that an entry is copied on before its place is overwritten.
    for (int i = BookmarkTable::kListed - 1; i > at; --i) entryAt(i) = entryAt(i - 1);
    entryAt(at).valid = 0;
    target = at;
  }
  storeBookmark(target, spotLine, mode == 1 || mode == 2);
  bookmarkTable.selected = target;
  return 0;
}

void View::deleteBookmark(int index, bool quiet) {
  if (index < 0 || index >= BookmarkTable::kListed) return;
  ViewState& e = entryAt(index);
  int slot = -1;
  // A control loses its definition too: all fields of its slot are emptied.
  if (isControlEntry(e, &slot)) {
    for (int f = 0; f < UserControl::kFields; ++f) (void)KNConfig::setvar(UserControl::varId(slot, f), "");
  }
  // Has to precede the shift below, after which e refers to the entry that followed.
  if (e.spotline == state.spotline) {
    state.valid = 0;
    state.lost = 0;
  }
  // The last round reads the spare entry behind the listed ones, which is then zeroed so that it
  // cannot be pulled in twice.
  for (int i = index; i < BookmarkTable::kListed; ++i) entryAt(i) = entryAt(i + 1);
  std::memset(static_cast<void*>(&entryAt(BookmarkTable::kListed)), 0, sizeof(ViewState));
  // The selection stays on the index, now holding the next entry, or falls back to the nearest
  // listed one above. Deleting the last of three selects index 1; deleting a sole entry gives -1.
  int sel = index;
  while (sel >= 0 && !isListedBookmark(sel)) --sel;
  bookmarkTable.selected = sel;
  if (!quiet) {
    if (masterFrame.stacked) {
      refreshOtherViews(5);
      refresh(2121);
    } else {
      repaint(2121);
    }
  }
  bookmarkTable.changed = 1;
}

// Leaves the changed flag, the selection and the repaint to the caller.
void View::swapBookmarks(int a, int b) {
  if (a < 0 || a >= BookmarkTable::kListed || b < 0 || b >= BookmarkTable::kListed) return;
  ViewState keep = entryAt(a);
  entryAt(a) = entryAt(b);
  entryAt(b) = keep;
  int slotA = -1, slotB = -1;
  // Read after the swap, so slotA belongs to the entry that came from b. If 3 held control 1 and 4
  // held control 2, slotA is 2 and slotB is 1; the definitions change places and entry 3 is
  // labelled control 1 again.
  if (isControlEntry(entryAt(a), &slotA) && isControlEntry(entryAt(b), &slotB)) {
    // The controls follow the list order: their definitions change places, the slots stay.
    swapControlStrings(slotA, slotB);
    std::snprintf(entryAt(a).pathMask, sizeof entryAt(a).pathMask, "// control %u", static_cast<unsigned>(slotB));
    std::snprintf(entryAt(b).pathMask, sizeof entryAt(b).pathMask, "// control %u", static_cast<unsigned>(slotA));
  }
}

// Expects the selected entry to be a control, which moveBookmark has checked: the search for the
// group i to j starts there without testing it.
void View::moveControlGroup(char direction) {
  int a = bookmarkTable.selected;
  if (a < 0 || a >= BookmarkTable::kListed) return;
  int i = a, j = a;
  while (i > 0 && isControlEntry(entryAt(i - 1))) --i;
  while (j + 1 < BookmarkTable::kListed && isControlEntry(entryAt(j + 1))) ++j;
  if (direction == 'u') {
    // Inside the group the control trades places with its neighbour; at the group's edge the whole
    // group moves by one.
    if (i < a) {
      swapBookmarks(a, a - 1);
    } else if (i > 0) {
      // The entry above is carried down through the group: X C1 C2 becomes C1 X C2, then C1 C2 X.
      for (int k = i; k <= j; ++k) swapBookmarks(k - 1, k);
    } else {
      return;
    }
    bookmarkTable.selected = a - 1;
  } else {
    if (a < j && a < 98) {
      swapBookmarks(a, a + 1);
    } else if (j + 2 < BookmarkTable::kListed && isListedBookmark(j + 1)) {
      // The mirror case, running backwards: C1 C2 X becomes C1 X C2, then X C1 C2.
      for (int k = j; k >= i; --k) swapBookmarks(k + 1, k);
    } else {
      return;
    }
    if (a + 1 < BookmarkTable::kListed) bookmarkTable.selected = a + 1;
  }
}

// The directions are 'u', 'd', 'l' and 'r'; others return without marking a change. With
// selectOnly the list stays as it is and just the selection moves.
void View::moveBookmark(char direction, bool selectOnly) {
  int b = bookmarkTable.selected;
  if (b < 0 || b >= BookmarkTable::kAppendable || !isListedBookmark(b)) return;
  if (selectOnly) {
    if (direction == 'u' && isListedBookmark(b - 1)) bookmarkTable.selected = b - 1;
    if (direction == 'd' && isListedBookmark(b + 1)) bookmarkTable.selected = b + 1;
    repaint(2122);
    return;
  }
  if (direction == 'u') {
    if (b == 0) return;
    if (isControlEntry(entryAt(b))) {
      moveControlGroup('u');
    } else {
      swapBookmarks(b, b - 1);
      bookmarkTable.selected = b - 1;
    }
  } else if (direction == 'd') {
    if (!isListedBookmark(b + 1)) return;
    if (isControlEntry(entryAt(b))) {
      moveControlGroup('d');
    } else {
      swapBookmarks(b, b + 1);
      bookmarkTable.selected = b + 1;
    }
  } else if (direction == 'l' || direction == 'r') {
    // Indents the selected entry and those below that hang on it. An entry follows if it has at
    // least one blank and no fewer than the one before it had before its shift: blanks of 0, 1, 1,
    // 0 become 1, 2, 2, 0 on 'r'.
    for (int i = b; isListedBookmark(i); ++i) {
      ViewState& e = entryAt(i);
      int before = leadingBlanks(e);
      size_t length = std::strlen(e.clipText);
      if (direction == 'l') {
        if (e.clipText[0] != ' ') break;
        // Moving length bytes from the second character includes the terminator.
        std::memmove(e.clipText, e.clipText + 1, length);
      } else {
        // A text of 500 characters or more is not widened, and the entries below it stay put as
        // well.
        if (length >= 500) break;
        std::memmove(e.clipText + 1, e.clipText, length + 1);
        e.clipText[0] = ' ';
      }
      // With CTRL held the shift stops after the selected entry.
      if (inputState.ctrlHeld) break;
      if (!isListedBookmark(i + 1)) break;
      int next = leadingBlanks(entryAt(i + 1));
      if (next < 1 || next < before) break;
    }
  } else {
    return;
  }
  bookmarkTable.changed = 1;
  repaint(2122);
}

int View::selectBookmark(int index) {
  if (!isListedBookmark(index)) return 1;
  bookmarkTable.selected = index;
  repaint(2123);
  return 0;
}

// slot is written on success only, so a caller may preset it with a fallback.
bool View::bookmarkControl(int index, int* slot) {
  int number = -1;
  if (!isListedBookmark(index) || !isControlEntry(entryAt(index), &number)) return false;
  // The control is found again by its type and title.
  int found = findUserControl("4", entryAt(index).clipText);
  if (found < 0) return false;
  if (slot) *slot = found;
  return true;
}

// Returns 1 if the user declines and 0 after clearing. It covers kEntries, not just the listed
// part.
int View::removeAllBookmarks() {
  char text[200];
  std::snprintf(text, sizeof text, "Remove all bookmarks\nfrom bookmark set no. %ld?",
                static_cast<long>(bookmarkTable.openSet));
  if (messageBox(windowHandle(), text, "Please confirm:", MB_YESNO) != IDYES) return 1;
  for (int i = 0; i < BookmarkTable::kEntries; ++i) {
    std::memset(static_cast<void*>(&entryAt(i)), 0, sizeof(ViewState));
  }
  bookmarkTable.selected = -1;
  bookmarkTable.changed = 1;
  refresh(2124);
  return 0;
}

// Gives the number of leading characters that bookmarkTitle can drop from file names: the folder
// part common to the named texts. For C:\d\a.txt and C:\d\b.txt the names agree for 5 characters,
// the last '\' is at 4, and the result is 5, leaving b.txt.
int View::bookmarkNameSkip() {
  if (!multiText) return 0;
  TextStore* s = store ? store : &textStore;
  const char* previous = nullptr;
  const char* last = nullptr;
  int named = 0;
  int a = 0;
  for (int i = 1; i < s->blockCount(); ++i) {
    const char* name = s->blockAt(i)->name;
    if (!name || !name[0]) continue;
    ++named;
    if (previous) {
      int k = 0;
      while (previous[k] && previous[k] == name[k]) ++k;
      // The first pair sets the length and later pairs can only shorten it. Comparing neighbours
      // is enough, as a prefix shared along the whole chain is shared by all of its names.
      if (named == 2 || k < a) a = k;
    }
    previous = last = name;
  }
  // Fewer than two names share no prefix; a single name still loses its leading '\'.
  if (!last) return 0;
  if (named < 2) a = 0;
  while (a > 0 && last[a] != '\\') --a;
  return last[a] == '\\' ? a + 1 : a;
}

// The result lies in bookmarkTable.title, so a later call overwrites it; copy it to keep it.
const char* View::bookmarkTitle(const ViewState* entry, int skip) {
  char* titleBuffer = bookmarkTable.title;
  constexpr size_t kTitleSize = sizeof bookmarkTable.title;
  if (entry->rem) {
    std::snprintf(titleBuffer, kTitleSize, "%s [ remark ]", entry->clipText);
    return titleBuffer;
  }
  int32_t header = 0;
  const char* name = getbmsub(this, const_cast<ViewState*>(entry), &header);
  long line = entry->spotline;
  if (name) {
    line = entry->spotline - header;
    if (line < 0) line = 0;
    if (multiText && !commonPrefix) --line;
    // A name no longer than skip stays whole, so the title does not lose it entirely.
    if (static_cast<int>(std::strlen(name)) > skip) name += skip;
  } else if (KNConfig::hasBookmarkDir()) {
    name = KNConfig::bookmarkDir();
  } else {
    return titleBuffer;
  }
  size_t n = std::strlen(name);
  const char* blank = (n > 0 && name[n - 1] == ' ') ? "" : " ";
  std::snprintf(titleBuffer, kTitleSize, "%s [ line %ld in %s%s]", entry->clipText, line, name, blank);
  return titleBuffer;
}

void View::setMaskOrigin(int32_t origin) { bookmarkSession.setMaskOriginKind(origin); }

int32_t View::maskOrigin() const { return bookmarkSession.maskOriginKind(); }

namespace {

constexpr int kGoOn = -1;  // a step of applyState leaves the rest to the common end

// The undo position is restored; 1 when there is none.
int applyUndoSlot(View& v) {
  HistoryRing* ring = historyRingOf(&v);
  if (!ring) return 1;
  ViewState& slot = ring->slots[v.historySlot(ring->current)];
  if (!slot.valid) {
    v.msg("no undo position set", true, false);
    return 1;
  }
  if (v.filterMode(false) != 0) v.closeFilter(true);
  // Recomputes the slot's top line from its text and offset. It can also invalidate the slot when
  // that text is gone, hence the second test of valid.
  v.restoreSpot(&slot);
  if (!slot.valid) {
    v.msg("no undo position", true, false);
    return 1;
  }
  v.state = slot;
  return kGoOn;
}

// The view goes to the place of a bookmark that is no remark.
void moveToEntry(View& v, ViewState& e, bool storeStep) {
  // The filtered view goes first, so that the step keeps the place in the texts.
  if (v.filterMode(false) != 0) v.closeFilter(true);
  // Must run before the state is overwritten, as it records the place being left.
  if (storeStep) undoSet(&v, "before BM select");
  // An entry with an active search brings its whole state, masks included; others change the
  // location and leave the view's search alone.
  if (e.hasActiveSearch()) {
    v.state = e;
    v.state.lost = 0;
  } else {
    v.state.copyLocation(e);
  }
  // The store may have changed since the entry was made: its place stays on the lines.
  v.state.topline = static_cast<int32_t>(v.clampLine(v.state.topline));
  v.state.spotline = static_cast<int32_t>(v.clampLine(v.state.spotline));
  if (masterFrame.stacked && !v.isFullHeight()) {
    v.state.topline =
        static_cast<int32_t>(v.clampLine(static_cast<int64_t>(v.state.spotline) - v.focusOffset()));
  }
}

// A double click on a remark: the remark (or the control's script) is edited, not shown.
void editRemarkEntry(View& v, ViewState& e, int index, bool control, int slot) {
  v.stopTimer(1);
  if (control) {
    // Starts with the number from the entry, which remains in use if bookmarkControl finds no
    // control by title.
    int found = slot;
    (void)v.bookmarkControl(index, &found);
    if (found >= 0) (void)v.openScriptDialog(found, true, false, false);
  } else {
    // The dialog borrows the find mask to edit the remark, and storeBookmark empties it
    // afterwards; restoring the kept state brings the user's own search back.
    ViewState kept = v.state;
    int32_t spot = e.spotline >= 0 ? e.spotline : 0;
    copyString(v.state.findQuery.maskText, e.clipText, sizeof v.state.findQuery.maskText);
    // addBookmark in mode 2 replaces the selected remark, so the selection has to be on it first.
    bookmarkTable.selected = index;
    if (!v.editRemarkDialog(true)) (void)v.addBookmark(spot, 2);
    v.state = kept;
    v.composeStatusLines();
  }
  v.refreshOtherViews(3);
  v.repaint(2125);
}

// The path mask is narrowed to the bookmark's file.
void restrictPathToEntry(View& v, ViewState& e) {
  int32_t header = 0;
  if (const char* name = getbmsub(&v, &e, &header)) {
    copyString(v.state.pathMask, name, sizeof v.state.pathMask);
    v.markFilterDirty();
    v.state.pathCursor = static_cast<int32_t>(std::strlen(v.state.pathMask));
    v.state.matchedFileCount = 1;
    // header is the line at which the file starts, the same value bookmarkTitle subtracts.
    v.state.firstMatchedLine = header;
    v.state.matchedLineTotal = -1;
    v.state.maskFocus = 0;
    v.pathSelection = 1;
    (void)v.scrollMasks();
  }
}

// The bookmark of the index is applied: a control runs its script (unless CTRL is held), a
// remark is shown or, on a double click, edited, any other entry moves the view to its place.
int applyBookmarkEntry(View& v, int index, bool restrictPath, bool storeStep) {
  if (!isListedBookmark(index)) return 1;
  ViewState& e = entryAt(index);
  int64_t now = getTickMs();
  int slot = -1;
  bool control = isControlEntry(e, &slot);
  if (control) {
    bookmarkTable.lastClicked = index;
    bookmarkTable.lastClickTick = now;
    v.repaint(2125);
    // With CTRL held the control's script is not run and the entry is handled like any other
    // below.
    if (!inputState.ctrlHeld) {
      controlRuns.usedRunRecent = false;
      int found = slot;
      if (v.bookmarkControl(index, &found)) (void)runscript(&v, found, nullptr, nullptr);
      // Returning 0 instead of kGoOn ends applyState here: the script has done the work, and the
      // view's state is not replaced.
      bookmarkTable.selected = -1;
      return 0;
    }
  }
  if (!e.rem) moveToEntry(v, e, storeStep);
  v.state.rem = 0;
  const char* display = e.clipText;
  while (*display == ' ') ++display;
  // The view's last release of the left button, on the clock the message handler keeps it
  // by (-1 when a button took it, or when the next press must not be a double click's second).
  bool soonAfterRelease = v.press.leftUpTime >= 0 && platformSeams.now() - v.press.leftUpTime < 400;
  // Relies on selected still holding the earlier choice, which is updated further down. A first
  // click on a remark therefore shows it, and a second within 400 ms of the release opens the
  // editor.
  if (e.rem && bookmarkTable.selected == index && soonAfterRelease) {
    editRemarkEntry(v, e, index, control, slot);
  } else if (e.rem) {
    v.msgfNoLog("%.4056s", display);
  }
  if (restrictPath) restrictPathToEntry(v, e);
  if (bookmarkTable.hintPending) {
    bookmarkTable.hintPending = 0;
    if (!e.rem) v.msg("bookmark. ctrl+q to hide list.", true, false);
  }
  bookmarkTable.selected = index;
  return kGoOn;
}

}  // namespace

// Index -1 applies the history slot at ring->current and ignores the two flags; other indexes mean
// a bookmark. Returns 0 when done and 1 when nothing could be applied.
int View::applyState(int index, bool restrictPath, bool storeStep) {
  // Read before the state is replaced, because bookmarks and history slots bring a tab size of
  // their own.
  int32_t tabBefore = state.tabSize;
  if (isMonitoring()) stopFileMonitor();
  if (commitEdit(2125) == status::kFailed) return 1;  // reported; the view stays where it is
  const char* source = "bookmark";
  int result = kGoOn;
  if (index == -1) {
    result = applyUndoSlot(*this);
    source = "undo";
  } else {
    result = applyBookmarkEntry(*this, index, restrictPath, storeStep);
  }
  // Leaves for a failed step as well as for a control whose script was started.
  if (result != kGoOn) return result;
  searchState = 0;
  stopTimer(1);
  searchTimerArmed = 0;
  if (!KNConfig::getBool(ConfId::kBookmarkTabSize)) {
    state.tabSize = tabBefore;
  } else if (state.tabSize != tabBefore) {
    logMessage("Tab size %ld set by %s.", static_cast<long>(state.tabSize), source);
  }
  // A state read from a file carries its masks as text: the parsed queries follow them.
  prepareQueries(false);
  state.noHitSuppressed = 1;
  bookmarkSession.setStateRestored(true);
  setMaskOrigin(2);
  recompose(2125);
  repaint(2125);
  return 0;
}
