// view/View.cpp - the view record: construction, neighbours, line access, masks and the file
// monitor.
#include "view/View.h"
#include "textstore/LoadHooks.h"
#include "view/InputState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "bookmarks/HistoryRing.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "controls/ChromeOverlays.h"
#include "editor/TextEditor.h"
#include "view/MasterFrame.h"
#include "view/SearchTrigger.h"
#include "view/StartupSteps.h"
#include "view/ViewList.h"

// Builds and tears down a view and answers for its lines, search masks and watched file. A line
// number means a filter row while a filter is open and a store line otherwise; flag 1 forces the
// store, and flag 4 lets the edit session answer first. Setting a mask copies the text, puts the
// cursor at its end and starts a search unless told not to. A change of content goes through
// refresh, which recomposes before it repaints.
FindMaskReset findMaskReset;

namespace {

constexpr UINT_PTR kFileMonitorTimer = 16;
// Lower bound for the polling interval: a request for 100 is armed as 300.
constexpr int kMinMonitorInterval = 300;
}  // namespace

namespace {
// A switch of the configuration; the fallback while its item table is not set up.
uint8_t configSwitch(int id, uint8_t fallback) {
  // A negative index means the id was not found, so the caller's value stands instead of a false
  // read from a missing item.
  if (KNConfig::indexOf(id, true) < 0) return fallback;
  return KNConfig::getBool(id) ? 1 : 0;
}

constexpr uint16_t kMarkupBit = 8;  // the line carries line markup
}  // namespace

// Every field has its default at its declaration; the constructor only adds what the
// configuration and the start switches give.
View::View() {
  state.fewHitsCursor = 1;
  makeCaseFoldTable(foldTables[0]);
  makeCaseFoldTable(foldTables[1]);
  mouseSurf.bind(this);
  createOverlays(this);
  bookmarkDragViewIndex = -1;
  // Each switch passes its field's present value as the fallback, so the declared defaults survive
  // a missing configuration.
  state.findQuery.caseSensitive = configSwitch(ConfId::kCaseSearch, state.findQuery.caseSensitive);
  accentSearch = configSwitch(ConfId::kAccentSearch, accentSearch);
  punctSearch = configSwitch(ConfId::kPunctSearch, punctSearch);
  searchSeq = configSwitch(ConfId::kSearchSeq, searchSeq);
  allowOps = configSwitch(ConfId::kAllowOps, allowOps);
  autoFilter = configSwitch(ConfId::kAutoFilter, autoFilter);
  oneClickSearch = configSwitch(ConfId::kOneClickSearch, oneClickSearch);
  highResultLine = configSwitch(ConfId::kHighResultLine, highResultLine);
  markExcluded = configSwitch(ConfId::kMarkExcluded, markExcluded);
  bookmarkSession.setTextMode(configSwitch(ConfId::kTextOverBook, 0) ? 0 : 2);
  state.tabSize = initialTabSize();
}

View::~View() {
  // The input state holds a plain pointer to the view, which would dangle after this.
  if (inputState.viewUnderMouse == this) inputState.viewUnderMouse = nullptr;
  // Closing needs the filter object, so it comes before the delete below.
  if (filter && filter->mode != 0) closeFilter(true);
  editSession.destroyEditors();
  destroyWindow();
  freeOverlays(this);
  delete filter;
  delete localHighlights;
  freeHistoryRing(this);
  // GDI does not delete a bitmap that is still selected into a device context, so the earlier one
  // goes back in first.
  if (cacheDC && displayCacheReplaced) SelectObject(cacheDC, displayCacheReplaced);
  if (displayCacheBitmap) DeleteObject(displayCacheBitmap);
  if (cacheDC) DeleteDC(cacheDC);
  if (backBitmap) DeleteObject(backBitmap);
  if (backDC) DeleteDC(backDC);
  if (pictureDC) DeleteDC(pictureDC);
}

