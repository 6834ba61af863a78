// search/FilterView.cpp - marking, tallying and composing the rows of a filtered result view or
// list of files, and the file selection map.
#include "search/FilterView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "search/LineMatcher.h"
#include "search/SearchPass.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

// A mask no typed path mask equals: a lone control character.
constexpr const char* kDirtyMask = "\x01";

// Texts the map and the store agree on.
int selectedTextLimit(const FilterView& filter, TextStore& store) {
  // The smaller count keeps both selectionMap[i] and blockAt(i) in range when texts came or went
  // after the map was built.
  return filter.selectionMapTexts < store.blockCount() ? filter.selectionMapTexts
                                                       : store.blockCount();
}

}  // namespace

FilterView::~FilterView() {
  closeRows();
  std::free(selectionMap);
}

int32_t FilterView::capacityFor(int32_t totalLines) {
  int64_t wanted = static_cast<int64_t>(totalLines) + kExtraRows;
  return wanted < kMinCapacity ? kMinCapacity : static_cast<int32_t>(wanted);
}

int32_t FilterView::centringRowsFor(int32_t height, int32_t rowHeight, int32_t rows,
                                    int32_t headers, bool assist) {
  if (rowHeight <= 0) return 0;
  // A header is reckoned as three rows: separator, the line in front of the name, and the name.
  // With height 800, row height 20, 10 rows and 2 headers this is (40 - 4 - 16) / 2 - 1 = 9, or 8
  // with assist.
  int64_t n = (static_cast<int64_t>(height / rowHeight) - 4 - (rows + 3LL * headers)) / 2 - 1;
  if (assist) --n;
  if (n < 0) return 0;
  return n > kMaxCentringRows ? kMaxCentringRows : static_cast<int32_t>(n);
}

int FilterView::openRows(int32_t newCapacity) {
  // This also sets mode to 0, so a mode must be set after the rows are opened, not before.
  closeRows();
  size_t entries = static_cast<size_t>(newCapacity) + kSlack;
  rows = static_cast<const char**>(std::calloc(entries, sizeof(const char*)));
  flags = static_cast<uint16_t*>(std::calloc(entries, sizeof(uint16_t)));
  if (!rows || !flags) {
    closeRows();
    return 5;
  }
  capacity = newCapacity;
  rowCount = 0;
  emptyFrom = emptyTo = 0;
  return 0;
}

int FilterView::openFor(int32_t totalLines, bool hasPrefix, bool namesOnPrefix) {
  int32_t wanted = capacityFor(totalLines);
  if (openRows(wanted) != 0) {
    logError(0, "out of memory. cannot create filtered view (%d)",
             static_cast<int>(static_cast<int64_t>(wanted) * 6 / 1000000));
    return 5;
  }
  // build reads the two prefix settings saved here when it lays out the rows, so they hold until
  // the view is opened again.
  savedLineCount = totalLines;
  savedHasPrefix = hasPrefix ? 1 : 0;
  savedNamesOnPrefix = namesOnPrefix ? 1 : 0;
  return 0;
}

void FilterView::closeRows() {
  std::free(rows);
  std::free(flags);
  rows = nullptr;
  flags = nullptr;
  capacity = 0;
  rowCount = 0;
  emptyFrom = emptyTo = 0;
  mode = 0;
}

void FilterView::clearFlags() {
  if (flags) std::memset(flags, 0, static_cast<size_t>(capacity) * sizeof(uint16_t));
}

