// view/LoadProgress.cpp - the view's side of a running load.
#include "view/LoadProgress.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "config/KNConfig.h"
#include "view/BusyScope.h"
#include "view/HandlerNesting.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

static_assert(kProgressRows == View::kScreenRows && kProgressRowChars == View::kRowChars,
              "the progress rows are screen rows");

namespace {

// The view of the sink, else the one that shows the busy state, else the first one.
View* progressView(void* context) {
  if (context) return static_cast<View*>(context);
  if (busyView) return busyView;
  return viewCount > 0 ? viewList[0] : nullptr;
}

void putRow(void* context, int row, const char* text, const char* colors) {
  View* view = static_cast<View*>(context);
  view->setScreenLine(row, text, false, 0, 0);
  view->setScreenColors(row, colors, 0);
}

void layout(void* context) { layoutLoadProgress(static_cast<View*>(context)); }

void show(void* context, int traceNumber) {
  View* view = progressView(context);
  if (!view) return;
  takeLoadProgressRows(view);
  if (traceNumber > 0) view->repaint(traceNumber);
}

void dispatch(void*) { dispatchPendingMessages(); }

// One progress row of a loader's figures, with its colour codes (none keeps them).
void putFigureRow(View* view, int row, const char* text, const char* colors) {
  view->setScreenLine(row, text, false, 0, 0);
  if (colors) view->setScreenColors(row, colors, 0);
}

// The start-up text's figures: the counts in row 7, or with "showspeed" in row 9 below the speed
// row (written when a new second began); a raw snapfile's counts in row 7.
void showFigures(void* context, const LoadFigures& figures) {
  View* view = progressView(context);
  if (!view) return;
  char row[View::kRowChars + 1];
  if (figures.kind == loadfigures::kSnapfile) {
    std::snprintf(row, sizeof row, "   %ld files, %lu mb", static_cast<long>(figures.files),
                  static_cast<unsigned long>(figures.megabytes));
    putFigureRow(view, 7, row, nullptr);
    view->repaint(2105);
    return;
  }
  char colors[View::kRowChars + 1];
  int countsRow = 7;
  if (KNConfig::getBool(ConfId::kShowSpeed)) {
    countsRow = 9;
    if (figures.newSecond) {
      loadSpeedRow(row, sizeof row, 3, figures.lines, figures.elapsedMs);
      std::memset(colors, 'g', 200);
      colors[200] = 0;
      putFigureRow(view, 7, row, colors);
    }
  }
  char lines[32];
  std::snprintf(lines, sizeof lines, "%lu", static_cast<unsigned long>(figures.lines));
  std::snprintf(row, sizeof row, "   %ld files, %s lines, %lu mb", static_cast<long>(figures.files), lines,
                static_cast<unsigned long>(figures.megabytes));
  std::memset(colors, '2', 70);
  colors[70] = 0;
  putFigureRow(view, countsRow, row, colors);
  view->repaint(7101);
}

void waitForEscapeRelease(void* context) {
  View* view = static_cast<View*>(context);
  bool shown = false;
  while (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
    Sleep(500);
    if (view) view->msg("release ESCAPE to continue", true, true);
    shown = true;
    pumpMessages();
  }
  if (shown && view) view->msg("", true, true);
}

}  // namespace

LoadViewSink viewLoadSink(View* view) {
  LoadViewSink sink;
  sink.context = view;
  sink.layoutProgress = layout;
  sink.showProgress = show;
  sink.dispatchMessages = dispatch;
  sink.showFigures = showFigures;
  sink.workerEnded = waitForEscapeRelease;
  return sink;
}

void takeLoadProgressRows(View* view) {
  if (view) takeProgressRows(putRow, view);
}

void layoutLoadProgress(View* view) {
  if (!view) {
    setProgressGeometry(nullptr);
    return;
  }
  ProgressGeometry geometry;
  geometry.viewHeight = view->clientHeight;
  geometry.lineHeight = view->lineHeight;
  geometry.charWidth = view->charWidth;
  geometry.frameWidth = masterFrame.w;
  setProgressGeometry(&geometry);
}
