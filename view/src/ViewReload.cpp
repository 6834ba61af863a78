// view/ViewReload.cpp - reloading changed texts and the file monitor poll of a view.
// Least forms until reloading exists: nothing is scanned, reloaded or polled.
#include "view/View.h"

int View::reloadTexts(int flags, const char* name, TextBlock* block, int wrapColumn, bool stream) {
  (void)flags, (void)name, (void)block, (void)wrapColumn, (void)stream;
  return 0;
}

int View::reloadText(TextBlock* block) {
  (void)block;
  return 0;
}

void View::fileMonitorTick() {}
