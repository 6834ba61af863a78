// view/TextJumps.cpp - the loaded text that a reference names.
#include "view/TextJumps.h"

#include "view/BusyScope.h"
#include "view/View.h"

TextBlock* findTextForJump(TextStore* store, View* view, const char* name, int64_t lineNumber,
                           int64_t sourceLine) {
  (void)store;
  (void)name;
  (void)lineNumber;
  (void)sourceLine;
  if (busyKind != 0 || !view) return nullptr;
  return nullptr;
}

int View::followLinkAt(int64_t line, int column, bool otherView, bool* hasMarkup, bool probe) {
  (void)line, (void)column, (void)otherView, (void)probe;
  if (hasMarkup) *hasMarkup = false;
  return 2;
}
