// search/ViewState.cpp - the small operations of a view state.
#include "search/ViewState.h"

#include <cstring>

#include "base/MessageLog.h"
#include "textstore/TextStore.h"

TextBlock* ViewState::textOfSpot(TextStore* store, bool useCache) {
  if (useCache && spottext) return spottext;
  uint8_t index = TextStore::kNoBlock;
  TextBlock* block = store ? store->blockForLine(spotline, nullptr, &index, 0) : nullptr;
  if (!block || index == TextStore::kNoBlock) {
    logError(0, "fatal: missing text struct for line %ld", static_cast<long>(spotline));
    return nullptr;
  }
  spottext = block;
  return block;
}

bool ViewState::hasMasks() const { return findQuery.maskText[0] != 0 || pathMask[0] != 0; }

bool ViewState::hasActiveSearch() const { return hasMasks() && contextOff == 0; }

void ViewState::copyLocation(const ViewState& from) {
  std::memcpy(clipText, from.clipText, sizeof clipText);
  tabSize = from.tabSize;
  horizontalOffset = from.horizontalOffset;
  resultFocus = from.resultFocus;
  focusRows = from.focusRows;
  topline = from.topline;
  spotline = from.spotline;
  valid = from.valid;
  // The result line is unsigned with 0 for none; a state without a spot line gives none.
  resultLine = from.spotline > 0 ? static_cast<uint32_t>(from.spotline) : 0;
}
