// view/BusyScope.cpp - the busy mark of a text operation.
#include "view/BusyScope.h"

#include "view/ViewList.h"

int busyKind = 0;
View* busyView = nullptr;
int busyFlag = 0;

BusyScope::BusyScope(int kind, View* view, int flag) {
  busyKind = kind;
  busyView = view;
  busyFlag = flag & 1;
}

BusyScope::~BusyScope() {
  busyKind = 0;
  busyView = nullptr;
  busyFlag = 0;
  checkWorkDirChange();
}
