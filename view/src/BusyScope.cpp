// view/BusyScope.cpp - the busy mark of a text operation.
#include "view/BusyScope.h"

#include "view/ViewList.h"

ViewBusy viewBusy;

BusyScope::BusyScope(int kind, View* view, int flag)
    : previousKind_(busyKind), previousView_(viewBusy.busyView), previousFlag_(viewBusy.busyFlag) {
  ++viewBusy.busyDepth;
  busyKind = kind;
  viewBusy.busyView = view;
  viewBusy.busyFlag = flag & 1;
}

BusyScope::~BusyScope() {
  busyKind = previousKind_;
  viewBusy.busyView = previousView_;
  viewBusy.busyFlag = previousFlag_;
  if (--viewBusy.busyDepth > 0) return;
  viewBusy.busyDepth = 0;
  checkWorkDirChange();
  // Rows composed while busy hold no text, and the loading box and the stop button go away:
  // every view shows the store again.
  refreshAllViews(false);
}
