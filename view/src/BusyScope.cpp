// view/BusyScope.cpp - the busy mark of a text operation.
#include "view/BusyScope.h"

#include "view/ViewList.h"

View* busyView = nullptr;
int busyFlag = 0;
int busyDepth = 0;

BusyScope::BusyScope(int kind, View* view, int flag)
    : previousKind_(busyKind), previousView_(busyView), previousFlag_(busyFlag) {
  ++busyDepth;
  busyKind = kind;
  busyView = view;
  busyFlag = flag & 1;
}

BusyScope::~BusyScope() {
  busyKind = previousKind_;
  busyView = previousView_;
  busyFlag = previousFlag_;
  if (--busyDepth > 0) return;
  busyDepth = 0;
  checkWorkDirChange();
  // Rows composed while busy hold no text, and the loading box and the stop button go away:
  // every view shows the store again.
  refreshAllViews(false);
}
