// bookmarks/HistoryRing.cpp - the history steps of a view.
#include "bookmarks/HistoryRing.h"

void undoSet(View* view, const char* reason) {
  (void)view;
  (void)reason;
}

void clearHistory(View* view) { (void)view; }
