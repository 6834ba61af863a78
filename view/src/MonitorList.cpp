// view/MonitorList.cpp - the display monitors.
#include "view/MonitorList.h"

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"

// Records position, size and work area of the display monitors in parallel arrays indexed from 0.
// enumerate fills them through the system's callback monitorEnumProc, which hands each monitor to
// add. The lookups then go from a rectangle to an index and on to a work area, with the first
// monitor as the fallback, so enumerate has to run before them.
MonitorList monitorList;

void MonitorList::enumerate() {
  count = 0;
  largestWidth = 0;
  largestHeight = 0;
  if (!config.safeDisplay)
    EnumDisplayMonitors(nullptr, nullptr, monitorEnumProc, reinterpret_cast<LPARAM>(this));
  // With safeDisplay set, or when no monitor with a size was reported, the desktop window becomes
  // the single entry.
  if (largestWidth == 0 || largestHeight == 0) {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    RECT none = {};
    count = 0;
    add(desktop, none);
  }
  virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // GetSystemMetrics returns 0 on failure; the largest monitor size then stands in.
  if (virtualWidth == 0 || virtualHeight == 0) {
    virtualWidth = largestWidth;
    virtualHeight = largestHeight;
  }
}

bool MonitorList::add(const RECT& monitor, const RECT& work) {
  if (count >= kMaxMonitors) return false;
  int i = count++;
  x[i] = monitor.left;
  y[i] = monitor.top;
  width[i] = monitor.right - monitor.left;
  height[i] = monitor.bottom - monitor.top;
  workX[i] = work.left;
  workY[i] = work.top;
  workWidth[i] = work.right - work.left;
  workHeight[i] = work.bottom - work.top;
  if (width[i] > largestWidth) largestWidth = width[i];
  if (height[i] > largestHeight) largestHeight = height[i];
  return true;
}

// The rectangle must lie wholly on one monitor. With monitors at 0..1920 and 1920..3840, one from
// 1900 to 2300 matches neither and gives 0.
int MonitorList::indexOfRect(const RECT& rect) const {
  for (int i = 0; i < count; ++i) {
    if (rect.left >= x[i] && x[i] + width[i] >= rect.right && rect.top >= y[i] &&
        y[i] + height[i] >= rect.bottom)
      return i;
  }
  return 0;
}

bool MonitorList::workArea(int index, RECT* area) const {
  // An unknown index selects the first monitor, and the result is true in that case too.
  if (index < 0 || index >= count) index = 0;
  area->left = workX[index];
  area->top = workY[index];
  area->right = workX[index] + workWidth[index];
  area->bottom = workY[index] + workHeight[index];
  return true;
}

bool MonitorList::workAreaOfRect(const RECT& rect, RECT* area) const {
  return workArea(indexOfRect(rect), area);
}

void MonitorList::logMonitors() const {
  if (!engine.traceMode) return;
  for (int i = 0; i < count; ++i)
    logMessage("[blue] monitor %d: %d %d %dx%d", i + 1, static_cast<int>(x[i]),
               static_cast<int>(y[i]), static_cast<int>(width[i]), static_cast<int>(height[i]));
  logMessage("[blue] virtual desktop size: %dx%d", static_cast<int>(virtualWidth),
             static_cast<int>(virtualHeight));
}

BOOL CALLBACK monitorEnumProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM lParam) {
  (void)dc;
  if (!rect) return TRUE;
  MonitorList* list = reinterpret_cast<MonitorList*>(lParam);
  // FALSE stops the enumeration once the arrays are full.
  if (list->count >= MonitorList::kMaxMonitors) return FALSE;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  RECT work = {};
  if (GetMonitorInfoA(monitor, &info)) work = info.rcWork;
  list->add(*rect, work);
  return TRUE;
}

bool monitorIndexPoint(int index, int32_t* x, int32_t* y) {
  if (index < 0 || index >= monitorList.count) {
    *x = 0;
    *y = 0;
    return false;
  }
  *x = monitorList.x[index];
  *y = monitorList.y[index];
  return true;
}

void refreshMonitors() { monitorList.enumerate(); }
