// view/ViewFilter.cpp - a view's filtered result view and list of files: opening, building and
// closing them, path selection from a file, and leaving the filter by
// a click on a row.
#include "view/ViewFilter.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "controls/HoverBar.h"
#include "scripts/NetlogFollow.h"
#include "search/FilterView.h"
#include "search/LineMatcher.h"
#include "search/SearchPass.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "base/PlatformSeams.h"
#include "bookmarks/HistoryRing.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

constexpr int32_t kLocationActionsCode = 303;
constexpr int32_t kThreeButtonForm = 3;  // hover bar flags of the location actions' short form

// A view without a store of its own works on the shared textStore, so the filter code goes through
// this helper instead of reading view->store, which can be null.
TextStore& storeOf(View* view) { return view->store ? *view->store : textStore; }

bool assistOn() { return KNConfig::getBool(ConfId::kAssist); }

// A build of fvupdate as seen by the view.
struct MarkContext {
  // Handed as an untyped pointer through FilterBuildSink to the three callbacks below. It lives on
  // fvupdate's stack, so it is valid only while record->build runs.
  View* view;
  bool reuse;                 // the marks of the last build are kept
  int32_t storeLines;         // the density bar's scale
  int64_t startMs = 0;        // the pass's start, on the clock and the performance counter
  int64_t startCounter = 0;
  int64_t deadline = 0;       // next time input is polled
};

// The masks parsed and the file selection map made for them; the pass starts here.
bool selectForFilter(void* context) {
  auto* mark = static_cast<MarkContext*>(context);
  View* view = mark->view;
  // With reuse the old cells stay, since they belong to marks that this build keeps. Otherwise
  // they must be emptied first, or hits of the previous search would mix with the new ones.
  if (!mark->reuse) std::memset(view->state.hitBarCells, 0, sizeof view->state.hitBarCells);
  view->prepareQueries(false);
  // The queries are prepared before the selection map is made from them. A failed map returns
  // false and leaves the clock fields at 0.
  if (view->fsmBuild(false, 0) != 0) return false;
  // The clocks start only here, so the search time shown later leaves out parsing the masks and
  // making the map.
  mark->startMs = platformSeams.now();
  mark->startCounter = perfCounter();
  mark->deadline = mark->startMs + kGiveWayPollMs;
  return true;
}

// A hit of the marking pass marks the density bar.
void hitForFilter(void* context, int32_t line) {
  auto* mark = static_cast<MarkContext*>(context);
  markHitBarCell(mark->view->state, line, mark->storeLines);
}

// The deadline goes by address, so the poll can move it on between calls within the same build.
bool inputArrived(void* context) { return giveWayToInput(&static_cast<MarkContext*>(context)->deadline); }

// Path selection must be on to select a file; a store without file records cannot.
bool enablePathSelection(View* view) {
  if (view->pathSelection) return true;
  if (!view->hasFilePrefix()) {
    view->msg("no subfiles selectable.", true, false);
    return false;
  }
  // Reached only when the view has file records. The changed flag is set just on this switch, as
  // the early return above covers a selection that is already on.
  view->pathSelection = 1;
  view->contentsChanged = 1;
  return true;
}

// The name becomes the path mask without starting a search.
void setPathDirect(View* view, const char* name) {
  ViewState& state = view->state;
  copyString(state.pathMask, name, sizeof state.pathMask);
  view->markFilterDirty();
  // Measured on the stored mask and not on name, so the cursor stays within the mask even where
  // the copy had to be cut to the buffer.
  state.pathCursor = static_cast<int32_t>(std::strlen(state.pathMask));
  // One file is known to match because its exact name is the mask; -1 marks the line figures as
  // not worked out, as no search runs here.
  state.matchedFileCount = 1;
  state.firstMatchedLine = -1;
  state.matchedLineTotal = -1;
  view->scrollMasks();
  view->recompose(0);
  view->repaint(0);
}

// The row at a screen position may be clicked: 0; 2 beyond its text; 3 a blank or TAB there.
int clickableColumn(const View& view, int row, int column) {
  // The first character of a screen row is not part of its text, so column 0 is the second
  // character stored. The row is not checked here: callers must have tested it against
  // kScreenRows.
  const char* text = view.screenRows[row] + 1;
  if (column < 0 || static_cast<size_t>(column) >= std::strlen(text)) return 2;
  if (text[column] == ' ' || text[column] == '\t') return 3;
  return 0;
}

