// bookmarks/HistoryRing.h - the back and forward steps of a view.
#pragma once

#include <cstdint>

#include "search/ViewState.h"

class View;

// The ring of a view: only the first n slots are used, n from "historymaxsteps"
// (KNConfig::historyMaxSteps). A slot is in use when its valid flag is set; the slot at the
// current index is the one the next step is written to.
class HistoryRing {
public:
  static constexpr int kSlots = 19;

  ViewState slots[kSlots];
  int32_t current = 0;  // slot of the next step, or of the state shown after stepping back
};

// The view's ring, created on first use; none when memory runs out (reported).
HistoryRing* historyRingOf(View* view);
// Frees the view's ring (the view dies).
void freeHistoryRing(View* view);

// Stores the view's current state as a step unless the step before has the same top line;
// every step ahead is discarded. The reason appears only in the trace line. Nothing with
// history off or while a filtered view or the list of files is shown.
void undoSet(View* view, const char* reason);
// One step back: 1 taken; 0 none ("no further history steps." unless probing). With probe
// only whether an earlier step exists.
int undoUse(View* view, bool probe);

// Empties the view's ring: no step back or forward is left.
void clearHistory(View* view);
// Empties the rings of all views and repaints them when the ring size differs from oldSize.
void clearHistoryOnResize(int oldSize);
