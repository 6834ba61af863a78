// bookmarks/HistoryRing.h - the back and forward steps of a view.
#pragma once

class View;

// Declared only: a view holds its ring by pointer.
class HistoryRing;

// Stores the view's current state as a step unless the step before has the same top line;
// every step ahead is discarded. The reason appears only in the trace line. Least form until
// the ring exists: nothing is stored.
void undoSet(View* view, const char* reason);
// One step back: the view takes the state of the step before the current one. 1 taken; 0 none.
// With probe only whether an earlier step exists. Least form until the ring exists: 0.
int undoUse(View* view, bool probe);

// Empties the view's ring: no step back or forward is left. Least form until the ring exists:
// nothing to empty.
void clearHistory(View* view);