void View::destroyWindow() {
  closeOverlays(this);
  if (!hwnd) return;
  // DestroyWindow sends messages before it returns; with the user data cleared they find no view
  // pointer there.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
  hwnd = nullptr;
}

// Wraps round: where lview finds no neighbour, the last view in the list is taken. A single view
// has no neighbour and gets null.
View* View::lviewOrLast() {
  if (View* left = lview(this)) return left;
  if (viewCount < 2) return nullptr;
  View* last = viewList[viewCount - 1];
  if (!last) logError(0, "int. #217150537");
  return last;
}

// The mirror of lviewOrLast, wrapping to the first view in the list.
View* View::rviewOrFirst() {
  if (View* right = rview(this)) return right;
  if (viewCount < 2) return nullptr;
  View* first = viewList[0];
  if (!first) logError(0, "int. #217150538");
  return first;
}

void View::repaint(int traceNumber) {
  (void)traceNumber;
  // A hidden view returns before the count, the time stamp and the fade timer are touched.
  if (hidden) return;
  ++repaintCount;
  repaintedAt = getTickMs();
  if (hwnd) {
    // FALSE leaves the background unerased, and UpdateWindow paints at once instead of waiting for
    // the message queue.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  armFadeTimer();
}

void View::refresh(int traceNumber) {
  recompose(traceNumber);
  repaint(traceNumber);
}

void View::setBarCursor(int traceNumber) {
  (void)traceNumber;
  // The lock pointer while the mouse wheel steps through results; without it, the arrow.
  HCURSOR shape = barCursor && programCursors.lock ? programCursors.lock : programCursors.arrow;
  // A null shape would make SetCursor remove the pointer from the screen.
  if (shape) ::SetCursor(shape);
}

void View::setStoreInfo(bool moreThanOneText, bool namesOnPrefixLine) {
  multiText = moreThanOneText;
  commonPrefix = namesOnPrefixLine;
  // Only ever set here, so a later load of a single text does not take it back.
  if (moreThanOneText) multiTextSeen = 1;
  state.tabSize = tabSizeAfterLoad(state.tabSize);
}

// Line access.

// While a filter is open the view's lines are its rows (flag 1 asks for the store's lines).

int64_t View::lineCount(int flags) {
  if ((flags & 4) && editSession.suppliesLines())
    return editSession.lineCount(store ? store->lineCount() : 0);
  if ((flags & 1) == 0 && filterMode(false) != 0) return filter->rowCount;
  return store ? store->lineCount() : 0;
}

const char* View::lineText(int64_t line, int flags) {
  if ((flags & 4) && editSession.suppliesLines()) return editSession.displayLine(line);
  if ((flags & 1) == 0 && filterMode(false) != 0) {
    // Lines out of range give a bracketed marker text, not null, so callers can read the result
    // unchecked; the number tells which check caught it.
    if (line < 0 || line >= filter->rowCount) return "[null5]";
    return filter->rows[line];
  }
  if (!store || line < 0 || line >= store->lineCount()) return "[null3]";
  return store->lineText(static_cast<int32_t>(line));
}

// The length is measured for store lines only; filter rows and the marker texts leave it at 0.
const char* View::rawLineText(int64_t line, int* length, bool raw) {
  if (length) *length = 0;
  if (!raw && filterMode(false) != 0) {
    if (line < 0 || line >= filter->rowCount) return "[null6]";
    return filter->rows[line];
  }
  if (!store || line < 0 || line >= store->lineCount()) return "[null4]";
  const char* text = store->lineText(static_cast<int32_t>(line));
  if (length) *length = static_cast<int>(std::strlen(text));
  return text;
}

const uint16_t* View::lineFlags(int64_t line, int flags) {
  if ((flags & 4) && editSession.suppliesLines()) return editSession.lineFlags(line);
  // The attribute word's low half is the line's flag word (little-endian words).
  uint16_t* spare = reinterpret_cast<uint16_t*>(&spareFlags[0]);
  if ((flags & 1) == 0 && filterMode(false) != 0) {
    if (line < 0 || line >= filter->rowCount || !filter->flags) return spare;
    return &filter->flags[line];
  }
  if (!store) return spare;
  const uint32_t& attr = store->lineAttr(static_cast<int32_t>(line < 0 ? -1 : line));
  return reinterpret_cast<const uint16_t*>(&attr);
}

// The result may point to displayLineBuffer, which the next line with markup overwrites; use or
// copy it before asking for another.
const char* View::displayLine(int64_t line, int flags) {
  if ((flags & 4) && editSession.suppliesLines()) return editSession.displayLine(line);
  const char* text = lineText(line, flags & 1);
  // Lines with markup are drawn as their markup gives them.
  if (!(*lineFlags(line, flags & 1) & kMarkupBit)) return text;
  if (!applyLineMarkup(line, text, displayLineBuffer, sizeof displayLineBuffer, nullptr, 0, -1,
                       nullptr))
    return text;
  return displayLineBuffer;
}

// Unlike clampLine, this allows the position just behind the last line: with 10 lines, 10 stays 10
// where clampLine gives 9.
int64_t View::clampLineEnd(int64_t line) {
  if (line < 0) return 0;
  int64_t count = lineCount(0);
  return line < count ? line : count;
}

uint32_t* View::lineSignature(int64_t line, bool raw) {
  if ((raw || filterMode(false) == 0) && store)
    return &store->lineAttrSlot(static_cast<int32_t>(line < 0 ? -1 : line));
  // With a filter open the caller gets a spare slot, so a signature written there reaches no store
  // line.
  return &spareFlags[1];
}

// The edit session is asked first. Null comes back only without a store; a line out of range gives
// the store's empty block, with kNoBlock as index.
TextBlock* View::textOfLine(int64_t line, TextBlock* hint, uint8_t* index, int traceNumber) {
  if (store)
    if (TextBlock* block = editSession.textOfLine(line, index)) return block;
  if (!store) {
    if (index) *index = TextStore::kNoBlock;
    return nullptr;
  }
  if (line < 0 || line >= store->lineCount()) {
    if (index) *index = TextStore::kNoBlock;
    return &store->emptyBlock;
  }
  return store->blockForLine(static_cast<int32_t>(line), hint, index, traceNumber);
}

int View::textIndexOfLine(int64_t line, bool* missing) {
  if (missing) *missing = true;
  if (!store || line < 0) return -1;
  if (filterMode(false) != 0) {
    if (line >= filter->rowCount) return -1;
    const char* row = filter->rows[line];
    for (int i = 0; i < store->blockCount(); ++i) {
      const TextBlock* block = store->blockAt(i);
      // Filter rows point into the text's own data, so the address finds the text. The end is
      // exclusive: 50 bytes used from address 1000 cover 1000 to 1049.
      if (block->data && row >= block->data && row < block->data + block->used) {
        if (missing) *missing = false;
        return i;
      }
    }
    return -1;
  }
  if (line >= store->lineCount()) return -1;
  bool failed = false;
  int text = store->blockIndexForLine(static_cast<int32_t>(line), &failed);
  if (failed) return -1;
  if (missing) *missing = false;
  return text;
}

// Gives a valid line, or 0 when there are no lines at all, so an empty view still needs its own
// check.
int64_t View::clampLine(int64_t line) {
  if (line < 0) return 0;
  int64_t count = lineCount(0);
  if (line < count) return line;
  return count > 0 ? count - 1 : 0;
}

void View::clampTopToEnd() {
  // With a client height of 620, textTop 20, line height 20 and 2 bottom rows this is 30 - 2 - 1 =
  // 27. For 100 lines the end is 102, so a top line of 80 is pulled back to 75.
  int64_t visible = lineHeight > 0 ? (clientHeight - textTop) / lineHeight - bottomRows - 1 : 600;
  int64_t end = lineCount(2) + bottomRows;
  if (state.topline + visible < end) return;
  state.topline = static_cast<int32_t>(clampLine(end - visible));
  // A fly-over still running would carry the view past the end again.
  flyOver.speed = 0;
  flyOver.stepsLeft = 0;
  flyOver.pixelOffset = 0;
}

void View::makeButtonRect(ButtonRect* rect, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  rect->set(x0, y0, w, h);
}

// Masks.

bool View::setFindMask(const char* text, bool noSearch, int unused) {
  (void)unused;
  // True means refused, with the mask unchanged; false means it was stored.
  if (introOnly()) return true;
  copyString(state.findQuery.maskText, text ? text : "", SearchQuery::kMaskChars);
  // Measured on the copy, so a text cut to fit cannot leave the cursor behind its end.
  state.findCursor = static_cast<int32_t>(std::strlen(state.findQuery.maskText));
  pendingFindMask[0] = 0;
  if (findMaskReset.findMaskAutoReset && findMaskReset.findMaskResetInterval > 0) endTyping(true);
  scrollMasks();
  if (noSearch)
    repaint(0);
  else
    startSearch(0);
  return false;
}

bool View::setPathMask(const char* text, bool noSearch) {
  if (introOnly()) return true;
  copyString(state.pathMask, text ? text : "", ViewState::kPathMaskChars);
  markFilterDirty();
  state.pathCursor = static_cast<int32_t>(std::strlen(state.pathMask));
  // The old mask's results are dropped even when no search follows.
  state.matchedFileCount = 255;
  state.firstMatchedLine = -1;
  state.matchedLineTotal = -1;
  scrollMasks();
  // Reads state.pathMask, so it must come after the copy.
  notePathMaskChanged();
  if (!noSearch) startSearch(0);
  return false;
}

void View::notePathMaskChanged() {
  // A path mask typed over several texts selects among them, as picking a file does.
  if (state.pathMask[0] && hasFilePrefix()) pathSelection = 1;
}

// Searches with the pending text while the mask in state.findQuery stays as it is.
void View::setPendingFindMask(const char* text, int value) {
  pendingSearch = value;
  copyString(pendingFindMask, text ? text : "", sizeof pendingFindMask);
  if (findMaskReset.findMaskAutoReset && findMaskReset.findMaskResetInterval > 0) endTyping(true);
  startSearch(0);
}

void View::setCurrentFileName(const char* name) {
  copyString(currentFileName, name ? name : "", sizeof currentFileName);
}

namespace {
StringTable* globalHighlights = nullptr;  // word highlights shared by the views

// Takes the pointer by reference so the new table is kept in the caller's variable. The result is
// null when memory runs out.
StringTable* createdOnFirstUse(StringTable*& list) {
  if (!list) list = new (std::nothrow) StringTable();
  return list;
}
}  // namespace

// The local list is deleted with its view; the global one is shared, so a change to it shows in
// the other views too.
StringTable* View::highlightList() {
  return createdOnFirstUse(usesLocalHighlights() ? localHighlights : globalHighlights);
}

bool View::usesLocalHighlights() const { return KNConfig::getBool(ConfId::kLocalHighlight); }

// File monitor.

void View::startFileMonitor(const char* path, int interval) {
  stopTimer(kFileMonitorTimer);
  copyString(fileMonitor.name, path ? path : "", kFileNameSize);
  fileMonitor.interval = interval < kMinMonitorInterval ? kMinMonitorInterval : interval;
  // Cleared so that the new file is not compared with what was noted for the previous one.
  std::memset(fileMonitor.pollState, 0, sizeof fileMonitor.pollState);
  fileMonitor.startTick = getTickMs();
  armTimer(kFileMonitorTimer, fileMonitor.interval);
}

void View::stopFileMonitor() {
  stopTimer(kFileMonitorTimer);
  fileMonitor.name[0] = 0;
  // A left edge other than -1 means the stop button was placed, so a repaint is needed to update
  // it.
  if (chrome.stopMonitorButton.left != -1) repaint(0);
}

// Timers and overlays.

