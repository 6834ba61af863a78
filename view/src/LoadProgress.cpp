// view/LoadProgress.cpp - the view's side of a running load.
#include "view/LoadProgress.h"

#include <windows.h>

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

void showRow(void* context, int row, const char* text, const char* colors, int traceNumber) {
  View* view = progressView(context);
  if (!view) return;
  view->setScreenLine(row, text, false, 0, 0);
  if (colors) view->setScreenColors(row, colors, 0);
  if (traceNumber > 0) view->repaint(traceNumber);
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
  sink.showRow = showRow;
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
