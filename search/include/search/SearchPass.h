// search/SearchPass.h - the pass over the selected texts of a store that drives the line matcher
// for one query, handing hits and chances to give way to a sink.
#pragma once

#include <cstdint>

#include "search/LineMatcher.h"

class TextBlock;
class TextStore;
struct FoldTable;
struct SearchQuery;
struct ViewState;

// What a pass asks of its caller. Every pointer may be none.
struct SearchPassSink {
  // The text takes part in the pass; asked once per text. None: every text does.
  bool (*selects)(void* context, int textIndex) = nullptr;
  // A line matched: its global line and the number of hits so far, this one included.
  void (*hit)(void* context, int64_t line, uint32_t hitNumber) = nullptr;
  // Asked after every 1,024th line examined; true ends the pass there. None: the pass runs to
  // its end.
  bool (*giveWay)(void* context) = nullptr;
  void* context = nullptr;
};

// What one pass did.
struct SearchPassResult {
  uint32_t hits = 0;           // lines that matched
  uint32_t linesSearched = 0;  // lines examined
  bool stopped = false;        // giveWay ended the pass
};

// Lines between two giveWay questions.
constexpr uint32_t kSearchPassPollLines = 1024;

// Matches every line of the texts 1 .. the store's last text that the sink selects against the
// query, with the lines' attribute words so that the signature prefilter applies. match carries
// the sequence switch and receives a broken term kind. No line is copied; the texts are scanned
// in parallel by scanLineRanges.
SearchPassResult runSearchPass(TextStore& store, const SearchQuery& query, const FoldTable& fold,
                               MatchContext& match, const SearchPassSink& sink);

// Lines firstLine .. endLine - 1 of one text, as a scan examines them.
struct ScanRange {
  TextBlock* block = nullptr;
  uint32_t firstLine = 0;
  uint32_t endLine = 0;
};

// The scan behind a pass: the lines of the ranges, in order, matched against the query by the
// workers and the calling thread together. Hits and giveWay questions reach the sink on the
// calling thread in line order, exactly as a scan line by line would give them (selects is not
// asked); workers have left the store when the call returns. A broken term kind is reported in
// match as by matchQuery. Nothing is allocated per line. When the query has a term that every
// hit holds (findQueryAnchor), each run of lines is scanned for it as one piece of text and only
// the lines where it stands are matched; the hits and questions are the same.
SearchPassResult scanLineRanges(const ScanRange* ranges, int rangeCount, const SearchQuery& query,
                                const FoldTable& fold, MatchContext& match,
                                const SearchPassSink& sink);

// Threads a pass scans with, the calling thread included; 0 (the start value) takes the
// machine's processors, 1 scans on the calling thread alone.
void setSearchThreads(int threads);
int searchThreads();

// How often a pass that a view runs looks for waiting input, in ms.
constexpr int64_t kGiveWayPollMs = 50;
// The give-way test of a pass that a view runs (its giveWay or pollAbort): false before the
// deadline; then the deadline moves one poll step on and the answer is whether input is waiting
// (platformSeams.inputPending, on the clock platformSeams.now).
bool giveWayToInput(int64_t* deadline);

// Sets the density bar cell of a hit on line of a store of lines lines; the cells in use are the
// state's bar size, at most its reserved cells. Nothing without cells or lines.
void markHitBarCell(ViewState& state, int64_t line, int64_t lines);