namespace {

// A marking pass as the scan's sink sees it: the hits arrive in line order, so the text of each
// is found by moving on through the ranges.
struct MarkPass {
  FilterView* filter;
  const FilterMarkSink* sink;
  const ScanRange* ranges;
  int rangeCount;
  int range = 0;
  bool fileNames;
  FilterTally counts;
};

void markHit(void* context, int64_t line, uint32_t) {
  auto* pass = static_cast<MarkPass*>(context);
  int32_t g = static_cast<int32_t>(line);
  while (pass->range + 1 < pass->rangeCount &&
         g >= pass->ranges[pass->range].block->firstLine +
                  static_cast<int32_t>(pass->ranges[pass->range].endLine))
    ++pass->range;
  int32_t t = pass->ranges[pass->range].block->titleLine();
  uint16_t* flags = pass->filter->flags;
  FilterTally& counts = pass->counts;
  ++counts.hits;
  flags[g] |= FilterView::kHit;
  // With file names on, a hit in the title line itself adds no row, because that line is already
  // counted as a header below.
  if (!(g == t && pass->fileNames)) ++counts.rows;
  if (counts.firstHitLine < 0) counts.firstHitLine = g;
  if (pass->fileNames && t != 0) {
    // The header mark doubles as the memory that this text was counted, so further hits in the
    // same text add no header.
    if (!(flags[t] & FilterView::kHeader)) ++counts.headers;
    flags[t] |= FilterView::kShown | FilterView::kHeader;
  }
  // With file names on, a hit in front of the title line keeps its hit mark but is not shown.
  if (!(g < t && pass->fileNames)) flags[g] |= FilterView::kShown;
  if (pass->sink->hit) pass->sink->hit(pass->sink->context, g);
}

bool markGivesWay(void* context) {
  auto* pass = static_cast<MarkPass*>(context);
  return pass->sink->pollAbort && pass->sink->pollAbort(pass->sink->context);
}

}  // namespace

// Mode 2 marks title lines without searching. The other modes first collect the selected texts as
// ranges and then scan them in one pass, with markHit setting the flags. Flags are added to what
// is there, so the caller clears them first. Returns 0, kPastEnd or kGaveWay.
int FilterView::markLines(TextStore& store, int32_t end, bool fileNames,
                          const FilterMarkSink& sink, FilterTally* tally, int64_t* examined) {
  FilterTally counts;
  int64_t looked = 0;
  int result = 0;
  int limit = selectedTextLimit(*this, store);
  std::vector<ScanRange> ranges;
  for (int i = 0; i < limit; ++i) {
    if (!selectionMap[i]) continue;
    TextBlock* block = store.blockAt(i);
    if (mode == 2) {
      int32_t t = block->titleLine();
      if (t < end) {
        flags[t] |= kShown | kHeader;
        ++counts.rows;
      }
      continue;
    }
    int64_t last = static_cast<int64_t>(block->firstLine) + block->lineCount;
    if (block->lineCount > 0 && last > end) {
      // The lines in front of the end are marked; the first one beyond it ends the pass.
      int64_t inside = end - static_cast<int64_t>(block->firstLine);
      if (inside > 0) ranges.push_back(ScanRange{block, 0, static_cast<uint32_t>(inside)});
      result = kPastEnd;
      break;
    }
    if (block->lineCount > 0) ranges.push_back(ScanRange{block, 0, block->lineCount});
  }
  if (mode != 2 && !ranges.empty()) {
    MarkPass pass{this, &sink, ranges.data(), static_cast<int>(ranges.size()), 0, fileNames, {}};
    SearchPassSink scanSink;
    scanSink.hit = markHit;
    scanSink.giveWay = markGivesWay;
    scanSink.context = &pass;
    SearchPassResult scanned;
    if (sink.query && sink.fold) {
      MatchContext defaults;
      MatchContext& match = sink.match ? *sink.match : defaults;
      scanned = scanLineRanges(ranges.data(), static_cast<int>(ranges.size()), *sink.query,
                               *sink.fold, match, scanSink);
    } else {
      // Nothing can match: the lines are only counted, with the same polls.
      for (const ScanRange& r : ranges) scanned.linesSearched += r.endLine - r.firstLine;
      // One poll stands for kPollLines lines, so a stop at the second poll reports 2 * kPollLines
      // lines as examined. A rest shorter than kPollLines gets no poll.
      uint32_t polls = scanned.linesSearched / kPollLines;
      for (uint32_t q = 1; q <= polls; ++q) {
        if (markGivesWay(&pass)) {
          scanned.stopped = true;
          scanned.linesSearched = q * kPollLines;
          break;
        }
      }
    }
    counts = pass.counts;
    looked = scanned.linesSearched;
    // Giving way replaces kPastEnd, and the error below is then not logged.
    if (scanned.stopped) result = kGaveWay;
  }
  if (result == kPastEnd) logError(0, "ufview: wrong glnum");
  // Written for every outcome, so a pass that was stopped still hands out its partial counts.
  if (tally) *tally = counts;
  if (examined) *examined = looked;
  return result;
}