void clampCursor(int32_t* cursor, const char* mask) {
  int32_t length = static_cast<int32_t>(std::strlen(mask));
  if (*cursor < 0) *cursor = 0;
  // A cursor equal to the length is valid and stands behind the last character: for the mask
  // "abc", 7 becomes 3 and 3 stays.
  if (*cursor > length) *cursor = length;
}

}  // namespace

// Filter record and mode.

FilterView* View::filterRecord() {
  // The record is made on first use, so filter stays null in a view that was never filtered. Null
  // is also returned when memory runs out, and callers must test for it.
  if (!filter) {
    filter = new (std::nothrow) FilterView();
    if (!filter) reportOutOfMemory(2105102, static_cast<int32_t>(sizeof(FilterView)), 0);
  }
  return filter;
}

int View::filterMode(bool listAsNormal) {
  // Modes are 0 for the normal view, 1 for filtered lines and 2 for the list of files. With
  // listAsNormal a list of files reports 0 as well.
  int mode = filter ? filter->mode : 0;
  return listAsNormal && mode == 2 ? 0 : mode;
}

bool View::isFileList() { return filterMode(false) == 2; }

bool View::hasFilePrefix() const { return multiText != 0; }

void View::markFilterDirty() {
  if (filter) filter->markSelectionMapDirty();
}

void markAllFiltersDirty() {
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->markFilterDirty();
}

// Opening and closing.

int View::openFilter(int mode, bool quiet) {
  FilterView* record = filterRecord();
  if (!record) return 5;
  // Opening twice would overwrite savedState with the filter's own position, and closing could no
  // longer return to the normal view.
  if (record->mode != 0) {
    msg("wrong filter mode (2)", true, false);
    return 9;
  }
  if (mode != 1 && mode != 2) return 9;
  if (record->openFor(storeOf(this).lineCount(), multiText != 0, commonPrefix != 0) != 0)
    return 5;
  undoSet(this, "before filter");
  clearReselection();
  // Set only after openFor succeeded, so a failed opening leaves filterMode at 0 and the view's
  // state as it was.
  record->mode = mode;
  // The normal view's state is kept once, here: the builds while the filter is open move the
  // filter's own position and must not overwrite it.
  savedState = state;
  if (!quiet) refreshFindDialog();
  return 0;
}

void View::closeFilter(bool quiet) {
  // This also covers a null filter, for which filterMode gives 0, so the record can be used below
  // without another test.
  if (filterMode(false) == 0) return;
  // The place in the filtered rows is remembered together with its find mask; fvupdate goes back
  // to it when a later build has the same mask.
  copyString(lastFilter.findMask, state.findQuery.maskText, sizeof lastFilter.findMask);
  lastFilter.topLine = state.topline;
  lastFilter.hasMarkedLine = markedLine >= 0;
  lastFilter.markedLine = markedLine;
  // Both flags are taken from the record before its rows are closed, and go back into multiText
  // and commonPrefix below.
  uint8_t hadPrefix = filter->savedHasPrefix;
  uint8_t hadNamesOnPrefix = filter->savedNamesOnPrefix;
  filter->closeRows();

  // Back to the normal view's state, keeping this search's results and the masks typed while
  // the filter was open, with what belongs to them (parsed queries, the case switch, the
  // cursors and scrolls, the mask focus and the path mask's selection figures).
  ViewState scratch = state;
  state = savedState;
  state.hitCount = scratch.hitCount;
  state.hitBarSize = scratch.hitBarSize;
  std::memcpy(state.hitBarCells, scratch.hitBarCells, sizeof state.hitBarCells);
  multiText = hadPrefix;
  commonPrefix = hadNamesOnPrefix;
  // The mark was a row number of the filter and means nothing as a line of the normal view.
  markedLine = -1;
  std::memcpy(state.pathMask, scratch.pathMask, sizeof state.pathMask);
  state.findQuery = scratch.findQuery;
  state.pathQuery = scratch.pathQuery;
  state.matchedFileCount = scratch.matchedFileCount;
  state.firstMatchedLine = scratch.firstMatchedLine;
  state.matchedLineTotal = scratch.matchedLineTotal;
  state.maskFocus = scratch.maskFocus;
  state.findCursor = scratch.findCursor;
  state.pathCursor = scratch.pathCursor;
  state.findScroll = scratch.findScroll;
  state.pathScroll = scratch.pathScroll;
  clampCursor(&state.findCursor, state.findQuery.maskText);
  clampCursor(&state.pathCursor, state.pathMask);
  scrollMasks();
  clearReselection();
  if (!quiet) refreshFindDialog();
}

