// view/ViewList.h - the views in tiling order, their neighbours and the operations on all
// views.
#pragma once

#include <cstdint>

class View;

constexpr int kMaxViews = 100;

// The views in tiling order; a view's index equals its position.
extern View* viewList[kMaxViews];
extern int viewCount;

// The left neighbour, or none for view 0. Index faults are logged ("lview index error %d %d",
// "int. #21560622", "int. #21560623") and yield none.
View* lview(View* view);
// The right neighbour, or none for the last view. A missing entry logs "int. #21560624" and
// yields none; a neighbour whose index is wrong logs "rview index error %d %d" and is returned.
View* rview(View* view);
// The view with a 1-based number; none outside 1..count ("int. #217150539" for a gap).
View* viewByNumber(int number);

// Recomposes (unless switched off) and repaints every view.
void refreshAllViews(bool noRecompose);
void clampAllViewsToEnd();
// Every view remembers its filter mode when asked (else forgets it) and closes its filter.
void closeAllFilters(bool remember);
// Every view that remembered a mode and has no open filter reopens it (value: quietly); the
// first view while network text is followed reopens the filtered result view, scrolled to its
// end unless following is paused. The modes are cleared.
void reopenFilters(int value);
// Some view has an active editor.
bool anyViewEditing();
// The command dispatcher on every view in tiling order.
void sendCommandToAllViews(int commandId, int detail, int value);
void stopAllFileMonitors();
// Shows "workdir changed: %s" in every view when the working directory differs from the one
// seen last; the first call only takes note of it.
void checkWorkDirChange();
// Steps the network-text sender prefix 0, 1, 2, 0 ... and shows what it now does.
void cycleSenderPrefix(View* view);
// The "mousebookdelay" when "enableMouseBookDelay" is on, else 0.
int mouseBookDelay();

// The view created last; none before the first.
extern View* newestView;
// Index of the view a bookmark is being dragged over, -1 none.
extern int32_t bookmarkDragViewIndex;

// refreshByType on every view (no command uses it).
void refreshAllViewsBy(int type, int traceValue);
// Recomposes (unless switched off) and repaints the view with the index.
void refreshViewByIndex(int index, bool noRecompose);
// Rebuilds the status lines of every view and repaints it.
void repaintAllStatusLines();
// Clears every view's reload-skipped mark and counters; repaints those that had one.
void clearSkipMarks();
// The text matches a pattern of pieces joined by "*" (at most 89 characters are used): the
// first piece at the start, each later one anywhere. An empty pattern matches.
bool matchStarPattern(const char* text, const char* pattern);
