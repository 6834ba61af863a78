// textstore/BusyState.cpp - the mark of a text operation in progress.
#include "textstore/BusyState.h"

int busyKind = 0;
