// search/SearchPass.cpp - the search pass over a store's selected texts.
#include "search/SearchPass.h"

#include "search/SearchQuery.h"
#include "search/ViewState.h"
#include "textstore/FoldTable.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

SearchPassResult runSearchPass(TextStore& store, const SearchQuery& query, const FoldTable& fold,
                               MatchContext& match, const SearchPassSink& sink) {
  SearchPassResult result;
  uint32_t searched = 0;
  uint32_t hits = 0;
  for (int text = 1; text <= store.lastBlockIndex(); ++text) {
    if (sink.selects && !sink.selects(sink.context, text)) continue;
    TextBlock* block = store.blockAt(text);
    for (uint32_t j = 0; j < block->lineCount; ++j) {
      uint32_t attr = 0;
      const char* line = block->lineWithAttr(static_cast<int32_t>(j), &attr);
      ++searched;
      if (matchQuery(match, line, attr, query, fold, nullptr, nullptr, 0)) {
        ++hits;
        if (sink.hit) sink.hit(sink.context, static_cast<int64_t>(block->firstLine) + j, hits);
      }
      if (sink.giveWay && searched % kSearchPassPollLines == 0 && sink.giveWay(sink.context)) {
        result.hits = hits;
        result.linesSearched = searched;
        result.stopped = true;
        return result;
      }
    }
  }
  result.hits = hits;
  result.linesSearched = searched;
  return result;
}

void markHitBarCell(ViewState& state, int64_t line, int64_t lines) {
  int64_t cells = state.hitBarSize < ViewState::kHitBarReserved ? state.hitBarSize
                                                                 : ViewState::kHitBarReserved;
  if (cells <= 0 || lines <= 0) return;
  int64_t cell = line * cells / lines;
  if (cell >= 0 && cell < cells) state.hitBarCells[cell] |= 1;
}
