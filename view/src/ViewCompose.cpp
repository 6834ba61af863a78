// view/ViewCompose.cpp - composition of the screen rows and the status lines of a view.
#include "view/View.h"

// Least forms until composition exists: the requests are counted.
void View::composeStatusLines() { ++statusComposeCount; }

void View::recompose(int traceNumber) {
  (void)traceNumber;
  ++recomposeCount;
}