// Recovers the counts from flags left by an earlier marking, so build can compose again without a
// search.
FilterTally FilterView::tally(int32_t end, bool fileNames) const {
  FilterTally counts;
  int32_t limit = end < capacity ? end : capacity;
  for (int32_t g = 0; g < limit; ++g) {
    uint16_t f = flags[g];
    if (mode == 2) {
      if ((f & (kShown | kHeader)) == (kShown | kHeader)) ++counts.rows;
      continue;
    }
    // Hits that were marked but not shown are left out of all counts here.
    if (!(f & kShown)) continue;
    if (f & kHit) ++counts.hits;
    if ((f & kHeader) && fileNames) {
      ++counts.headers;
    } else {
      ++counts.rows;
    }
    // Takes the first shown line, which with file names can be a title line that has no hit
    // itself.
    if (counts.firstHitLine < 0) counts.firstHitLine = g;
  }
  return counts;
}

bool FilterView::pushRow(int32_t* row, const char* text, uint8_t colourClass) {
  if (*row >= capacity) return false;
  rows[*row] = text;
  // The array is indexed in two ways: the upper byte belongs to the global line of that number,
  // the lower byte is the colour of the row of that number. Rows are written while marks of later
  // lines are still to be read, so the upper byte must survive.
  flags[*row] = static_cast<uint16_t>((flags[*row] & 0xFF00) | colourClass);
  ++*row;
  return true;
}

namespace {
// Whether one of the four flags from f on has the shown mark.
bool anyShown(const uint16_t* f) {
  // The copy reads four flags at once without needing eight-byte alignment. The product repeats
  // the mark in each 16-bit lane: a mark of 0x0100 would give 0x0100010001000100.
  uint64_t four;
  std::memcpy(&four, f, sizeof four);
  return (four & (0x0001000100010001ull * FilterView::kShown)) != 0;
}
}  // namespace

