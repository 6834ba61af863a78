// view/ViewTimers.cpp - the window timers of a view.
#include "view/View.h"
#include "view/SearchTrigger.h"

void View::onTimer(UINT_PTR id) {
  if (id == kSearchTimer) {
    onSearchTimer();
    return;
  }
  if (hwnd) KillTimer(hwnd, id);
}

void View::armFadeTimer() {}