// Building.

int fvupdate(View* view, bool quiet, bool reuse, int tag) {
  FilterView* record = view->filter;
  if (!record || record->mode == 0) {
    view->msgf("wrong filter mode (1,%d)", tag);
    return 9;
  }
  ViewState& state = view->state;
  view->searchState = 2;
  // Old results are cleared before the status lines are composed, so the screen does not show the
  // previous hit count while the build runs.
  state.hitCount = 0;
  view->firstHitLine = -1;
  view->filterLeadRows = 0;
  if (!quiet) {
    view->composeStatusLines();
    view->repaint(0);
  }
  FilterBuildRequest request;
  request.reuse = reuse;
  request.fileNames = view->showFileNames != 0;
  request.assist = assistOn();
  request.viewHeight = view->height;
  request.rowHeight = view->lineHeight;
  // The members not listed keep their initial 0 until selectForFilter fills them at the start of
  // the pass.
  MarkContext context = {view, reuse, storeOf(view).lineCount()};
  FilterBuildSink sink;
  MatchContext match;
  match.sequenceMode = view->searchSeq != 0;
  sink.mark.query = &state.findQuery;
  sink.mark.fold = &view->foldTables[0];
  sink.mark.match = &match;
  sink.mark.hit = hitForFilter;
  sink.mark.pollAbort = inputArrived;
  sink.mark.context = &context;
  sink.select = selectForFilter;
  FilterBuildResult built;
  int rc = record->build(storeOf(view), request, sink, &built);
  char report[64];
  // The build works on match through the sink's pointer, so bad terms can be reported only after
  // it returns, and are reported even when the build was broken off.
  if (logBadTermKind(match, report, sizeof report)) view->msg(report, true, true);
  view->filterLeadRows = built.centringRows;
  // Input interrupted the build. The search is handed to startSearch, and the return comes before
  // topline, marked line and hit count are taken from a partial result.
  if (rc == FilterView::kGaveWay) {
    view->startSearch(1);
    view->searchState = 0;
    return 1;
  }
  if (rc != 0) return rc == status::kFailed ? status::kFailed : status::kNothing;
  // A build that reuses the marks keeps the time and line figures of the search that made them.
  if (!reuse) {
    state.searchTimeMs = platformSeams.now() - context.startMs;
    state.searchClockMs = perfElapsedMs(context.startCounter);
    state.linesSearched = static_cast<int32_t>(built.examined);
  }
  const FilterTally& counts = built.counts;

  state.topline = 0;
  state.horizontalOffset = 0;
  view->markedLine = -1;
  view->reselection.line = -1;
  View::LastFilter& last = view->lastFilter;
  // Only the same find mask brings back the old place; any other mask wipes it, so returning to
  // the earlier mask later starts at the top.
  if (std::strcmp(last.findMask, state.findQuery.maskText) != 0) {
    last = View::LastFilter{};
  } else {
    // The last useful top row: with 100 rows in the result and view->rows at 42, m is 60, so a
    // remembered top of 80 becomes 60. With 10 rows m would be -30 and is set to 0.
    int32_t m = record->rowCount - (view->rows - 2);
    if (m < 0 || m > record->rowCount) m = 0;
    if (last.topLine > 0) state.topline = last.topLine < m ? last.topLine : m;
    if (last.hasMarkedLine) view->markedLine = last.markedLine;
  }

  state.hitCount = counts.hits;
  view->searchState = 0;
  view->firstHitLine = counts.firstHitLine;

  // The hover bar is offered only when a typed find mask gave no hit, not for a list of files. It
  // opens at half the width, 20 above the middle: at 800 by 600 that is 400, 280.
  if (request.assist && state.findQuery.maskText[0] && counts.hits == 0 && record->mode != 2 &&
      view->width > 0 && view->height > 0) {
    view->resetSelection(0);
    int32_t x = view->width / 2;
    int32_t y = view->height / 2 - 20;
    (void)view->chrome.openHoverBar(x, y, y, false, kThreeButtonForm);
  } else if (view->chrome.hoverBarCode() == kLocationActionsCode) {
    // A location actions bar left from an earlier search without hits no longer fits this result.
    view->closeHoverBar(0, true);
  }
  if (!quiet) {
    view->recompose(0);
    view->repaint(0);
  }
  return 0;
}