// Writes the title and the blank rows first, then walks the selected texts in store order and adds
// a row for each shown line. Rows point into the texts and are not copies, so the texts must stay
// in place while the rows are in use; globalLineOfRow also relies on these pointers.
int FilterView::composeRows(TextStore& store, int32_t end, const FilterLayout& layout) {
  int32_t row = 0;
  pushRow(&row, mode == 2 ? kFileListTitle : kFilteredTitle, 0);
  pushRow(&row, kEmptyRow, 0);
  if (layout.assist) pushRow(&row, kEmptyRow, 0);
  for (int32_t n = 0; n < layout.centringRows; ++n) pushRow(&row, kEmptyRow, 0);

  int result = 0;
  bool firstHeader = true;
  int limit = selectedTextLimit(*this, store);
  for (int i = 0; i < limit && result == 0 && row < capacity; ++i) {
    if (!selectionMap[i]) continue;
    TextBlock* block = store.blockAt(i);
    RingReadScope ringRead(block);
    int32_t last = block->firstLine + static_cast<int32_t>(block->lineCount);
    const int32_t runEnd = std::min(last, end);
    for (int32_t g = block->firstLine; g < last && row < capacity; ++g) {
      // Lines not shown are passed over four flags at a time.
      while (g + 4 <= runEnd && !anyShown(flags + g)) g += 4;
      if (g >= last) break;
      if (g >= end) {
        logError(0, "ufview: wrong glnum");
        result = kPastEnd;
        break;
      }
      uint16_t f = flags[g];
      if (!(f & kShown)) continue;
      uint32_t attr = 0;
      const char* text = block->lineWithAttr(g - block->firstLine, &attr);
      if (!(f & kHeader)) {
        pushRow(&row, text, static_cast<uint8_t>(attr & 0xFF));
        continue;
      }
      if (mode == 2) {
        // A name shorter than the prefix is shown whole, since skipping the prefix would point
        // behind its end.
        bool behindPrefix = layout.namesOnPrefix &&
                            std::strlen(text) >= static_cast<size_t>(layout.prefixLength);
        pushRow(&row, behindPrefix ? text + layout.prefixLength : text, 0);
        continue;
      }
      if (!firstHeader) pushRow(&row, kSeparatorRow, 0);
      firstHeader = false;
      // Without names on the prefix, the line in front of the title line is shown above it.
      if (!layout.namesOnPrefix && g > 0) pushRow(&row, store.lineText(g - 1), 0);
      pushRow(&row, text, 0);
    }
  }
  // The rows behind the composed ones hold the empty text; those still holding it from the last
  // composition are not written again.
  const int32_t rowLimit = std::min(end, capacity);
  // emptyFrom to emptyTo is the stretch known to hold kEmptyRow; rows composed just now are cut
  // off its front. After 10 rows of 100 the stretch is 10 to 100. Composing 30 rows writes no
  // empty ones and leaves 30 to 100; composing 20 after that writes only rows 20 to 29.
  const int32_t knownFrom = std::max(emptyFrom, row);
  const int32_t knownTo = std::max(emptyTo, knownFrom);
  for (int32_t r = row; r < rowLimit && r < knownFrom; ++r) rows[r] = kEmptyRow;
  for (int32_t r = knownTo; r < rowLimit; ++r) rows[r] = kEmptyRow;
  emptyFrom = row;
  emptyTo = knownFrom <= rowLimit ? std::max(knownTo, rowLimit) : rowLimit;
  rowCount = row;
  return result;
}

int FilterView::build(TextStore& store, const FilterBuildRequest& request,
                      const FilterBuildSink& sink, FilterBuildResult* result) {
  FilterBuildResult built;
  // Callers get defined values even when one of the checks below returns early.
  if (result) *result = built;
  int32_t end = store.lineCount();
  // Flags are indexed by global line, so the store must not have outgrown the arrays; a view that
  // has become too small has to be opened again.
  if (end > capacity) {
    logError(0, "fvupdate.1 %lu %lu", static_cast<unsigned long>(end),
             static_cast<unsigned long>(capacity));
    return 9;
  }
  if (!request.reuse) clearFlags();
  // Runs before the marking, which reads the selection map; a false return ends the build.
  if (sink.select && !sink.select(sink.mark.context)) {
    logError(0, "fvupdate.2");
    return 9;
  }
  if (!request.reuse) {
    int rc = markLines(store, end, request.fileNames, sink.mark, &built.counts, &built.examined);
    if (result) *result = built;
    // A pass that gave way or ran past the end leaves the rows of the last composition in place.
    if (rc != 0) return rc;
  } else {
    built.counts = tally(end, request.fileNames);
  }

  FilterLayout layout;
  layout.fileNames = request.fileNames;
  layout.assist = request.assist;
  layout.namesOnPrefix = savedNamesOnPrefix != 0;
  layout.prefixLength = savedHasPrefix ? store.prefixChars() : 0;
  // Needs the final counts, so it can only follow the marking or the tally.
  layout.centringRows = centringRowsFor(request.viewHeight, request.rowHeight, built.counts.rows,
                                        built.counts.headers, request.assist);
  built.centringRows = layout.centringRows;
  if (result) *result = built;
  return composeRows(store, end, layout) != 0 ? kPastEnd : 0;
}

