// view/FilterSeams.cpp - the least behaviour of the filter's services until start-up sets them.
#include "view/FilterSeams.h"

namespace {

void nothingToCommit(View*) {}
void noLocationBar(View*, int32_t, int32_t) {}
int32_t hoverBarClosed(View*) { return 0; }
int notFollowing() { return 0; }
bool netlogNotVisible(View*) { return false; }
void noScrollToEnd(View*) {}

constexpr FilterSeams kDefaultSeams = {nothingToCommit, noLocationBar,    hoverBarClosed,
                                       notFollowing,    netlogNotVisible, noScrollToEnd};

}  // namespace

FilterSeams filterSeams = kDefaultSeams;

void resetFilterSeams() { filterSeams = kDefaultSeams; }
