// view/LoadProgress.cpp - the view's side of a running load.
#include "view/LoadProgress.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/Strings.h"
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
  if (viewBusy.busyView) return viewBusy.busyView;
  return viewCount > 0 ? viewList[0] : nullptr;
}

// The sizes the walk's progress rows are laid out for, those of the view that started the load
// (layoutLoadProgress).
struct ProgressGeometry {
  int32_t viewHeight = 0;  // client height of the view
  int32_t lineHeight = 0;  // pixels a row
  int32_t charWidth = 0;   // pixels a character
  int32_t frameWidth = 0;  // width of the main frame
};

// Where the walk's progress rows go and what they showed last.
struct ProgressRows {
  char lastPath[kProgressRowChars + 1] = {};  // the path row shown last
  // Where the walk's path rows stand in the load.
  int32_t pathRow = 0;  // next row for a shown path, relative to the path area
  ProgressGeometry walkGeometry{};
} progressRows;

// Row text and a colour row made of one code, with a second code over a range.
void putWalkRow(View* view, int row, const char* text, char code, int codeLength, char code2 = 0,
                int from2 = 0, int length2 = 0) {
  if (row < 0 || row >= kProgressRows) return;
  char colors[kProgressRowChars + 1];
  if (codeLength > kProgressRowChars) codeLength = kProgressRowChars;
  std::memset(colors, code, static_cast<size_t>(codeLength));
  colors[codeLength] = 0;
  if (code2) {
    for (int i = from2; i < from2 + length2 && i < kProgressRowChars; ++i) {
      if (i >= codeLength) {
        std::memset(colors + codeLength, code, static_cast<size_t>(i - codeLength));
        codeLength = i + 1;
        colors[codeLength] = 0;
      }
      colors[i] = code2;
    }
  }
  view->setScreenLine(row, text, false, 0, 0);
  view->setScreenColors(row, colors, 0);
}

// The path row of a step's file, cut to the width the frame allows.
void pathRowText(const LoadFigures::Step& step, char* out, int size) {
  char path[LoadCounters::kPathSize];
  copyString(path, step.name, sizeof path);
  if (step.justOpened) {
    // Only the folder of a file that has just been opened.
    char* slash = std::strrchr(path, '\\');
    char* forward = std::strrchr(path, '/');
    if (forward > slash) slash = forward;
    if (slash) *slash = 0;
  }
  int maxWidth = 100;
  if (progressRows.walkGeometry.frameWidth > 500 && progressRows.walkGeometry.charWidth > 0) {
    int w = progressRows.walkGeometry.frameWidth / progressRows.walkGeometry.charWidth - 30;
    maxWidth = w >= 110 ? w : 80;
  }
  const char* shown = path;
  const char* lead = "";
  int length = static_cast<int>(std::strlen(path));
  if (length > maxWidth) {
    shown = path + length - (maxWidth - 3);
    const char* backslash = std::strchr(shown, '\\');
    if (backslash) shown = backslash;
    lead = "...";
  }
  std::snprintf(out, static_cast<size_t>(size), "          %s%.*s", lead, maxWidth, shown);
}

void putWalkFigures(void* context, const LoadFigures& figures) {
  showWalkFigures(static_cast<View*>(context), figures);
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
  if (view) takeWalkFigures(putWalkFigures, view);
}

// The rows of the walk's figures: the counts (with the binary files skipped) in the row a quarter
// down the view, the speed two rows below when a new second began ("showspeed"), the root and
// filters of a walk over two roots or more, then the path of every new file of the steps, one
// row each down the path area and from its top again when it is full.
void showWalkFigures(View* view, const LoadFigures& figures) {
  if (figures.loadStart) {
    progressRows.pathRow = 0;
    progressRows.lastPath[0] = 0;
  }
  const ProgressGeometry& g = progressRows.walkGeometry;
  int lineHeight = g.lineHeight > 0 ? g.lineHeight : 9;
  int o = g.viewHeight / 4 / lineHeight;
  char row[kProgressRowChars + 1];
  walkCountsText(figures, row, sizeof row);
  const char* period = std::strchr(row, '.');
  putWalkRow(view, o, row, '2', 120, 'g', period ? static_cast<int>(period - row) + 6 : 0, period ? 50 : 0);

  if (KNConfig::getBool(ConfId::kShowSpeed) && figures.newSecond) {
    loadSpeedRow(row, sizeof row, 10, figures.speedLines, figures.elapsedMs);
    putWalkRow(view, o + 2, row, 'g', static_cast<int>(std::strlen(row)));
  }

  int next = o + 3;
  if (figures.rootCount >= 2) {
    std::snprintf(row, sizeof row, "          root   folder: %.200s", figures.root);
    putWalkRow(view, next++, row, 'g', 24, '8', 24, static_cast<int>(std::strlen(row)) - 24);
    if (figures.fileMasks[0] && std::strcmp(figures.fileMasks, "*") != 0) {
      std::snprintf(row, sizeof row, "          file   filter: %.200s", figures.fileMasks);
      putWalkRow(view, next++, row, 'g', 24, '8', 24, static_cast<int>(std::strlen(row)) - 24);
    }
    if (figures.dirMasks[0]) {
      std::snprintf(row, sizeof row, "          subdir filter: %.200s", figures.dirMasks);
      putWalkRow(view, next++, row, 'g', 24, '8', 24, static_cast<int>(std::strlen(row)) - 24);
    }
  }

  int bound = g.viewHeight - 4 * lineHeight - 140;
  int r = next;
  if (lineHeight * r >= bound) return;
  for (int i = 0; i < figures.stepCount; ++i) {
    const LoadFigures::Step& step = figures.steps[i];
    // A path as it is shown: the files of one folder that are each open for a moment show
    // that folder once.
    pathRowText(step, row, sizeof row);
    if (std::strcmp(row, progressRows.lastPath) == 0) continue;
    copyString(progressRows.lastPath, row, sizeof progressRows.lastPath);
    if (lineHeight * (r + progressRows.pathRow) >= bound) progressRows.pathRow = 0;
    putWalkRow(view, r + progressRows.pathRow, row, 'g', static_cast<int>(std::strlen(row)));
    ++progressRows.pathRow;
  }
}

void layoutLoadProgress(View* view) {
  if (!view) {
    setWalkFiguresWanted(false);
    return;
  }
  progressRows.walkGeometry.viewHeight = view->clientHeight;
  progressRows.walkGeometry.lineHeight = view->lineHeight;
  progressRows.walkGeometry.charWidth = view->charWidth;
  progressRows.walkGeometry.frameWidth = masterFrame.w;
  setWalkFiguresWanted(true);
}