// Switching.

void View::setFilter(int type, bool quiet, int tag) {
  closeHoverBar(0, false);
  // An open filter is closed whatever type was asked for, which makes this a toggle. As it comes
  // before the loading test, a filter can be left while text is still loading.
  if (filterMode(false) != 0) {
    closeFilter(quiet);
    if (!quiet) {
      if (assistOn()) msg("normal view.", false, false);
      recompose(0);
      repaint(0);
    }
    return;
  }
  if (busyKind != 0) {
    logMessage("[note] cannot filter while loading.");
    return;
  }
  bool findMaskEmpty = state.findQuery.maskText[0] == 0;
  // An empty find mask can only give a list of files, which needs enough blocks in the store and,
  // by the next test, file records.
  if (storeOf(this).blockCount() < 3 && findMaskEmpty) {
    msg("nothing to filter or list.", true, false);
    return;
  }
  if (!hasFilePrefix() && findMaskEmpty) return;
  // A pending edit is committed while the normal view is still in place; if that fails, the filter
  // does not open.
  if (commitEdit(0) == status::kFailed) return;
  if (type != 1 && type != 2) {
    msgf("cannot toggle filter (%d,%d)", type, tag);
    return;
  }
  // Only a filter that opened is announced.
  if (openFilter(type, quiet) != 0) return;
  fvupdate(this, quiet, false, tag);
  if (quiet) return;
  if (assistOn()) msg(findMaskEmpty ? "list of files." : "filtered view.", true, false);
  // While the net log is followed, the first view jumps to the newest rows instead of staying
  // where the build left it.
  if (index == 0 && netTextFollowing() == 1 && isNetlogVisible(nullptr)) scrollToEnd(true);
}

void View::toggleFilterView() {
  if (state.findQuery.maskText[0]) {
    // A list of files must be closed first. Otherwise setFilter would find a filter open and
    // merely close it, instead of showing the filtered lines.
    if (isFileList()) closeFilter(true);
    setFilter(1, false, 0);
    return;
  }
  if (filterMode(false) != 0) {
    closeFilter(false);
    refresh(0);
    return;
  }
  toggleFileList();
  if (assistOn()) blueMsg("nothing to search, showing file list.", true, false);
}

void View::toggleFileList() {
  if (filterMode(false) == 1) {
    // The mode changes in place without closing, so savedState still holds the normal view for the
    // later return. The rows are those of the old mode until fvupdate rebuilds them.
    filter->mode = 2;
    fvupdate(this, false, false, 0);
    return;
  }
  setFilter(2, false, 0);
}

void View::fileListToFiltered() {
  // Only the mode changes here; the rows remain those of the file list until the next build.
  if (isFileList()) filter->mode = 1;
}

// Path selection from a file.

void View::selectCurrentFile(bool setOnly) {
  if (commitEdit(0) == status::kFailed) return;
  if (!currentFileName[0]) {
    msg("no subfile selected.", true, false);
    return;
  }
  if (!enablePathSelection(this)) return;
  // Selecting the file that is already the path mask clears the selection again, also when setOnly
  // is given.
  if (std::strcmp(state.pathMask, currentFileName) == 0) {
    setPathMask("", false);
  } else if (setOnly) {
    setPathDirect(this, currentFileName);
  } else {
    setPathMask(currentFileName, false);
  }
}

