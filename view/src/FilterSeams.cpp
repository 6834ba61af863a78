// view/FilterSeams.cpp - the least behaviour of the filter's services until start-up sets them.
#include "view/FilterSeams.h"

#include <windows.h>

#include "base/Clock.h"

namespace {

void noHistoryStep(View*, const char*) {}
void nothingToCommit(View*) {}
void noLocationBar(View*, int32_t, int32_t) {}
int32_t hoverBarClosed(View*) { return 0; }
int notFollowing() { return 0; }
bool netlogNotVisible(View*) { return false; }
void noScrollToEnd(View*) {}
bool systemInputPending() { return GetInputState() != 0; }

constexpr FilterSeams kDefaultSeams = {noHistoryStep,  nothingToCommit,  noLocationBar,
                                       hoverBarClosed, notFollowing,     netlogNotVisible,
                                       noScrollToEnd,  systemInputPending, getTickMs};

}  // namespace

FilterSeams filterSeams = kDefaultSeams;

void resetFilterSeams() { filterSeams = kDefaultSeams; }