int FilterView::buildSelectionMap(TextStore& store, const char* pathMask,
                                  bool (*selects)(void* context, const char* name),
                                  void* context, FileSelectionStats* stats) {
  // Cleared first and set again only at the end, so a failed allocation leaves a map that matches
  // no mask.
  selectionMapValid = 0;
  int n = store.blockCount();
  // The map is made again whenever the number of texts differs from the last build; otherwise its
  // memory is reused.
  if (!selectionMap || n != selectionMapTexts) {
    std::free(selectionMap);
    selectionMapCapacity = n + 20;
    selectionMap = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(selectionMapCapacity)));
    if (!selectionMap) {
      selectionMapCapacity = 0;
      selectionMapTexts = 0;
      reportOutOfMemory(2105101, n + 20, 0);
      return 9;
    }
  }
  std::memset(selectionMap, 0, static_cast<size_t>(selectionMapCapacity));
  selectionMapTexts = n;
  bool maskEmpty = !pathMask || !pathMask[0];
  FileSelectionStats found;
  for (int i = 0; i < n; ++i) {
    TextBlock* block = store.blockAt(i);
    bool selected;
    if (block->name) {
      selected = maskEmpty || !selects || selects(context, block->name);
    } else {
      // A text without a name can be selected only under an empty mask, and not as the first of
      // several texts. A single unnamed text is therefore selected when the mask is empty.
      selected = !((i == 0 && n >= 2) || !maskEmpty);
    }
    if (!selected) continue;
    selectionMap[i] = 1;
    if (found.firstLine < 0) found.firstLine = block->firstLine;
    found.lineTotal += block->textLineCount();
    ++found.count;
  }
  // Kept for selectionMapMatches, which compares it with a later mask to tell whether the map
  // still fits.
  copyString(selectionMapMask, pathMask ? pathMask : "", sizeof selectionMapMask);
  selectionMapValid = 1;
  if (stats) *stats = found;
  return 0;
}

// Finds the line by the address of the row text, not by its content, so row must be a pointer that
// composeRows stored. Returns -1 when no text claims it.
int32_t FilterView::globalLineOfRow(TextStore& store, const char* row, bool namesOnPrefix) {
  int32_t prefixLength = store.prefixChars();
  for (int i = 0; i < store.blockCount(); ++i) {
    TextBlock* block = store.blockAt(i);
    int32_t line = block->globalLineOf(row);
    if (line >= 0) return line;
    // Names on the prefix are stored as pointers moved behind the prefix, so the search is
    // repeated with the pointer moved back. The lower bound keeps that pointer from falling in
    // front of the block's data.
    if (namesOnPrefix && prefixLength > 0 && block->data && row >= block->data + prefixLength &&
        row < block->data + block->used) {
      line = block->globalLineOf(row - prefixLength);
      if (line >= 0) return line;
    }
  }
  return -1;
}

bool FilterView::selectionMapMatches(const char* pathMask) const {
  return selectionMapValid && std::strcmp(selectionMapMask, pathMask ? pathMask : "") == 0;
}

void FilterView::markSelectionMapDirty() {
  selectionMapValid = 0;
  copyString(selectionMapMask, kDirtyMask, sizeof selectionMapMask);
}

// Returns the number of the first rule found broken, or 0. An open view needs both arrays and the
// minimum capacity, and no row below rowCount may be null; a closed view, mode 0, may have no
// arrays.
int FilterView::check() const {
  if (mode < 0 || mode > 2) return 1;
  if (mode != 0 && (!rows || !flags)) return 2;
  if (mode != 0 && capacity < kMinCapacity) return 3;
  if (rowCount < 0 || rowCount > capacity) return 4;
  for (int32_t r = 0; r < rowCount; ++r) {
    if (!rows[r]) return 5;
  }
  if (selectionMapTexts > selectionMapCapacity) return 6;
  return 0;
}
