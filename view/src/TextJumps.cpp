// view/TextJumps.cpp - the loaded text that a reference names.
#include "view/TextJumps.h"

#include "view/BusyScope.h"

TextBlock* findTextForJump(TextStore* store, View* view, const char* name, int64_t lineNumber,
                           int64_t sourceLine) {
  (void)store;
  (void)name;
  (void)lineNumber;
  (void)sourceLine;
  if (busyKind != 0 || !view) return nullptr;
  return nullptr;
}