void View::selectFileAt(int32_t mouseX, int32_t mouseY) {
  (void)mouseX;
  if (commitEdit(0) == status::kFailed) return;
  if (lineHeight <= 0) return;
  int64_t line = (mouseY - textTop) / lineHeight + static_cast<int64_t>(state.topline);
  bool missing = true;
  int text = textIndexOfLine(line, &missing);
  if (missing) return;
  const char* name = storeOf(this).blockAt(text)->name;
  if (!name || !name[0]) return;
  if (!enablePathSelection(this)) return;
  setPathDirect(this, name);
}

// Leaving the filter by a row.

int View::openFilteredRow(int row, int column, bool anyPosition) {
  if (filterMode(false) == 0) {
    msg("int. error #901", true, false);
    return 9;
  }
  if (row < 0 || row >= kScreenRows) return 1;
  if (!anyPosition) {
    int rc = clickableColumn(*this, row, column);
    if (rc != 0) return rc;
  }
  int64_t filteredRow = static_cast<int64_t>(state.topline) + row;
  if (filteredRow >= filter->rowCount) return 4;
  const char* text = filter->rows[filteredRow];
  // Marked before closeFilter runs, which stores it in lastFilter, so filtering again with the
  // same mask shows the row that was opened.
  markedLine = filteredRow;
  int64_t lookupStart = getTickMs();
  // The lookup must come before closeFilter, which closes the rows that text points into and puts
  // back the commonPrefix flag used here.
  int32_t line = FilterView::globalLineOfRow(storeOf(this), text, commonPrefix != 0);
  if (line < 0) {
    blueMsg("no selectable line.", true, false);
    return kNoLineForRow;
  }
  if (engine.traceMode) logMessage("%ld msec", static_cast<long>(getTickMs() - lookupStart));
  closeFilter(false);
  if (line >= lineCount(0)) {
    msg("invalid line.", true, false);
    return kNoLineForRow;
  }
  state.topline = line >= row ? line - row : 0;
  markedLine = line;
  View* partner = partnerView();
  // A partner in its normal view is refreshed along with this one; a filtered partner keeps its
  // own rows.
  if (partner && partner->filterMode(false) == 0) {
    refreshAllViews(false);
  } else {
    refresh(0);
  }
  return 0;
}

void View::openFilteredRowIn(int row, int column, char target, bool anyPosition) {
  // Unlike openFilteredRow, this keeps the filter open and shows the row's line in another view.
  if (filterMode(false) == 0) {
    msg("int. error #903", true, false);
    return;
  }
  View* other = nullptr;
  bool toRight = false;
  if (target == 'm') {
    other = lviewOrLast();
    if (!other) return;
  } else if (index % 3 == 0 || (index % 3 == 1 && rview(this))) {
    // Views count in groups of three: index 0 or 3 shows the line in the right view, index 4 only
    // if rview finds one. The rest go through selectInView with other still null.
    toRight = true;
  }
  // Shows a line there; -1 for both asks for nothing, which clears the target's selection.
  auto show = [&](int64_t topLine, int64_t line) {
    if (toRight) {
      selectInRightView("", topLine, 0, line, 0, 0, 0, 0);
    } else {
      selectInView("", topLine, 0, line, 0, 0, 0, 0, other);
    }
  };
  if (row < 0 || row >= kScreenRows) return;
  if (!anyPosition && clickableColumn(*this, row, column) != 0) {
    // A click on a blank or behind the text clears the target's selection, whereas a row outside
    // the screen changes nothing.
    show(-1, -1);
    return;
  }
  int64_t filteredRow = static_cast<int64_t>(state.topline) + row;
  if (filteredRow >= filter->rowCount) {
    show(-1, -1);
    return;
  }
  int32_t line =
      FilterView::globalLineOfRow(storeOf(this), filter->rows[filteredRow], commonPrefix != 0);
  if (line < 0) {
    blueMsg("no selectable line.", true, false);
    return;
  }
  // The mark moves only after a line was found, so a row without one leaves both this view and the
  // target as they were.
  markedLine = filteredRow;
  recompose(0);
  repaint(0);
  int64_t topLine;
  if (masterFrame.stacked) {
    topLine = line >= 5 ? line - 5 : line;
  } else {
    topLine = line >= row ? line - row : line;
  }
  show(topLine, line);
}
