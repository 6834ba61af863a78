// bookmarks/HistoryRing.cpp - the history steps of a view.
#include "bookmarks/HistoryRing.h"

#include "view/View.h"

void undoSet(View* view, const char* reason) {
  (void)view;
  (void)reason;
}

int undoUse(View* view, bool probe) {
  (void)view;
  (void)probe;
  return 0;
}

int View::stepForward(bool probe) {
  (void)probe;
  return 0;
}

void clearHistory(View* view) { (void)view; }
