// search/ViewState.h - the search and position state of a view: the view's current state, one
// bookmark or one history step.
#pragma once

#include <cstdint>
#include <type_traits>

#include "search/SearchQuery.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

// The record lives beside the search query it holds by value: the view, the history ring and
// the bookmark table (all above this library) embed it, and the search reads and writes it.
// A whole record is copied byte for byte; nothing in it is owned (spottext is only a cache).
struct ViewState {
  static constexpr int kPathMaskChars = 300;
  static constexpr int kTextChars = 500;       // selection, clip and line texts
  static constexpr int kHitBarCells = 2000;    // cells of the hit density bar in use
  static constexpr int kHitBarReserved = 2010; // bytes reserved for them

  uint8_t rem = 0;                            // 1: a remark line (a heading), no usable position
  SearchQuery findQuery;                      // the parsed find mask with its text and case flag
  SearchQuery pathQuery;                      // the parsed path mask (its text is pathMask)
  char pathMask[kPathMaskChars + 1] = {};     // the path mask
  uint8_t matchedFileCount = 255;             // texts the path mask selects; 255 not yet counted
  int32_t firstMatchedLine = -1;              // first global line of the first selected text
  int64_t matchedLineTotal = -1;              // text lines in the selected texts; -1 not counted
  char selectionText[kTextChars + 1] = {};    // phrase of the last mouse selection
  char clipText[kTextChars + 1] = {};         // bookmark title, or the remark
  char lineText[kTextChars + 1] = {};         // text of the spot line when stored or re-anchored
  uint32_t resultLine = 0;                    // current search result line; 0 none
  uint32_t hitCount = 0;                      // hits of the last search pass
  uint8_t noHitSuppressed = 0;                // next status line leaves out "no hit" once
  int32_t hitBarSize = 0;                     // cells of the hit density bar
  uint8_t hitBarCells[kHitBarReserved] = {};  // bit 0: a hit lies in the cell's lines
  int32_t tabSize = 3;                        // tab width of the view
  int32_t horizontalOffset = 0;               // first shown column
  int32_t fewHitsCursor = 0;                  // 1 after a search with fewer than two hits
  uint8_t maskFocus = 0;                      // 0 typing goes to the find mask, 1 to the path mask
  int32_t findCursor = 0;                     // cursor inside the find mask
  int32_t pathCursor = 0;                     // cursor inside the path mask
  int32_t findScroll = 0;                     // first shown character of the find mask
  int32_t pathScroll = 0;                     // first shown character of the path mask
  int32_t resultFocus = 1;                    // 0 top, 1 middle, 2 bottom
  int32_t focusRows = 3;                      // rows above the current line for that focus
  int64_t searchTimeMs = 0;                   // duration of the last search pass
  int64_t searchClockMs = 0;                  // the same, from the high-resolution counter
  int32_t linesSearched = 0;                  // lines examined by the last pass
  int32_t topline = 0;                        // first shown line
  int32_t spotline = 0;                       // the line the state points at
  TextBlock* spottext = nullptr;              // cache of the text holding spotline, not owned
  int32_t spotTextIndex = 0;                  // index of that text in the store
  int32_t spotLineInText = 0;                 // spotline counted from the text's first line
  uint8_t contextOff = 0;                     // 1: applying restores the position only
  uint8_t valid = 0;                          // the entry is in use
  uint8_t lost = 0;                           // relocation could not find the place again

  // The text holding spotline: the cache when allowed and set, else looked up again in the
  // store and cached. None (after "fatal: missing text struct for line %ld") when no text of
  // the store, or no store, holds the line.
  TextBlock* textOfSpot(TextStore* store, bool useCache);
  // The find mask or the path mask is not empty.
  bool hasMasks() const;
  // hasMasks and the search context is not switched off.
  bool hasActiveSearch() const;
  // Takes the place of another state: clip text, tab size, horizontal offset, result focus,
  // focus rows, topline, spotline and valid; the result line becomes the spot line.
  void copyLocation(const ViewState& from);
};

static_assert(std::is_trivially_copyable_v<ViewState>);
